#include "SqlConnection.h"

#include "Exception.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vrn {

namespace {

// An answer larger than this is refused rather than allocated.
constexpr qint64 maxAnswerBytes = qint64(2) << 30;
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr int connectTimeoutMs = 10000;
constexpr int readWriteTimeoutSeconds = 120;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString serverErrorText(int status, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    if (error.isString())
        return error.toString();
    return QStringLiteral("Server error %1: %2").arg(status).arg(QString::fromUtf8(body.left(200)));
}

bool equalsNoCase(QByteArrayView a, const char *b)
{
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

struct Response
{
    int status = 0;
    QByteArray contentType;
    QByteArray sessionToken;
    QByteArray body;
    bool keepAlive = true;
};

} // namespace

// HTTP/1.1 over one kept-alive socket. A request goes out in a single send
// and a body is received straight into its final buffer: on loopback a
// second send per call or small reads cost more than the call itself.
struct SqlConnection::Transport
{
    Transport(QByteArray host, int port)
        : host(std::move(host))
        , port(port)
        , where(QStringLiteral("%1:%2").arg(QString::fromUtf8(this->host)).arg(port))
    {
    }
    ~Transport() { disconnect(); }

    void disconnect()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        buffer.clear();
        start = 0;
    }

    // An idle kept-alive socket that is readable was closed by the server
    // (or holds bytes that belong to no call): it cannot carry a call.
    bool usable() const
    {
        if (fd < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    void connectSocket();
    Response exchange(const QByteArray &request);

    [[noreturn]] void socketError(const QString &what, int error)
    {
        disconnect();
        if (error == EAGAIN || error == EWOULDBLOCK)
            throw Exception(QStringLiteral("Socket error: %1 %2 timed out").arg(what, where));
        if (error == 0)
            throw Exception(QStringLiteral("Socket error: connection closed by peer %1 while %2").arg(where, what));
        throw Exception(QStringLiteral("Socket error: %1 %2: %3").arg(what, where, errnoText(error)));
    }

    void sendAll(const QByteArray &data);
    // Makes at least one more byte available in the buffer.
    void fill();
    QByteArrayView readLine();
    void readExact(char *target, qint64 size);
    void readChunked(QByteArray &body);

    QByteArray host;
    int port;
    QString where;
    int fd = -1;
    // Bytes received but not yet consumed start at buffer[start].
    QByteArray buffer;
    qsizetype start = 0;
};

void SqlConnection::Transport::connectSocket()
{
    disconnect();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int resolved = ::getaddrinfo(host.constData(), service.constData(), &hints, &addresses);
    if (resolved != 0)
        throw Exception(QStringLiteral("Connection failed: cannot resolve %1: %2")
                            .arg(where, QString::fromLocal8Bit(::gai_strerror(resolved))));

    int lastError = 0;
    for (addrinfo *a = addresses; a && fd < 0; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0) {
            lastError = errno;
            continue;
        }
        int result = ::connect(s, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            result = ::poll(&p, 1, connectTimeoutMs);
            if (result == 0) {
                errno = ETIMEDOUT;
                result = -1;
            } else if (result > 0) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
                errno = error;
                result = error == 0 ? 0 : -1;
            }
        }
        if (result != 0) {
            lastError = errno;
            ::close(s);
            continue;
        }
        ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
        // Without it every kept-alive call waits for the peer's delayed ACK.
        const int on = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const timeval timeout{readWriteTimeoutSeconds, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        fd = s;
    }
    ::freeaddrinfo(addresses);
    if (fd >= 0)
        return;
    if (lastError == ECONNREFUSED)
        throw Exception(QStringLiteral("Connection refused: %1").arg(where));
    if (lastError == ETIMEDOUT)
        throw Exception(QStringLiteral("Connection timed out: %1").arg(where));
    throw Exception(QStringLiteral("Connection failed: %1: %2").arg(where, errnoText(lastError)));
}

void SqlConnection::Transport::sendAll(const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            socketError(QStringLiteral("sending to"), n < 0 ? errno : 0);
        p += n;
        left -= n;
    }
}

