/*
 * Turns a password into a salted hash and later checks typed passwords against it. Derive draws a
 * salt and hashes with it, and Matches hashes the typed text again with the stored salt, so both
 * must use the same rounds and sizes. An empty password is not hashed: it gives the default
 * object, whose empty hash marks it.
 */
#include "UUnlockSecret.h"

#include "Exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QScopeGuard>

#include <utility>

namespace {

constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
constexpr int kIterations = 100000;

TUnlockSecret::DeriveObserver &Observer()
{
    // Built on first use. Nothing locks it, which is why it may be swapped only between
    // derivations.
    static TUnlockSecret::DeriveObserver observer;
    return observer;
}

QByteArray Hash(const QString &password, const QByteArray &salt)
{
    QByteArray utf8 = password.toUtf8();
    // The guard also runs when the hash fails and the function throws.
    const auto wipe = qScopeGuard([&utf8] { OPENSSL_cleanse(utf8.data(), size_t(utf8.size())); });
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
    if (const DeriveObserver &observer = Observer())
        observer();
    if (password.isEmpty())
        return {};
    QByteArray salt = RandomSalt();
    QByteArray hash = Hash(password, salt);
    return {std::move(salt), std::move(hash)};
}

std::future<TUnlockSecret> TUnlockSecret::DeriveInBackground(const QString &password)
{
    // A deep copy: the worker's wipe must not touch a buffer shared with
    // the caller's text, and must not detach one of its own.
    QString own(password.constData(), password.size());
    // The returned future waits for the worker when it is destroyed, so dropping it unread still
    // takes until the hash is done.
    return std::async(std::launch::async, [own = std::move(own)]() mutable {
        const auto wipe = qScopeGuard([&own] { OPENSSL_cleanse(own.data(), size_t(own.size()) * sizeof(QChar)); });
        return Derive(own);
    });
}

TUnlockSecret::DeriveObserver TUnlockSecret::SetDeriveObserver(DeriveObserver observer)
{
    return std::exchange(Observer(), std::move(observer));
}

bool TUnlockSecret::Matches(const QString &password) const
{
    // Decided before any hashing, because the comparison below reads kHashSize bytes and a default
    // secret holds none.
    if (FHash.isEmpty())
        return password.isEmpty();
    if (password.isEmpty())
        return false;
    const QByteArray typed = Hash(password, FSalt);
    return CRYPTO_memcmp(typed.constData(), FHash.constData(), size_t(kHashSize)) == 0;
}
