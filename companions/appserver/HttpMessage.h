#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

class QFile;

namespace vrn::appserver {

// The head of one request: the views point into the connection's request
// reader and live until the answer is written.
struct HttpRequestHead
{
    std::string_view method;
    // The request target without its query.
    std::string_view path;
    // 0 for HTTP/1.0, 1 for HTTP/1.1.
    int minorVersion = 1;
    bool keepAlive = true;
    bool expectContinue = false;
    std::size_t contentLength = 0;
    std::string_view sessionToken;
    std::string_view contentType;
    // The peer's IP address as text, for limits and throttling per client.
    std::string_view clientAddress;
};

// One answer as it goes on the wire: a body in memory, or an open file whose
// bytes are the body.
struct HttpAnswer
{
    int status = 200;
    const char *contentType = "application/json";
    QByteArray body;
    // The rest of the body after `body`, made as it is sent: each call
    // appends the next piece and returns false once the body is whole. It
    // runs on the worker that made the answer, which waits while the
    // connection has a piece in hand besides the one it writes. Such a body
    // goes chunked to HTTP/1.1, up to the close to HTTP/1.0; a throw cuts it
    // off without its end (the connection is reset).
    std::function<bool(QByteArray &piece)> more;
    std::unique_ptr<QFile> file;
    QByteArray sessionToken;
    // X-VRN-Signature of a file's answer, when the store holds one.
    QByteArray signature;
    // Above 0: Retry-After, which marks a refusal made before any work on
    // the request, so that the client may send it again.
    int retryAfterSeconds = 0;
    // Kept until the answer has been sent: what it holds of a budget.
    std::shared_ptr<void> held;
};

} // namespace vrn::appserver
