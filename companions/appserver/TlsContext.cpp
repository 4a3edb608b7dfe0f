#include "TlsContext.h"

#include <Exception.h>

#include <boost/asio/ssl/context.hpp>

#include <openssl/ssl.h>

#include <mutex>

namespace vrn::appserver {

namespace ssl = boost::asio::ssl;

namespace {

// A context that only holds a certificate chain and its key, checked to
// belong together; never changed once loaded, so handshakes on any thread
// may read it.
std::shared_ptr<ssl::context> loadPair(const QString &certificateFile, const QString &keyFile)
{
    auto pair = std::make_shared<ssl::context>(ssl::context::tls_server);
    // An encrypted key fails to load instead of asking for its passphrase
    // on the terminal.
    pair->set_password_callback([](std::size_t, ssl::context::password_purpose) { return std::string(); });
    boost::system::error_code ec;
    pair->use_certificate_chain_file(certificateFile.toStdString(), ec);
    if (ec)
        throw Exception(QStringLiteral("Cannot use the TLS certificate %1: %2")
                            .arg(certificateFile, QString::fromStdString(ec.message())));
    pair->use_private_key_file(keyFile.toStdString(), ssl::context::pem, ec);
    if (ec || SSL_CTX_check_private_key(pair->native_handle()) != 1)
        throw Exception(QStringLiteral("Cannot use the TLS key %1: %2")
                            .arg(keyFile, ec ? QString::fromStdString(ec.message())
                                             : QStringLiteral("it does not belong to the certificate")));
    return pair;
}

} // namespace

struct TlsContext::Private
{
    QString certificateFile;
    QString keyFile;
    ssl::context context{ssl::context::tls_server};
    std::mutex mutex;
    std::shared_ptr<ssl::context> pair;

    // Called in each handshake before the cipher suite is chosen: the
    // connection drops the certificates its stream was made with and takes
    // the pair loaded last. The connection holds its own references, so a
    // later reload does not touch it.
    static int usePair(SSL *connection, void *self)
    {
        std::shared_ptr<ssl::context> pair;
        {
            auto *p = static_cast<Private *>(self);
            std::lock_guard lock(p->mutex);
            pair = p->pair;
        }
        SSL_CTX *c = pair->native_handle();
        STACK_OF(X509) *chain = nullptr;
        SSL_CTX_get0_chain_certs(c, &chain);
        SSL_certs_clear(connection);
        return SSL_use_certificate(connection, SSL_CTX_get0_certificate(c)) == 1
                       && SSL_use_PrivateKey(connection, SSL_CTX_get0_privatekey(c)) == 1
                       && SSL_set1_chain(connection, chain) == 1
                   ? 1
                   : 0;
    }
};

TlsContext::TlsContext(const QString &certificateFile, const QString &keyFile)
    : d(std::make_unique<Private>())
{
    d->certificateFile = certificateFile;
    d->keyFile = keyFile;
    d->pair = loadPair(certificateFile, keyFile);
    SSL_CTX *native = d->context.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    // TLS 1.2 only with ephemeral key exchange and authenticated encryption:
    // no static RSA, no CBC with SHA-1. TLS 1.3's suites are all of that kind.
    if (SSL_CTX_set_cipher_list(native, "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL") != 1)
        throw Exception(QStringLiteral("Cannot set the TLS cipher suites"));
    SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE);
    d->context.set_options(ssl::context::default_workarounds | ssl::context::no_compression
                           | ssl::context::single_dh_use);
    SSL_CTX_set_cert_cb(native, &Private::usePair, d.get());
}

// Defined here because the header only declares ssl::context, and deleting it needs the complete
// type.
TlsContext::~TlsContext() = default;

ssl::context &TlsContext::context()
{
    return d->context;
}

void TlsContext::reload()
{
    std::shared_ptr<ssl::context> pair = loadPair(d->certificateFile, d->keyFile);
    std::lock_guard lock(d->mutex);
    d->pair.swap(pair);
}

} // namespace vrn::appserver
