#include "HttpServer.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using vrn::appserver::HttpAnswer;
using vrn::appserver::HttpRequestHead;
using vrn::appserver::HttpServer;

namespace {

constexpr std::size_t bodyLimit = 64;
constexpr std::size_t headLimit = 1024;

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// A raw client socket, so that the bytes fall across sends exactly as a
// case wants them.
class RawClient
{
public:
    explicit RawClient(int port, int receiveTimeoutMs = 5000)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        setReceiveTimeout(receiveTimeoutMs);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(port));
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(m_socket); }

    bool connected() const { return m_connected; }

    void setReceiveTimeout(int ms)
    {
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }

    bool send(const QByteArray &bytes)
    {
        return ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // The next answer; status 0 when the connection ends or times out first.
    Answer read()
    {
        Answer a;
        qsizetype end;
        while ((end = m_pending.indexOf("\r\n\r\n")) < 0) {
            if (!fill())
                return a;
        }
        a.head = m_pending.left(end + 2);
        m_pending.remove(0, end + 4);
        a.status = a.head.mid(9, 3).toInt();
        qsizetype length = 0;
        for (const QByteArray &line : a.head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        while (m_pending.size() < length) {
            if (!fill()) {
                a.status = 0;
                return a;
            }
        }
        a.body = m_pending.left(length);
        m_pending.remove(0, length);
        return a;
    }

    // True when the server closes the connection (end of stream) before the
    // receive timeout, with no more bytes.
    bool closedByServer()
    {
        char c;
        return m_pending.isEmpty() && ::recv(m_socket, &c, 1, 0) == 0;
    }

private:
    bool fill()
    {
        char chunk[4096];
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_pending.append(chunk, n);
        return true;
    }

    int m_socket = -1;
    bool m_connected = false;
    QByteArray m_pending;
};

} // namespace

// The server's connection loop over loopback, with a handler that echoes
// what it was given.
class TestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void exchanges_data();
    void exchanges();
    void answerHeads_data();
    void answerHeads();
    void expectContinue();
    void quietConnectionsDropped_data();
    void quietConnectionsDropped();
    void stopClosesIdleAndFinishesBusy();

private:
    void startServer(int idleTimeoutMs = 1500, int transferTimeoutMs = 2000);
    void handle(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer);

    std::unique_ptr<HttpServer> m_server;
    std::thread m_runner;
    int m_port = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_slowEntered = false;
    bool m_slowReleased = false;
};

void TestHttpServer::startServer(int idleTimeoutMs, int transferTimeoutMs)
{
    HttpServer::Limits limits;
    limits.maxHeadBytes = headLimit;
    limits.maxBodyBytes = bodyLimit;
    limits.idleTimeoutMs = idleTimeoutMs;
    limits.transferTimeoutMs = transferTimeoutMs;
    m_server = std::make_unique<HttpServer>(
        [this](const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer) { handle(head, body, answer); },
        [](int status) { return "refused " + QByteArray::number(status); }, limits, 4, std::function<void()>());
    m_port = m_server->bind(QStringLiteral("127.0.0.1"), 0);
    m_runner = std::thread([this] { m_server->run(); });
}

void TestHttpServer::cleanup()
{
    {
        std::lock_guard lock(m_mutex);
        m_slowReleased = true;
    }
    m_changed.notify_all();
    if (m_server)
        m_server->stop();
    if (m_runner.joinable())
        m_runner.join();
    m_server.reset();
    m_slowEntered = m_slowReleased = false;
}

void TestHttpServer::handle(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer)
{
    const QByteArray path(head.path.data(), qsizetype(head.path.size()));
    if (path == "/throw")
        throw std::runtime_error("handler failed");
    if (path == "/token")
        answer.sessionToken = "t0k3n";
    if (path == "/slow") {
        std::unique_lock lock(m_mutex);
        m_slowEntered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_slowReleased; });
    }
    answer.body = QByteArray(head.method.data(), qsizetype(head.method.size())) + ' ' + path + '|'
        + QByteArray(head.sessionToken.data(), qsizetype(head.sessionToken.size())) + '|' + body.toByteArray();
}

