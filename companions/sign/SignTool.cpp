/*
 * Makes key pairs and writes signature files for the vrn-sign command line. runSignTool picks the
 * command, checks the argument count and hands over to keygen or signFile. Those two report
 * trouble by throwing Exception, which runSignTool turns into a message and exit status 1, while a
 * wrong command line ends in usage() and status 2. A signing run loads the key once and uses it
 * for each file in turn.
 */
#include "SignTool.h"

#include "SigningKey.h"

#include <Exception.h>
#include <Files.h>
#include <SignedFile.h>

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace vrn::sign {

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "vrn-sign: %s\n", text.toLocal8Bit().constData());
}

int usage()
{
    std::fputs("usage: vrn-sign keygen [--versioned] PRIVATE.pem PUBLIC.keys\n"
               "       vrn-sign sign [--version VERSION] PRIVATE.pem FILE...\n",
               stderr);
    return 2;
}

void keygen(const QString &privatePath, const QString &publicPath, bool versioned)
{
    for (const QString &path : {privatePath, publicPath}) {
        // Both paths are checked before a key is made, so a taken public path leaves no new
        // private file behind.
        if (QFileInfo::exists(path))
            throw Exception(QStringLiteral("%1 exists; a key is never overwritten").arg(path));
    }
    const SigningKey key = SigningKey::generate();
    const QByteArray publicKey = key.publicKey();
    // The 32 key bytes become 44 Base64 characters; for a versioned key the word follows them on
    // the same line after a blank.
    const QByteArray keysText = "# Ed25519 public key " + publicKeyId(publicKey) + ", written by vrn-sign\n"
        + publicKey.toBase64() + (versioned ? " versioned\n" : "\n");

    key.savePrivate(privatePath);
    QFile file(publicPath);
    // The shell trusts a keys file only while no one but its owner may write it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther)
        || file.write(keysText) != keysText.size() || !file.flush()) {
        // The reason is copied first because remove() may reset the file's error text. The new
        // private key goes too: left behind, it would stop the next run at the existence check.
        const QString reason = file.errorString();
        file.remove();
        QFile::remove(privatePath);
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(publicPath, reason));
    }
}

// An empty version signs the first format.
void signFile(const SigningKey &key, const QByteArray &keyId, const QString &version, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so without this check a truncated file would
    // be signed.
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QString name = QFileInfo(path).fileName();
    if (version.isEmpty()) {
        const QByteArray signature = key.sign(signedFileMessage(name, bytes));
        writeFileAtomically(path + QStringLiteral(".sig"), keyId + ' ' + signature.toBase64() + '\n');
        return;
    }
    const QByteArray signature = key.sign(signedFileMessage(name, version, bytes));
    // With version 1.4 the line has four fields: v2, the key id, 1.4 and the signature. The first
    // format has two, the key id and the signature.
    writeFileAtomically(path + QStringLiteral(".sig"),
                        "v2 " + keyId + ' ' + version.toUtf8() + ' ' + signature.toBase64() + '\n');
}

} // namespace

int runSignTool(const QStringList &arguments)
{
    // Without arguments value(0) gives an empty string, which matches no command and ends in
    // usage().
    const QString command = arguments.value(0);
    QStringList rest = arguments.mid(1);
    try {
        if (command == QLatin1String("keygen")) {
            const bool versioned = rest.value(0) == QLatin1String("--versioned");
            if (versioned)
                rest.removeFirst();
            if (rest.size() != 2)
                return usage();
            keygen(rest.at(0), rest.at(1), versioned);
            return 0;
        }
        if (command == QLatin1String("sign")) {
            QString version;
            if (rest.value(0) == QLatin1String("--version")) {
                version = rest.value(1);
                // The signature line carries the version as one field.
                if (!isSignableVersion(version)) {
                    printError(QStringLiteral("a version is one word without blanks: \"%1\"").arg(version));
                    return usage();
                }
                rest = rest.mid(2);
            }
            if (rest.size() < 2)
                return usage();
            const SigningKey key = SigningKey::load(rest.at(0));
            const QByteArray keyId = publicKeyId(key.publicKey());
            int status = 0;
            for (const QString &path : rest.mid(1)) {
                // Caught per file: a failure sets the status to 1, but the files after it are
                // still signed.
                try {
                    signFile(key, keyId, version, path);
                } catch (const Exception &e) {
                    printError(e.message());
                    status = 1;
                }
            }
            return status;
        }
    } catch (const Exception &e) {
        printError(e.message());
        return 1;
    }
    return usage();
}

} // namespace vrn::sign
