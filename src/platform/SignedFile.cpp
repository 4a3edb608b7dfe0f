/*
 * Checks that a file's bytes were signed by one of a list of Ed25519 public keys, and that the
 * list itself could not have been changed by another local user. A key list is built from text,
 * either directly or from a file whose open handle has passed the ownership and mode check.
 * Verifying parses the signature line, picks the keys that may have made it, rebuilds the signed
 * message from name, optional version and hash, and asks OpenSSL about each candidate. Failures in
 * verifying surface as exceptions, while a bad key list is remembered as a problem text and
 * reported at the first verify.
 */
#include "SignedFile.h"

#include "Exception.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vrn {

namespace {

constexpr qsizetype PublicKeySize = 32;
constexpr qsizetype SignatureSize = 64;
// Counted in hex digits, so an id covers the first 8 bytes of the 32-byte hash.
constexpr qsizetype KeyIdSize = 16;

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// Gives 64 lower-case digits for SHA-256's 32 bytes. Signed messages and key ids are both built
// from this text, so a change of case or length would invalidate existing signatures and ids.
QByteArray sha256Hex(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &size, EVP_sha256(), nullptr) != 1) {
        ERR_clear_error();
        throw Exception(QStringLiteral("SHA-256 is not available"));
    }
    return QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex();
}

// Malformed input comes back empty, as empty input does; callers tell a failure by comparing the
// size with the one they need.
QByteArray strictBase64(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

bool isLowerHex(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Why another local user could change the file or folder that st
// describes, or an empty text when only its owner (this user or root) can.
QString untrustedReason(const struct stat &st)
{
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("is owned by another user");
    // Mode 0644 passes; 0664 and 0666 do not. For a folder, write permission means that entries
    // can be replaced.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("is writable by group or others");
    return QString();
}

// False covers a key that OpenSSL rejects and a failed setup as well as a wrong signature, so
// callers need no separate error path.
bool ed25519Verify(const QByteArray &rawKey, const QByteArray &message, const QByteArray &signature)
{
    // A failed step may leave entries in the thread's OpenSSL error queue,
    // which the transport's TLS layer would later take for its own.
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(rawKey.constData()), size_t(rawKey.size())));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing and OpenSSL takes the
    // message in one call. Comparing with 1 matters: errors may be negative, which would count as
    // true.
    const bool valid = key && ctx
        && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
            == 1;
    ERR_clear_error();
    return valid;
}

} // namespace

QString trustedKeysFile(const QString &appPath)
{
    return appPath + QStringLiteral("VRN_POS.keys");
}

// Looks at this one path only, not at the folders above it.
void requireTrustedLocation(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw Exception(QStringLiteral("%1 cannot be checked: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const QString reason = untrustedReason(st);
    if (!reason.isEmpty())
        throw Exception(QStringLiteral("%1 %2").arg(path, reason));
}

QByteArray signedFileMessage(const QString &baseName, const QByteArray &bytes)
{
    return QByteArrayLiteral("VRN-SIGNED-FILE-1\n") + baseName.toUtf8() + '\n' + sha256Hex(bytes) + '\n';
}

QByteArray signedFileMessage(const QString &baseName, const QString &version, const QByteArray &bytes)
{
    // The differing header line keeps a signature of one format from matching a message of the
    // other.
    return QByteArrayLiteral("VRN-SIGNED-FILE-2\n") + baseName.toUtf8() + '\n' + version.toUtf8() + '\n'
        + sha256Hex(bytes) + '\n';
}

bool isSignableVersion(const QString &version)
{
    if (version.isEmpty())
        return false;
    // A blank would split the signature line: "v2 <id> 1.2 b <signature>" has five fields instead
    // of four and is malformed. A line break would also blur the lines of the signed message.
    for (const QChar c : version) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QByteArray publicKeyId(const QByteArray &rawPublicKey)
{
    return sha256Hex(rawPublicKey).left(KeyIdSize);
}

TrustedKeys TrustedKeys::load(const QString &path)
{
    QFile file(path);
    // No problem text is set here, so verify reports just "no trusted keys installed", without a
    // reason in brackets.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        TrustedKeys none;
        none.m_problem = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return none;
    }
    // The file read is the file checked: a key appended by another user
    // must not count.
    struct stat st;
    const QString reason = ::fstat(file.handle(), &st) == 0 ? untrustedReason(st)
                                                           : QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) {
        TrustedKeys none;
        none.m_problem = QStringLiteral("%1 %2").arg(path, reason);
        return none;
    }
    TrustedKeys keys = fromText(QString::fromUtf8(file.readAll()));
    if (!keys.m_problem.isEmpty())
        keys.m_problem = QStringLiteral("%1 %2").arg(path, keys.m_problem);
    return keys;
}

TrustedKeys TrustedKeys::fromText(const QString &text)
{
    TrustedKeys keys;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Also drops the carriage return of a Windows line ending and folds tabs and repeated
        // blanks, so the split below yields no empty fields.
        const QString line = lines.at(i).simplified();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '));
        const QByteArray text = fields.constFirst().toLatin1();
        // Encoding the bytes again and comparing admits just one spelling per key: 32 bytes make
        // 44 characters ending in one "=", so a key without its padding is refused.
        const QByteArray raw = strictBase64(text);
        // A key list that is not what its publisher wrote is not trusted in
        // part: one bad line refuses every file.
        if (raw.size() != PublicKeySize || text != raw.toBase64() || fields.size() > 2
            || (fields.size() == 2 && fields.constLast() != QLatin1String("versioned"))) {
            TrustedKeys none;
            // Blank and comment lines count too, so the number matches what an editor shows.
            none.m_problem = QStringLiteral("line %1 is not a public key").arg(i + 1);
            return none;
        }
        keys.m_keys.append({raw, fields.size() == 2});
    }
    return keys;
}