void TestHttpServer::exchanges_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    // "status body" of each answer, in order.
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<bool>("closed");

    const QByteArray over(100, 'a');
    QTest::newRow("head split across receives")
        << QByteArrayList{"POST /a HTTP/1.1\r\nConte", "nt-Length: 3\r\n", "\r\nab", "c"} << QByteArrayList{"200 POST /a||abc"}
        << false;
    QTest::newRow("two pipelined in one send")
        << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nxPOST /b HTTP/1.1\r\nX-VRN-Session: s1\r\n\r\n"}
        << QByteArrayList{"200 POST /a||x", "200 POST /b|s1|"} << false;
    QTest::newRow("pipelined, the second split")
        << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nxPOST /b HT", "TP/1.1\r\nContent-Length: 2\r\n\r\ny",
                          "z"}
        << QByteArrayList{"200 POST /a||x", "200 POST /b||yz"} << false;
    QTest::newRow("body of the largest size") << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + QByteArray(64, 'b')}
                                              << QByteArrayList{"200 POST /a||" + QByteArray(64, 'b')} << false;
    QTest::newRow("Connection: close") << QByteArrayList{"POST /a HTTP/1.1\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx"}
                                       << QByteArrayList{"200 POST /a||x"} << true;
    QTest::newRow("nothing answered after close")
        << QByteArrayList{"POST /a HTTP/1.1\r\nConnection: close\r\n\r\nPOST /b HTTP/1.1\r\n\r\n"}
        << QByteArrayList{"200 POST /a||"} << true;
    QTest::newRow("HTTP/1.0 closes") << QByteArrayList{"POST /a HTTP/1.0\r\n\r\n"} << QByteArrayList{"200 POST /a||"} << true;
    QTest::newRow("HTTP/1.0 keep-alive stays")
        << QByteArrayList{"POST /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "POST /b HTTP/1.0\r\n\r\n"}
        << QByteArrayList{"200 POST /a||", "200 POST /b||"} << true;
    QTest::newRow("malformed request line") << QByteArrayList{"HELLO\r\n\r\n"} << QByteArrayList{"400 refused 400"} << true;
    QTest::newRow("body over the limit, then the next request")
        << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + over.left(30),
                          over.mid(30) + "POST /b HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"}
        << QByteArrayList{"413 refused 413", "200 POST /b||x"} << false;
    QTest::newRow("body far over the limit") << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" + over}
                                             << QByteArrayList{"413 refused 413"} << true;
    QTest::newRow("chunked body") << QByteArrayList{"POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n"}
                                  << QByteArrayList{"411 refused 411"} << true;
    QTest::newRow("head over the limit") << QByteArrayList{"POST /a HTTP/1.1\r\nX-Pad: " + QByteArray(2000, 'p')}
                                         << QByteArrayList{"431 refused 431"} << true;
    QTest::newRow("HTTP/2.0") << QByteArrayList{"POST /a HTTP/2.0\r\n\r\n"} << QByteArrayList{"505 refused 505"} << true;
    QTest::newRow("handler failure keeps the connection")
        << QByteArrayList{"POST /throw HTTP/1.1\r\n\r\n", "POST /b HTTP/1.1\r\n\r\n"}
        << QByteArrayList{"500 refused 500", "200 POST /b||"} << false;
}

void TestHttpServer::exchanges()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArrayList, answers);
    QFETCH(bool, closed);
    startServer();
    RawClient client(m_port);
    QVERIFY(client.connected());
    for (const QByteArray &piece : pieces) {
        QVERIFY(client.send(piece));
        // Long enough for the server to take each piece in a receive of its own.
        QThread::msleep(20);
    }
    for (const QByteArray &expected : answers) {
        const Answer a = client.read();
        QCOMPARE(QByteArray::number(a.status) + ' ' + a.body, expected);
    }
    // The idle drop comes later than this wait.
    client.setReceiveTimeout(500);
    QCOMPARE(client.closedByServer(), closed);
}

