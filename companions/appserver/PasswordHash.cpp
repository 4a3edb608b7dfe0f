/*
 * Turns a password into a stored text and checks a password against such a text. create draws a
 * salt, derives the hash and joins both with the scheme and iteration count; verify splits that
 * text and repeats the derivation with the salt and count found in it. Hashes made with another
 * count therefore stay checkable when the default changes.
 */
#include "PasswordHash.h"

#include <Exception.h>

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vrn::appserver {

namespace {

constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
constexpr auto scheme = "pbkdf2-sha256";
// Guards against a stored value that would make a check run for minutes.
constexpr int maxIterations = 10000000;

// Throws when OpenSSL reports failure, so the uninitialized buffer is never returned as a hash.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(hashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw Exception(QStringLiteral("PBKDF2 failed"));
    return out;
}

} // namespace

// Iterations must lie between 1 and maxIterations, or verify refuses the result.
QString PasswordHash::create(const QString &password, int iterations)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a password salt"));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, iterations).toHex()));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != QLatin1String(scheme))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations)
        return false;
    // fromHex skips characters that are not hex digits, so damage shows up as a wrong length: 32
    // bytes need 64 digits.
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != hashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    // Both arrays hold hashBytes bytes here, and the comparison's time does not depend on where
    // they differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), hashBytes) == 0;
}

void PasswordHash::spendVerifyTime(const QString &password)
{
    derive(password, QByteArray(saltBytes, '\0'), defaultIterations);
}

} // namespace vrn::appserver
