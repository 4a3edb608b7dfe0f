#pragma once

#include "HttpMessage.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace vrn::appserver {

// A lean HTTP/1.1 server: a blocking accept loop and one worker thread per
// connection, keep-alive with pipelining, each answer's head and body in
// one send, file bodies by sendfile. Bodies arrive whole in the
// connection's buffer before the handler sees them.
class HttpServer
{
public:
    struct Limits
    {
        std::size_t maxHeadBytes = 64 * 1024;
        std::size_t maxBodyBytes = 16 * 1024 * 1024;
        // An idle keep-alive connection is closed after this time.
        int idleTimeoutMs = 2000;
        // A request that stops arriving midway, or an answer the peer does
        // not take, ends the connection after this time.
        int transferTimeoutMs = 5000;
    };

    // Answers one request; body is the whole request body.
    using Handler = std::function<void(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer)>;
    // The body of the server's own refusals (400, 411, 413, 431, 500, 505).
    using RefusalBody = std::function<QByteArray(int status)>;

    HttpServer(Handler handler, RefusalBody refusalBody, Limits limits, int threadCount,
               std::function<void()> onThreadExit);
    ~HttpServer();

    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds host:port, port 0 taking any free port; returns the bound port.
    // Throws vrn::Exception when the address cannot be bound.
    int bind(const QString &host, int port);
    // Serves until stop(); returns once the requests in progress are
    // answered and the connections closed, or at once when nothing is bound.
    void run();
    // Stops accepting and closes idle connections; the others close after
    // their current answer. Safe from any thread, also before run().
    void stop();

private:
    class Connection;

    void serve(int socket);
    // Registers the connection as idle (waiting for a request) or busy;
    // false when the server is stopping and an idle connection must close.
    bool setIdle(int socket, bool idle);
    void forget(int socket);

    Handler m_handler;
    RefusalBody m_refusalBody;
    Limits m_limits;
    int m_threadCount;
    std::function<void()> m_onThreadExit;
    int m_listener = -1;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    // Open connections and whether each waits for its next request.
    std::unordered_map<int, bool> m_connections;
};

} // namespace vrn::appserver
