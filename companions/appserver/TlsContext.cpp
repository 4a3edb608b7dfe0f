#include "TlsContext.h"

#include <Exception.h>

#include <boost/asio/ssl/context.hpp>

#include <openssl/ssl.h>

namespace vrn::appserver {

namespace ssl = boost::asio::ssl;

TlsContext::TlsContext(const QString &certificateFile, const QString &keyFile)
    : m_context(std::make_unique<ssl::context>(ssl::context::tls_server))
{
    SSL_CTX_set_min_proto_version(m_context->native_handle(), TLS1_2_VERSION);
    // TLS 1.2 only with ephemeral key exchange and authenticated encryption:
    // no static RSA, no CBC with SHA-1. TLS 1.3's suites are all of that kind.
    if (SSL_CTX_set_cipher_list(m_context->native_handle(), "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL") != 1)
        throw Exception(QStringLiteral("Cannot set the TLS cipher suites"));
    SSL_CTX_set_options(m_context->native_handle(), SSL_OP_CIPHER_SERVER_PREFERENCE);
    m_context->set_options(ssl::context::default_workarounds | ssl::context::no_compression
                           | ssl::context::single_dh_use);
    // An encrypted key fails to load instead of asking for its passphrase
    // on the terminal.
    m_context->set_password_callback([](std::size_t, ssl::context::password_purpose) { return std::string(); });
    boost::system::error_code ec;
    m_context->use_certificate_chain_file(certificateFile.toStdString(), ec);
    if (ec)
        throw Exception(QStringLiteral("Cannot use the TLS certificate %1: %2")
                            .arg(certificateFile, QString::fromStdString(ec.message())));
    m_context->use_private_key_file(keyFile.toStdString(), ssl::context::pem, ec);
    if (ec || SSL_CTX_check_private_key(m_context->native_handle()) != 1)
        throw Exception(QStringLiteral("Cannot use the TLS key %1: %2")
                            .arg(keyFile, ec ? QString::fromStdString(ec.message())
                                             : QStringLiteral("it does not belong to the certificate")));
}

TlsContext::~TlsContext() = default;

} // namespace vrn::appserver
