/*
 * Derive pairs a new salt with the hash computed over it; Matches repeats that computation with
 * the stored salt and compares the results. Both go through Hash, so they share the encoding,
 * iteration count and length that equal results depend on. An empty FHash marks the empty
 * password, which is never hashed.
 */
#include "UUnlockSecret.h"

#include "Exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <utility>

namespace {

constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
constexpr int kIterations = 100000;

QByteArray Hash(const QString &password, const QByteArray &salt)
{
    const QByteArray utf8 = password.toUtf8();
    // Uninitialized bytes are never returned: any result other than 1 throws first.
    QByteArray hash(kHashSize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), kIterations, EVP_sha256(), kHashSize,
                          reinterpret_cast<unsigned char *>(hash.data()))
        != 1)
        throw vrn::Exception(QStringLiteral("The password hash cannot be computed"));
    return hash;
}

QByteArray RandomSalt()
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltSize) != 1)
        throw vrn::Exception(QStringLiteral("No random salt for the password hash"));
    return salt;
}

} // namespace

TUnlockSecret::TUnlockSecret() = default;

TUnlockSecret::TUnlockSecret(QByteArray salt, QByteArray hash)
    : FSalt(std::move(salt))
    , FHash(std::move(hash))
{
}

TUnlockSecret TUnlockSecret::Derive(const QString &password)
{
    if (password.isEmpty())
        return {};
    QByteArray salt = RandomSalt();
    // Hash must read the salt before the next line moves it away.
    QByteArray hash = Hash(password, salt);
    return {std::move(salt), std::move(hash)};
}

bool TUnlockSecret::Matches(const QString &password) const
{
    if (FHash.isEmpty())
        return password.isEmpty();
    if (password.isEmpty())
        return false;
    const QByteArray typed = Hash(password, FSalt);
    // Reading kHashSize bytes from both is valid because a non-empty FHash comes from Hash, by way
    // of Derive.
    return CRYPTO_memcmp(typed.constData(), FHash.constData(), size_t(kHashSize)) == 0;
}
