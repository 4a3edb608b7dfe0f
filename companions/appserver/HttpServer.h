#pragma once

#include "HttpMessage.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace vrn::appserver {

struct HttpServerCore;

// The HTTP/1.1 server on Beast and Asio: connections are served
// asynchronously by a few I/O threads, so that an idle or slow client costs
// memory, never a worker; a short call is answered on the I/O thread that
// read it, every other complete request goes to a bounded pool of worker
// threads. Keep-alive with pipelining answered in order, each
// answer's head and body in one write, file bodies streamed in chunks, and
// TLS on request.
class HttpServer
{
public:
    struct Limits
    {
        std::size_t maxHeadBytes = 64 * 1024;
        std::size_t maxBodyBytes = 16 * 1024 * 1024;
        // Waiting for a request: before the first and between requests.
        int idleTimeoutMs = 30000;
        // From a request's first byte: until its head is whole, and until
        // its head and body are.
        int headTimeoutMs = 10000;
        int requestTimeoutMs = 60000;
        // Request bodies and answers move at least this many bytes a second,
        // over windows of rateWindowMs (TransferPace).
        std::size_t minBytesPerSecond = 32 * 1024;
        int rateWindowMs = 10000;
        int handshakeTimeoutMs = 10000;
        // After an answer that closes, what the client still sends is read
        // and dropped for up to this long, so that a reset does not destroy
        // the answer before the client has read it.
        int lingerMs = 5000;
        // Beyond these a new connection takes the place of the one longest
        // in its head; when every one that would make room is busy with a
        // request, it is answered 503 and closed at once.
        int maxConnections = 2048;
        int maxConnectionsPerAddress = 256;
        int ioThreads = 2;
        // Complete requests waiting for a worker; beyond them 503.
        int maxWaitingRequests = 256;
        // Bodies over budgetedBodyBytes count with their Content-Length from
        // their head until their answer is written; one that would take the
        // sum over bodyBudgetBytes is answered 503.
        std::size_t budgetedBodyBytes = 64 * 1024;
        std::size_t bodyBudgetBytes = 256 * 1024 * 1024;
        // A short call that takes longer on its I/O thread is told to
        // ShortCalls::tookLong.
        int slowShortCallMs = 50;
    };

    // The requests answered on the I/O thread that read them, without a
    // hand-off to a worker: isShort names them. One whose answer turns out to
    // be made as it is sent (which holds the thread that makes it) goes to a
    // worker and runs there again, so isShort may name reads only; tookLong
    // is told of it and of a short call that took long. onIoThreadStart runs
    // on each I/O thread before it serves (what a call would otherwise open
    // on its first, and count as its time).
    struct ShortCalls
    {
        std::function<bool(const HttpRequestHead &head, QByteArrayView body)> isShort;
        std::function<void(const HttpRequestHead &head, QByteArrayView body)> tookLong;
        std::function<void()> onIoThreadStart;
    };

    // Answers one request on a worker thread; body is the whole request body.
    using Handler = std::function<void(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer)>;
    // The body of the server's own refusals (400, 411, 413, 431, 500, 503, 505).
    using RefusalBody = std::function<QByteArray(int status)>;

    // onThreadExit runs on each worker and I/O thread as it ends.
    HttpServer(Handler handler, RefusalBody refusalBody, Limits limits, int workerThreads,
               std::function<void()> onThreadExit);
    ~HttpServer();

    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Serves HTTPS instead of HTTP. Throws vrn::Exception when the files
    // cannot be used.
    void useTls(const QString &certificateFile, const QString &keyFile);
    // Before run(); without it every request goes to a worker.
    void answerShortCallsInline(ShortCalls shortCalls);
    // Reads the files of useTls() again for the connections to come; open
    // ones keep theirs. Safe from any thread; throws vrn::Exception when the
    // files cannot be used, and the ones before stay in use.
    void reloadTls();
    // Binds host:port, port 0 taking any free port; returns the bound port.
    // Throws vrn::Exception when the address cannot be bound.
    int bind(const QString &host, int port);
    // Serves until stop(); returns once the requests handed to workers are
    // answered and every connection is closed, or at once when nothing is
    // bound.
    void run();
    // Stops accepting and closes the connections that wait for or read a
    // request; the others close after their answer. Safe from any thread,
    // also before run().
    void stop();

private:
    std::unique_ptr<HttpServerCore> d;
};

} // namespace vrn::appserver
