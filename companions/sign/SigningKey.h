#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct evp_pkey_st;

namespace vrn::sign {

// A publisher's Ed25519 private key, kept offline: the signing tool makes
// it, writes it as PEM (PKCS#8) readable only by its owner and signs with it.
class SigningKey
{
public:
    static SigningKey generate();
    // Throws vrn::Exception when the file cannot be read or holds no Ed25519 key.
    static SigningKey load(const QString &pemPath);

    // Creates the file with mode 0600; an existing file is never replaced.
    void savePrivate(const QString &pemPath) const;

    QByteArray publicKey() const;
    QByteArray sign(const QByteArray &message) const;

private:
    explicit SigningKey(std::shared_ptr<evp_pkey_st> key);

    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace vrn::sign
