/*
 * Wraps one Ed25519 key in OpenSSL's EVP interface: it is generated or read from PEM, then saved,
 * asked for its public half or used to sign. Both ways of obtaining a key hand it to a shared
 * pointer, so copies of a SigningKey share one EVP_PKEY, which is freed with the last of them.
 * OpenSSL failures leave through failOpenSsl, file failures with the file's own reason.
 */
#include "SigningKey.h"

#include <Exception.h>

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace vrn::sign {

namespace {

[[noreturn]] void failOpenSsl(const QString &what)
{
    char text[256] = {};
    // Reports the oldest error in the thread's queue; the rest are cleared so that a later failure
    // is not reported with stale text.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    throw Exception(QStringLiteral("%1: %2").arg(what, QString::fromLatin1(text)));
}

// These deleters let unique_ptr free the OpenSSL objects on every way out, including the throw in
// failOpenSsl.
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// Takes over the caller's reference, so the caller must not free the key.
std::shared_ptr<EVP_PKEY> owned(EVP_PKEY *key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

} // namespace

SigningKey::SigningKey(std::shared_ptr<evp_pkey_st> key)
    : m_key(std::move(key))
{
}

SigningKey SigningKey::generate()
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    // Has to start as null, which tells EVP_PKEY_keygen to allocate the key itself.
    EVP_PKEY *key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1)
        failOpenSsl(QStringLiteral("Cannot generate a key"));
    return SigningKey(owned(key));
}

SigningKey SigningKey::load(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(pemPath, file.errorString()));
    const QByteArray pem = file.readAll();
    // The BIO reads from pem's memory without copying it, so pem must outlive it; being declared
    // earlier, it is destroyed later.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key)
        failOpenSsl(QStringLiteral("%1 holds no private key").arg(pemPath));
    // Owned before the type test, so that a key of another type, such as RSA, is freed when the
    // test throws.
    auto holder = owned(key);
    if (EVP_PKEY_id(key) != EVP_PKEY_ED25519)
        throw Exception(QStringLiteral("%1 holds no Ed25519 key").arg(pemPath));
    return SigningKey(std::move(holder));
}

void SigningKey::savePrivate(const QString &pemPath) const
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), m_key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        failOpenSsl(QStringLiteral("Cannot encode the private key"));
    char *data = nullptr;
    // data points into the BIO's own buffer: it is not freed here and is valid only as long as bio
    // lives.
    const long size = BIO_get_mem_data(bio.get(), &data);

    // Created with the owner's bits only, so the key is never readable by
    // others, not even between creation and a later change of mode.
    QFile file(pemPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QStringLiteral("Cannot create %1: %2").arg(pemPath, file.errorString()));
    const bool written = file.write(data, size) == size && file.flush();
    // Wipes the PEM text from memory before the result is looked at, so that success and failure
    // both clear it.
    OPENSSL_cleanse(data, size_t(size));
    if (!written) {
        const QString reason = file.errorString();
        file.remove();
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(pemPath, reason));
    }
}

QByteArray SigningKey::publicKey() const
{
    // A raw Ed25519 public key has 32 bytes. size goes in as the room available and comes back as
    // the length written.
    unsigned char raw[32];
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size) != 1)
        failOpenSsl(QStringLiteral("Cannot read the public key"));
    return QByteArray(reinterpret_cast<const char *>(raw), int(size));
}

QByteArray SigningKey::sign(const QByteArray &message) const
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t size = sizeof signature;
    // No digest is named, because Ed25519 does its own hashing and takes the whole message in a
    // single call. The signature has 64 bytes.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
        || EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
            != 1)
        failOpenSsl(QStringLiteral("Cannot sign"));
    return QByteArray(reinterpret_cast<const char *>(signature), int(size));
}

} // namespace vrn::sign
