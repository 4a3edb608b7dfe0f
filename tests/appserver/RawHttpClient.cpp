/*
 * Speaks HTTP over one blocking socket. fill appends whatever arrives to m_pending, and read cuts
 * one answer off its front, leaving later bytes for the next read. closedByServer and readToEnd
 * receive directly from the socket, and heldOpen and waitForHangUp only poll it. The status of an
 * answer is set last, so a cut answer keeps 0.
 */
#include "RawHttpClient.h"

#include <QByteArrayList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vrn::test {

RawHttpClient::RawHttpClient(int port, const char *sourceAddress, int receiveTimeoutMs, int receiveBuffer)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Set before connect, because TCP agrees on its window scaling while connecting.
    if (receiveBuffer > 0)
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    setReceiveTimeout(receiveTimeoutMs);
    if (sourceAddress) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, sourceAddress, &local.sin_addr);
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    m_connected = ::connect(m_socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
}

RawHttpClient::~RawHttpClient()
{
    ::close(m_socket);
}

void RawHttpClient::setReceiveTimeout(int ms)
{
    // 1500 ms becomes 1 s and 500000 µs; 0 means waiting without a limit.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool RawHttpClient::send(const QByteArray &bytes)
{
    // A partial send counts as failure, and MSG_NOSIGNAL turns a broken connection into an error
    // instead of a SIGPIPE.
    return ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

bool RawHttpClient::fill()
{
    char chunk[16384];
    const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
    m_reset = n < 0 && errno == ECONNRESET;
    if (n <= 0)
        return false;
    m_pending.append(chunk, n);
    return true;
}

RawHttpClient::Answer RawHttpClient::read()
{
    Answer a;
    qsizetype end;
    while ((end = m_pending.indexOf("\r\n\r\n")) < 0) {
        if (!fill())
            return a;
    }
    // Keeps the line end of the last header but drops the empty line, hence 2 bytes here and 4 in
    // the removal.
    a.head = m_pending.left(end + 2);
    m_pending.remove(0, end + 4);
    qsizetype length = 0;
    bool chunked = false;
    // Without a length or chunks a body ends at the close.
    bool untilClose = true;
    for (const QByteArray &line : a.head.split('\n')) {
        const QByteArray lower = line.toLower();
        if (lower.startsWith("content-length:")) {
            length = line.mid(15).trimmed().toLongLong();
            untilClose = false;
        } else if (lower.startsWith("transfer-encoding:")) {
            chunked = lower.mid(18).trimmed() == "chunked";
        }
    }
    // With no length, no chunks and no announced close, length stays 0 and the body is taken as
    // empty.
    untilClose = untilClose && !chunked && a.head.toLower().contains("\nconnection: close");
    if (chunked) {
        for (qsizetype size = -1; size != 0;) {
            qsizetype eol;
            while ((eol = m_pending.indexOf("\r\n")) < 0) {
                if (!fill())
                    return a;
            }
            bool ok = false;
            size = m_pending.left(eol).toLongLong(&ok, 16);
            if (!ok)
                return a;
            // The last chunk is followed by the empty line that ends the body.
            while (m_pending.size() < eol + 2 + size + 2) {
                if (!fill())
                    return a;
            }
            a.body += m_pending.mid(eol + 2, size);
            // For "5\r\nhello\r\n" eol is 1, so 1 + 2 + 5 + 2 = 10 bytes go.
            m_pending.remove(0, eol + 2 + size + 2);
        }
        // In "HTTP/1.1 200 OK" the code is the three characters from index 9.
        a.status = a.head.mid(9, 3).toInt();
        return a;
    }
    if (untilClose) {
        while (fill()) {
        }
        a.body = m_pending;
        m_pending.clear();
        if (!m_reset)
            a.status = a.head.mid(9, 3).toInt();
        return a;
    }
    while (m_pending.size() < length) {
        if (!fill())
            return a;
    }
    a.status = a.head.mid(9, 3).toInt();
    a.body = m_pending.left(length);
    m_pending.remove(0, length);
    return a;
}

bool RawHttpClient::closedByServer()
{
    if (!m_pending.isEmpty())
        return false;
    char c;
    const ssize_t n = ::recv(m_socket, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

bool RawHttpClient::readToEnd(qint64 *count)
{
    *count = m_pending.size();
    m_pending.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n > 0) {
            *count += n;
            continue;
        }
        // A receive timeout sets a different errno, so it gives false; the end of the stream or a
        // reset gives true.
        return n == 0 || errno == ECONNRESET;
    }
}

bool RawHttpClient::heldOpen()
{
    return !waitForHangUp(0);
}

bool RawHttpClient::waitForHangUp(int timeoutMs)
{
    // POLLRDHUP reports the server's close even while unread bytes still wait in the socket.
    pollfd p{m_socket, POLLRDHUP, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace vrn::test
