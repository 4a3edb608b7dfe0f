#pragma once

#include <QString>

#include <memory>

namespace boost::asio::ssl {
class context;
}

namespace vrn::appserver {

// The server side of TLS: a certificate chain and its private key, both PEM,
// TLS 1.2 or later. The pair can be read again while connections are open:
// each handshake takes the pair loaded last, a connection keeps its own.
class TlsContext
{
public:
    // Throws vrn::Exception naming the file that cannot be used.
    TlsContext(const QString &certificateFile, const QString &keyFile);
    ~TlsContext();

    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    // What each connection's stream is made with.
    boost::asio::ssl::context &context();
    // Reads both files again for the handshakes to come. Safe from any
    // thread; throws vrn::Exception as the constructor does, and then the
    // pair loaded before stays in use.
    void reload();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vrn::appserver