void SqlConnection::Transport::fill()
{
    if (start > 0) {
        buffer.remove(0, start);
        start = 0;
    }
    const qsizetype used = buffer.size();
    buffer.resize(used + 16384);
    ssize_t n;
    do {
        n = ::recv(fd, buffer.data() + used, 16384, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        buffer.resize(used);
        socketError(QStringLiteral("reading from"), n < 0 ? errno : 0);
    }
    buffer.resize(used + n);
}

QByteArrayView SqlConnection::Transport::readLine()
{
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n", start);
        if (end >= 0) {
            const QByteArrayView line(buffer.constData() + start, end - start);
            start = end + 2;
            return line;
        }
        if (buffer.size() - start > maxHeaderBytes) {
            disconnect();
            throw Exception(QStringLiteral("Socket error: the answer of %1 is no HTTP").arg(where));
        }
        fill();
    }
}

void SqlConnection::Transport::readExact(char *target, qint64 size)
{
    const qint64 buffered = qMin<qint64>(size, buffer.size() - start);
    std::memcpy(target, buffer.constData() + start, size_t(buffered));
    start += buffered;
    qint64 got = buffered;
    while (got < size) {
        const ssize_t n = ::recv(fd, target + got, size_t(size - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            socketError(QStringLiteral("reading from"), n < 0 ? errno : 0);
        got += n;
    }
}

void SqlConnection::Transport::readChunked(QByteArray &body)
{
    for (;;) {
        const QByteArrayView sizeLine = readLine();
        const qsizetype semicolon = sizeLine.indexOf(';');
        bool ok = false;
        const qint64 size = (semicolon < 0 ? sizeLine : sizeLine.first(semicolon)).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || body.size() + size > maxAnswerBytes) {
            disconnect();
            throw Exception(QStringLiteral("Socket error: a broken chunk in the answer of %1").arg(where));
        }
        if (size == 0) {
            while (!readLine().isEmpty()) {
            }
            return;
        }
        const qsizetype at = body.size();
        body.resize(at + size);
        readExact(body.data() + at, size);
        readLine();
    }
}

Response SqlConnection::Transport::exchange(const QByteArray &request)
{
    if (!usable())
        connectSocket();
    buffer.clear();
    start = 0;
    sendAll(request);

    Response response;
    const QByteArrayView statusLine = readLine();
    // "HTTP/1.1 200 OK"
    bool statusOk = false;
    if (statusLine.size() >= 12)
        response.status = statusLine.sliced(9, 3).toInt(&statusOk);
    if (!statusLine.startsWith("HTTP/1.") || !statusOk) {
        disconnect();
        throw Exception(QStringLiteral("Socket error: the answer of %1 is no HTTP").arg(where));
    }
    response.keepAlive = statusLine.startsWith("HTTP/1.1");

    qint64 contentLength = -1;
    bool chunked = false;
    for (;;) {
        const QByteArrayView line = readLine();
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (equalsNoCase(name, "Content-Length")) {
            bool ok = false;
            contentLength = value.toLongLong(&ok);
            if (!ok || contentLength < 0 || contentLength > maxAnswerBytes) {
                disconnect();
                throw Exception(QStringLiteral("Socket error: the answer of %1 exceeds the size limit").arg(where));
            }
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            chunked = value.contains("chunked");
        } else if (equalsNoCase(name, "Connection")) {
            if (equalsNoCase(value, "close"))
                response.keepAlive = false;
            else if (equalsNoCase(value, "keep-alive"))
                response.keepAlive = true;
        } else if (equalsNoCase(name, "Content-Type")) {
            response.contentType = value.toByteArray();
        } else if (equalsNoCase(name, "X-VRN-Session")) {
            response.sessionToken = value.toByteArray();
        }
    }

    if (chunked) {
        readChunked(response.body);
    } else if (contentLength >= 0) {
        // Sized once, so the bytes land in their final place in one pass.
        response.body.resize(qsizetype(contentLength));
        readExact(response.body.data(), contentLength);
    } else {
        // Neither length nor chunks: the body runs to the end of the connection.
        for (;;) {
            if (buffer.size() - start > maxAnswerBytes) {
                disconnect();
                throw Exception(QStringLiteral("Socket error: the answer of %1 exceeds the size limit").arg(where));
            }
            char chunk[16384];
            ssize_t got;
            do {
                got = ::recv(fd, chunk, sizeof chunk, 0);
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                socketError(QStringLiteral("reading from"), errno);
            if (got == 0)
                break;
            buffer.append(chunk, got);
        }
        response.body = buffer.mid(start);
        response.keepAlive = false;
    }
    if (!response.keepAlive)
        disconnect();
    return response;
}

SqlConnection::SqlConnection()
    : m_connectionName(QStringLiteral("DataSnapCONNECTION"))
{
    m_params.setValue(QStringLiteral("DriverName"), QStringLiteral("DataSnap"));
    m_params.setValue(QStringLiteral("DriverUnit"), QStringLiteral("Data.DBXDataSnap"));
    m_params.setValue(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    m_params.setValue(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    m_params.setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    m_params.setValue(QStringLiteral("Port"), QStringLiteral("23591"));
    m_params.setValue(QStringLiteral("Filters"), QStringLiteral("{}"));
}

SqlConnection::~SqlConnection() = default;

void SqlConnection::open()
{
    if (m_transport)
        return;
    const QString host = m_params.value(QStringLiteral("HostName")).trimmed();
    const QString portText = m_params.value(QStringLiteral("Port")).trimmed();
    bool portOk = false;
    const int port = portText.toInt(&portOk);
    if (host.isEmpty() || !portOk || port <= 0 || port > 65535)
        throw Exception(QStringLiteral("Connection failed: no valid HostName and Port (\"%1\", \"%2\")")
                            .arg(host, portText));

    auto transport = std::make_unique<Transport>(host.toUtf8(), port);
    QString context = m_params.value(QStringLiteral("DatasnapContext"));
    if (!context.endsWith(u'/'))
        context += u'/';
    if (!context.startsWith(u'/'))
        context.prepend(u'/');
    m_pathPrefix = (context + QStringLiteral("rest/")).toUtf8();
    m_transport = std::move(transport);
}

void SqlConnection::close()
{
    m_transport.reset();
}

SqlConnection::Answer SqlConnection::post(const QString &serverClass, const QString &method,
                                          const QByteArray &json)
{
    open();
    Transport &t = *m_transport;

    QByteArray request;
    request.reserve(256 + json.size());
    request += "POST ";
    request += m_pathPrefix;
    request += serverClass.toUtf8();
    request += '/';
    request += method.toUtf8();
    request += " HTTP/1.1\r\nHost: ";
    request += t.host;
    request += ':';
    request += QByteArray::number(t.port);
    request += "\r\nContent-Type: application/json\r\nAccept-Encoding: identity\r\n";
    if (!m_sessionToken.isEmpty()) {
        request += "X-VRN-Session: ";
        request += m_sessionToken.toLatin1();
        request += "\r\n";
    }
    request += "Content-Length: ";
    request += QByteArray::number(json.size());
    request += "\r\n\r\n";
    request += json;

    Response res = t.exchange(request);
    if (res.status != 200)
        throw Exception(serverErrorText(res.status, res.body));
    if (!res.sessionToken.isEmpty())
        m_sessionToken = QString::fromLatin1(res.sessionToken);

    Answer answer;
    answer.binary = res.contentType.startsWith("application/octet-stream");
    answer.body = std::move(res.body);
    return answer;
}

} // namespace vrn