void TestHttpServer::answerHeads_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("kept alive") << QByteArray("POST /abc HTTP/1.1\r\n\r\n")
                                << QByteArrayList{"HTTP/1.1 200 OK", "Content-Type: application/json", "Content-Length: 11",
                                                  "Keep-Alive: timeout=2"};
    QTest::newRow("session token") << QByteArray("POST /token HTTP/1.1\r\n\r\n")
                                   << QByteArrayList{"HTTP/1.1 200 OK", "Content-Length: 13", "X-VRN-Session: t0k3n"};
    QTest::newRow("HTTP/1.0 kept alive") << QByteArray("POST /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n")
                                         << QByteArrayList{"Connection: keep-alive", "Keep-Alive: timeout=2"};
    QTest::newRow("closing") << QByteArray("POST /a HTTP/1.1\r\nConnection: close\r\n\r\n")
                             << QByteArrayList{"Connection: close"};
    QTest::newRow("refusal") << QByteArray("BAD\r\n\r\n")
                             << QByteArrayList{"HTTP/1.1 400 Bad Request", "Content-Length: 11", "Connection: close"};
}

void TestHttpServer::answerHeads()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArrayList, lines);
    startServer();
    RawClient client(m_port);
    QVERIFY(client.send(request));
    const Answer a = client.read();
    QVERIFY(a.status != 0);
    const QByteArrayList got = a.head.split('\n');
    for (const QByteArray &line : lines)
        QVERIFY2(got.contains(line + '\r'), (line + " not in\n" + a.head).constData());
}

void TestHttpServer::expectContinue()
{
    startServer();
    RawClient client(m_port);
    QVERIFY(client.send("POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n"));
    QCOMPARE(client.read().status, 100);
    QVERIFY(client.send("abc"));
    const Answer a = client.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("POST /a||abc"));
}

void TestHttpServer::quietConnectionsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("answers");
    QTest::newRow("idle after an answer") << QByteArray("POST /a HTTP/1.1\r\n\r\n") << 1;
    QTest::newRow("stalled in the head") << QByteArray("POST /a HTTP/1.1\r\nContent-") << 0;
    QTest::newRow("stalled in the body") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc") << 0;
}

void TestHttpServer::quietConnectionsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, answers);
    startServer(200, 400);
    RawClient client(m_port, 10000);
    QVERIFY(client.send(bytes));
    for (int i = 0; i < answers; ++i)
        QCOMPARE(client.read().status, 200);
    QVERIFY(client.closedByServer());
}

void TestHttpServer::stopClosesIdleAndFinishesBusy()
{
    // Idle connections would otherwise stay for a minute.
    startServer(60000, 60000);
    RawClient idle(m_port);
    QVERIFY(idle.send("POST /a HTTP/1.1\r\n\r\n"));
    QCOMPARE(idle.read().status, 200);

    RawClient busy(m_port);
    QVERIFY(busy.send("POST /slow HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"));
    {
        std::unique_lock lock(m_mutex);
        QVERIFY(m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_slowEntered; }));
    }

    m_server->stop();
    idle.setReceiveTimeout(10000);
    QVERIFY(idle.closedByServer());
    RawClient late(m_port, 2000);
    QVERIFY(!late.connected() || !late.send("POST /a HTTP/1.1\r\n\r\n") || late.read().status == 0);

    {
        std::lock_guard lock(m_mutex);
        m_slowReleased = true;
    }
    m_changed.notify_all();
    const Answer a = busy.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("POST /slow||hi"));
    QVERIFY(a.head.contains("Connection: close\r\n"));
    QVERIFY(busy.closedByServer());
    m_runner.join();
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
