#include "HttpServer.h"

#include "HttpRequestParser.h"
#include "WorkerPool.h"

#include <Exception.h>

#include <QFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vrn::appserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t initialBuffer = 16 * 1024;
// A connection that once took a large upload gives the memory back when it
// goes idle.
constexpr std::size_t keptBuffer = 256 * 1024;
constexpr std::size_t drainLimit = 64 * 1024 * 1024;

const char *reason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

void setTimeout(int socket, int option, int ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(socket, SOL_SOCKET, option, &tv, sizeof tv);
}

// Writes all of the buffers; false when the peer is gone or stalls past the
// send timeout.
bool sendAll(int socket, iovec *iov, int count, int flags)
{
    while (count > 0) {
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = std::size_t(count);
        const ssize_t n = ::sendmsg(socket, &msg, MSG_NOSIGNAL | flags);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        std::size_t left = std::size_t(n);
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char *>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return true;
}

void appendNumber(std::string &out, unsigned long long value)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%llu", value);
    out.append(digits, std::size_t(n));
}

} // namespace

// One accepted socket: reads requests into its buffer, parses them in
// place, answers them in order.
class HttpServer::Connection
{
public:
    Connection(HttpServer &server, int socket)
        : m_server(server)
        , m_socket(socket)
        , m_parser(server.m_limits.maxHeadBytes)
        , m_buffer(initialBuffer)
    {
    }

    void serve();

private:
    enum class Wait { Idle, Transfer };

    // Appends what the peer sent; false on end of stream, error or timeout.
    bool receive(Wait wait);
    // Makes room for `total` bytes from m_begin on.
    void reserve(std::size_t total);
    bool answer(const HttpRequestHead &head, HttpAnswer &reply, bool keepAlive);
    void refuse(int status, bool keepAlive);
    // Reads and drops `count` body bytes beyond those already buffered.
    bool discard(std::size_t count);
    // After a refusal that closes: lets the peer's remaining bytes arrive,
    // so that the close does not reset the connection before the peer has
    // read the refusal.
    void lingeringClose();

    HttpServer &m_server;
    int m_socket;
    HttpRequestParser m_parser;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::string m_head;
};

bool HttpServer::Connection::receive(Wait wait)
{
    if (m_end == m_buffer.size())
        reserve(m_buffer.size() * 2 - m_begin);
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_server.m_limits.transferTimeoutMs);
    for (;;) {
        const ssize_t n = ::recv(m_socket, m_buffer.data() + m_end, m_buffer.size() - m_end, 0);
        if (n > 0) {
            m_end += std::size_t(n);
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        // The receive timeout is the idle time; midway a request waits up
        // to the transfer time.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait == Wait::Transfer && Clock::now() < deadline
            && !m_server.m_stopping)
            continue;
        return false;
    }
}

void HttpServer::Connection::reserve(std::size_t total)
{
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (total > m_buffer.size())
        m_buffer.resize(total);
}