void TrustedKeys::verify(const QString &baseName, const QByteArray &bytes, const QByteArray &signatureLine,
                         const std::optional<QString> &version) const
{
    if (m_keys.isEmpty()) {
        throw Exception(m_problem.isEmpty() ? QStringLiteral("no trusted keys installed")
                                            : QStringLiteral("no trusted keys installed (%1)").arg(m_problem));
    }
    QList<QByteArray> fields = signatureLine.simplified().split(' ');
    // Splitting an empty line still gives one empty field, so constFirst is valid here.
    if (fields.constFirst().isEmpty())
        throw Exception(QStringLiteral("no signature"));
    // "v2 <key id> <version> <signature>"; the first format has no version
    // field and its key id is optional.
    const bool secondFormat = fields.constFirst() == "v2";
    QString signedVersion;
    if (secondFormat) {
        if (fields.size() != 4)
            throw Exception(QStringLiteral("malformed signature"));
        signedVersion = QString::fromUtf8(fields.at(2));
        // Reduced to id and signature, the second format goes through the same checks below as a
        // first-format line with an id.
        fields = {fields.at(1), fields.at(3)};
    } else if (fields.size() > 2) {
        throw Exception(QStringLiteral("malformed signature"));
    }
    // Stays empty for a lone signature; every key that may sign the first format is then tried.
    const QByteArray keyId = fields.size() == 2 ? fields.constFirst() : QByteArray();
    const QByteArray signature = strictBase64(fields.constLast());
    if (signature.size() != SignatureSize || (fields.size() == 2 && (keyId.size() != KeyIdSize || !isLowerHex(keyId))))
        throw Exception(QStringLiteral("malformed signature"));

    QList<QByteArray> candidates;
    bool versionedOnly = false;
    for (const Key &key : m_keys) {
        if (!keyId.isEmpty() && publicKeyId(key.raw) != keyId)
            continue;
        // A versioned key's old signatures could replay any earlier release.
        if (!secondFormat && key.versioned)
            versionedOnly = true;
        else
            candidates.append(key.raw);
    }
    // The missing version is blamed only when no other key was left to try and at least one
    // versioned key was passed over.
    if (candidates.isEmpty()) {
        throw Exception(versionedOnly ? QStringLiteral("signed without a version")
                                      : QStringLiteral("signed by an unknown key"));
    }

    // Built with the version from the signature line, not the caller's, so that a genuine
    // signature for another release gets the more exact message below.
    const QByteArray message =
        secondFormat ? signedFileMessage(baseName, signedVersion, bytes) : signedFileMessage(baseName, bytes);
    const bool valid = std::any_of(candidates.cbegin(), candidates.cend(), [&](const QByteArray &key) {
        return ed25519Verify(key, message, signature);
    });
    if (!valid)
        throw Exception(QStringLiteral("signature does not match"));
    // Compared after the signature has matched, so the version quoted in the message is one that a
    // listed key really signed. Without a version from the caller, any signed version passes.
    if (secondFormat && version && signedVersion != *version)
        throw Exception(QStringLiteral("signed for version %1, not %2").arg(signedVersion, *version));
}

} // namespace vrn
