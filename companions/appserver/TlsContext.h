#pragma once

#include <QString>

#include <memory>

namespace boost::asio::ssl {
class context;
}

namespace vrn::appserver {

// The server side of TLS: a certificate chain and its private key, both PEM,
// TLS 1.2 or later.
class TlsContext
{
public:
    // Throws vrn::Exception naming the file that cannot be used.
    TlsContext(const QString &certificateFile, const QString &keyFile);
    ~TlsContext();

    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    boost::asio::ssl::context &context() { return *m_context; }

private:
    std::unique_ptr<boost::asio::ssl::context> m_context;
};

} // namespace vrn::appserver
