/*
 * Implements the two commands of the signing tool: one makes a key pair and writes its two files,
 * the other writes a .sig file beside each given file. runSignTool picks the command by its name
 * and argument count, and turns exceptions into a printed line and an exit status. The helpers
 * report failure by throwing, and SigningKey does the cryptography.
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
    std::fputs("usage: vrn-sign keygen PRIVATE.pem PUBLIC.keys\n"
               "       vrn-sign sign PRIVATE.pem FILE...\n",
               stderr);
    return 2;
}

void keygen(const QString &privatePath, const QString &publicPath)
{
    // Both paths are checked before a key is made, so a refused call leaves no half of a pair.
    for (const QString &path : {privatePath, publicPath}) {
        if (QFileInfo::exists(path))
            throw Exception(QStringLiteral("%1 exists; a key is never overwritten").arg(path));
    }
    const SigningKey key = SigningKey::generate();
    const QByteArray publicKey = key.publicKey();
    const QByteArray keysText = "# Ed25519 public key " + publicKeyId(publicKey) + ", written by vrn-sign\n"
        + publicKey.toBase64() + '\n';

    // The private key is written first; if the public file then fails, both are removed, since one
    // is of no use without the other.
    key.savePrivate(privatePath);
    QFile file(publicPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(keysText) != keysText.size()
        || !file.flush()) {
        // Copied before remove(), which can change the error string.
        const QString reason = file.errorString();
        file.remove();
        QFile::remove(privatePath);
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(publicPath, reason));
    }
}

void signFile(const SigningKey &key, const QByteArray &keyId, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so without this test a truncated file
    // could be signed.
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // The message is built from the bare file name and the bytes; the folder given on the command
    // line does not enter it.
    const QByteArray signature = key.sign(signedFileMessage(QFileInfo(path).fileName(), bytes));
    writeFileAtomically(path + QStringLiteral(".sig"), keyId + ' ' + signature.toBase64() + '\n');
}

} // namespace

int runSignTool(const QStringList &arguments)
{
    // value(0) is an empty string when there are no arguments, which leads to the usage text, as a
    // wrong argument count does.
    const QString command = arguments.value(0);
    try {
        if (command == QLatin1String("keygen") && arguments.size() == 3) {
            keygen(arguments.at(1), arguments.at(2));
            return 0;
        }
        if (command == QLatin1String("sign") && arguments.size() >= 3) {
            const SigningKey key = SigningKey::load(arguments.at(1));
            const QByteArray keyId = publicKeyId(key.publicKey());
            int status = 0;
            for (const QString &path : arguments.mid(2)) {
                // Caught per file, so one failure does not stop the rest: of a, b and c with b
                // unreadable, a and c are signed and the status is 1. A key that cannot be loaded
                // ends the whole command.
                try {
                    signFile(key, keyId, path);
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