bool HttpServer::Connection::answer(const HttpRequestHead &head, HttpAnswer &reply, bool keepAlive)
{
    std::string &h = m_head;
    h.clear();
    h += "HTTP/1.1 ";
    appendNumber(h, unsigned(reply.status));
    h += ' ';
    h += reason(reply.status);
    h += "\r\nContent-Type: ";
    h += reply.contentType;
    h += "\r\nContent-Length: ";
    const qint64 fileSize = reply.file ? reply.file->size() : 0;
    appendNumber(h, reply.file ? (unsigned long long)(fileSize) : (unsigned long long)(reply.body.size()));
    if (!reply.sessionToken.isEmpty()) {
        h += "\r\nX-VRN-Session: ";
        h.append(reply.sessionToken.constData(), std::size_t(reply.sessionToken.size()));
    }
    if (!keepAlive) {
        h += "\r\nConnection: close";
    } else {
        if (head.minorVersion == 0)
            h += "\r\nConnection: keep-alive";
        h += "\r\nKeep-Alive: timeout=";
        appendNumber(h, unsigned((m_server.m_limits.idleTimeoutMs + 999) / 1000));
    }
    h += "\r\n\r\n";

    iovec iov[2];
    iov[0].iov_base = h.data();
    iov[0].iov_len = h.size();
    if (!reply.file) {
        iov[1].iov_base = reply.body.data();
        iov[1].iov_len = std::size_t(reply.body.size());
        return sendAll(m_socket, iov, reply.body.isEmpty() ? 1 : 2, 0);
    }
    if (!sendAll(m_socket, iov, 1, fileSize > 0 ? MSG_MORE : 0))
        return false;
    // From the page cache to the socket; a file replaced meanwhile (by
    // rename) stays intact as the open file.
    const int fd = reply.file->handle();
    off_t offset = 0;
    while (offset < fileSize) {
        const ssize_t n = ::sendfile(m_socket, fd, &offset, std::size_t(fileSize - offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A file cut short meanwhile cannot fill the announced length.
        if (n <= 0)
            return false;
    }
    return true;
}

void HttpServer::Connection::refuse(int status, bool keepAlive)
{
    HttpAnswer refusal;
    refusal.status = status;
    refusal.body = m_server.m_refusalBody(status);
    answer(HttpRequestHead(), refusal, keepAlive);
}

bool HttpServer::Connection::discard(std::size_t count)
{
    while (count > 0) {
        m_begin = m_end = 0;
        if (!receive(Wait::Transfer))
            return false;
        const std::size_t got = std::min(count, m_end);
        count -= got;
        m_begin = got;
    }
    return true;
}

void HttpServer::Connection::lingeringClose()
{
    ::shutdown(m_socket, SHUT_WR);
    std::size_t drained = 0;
    char sink[16384];
    while (drained < drainLimit) {
        const ssize_t n = ::recv(m_socket, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        drained += std::size_t(n);
    }
}

void HttpServer::Connection::serve()
{
    const Limits &limits = m_server.m_limits;
    for (;;) {
        if (m_begin == m_end) {
            m_begin = m_end = 0;
            if (m_buffer.size() > keptBuffer)
                std::vector<char>(initialBuffer).swap(m_buffer);
            if (!m_server.setIdle(m_socket, true))
                return;
            const bool got = receive(Wait::Idle);
            m_server.setIdle(m_socket, false);
            if (!got)
                return;
        }

        HttpRequestHead head;
        const HttpRequestParser::Result parsed = m_parser.parse(m_buffer.data() + m_begin, m_end - m_begin, head);
        if (parsed == HttpRequestParser::Result::Incomplete) {
            if (!receive(Wait::Transfer))
                return;
            continue;
        }
        if (parsed == HttpRequestParser::Result::Invalid) {
            refuse(m_parser.errorStatus(), false);
            lingeringClose();
            return;
        }
        // Chunked bodies are not taken: every client of this wire sends a
        // Content-Length.
        if (head.transferEncoding) {
            refuse(411, false);
            lingeringClose();
            return;
        }
        const std::size_t buffered = m_end - m_begin - head.headBytes;
        if (head.contentLength > limits.maxBodyBytes) {
            // A body not much over the limit is read and dropped, so the
            // connection stays usable; a larger one, or one the peer waits
            // to send, ends it.
            if (head.expectContinue || head.contentLength > 2 * limits.maxBodyBytes) {
                refuse(413, false);
                lingeringClose();
                return;
            }
            const bool keep = head.keepAlive && !m_server.m_stopping;
            if (buffered >= head.contentLength) {
                m_begin += head.headBytes + head.contentLength;
            } else if (!discard(head.contentLength - buffered)) {
                return;
            }
            refuse(413, keep);
            if (!keep)
                return;
            continue;
        }

        const std::size_t total = head.headBytes + head.contentLength;
        if (m_end - m_begin < total) {
            reserve(total);
            // The head's views pointed into the buffer, which has moved.
            m_parser.parse(m_buffer.data() + m_begin, m_end - m_begin, head);
            if (head.expectContinue) {
                static const char goOn[] = "HTTP/1.1 100 Continue\r\n\r\n";
                iovec iov{const_cast<char *>(goOn), sizeof goOn - 1};
                if (!sendAll(m_socket, &iov, 1, 0))
                    return;
            }
            while (m_end - m_begin < total) {
                if (!receive(Wait::Transfer))
                    return;
            }
        }

        HttpAnswer result;
        try {
            m_server.m_handler(head, QByteArrayView(m_buffer.data() + m_begin + head.headBytes, qsizetype(head.contentLength)),
                               result);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "vrn-appserver: request failed: %s\n", e.what());
            result = HttpAnswer();
            result.status = 500;
            result.body = m_server.m_refusalBody(500);
        }
        const bool keep = head.keepAlive && !m_server.m_stopping;
        if (!answer(head, result, keep) || !keep)
            return;
        m_begin += total;
    }
}

HttpServer::HttpServer(Handler handler, RefusalBody refusalBody, Limits limits, int threadCount,
                       std::function<void()> onThreadExit)
    : m_handler(std::move(handler))
    , m_refusalBody(std::move(refusalBody))
    , m_limits(limits)
    , m_threadCount(threadCount)
    , m_onThreadExit(std::move(onThreadExit))
{
}

HttpServer::~HttpServer()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

int HttpServer::bind(const QString &host, int port)
{
    const auto fail = [&]() -> Exception {
        if (port == 0)
            return Exception(QStringLiteral("Cannot listen on %1").arg(host));
        return Exception(QStringLiteral("Cannot listen on %1:%2").arg(host).arg(port));
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const QByteArray name = host.toUtf8();
    const std::string service = std::to_string(port);
    if (::getaddrinfo(name.constData(), service.c_str(), &hints, &found) != 0)
        throw fail();
    int listener = -1;
    for (addrinfo *a = found; a && listener < 0; a = a->ai_next) {
        listener = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (listener < 0)
            continue;
        // Address reuse lets a restart bind while old connections linger;
        // port reuse is left off, so that no second server can share the port.
        const int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        ::setsockopt(listener, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (::bind(listener, a->ai_addr, a->ai_addrlen) != 0 || ::listen(listener, SOMAXCONN) != 0) {
            ::close(listener);
            listener = -1;
        }
    }
    ::freeaddrinfo(found);
    if (listener < 0)
        throw fail();

    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &length);
    const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                                      : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = listener;
    return boundPort;
}

void HttpServer::run()
{
    WorkerPool pool(m_threadCount, m_onThreadExit);
    while (!m_stopping) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (m_stopping || errno == EBADF || errno == EINVAL || errno == ENOTSOCK)
                break;
            // Out of descriptors: the listener itself is fine, and the
            // connections in progress give some back.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        setTimeout(socket, SO_RCVTIMEO, m_limits.idleTimeoutMs);
        setTimeout(socket, SO_SNDTIMEO, m_limits.transferTimeoutMs);
        {
            std::lock_guard lock(m_mutex);
            m_connections.emplace(socket, true);
        }
        pool.enqueue([this, socket] { serve(socket); });
    }
    // Queued connections run and see the stop at once; the busy ones finish
    // their answer.
    pool.shutdown();
}

void HttpServer::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    // Only the reading side: an answer being written still goes out whole.
    for (const auto &[socket, idle] : m_connections) {
        if (idle)
            ::shutdown(socket, SHUT_RD);
    }
}

void HttpServer::serve(int socket)
{
    Connection(*this, socket).serve();
    forget(socket);
    ::close(socket);
}

bool HttpServer::setIdle(int socket, bool idle)
{
    std::lock_guard lock(m_mutex);
    m_connections[socket] = idle;
    return !(idle && m_stopping);
}

void HttpServer::forget(int socket)
{
    std::lock_guard lock(m_mutex);
    m_connections.erase(socket);
}

} // namespace vrn::appserver
