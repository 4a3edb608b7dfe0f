/*
 * Runs vrn::SqlConnection against small servers on loopback sockets and checks what the client
 * sends, what it returns and which error text it raises. Each server works on its own thread: one
 * is a full HTTP or TLS server that records calls, one goes silent after a request, and one closes
 * the connection at a chosen request. A test starts a server, points a connection at its port,
 * posts, and compares the message, or a marker for success, with the expected text. The
 * server-side counts then show whether a connection was reused or a call sent again. Servers are
 * declared before the client, so the client closes first and their threads can end.
 */
#include "SqlConnection.h"

#include "Exception.h"
#include "TestCertificate.h"

#include <httplib.h>

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Must agree with the path in StandIn's route and with the class name in the expected error texts.
const QString serverClass = QStringLiteral("TServerMethods");

// A stand-in server, plain or TLS, on a loopback address. Each call is
// recorded with the client port it came from, so the connections a client
// used can be counted.
class StandIn
{
public:
    // Holds copies of the request's parts, because the request object does not outlive its
    // handler.
    struct Call
    {
        std::string method;
        std::string body;
        // The session header the client sent, empty when there was none.
        std::string session;
        // Identifies the connection: requests on one kept-alive connection share the client's
        // port, while a new connection comes from another.
        int clientPort = 0;
        bool hasExpect = false;
        bool hasAcceptEncoding = false;
        std::string contentType;
    };
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // cert empty: plain HTTP.
    explicit StandIn(const QString &cert = {}, const QString &key = {},
                     const std::string &address = "127.0.0.1")
    {
        // SSLServer derives from Server, so one pointer serves both kinds and the rest of the
        // class need not know which it has.
        if (cert.isEmpty())
            m_server = std::make_unique<httplib::Server>();
        else
            m_server = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(),
                                                            key.toLocal8Bit().constData());
        // The library closes a connection after a limited number of requests. The high limit keeps
        // the server from doing so here, so a second connection is the client's doing.
        m_server->set_keep_alive_max_count(1000);
        // The last part of the path is captured as the method name. A post to another class finds
        // no route and is not recorded.
        m_server->Post(R"(/datasnap/rest/TServerMethods/(\w+))",
                       [this](const httplib::Request &req, httplib::Response &res) {
                           // Filled by position, so the order here must follow the order of the
                           // fields in Call.
                           Call call{req.matches[1],
                                     req.body,
                                     req.get_header_value("X-VRN-Session"),
                                     req.remote_port,
                                     req.has_header("Expect"),
                                     req.has_header("Accept-Encoding"),
                                     req.get_header_value("Content-Type")};
                           // The handler is copied under the lock and run after its release, so a
                           // slow one does not hold up calls() or answer(), and it may be replaced
                           // while it runs.
                           Handler handler;
                           {
                               std::lock_guard lock(m_mutex);
                               m_calls.push_back(call);
                               handler = m_handler;
                           }
                           if (handler)
                               handler(req, res);
                           else
                               res.set_content(R"({"result":[1]})", "application/json");
                       });
        // Binds before the thread starts, so the port is known to the constructor and port() needs
        // no lock.
        m_port = m_server->bind_to_any_port(address);
        // Listening blocks until stop, hence a thread of its own.
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop before the listening loop runs would go unnoticed by it.
        while (m_port > 0 && !m_server->is_running())
            std::this_thread::yield();
    }
    // stop makes the listening call return, which lets the join finish; a std::thread destroyed
    // while still joinable would end the program.
    ~StandIn()
    {
        m_server->stop();
        m_thread.join();
    }

    // False when the port could not be bound or when the TLS server could not use its certificate
    // and key.
    bool valid() const { return m_server->is_valid() && m_port > 0; }
    int port() const { return m_port; }
    // Takes effect from the next request on. Until it is called, the server answers
    // {"result":[1]}.
    void answer(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    // Returns a copy, so a test can walk through it while server threads still add calls.
    std::vector<Call> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Counts the distinct client ports among the recorded calls: four calls from one port and a
    // fifth from another give 2. A connection that carried no recorded call is not counted.
    qsizetype connections()
    {
        QSet<int> ports;
        for (const Call &call : calls())
            ports.insert(call.clientPort);
        return ports.size();
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    // Guards m_handler and m_calls, which the test's thread and the server's threads share.
    std::mutex m_mutex;
    Handler m_handler;
    std::vector<Call> m_calls;
    int m_port = 0;
};

// The port in the address is left at 0, so the kernel picks a free one, and getsockname reads it
// back for the caller. The caller owns the returned socket and must close it.
int listeningSocket(int backlog, int *port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(s, backlog);
    socklen_t length = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &length);
    *port = ntohs(addr.sin_port);
    return s;
}

// Takes one connection, reads the request head, sends the given bytes and
// then holds the connection open without a further byte until it goes.
class SilentPeer
{
public:
    explicit SilentPeer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        // The socket listens before the thread runs, so a client may connect at once and wait in
        // the queue until accept is reached.
        m_socket = listeningSocket(4, &m_port);
        m_thread = std::thread([this] { serve(); });
    }
    // On Linux the shutdown wakes a thread still blocked in accept. If a client was accepted, the
    // join waits until that client closes, so a client has to be gone before its peer is
    // destroyed. The socket is closed after the join, when the thread no longer uses it.
    ~SilentPeer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    // A request's head has arrived.
    bool asked() const { return m_asked; }

private:
    void serve()
    {
        const int peer = ::accept(m_socket, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray request;
        char buffer[4096];
        ssize_t n = 0;
        // Reads up to the blank line that ends the head. Body bytes that follow are drained by the
        // last loop.
        while (!request.contains("\r\n\r\n") && (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
            request.append(buffer, n);
        // Set before the answer goes out. The cancel test polls it to know that its call is under
        // way.
        m_asked = true;
        // MSG_NOSIGNAL turns a write to a client that has gone into an error; the SIGPIPE it would
        // otherwise raise would end the test program.
        if (!m_answer.isEmpty())
            [[maybe_unused]] const ssize_t sent = ::send(peer, m_answer.constData(), size_t(m_answer.size()), MSG_NOSIGNAL);
        // Until the client gives up and closes.
        while (::recv(peer, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(peer);
    }

    QByteArray m_answer;
    int m_socket = -1;
    int m_port = 0;
    // Atomic because the serving thread writes it while a test thread polls it.
    std::atomic<bool> m_asked = false;
    std::thread m_thread;
};

// Answers every request on the connections it accepts, except the
// dropAt-th request of its first connection: that one it reads, sends
// dropAnswer (perhaps nothing) and closes the connection, as a server or
// proxy that went down in the middle of a call.
class DroppingPeer
{
public:
    // dropAt counts from 1, so 1 drops the very first request and 2 answers one before dropping.
    DroppingPeer(int dropAt, QByteArray dropAnswer)
        : m_dropAt(dropAt)
        , m_dropAnswer(std::move(dropAnswer))
    {
        m_socket = listeningSocket(4, &m_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The shutdown makes accept fail, which is how serve ends. A client still connected would keep
    // serve inside readRequest and block the join.
    ~DroppingPeer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    // The requests that arrived whole, the dropped one included.
    int requests() const { return m_requests; }

private:
    // Takes one whole request, head and body, off the front of the buffer and leaves any bytes
    // after it for the next round. Returns false when the connection ends first, so a partial
    // request is not counted.
    static bool readRequest(int peer, QByteArray &buffer)
    {
        char chunk[4096];
        // Stays -1 until the blank line is found, then holds the offset of the body's first byte.
        // Without a Content-Length the length stays 0 and the request ends with its head.
        qsizetype headEnd = -1;
        qsizetype length = 0;
        for (;;) {
            // The head is parsed once; later rounds just wait for the rest of the body.
            if (headEnd < 0 && (headEnd = buffer.indexOf("\r\n\r\n")) >= 0) {
                // Header names are case-insensitive, so the search runs on a lower-case copy,
                // whose offsets are the same as in the buffer.
                const qsizetype at = buffer.toLower().indexOf("content-length:");
                // A match beyond the head would be body text and is ignored. The name with its
                // colon has 15 characters, so "Content-Length: 18" leaves " 18", which trims to
                // 18.
                if (at >= 0 && at < headEnd)
                    length = buffer.mid(at + 15, buffer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                headEnd += 4;
            }
            // For the body {"_parameters":[]} this waits for 18 bytes beyond the head, then
            // removes head and body together.
            if (headEnd >= 0 && buffer.size() >= headEnd + length) {
                buffer.remove(0, headEnd + length);
                return true;
            }
            const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, n);
        }
    }

    static void send(int peer, const QByteArray &bytes)
    {
        [[maybe_unused]] const ssize_t sent = ::send(peer, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

    // Serves one connection at a time; the next is accepted after the current one has closed.
    void serve()
    {
        for (int connection = 0;; ++connection) {
            const int peer = ::accept(m_socket, nullptr, nullptr);
            // The way out of the loop, reached through the destructor's shutdown.
            if (peer < 0)
                return;
            QByteArray buffer;
            for (int request = 1; readRequest(peer, buffer); ++request) {
                // Counted before anything is sent, so a client that has its answer already finds
                // the request in the count.
                ++m_requests;
                // Applies to the first connection alone. Later ones are answered in full, which
                // lets a call that is sent again succeed.
                if (connection == 0 && request == m_dropAt) {
                    if (!m_dropAnswer.isEmpty())
                        send(peer, m_dropAnswer);
                    // Leaves the request loop, and the close below it is the drop the client sees.
                    break;
                }
                // The body is 14 bytes long; the stated length tells the client where the answer
                // ends while the connection stays open.
                send(peer, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 14\r\n\r\n"
                           R"({"result":[1]})");
            }
            ::close(peer);
        }
    }

    int m_dropAt;
    QByteArray m_dropAnswer;
    int m_socket = -1;
    int m_port = 0;
    // Written by the serving thread and read by the test's thread.
    std::atomic<int> m_requests = 0;
    std::thread m_thread;
};

// The settings are text, so the port is written out in decimal.
void pointAt(vrn::SqlConnection &conn, const QString &host, int port)
{
    conn.params().setValue(QStringLiteral("HostName"), host);
    conn.params().setValue(QStringLiteral("Port"), QString::number(port));
}

// Success gets a marker of its own, so an exception with an empty message cannot pass for a call
// that worked.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Every byte value, NULs included, in an order that shows a shifted or
// dropped block.
QByteArray binaryBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed start gives the same bytes on each run. It must not be zero, since shifts and XORs
    // would then yield nothing but zeros.
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Bytes 0, 7, 14 and so on are forced to NUL, so code that treats the body as a C string
        // would cut it; the others take the low 8 bits of x.
        bytes[i] = char(i % 7 == 0 ? 0 : x);
    }
    return bytes;
}

} // namespace

class TestSqlConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptAlive();
    void answers_data();
    void answers();
    void timeouts_data();
    void timeouts();
    void droppedConnection_data();
    void droppedConnection();
    void cancel_data();
    void cancel();
    void busyRefusal_data();
    void busyRefusal();
    void tls_data();
    void tls();
    void invalidSettings_data();
    void invalidSettings();

private:
    // Holds the certificate files for the whole run; they are removed with this object.
    QTemporaryDir m_certDir;
    vrn::test::TestCertificates m_certs;
};

void TestSqlConnection::initTestCase()
{
    QVERIFY(m_certDir.isValid());
    m_certs = vrn::test::makeTestCertificates(m_certDir.path());
}

void TestSqlConnection::keptAlive()
{
    StandIn server;
    QVERIFY(server.valid());
    // Answering with the size of the body ties each answer to its request and shows that the body
    // arrived whole.
    server.answer([](const httplib::Request &req, httplib::Response &res) {
        res.set_content(R"({"result":[)" + std::to_string(req.body.size()) + "]}", "application/json");
    });
    vrn::SqlConnection conn;
    pointAt(conn, QStringLiteral("127.0.0.1"), server.port());

    // A body of some megabytes is where a client would wait for a 100 Continue.
    const QByteArray large = "{\"_parameters\":[\"" + QByteArray(3 << 20, 'x') + "\"]}";
    // The size counts bytes, not characters: the Korean syllable takes 3 bytes in UTF-8, so the
    // last body has 23 and its answer is {"result":[23]}.
    const QList<QByteArray> bodies{R"({"_parameters":[]})", large, QByteArray(), R"({"_parameters":["가"]})"};
    for (const QByteArray &body : bodies) {
        const vrn::SqlConnection::Answer answer = conn.post(serverClass, QStringLiteral("Echo"), body);
        QCOMPARE(answer.body, R"({"result":[)" + QByteArray::number(body.size()) + "]}");
        QVERIFY(!answer.binary);
    }
    // All four posts, the one of 3 MiB and the empty one included, must have shared a connection.
    QCOMPARE(server.connections(), 1);

    // After a close the next post connects again by itself, which shows as a second client port.
    conn.close();
    conn.post(serverClass, QStringLiteral("Echo"), "{}");
    QCOMPARE(server.connections(), 2);

    const std::vector<StandIn::Call> calls = server.calls();
    // The four bodies and the post after the close.
    QCOMPARE(calls.size(), size_t(bodies.size() + 1));
    for (size_t i = 0; i < size_t(bodies.size()); ++i) {
        QCOMPARE(QByteArray::fromStdString(calls[i].body), bodies[qsizetype(i)]);
        QCOMPARE(calls[i].method, std::string("Echo"));
        QCOMPARE(calls[i].contentType, std::string("application/json"));
        QVERIFY(!calls[i].hasExpect);
        // A request with Accept-Encoding would allow the server to compress its answer.
        QVERIFY(!calls[i].hasAcceptEncoding);
    }
}

void TestSqlConnection::answers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("chunked");

    // 5 MiB and 3 bytes, 5242883 in all, so the end does not fall on a round buffer size.
    const QByteArray binary = binaryBytes((5 << 20) + 3);
    QTest::newRow("download with its length") << binary << "application/octet-stream" << false;
    QTest::newRow("download in chunks") << binary << "application/octet-stream" << true;
    // An answer without a body must still be reported as binary, which its content type decides.
    QTest::newRow("empty download") << QByteArray() << "application/octet-stream" << false;
    QTest::newRow("JSON with its length") << QByteArray(R"({"result":["P_A=1",1]})") << "application/json" << false;
    // The parameter after the media type must not disturb how the answer is classed.
    QTest::newRow("JSON in chunks") << QByteArray(R"({"result":[true]})") << "application/json; charset=utf-8"
                                    << true;
}

void TestSqlConnection::answers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, contentType);
    QFETCH(bool, chunked);

    StandIn server;
    QVERIFY(server.valid());
    const std::string type = contentType.toStdString();
    server.answer([&](const httplib::Request &, httplib::Response &res) {
        if (!chunked) {
            res.set_content(bytes.constData(), size_t(bytes.size()), type);
            return;
        }
        // The library calls this again with the number of bytes sent so far until done is called.
        res.set_chunked_content_provider(type, [&](size_t offset, httplib::DataSink &sink) {
            // Uneven pieces, so chunk borders fall anywhere in the buffer.
            const size_t piece = std::min<size_t>(size_t(bytes.size()) - offset, 70001);
            if (piece > 0)
                sink.write(bytes.constData() + offset, piece);
            // Tested in the same call that wrote the last piece, so the closing chunk follows it
            // directly.
            if (offset + piece == size_t(bytes.size()))
                sink.done();
            return true;
        });
    });
    vrn::SqlConnection conn;
    pointAt(conn, QStringLiteral("127.0.0.1"), server.port());
    // The second round shows that the first answer was read to its end: bytes left on the shared
    // connection would spoil the next answer.
    for (int round = 0; round < 2; ++round) {
        const vrn::SqlConnection::Answer answer = conn.post(serverClass, QStringLiteral("DownloadFile"), "{}");
        QCOMPARE(answer.body.size(), bytes.size());
        QVERIFY(answer.body == bytes);
        QCOMPARE(answer.binary, contentType.startsWith(u"application/octet-stream"));
    }
    QCOMPARE(server.connections(), 1);
}

// The port is filled in for %1 when the row runs. A failed connect and a stalled read have
// different messages, so the rows also show which time-out struck.
void TestSqlConnection::timeouts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no answer") << "silent" << "Socket error: reading from 127.0.0.1:%1 timed out";
    QTest::newRow("answer stalls in the body") << "stalled" << "Socket error: reading from 127.0.0.1:%1 timed out";
    QTest::newRow("connection never accepted") << "backlog" << "Connection timed out: 127.0.0.1:%1";
}

void TestSqlConnection::timeouts()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);

    std::unique_ptr<SilentPeer> peer;
    int port = 0;
    int listener = -1;
    std::vector<int> queued;
    // Closes the sockets on every way out, including the early return of a failed QCOMPARE.
    const auto closeAll = qScopeGuard([&] {
        for (int s : queued)
            ::close(s);
        if (listener >= 0)
            ::close(listener);
    });
    if (kind == "backlog") {
        // A full accept queue: the kernel drops further connection requests,
        // as a host that is down or filtered would.
        listener = listeningSocket(0, &port);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(port));
        // With a backlog of 0 Linux still queues a connection, so several are started to make sure
        // the queue is full. They are non-blocking because those that do not fit would otherwise
        // hang the test.
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            // The result is not checked: a non-blocking connect normally reports that it is still
            // in progress.
            [[maybe_unused]] const int started = ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            queued.push_back(s);
        }
    } else {
        // The stalled answer promises 100 bytes and delivers 11, so the client has a valid head
        // and then waits for a body that does not come.
        peer = std::make_unique<SilentPeer>(
            kind == "stalled" ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                           "Content-Length: 100\r\n\r\nonly a part")
                              : QByteArray());
        port = peer->port();
    }

    vrn::SqlConnection conn;
    pointAt(conn, QStringLiteral("127.0.0.1"), port);
    // One second each keeps the rows short; both are set, since the rows differ in which of them
    // expires.
    conn.params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("1"));
    conn.params().setValue(QStringLiteral("ReadTimeout"), QStringLiteral("1"));
    QCOMPARE(errorOf([&] { conn.post(serverClass, QStringLiteral("ExecProc"), "{}"); }), expected.arg(port));
}

void TestSqlConnection::droppedConnection_data()
{
    using Resend = vrn::SqlConnection::Resend;
    QTest::addColumn<int>("dropAt");
    QTest::addColumn<QByteArray>("dropAnswer");
    QTest::addColumn<Resend>("resend");
    QTest::addColumn<int>("requests");
    // Empty: the call succeeds.
    QTest::addColumn<QString>("expected");

    const QString whileReading =
        QStringLiteral("Socket error: connection closed by peer 127.0.0.1:%1 while reading the answer of "
                       "TServerMethods.ExecProc");
    // Three requests arrive: the first is answered, the second is dropped, and its repeat on a new
    // connection is answered.
    QTest::newRow("read sent again after a kept-alive connection dropped")
        << 2 << QByteArray() << Resend::Allowed << 3 << QString();
    // The same drop, but the server may have done the work before closing, so the count stays at 2
    // and the error says why.
    QTest::newRow("write not sent again after a kept-alive connection dropped")
        << 2 << QByteArray() << Resend::Refused << 2
        << QStringLiteral("Socket error: connection closed by peer 127.0.0.1:%1 before the answer of "
                          "TServerMethods.ExecProc came; the call was not sent again, as the server may have "
                          "carried it out");
    QTest::newRow("new connection closed before an answer")
        << 1 << QByteArray() << Resend::Refused << 1 << whileReading;
    // Sending again is allowed here, yet part of the answer has come, so the server did handle the
    // call and it must not be repeated.
    QTest::newRow("connection closed within the answer")
        << 1 << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"result\"") << Resend::Allowed << 1
        << whileReading;
}

void TestSqlConnection::droppedConnection()
{
    QFETCH(int, dropAt);
    QFETCH(QByteArray, dropAnswer);
    QFETCH(vrn::SqlConnection::Resend, resend);
    QFETCH(int, requests);
    QFETCH(QString, expected);

    // Declared before the connection and so destroyed after it; the peer's thread ends once the
    // client has closed.
    DroppingPeer peer(dropAt, dropAnswer);
    vrn::SqlConnection conn;
    pointAt(conn, QStringLiteral("127.0.0.1"), peer.port());
    const auto call = [&] { conn.post(serverClass, QStringLiteral("ExecProc"), R"({"_parameters":[]})", resend); };
    // The calls ahead of the dropped one must succeed, which also leaves a kept-alive connection
    // for it. With dropAt 1 there are none.
    for (int i = 1; i < dropAt; ++i)
        QCOMPARE(errorOf(call), QStringLiteral("(no error)"));
    QCOMPARE(errorOf(call), expected.isEmpty() ? QStringLiteral("(no error)") : expected.arg(peer.port()));
    QCOMPARE(peer.requests(), requests);

    // The next call goes out on a new connection.
    QCOMPARE(errorOf(call), QStringLiteral("(no error)"));
    // Exactly one more request: the failed call must not be sent along with the new one.
    QCOMPARE(peer.requests(), requests + 1);
}

void TestSqlConnection::cancel_data()
{
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("server silent") << QByteArray();
    // The chunk size c is hexadecimal for 12, the length of {"result":[1. That chunk is complete,
    // but the closing one does not follow, so the client goes on waiting.
    QTest::newRow("answer stalls in the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "c\r\n{\"result\":[1\r\n");
}

// A cancel from another thread cuts the call under way, whatever its wait,
// and refuses calls until it is cleared; the connection then serves again.
void TestSqlConnection::cancel()
{
    QFETCH(QByteArray, answer);

    SilentPeer peer(answer);
    vrn::SqlConnection conn;
    pointAt(conn, QStringLiteral("127.0.0.1"), peer.port());
    // Long enough that only the cancel can end the call.
    conn.params().setValue(QStringLiteral("ReadTimeout"), QStringLiteral("60"));
    // Waits for the request to reach the server, so the cancel meets a call in progress and not
    // one yet to start.
    std::thread canceller([&] {
        while (!peer.asked())
            std::this_thread::yield();
        conn.setCancelled(true);
    });
    const QString error = errorOf([&] { conn.post(serverClass, QStringLiteral("OpenData"), "{}"); });
    // Joined before the checks, since a failing QCOMPARE returns from the function and a thread
    // still joinable would end the program.
    canceller.join();
    QCOMPARE(error, QStringLiteral("Call cancelled: TServerMethods.OpenData to 127.0.0.1:%1").arg(peer.port()));
    // The flag is still set, so this call is refused with the same text.
    QCOMPARE(errorOf([&] { conn.post(serverClass, QStringLiteral("OpenData"), "{}"); }),
             QStringLiteral("Call cancelled: TServerMethods.OpenData to 127.0.0.1:%1").arg(peer.port()));

    StandIn server;
    // Moves to a server that answers, because the silent peer accepts no second connection.
    pointAt(conn, QStringLiteral("127.0.0.1"), server.port());
    conn.close();
    conn.setCancelled(false);
    QCOMPARE(conn.post(serverClass, QStringLiteral("ExecProc"), "{}").body, QByteArray(R"({"result":[1]})"));
}

void TestSqlConnection::busyRefusal_data()
{
    using Resend = vrn::SqlConnection::Resend;
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("retryAfter");
    // How many calls are refused before the server answers.
    QTest::addColumn<int>("refusals");
    QTest::addColumn<Resend>("resend");
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("fails");

    // Two refusals and one answer make three calls.
    QTest::newRow("read refused before work, then answered") << 503 << true << 2 << Resend::Allowed << 3 << false;
    // Even a call marked Refused for resending is repeated here: a 503 with Retry-After counts as
    // turned away before any work, so a repeat cannot do it twice.
    QTest::newRow("write refused before work, then answered") << 503 << true << 3 << Resend::Refused << 4 << false;
    // The server would refuse far longer than the client asks; it gives up after the first call
    // and three repeats.
    QTest::newRow("refused before work every time") << 503 << true << 100 << Resend::Allowed << 4 << true;
    // Without Retry-After nothing shows that the work was not begun, so even a read goes out once.
    QTest::newRow("503 that may have done the work") << 503 << false << 1 << Resend::Allowed << 1 << true;
    // The header alone is not enough; the repeat is tied to status 503.
    QTest::newRow("another status with Retry-After") << 429 << true << 1 << Resend::Allowed << 1 << true;
}

void TestSqlConnection::busyRefusal()
{
    QFETCH(int, status);
    QFETCH(bool, retryAfter);
    QFETCH(int, refusals);
    QFETCH(vrn::SqlConnection::Resend, resend);
    QFETCH(int, calls);
    QFETCH(bool, fails);

    StandIn server;
    QVERIFY(server.valid());
    // Atomic because the handler runs on the server's threads.
    std::atomic<int> refused = 0;
    server.answer([&](const httplib::Request &, httplib::Response &res) {
        // Compares the count before this call: with refusals at 2, the values 0 and 1 are refused
        // and 2 is answered.
        if (refused++ >= refusals) {
            res.set_content(R"({"result":[1]})", "application/json");
            return;
        }
        res.status = status;
        if (retryAfter)
            res.set_header("Retry-After", "1");
        // The client raises the text of "error" unchanged, so it appears word for word in the
        // expected message.
        res.set_content(R"({"error":"ORA-20001: [MSG_HTTP] The server is busy; try again"})", "application/json");
    });
    vrn::SqlConnection conn;
    pointAt(conn, QStringLiteral("127.0.0.1"), server.port());
    const QString error = errorOf([&] { conn.post(serverClass, QStringLiteral("ExecProc"), "{}", resend); });
    QCOMPARE(error, fails ? QStringLiteral("ORA-20001: [MSG_HTTP] The server is busy; try again")
                          : QStringLiteral("(no error)"));
    QCOMPARE(int(server.calls().size()), calls);
}

void TestSqlConnection::tls_data()
{
    QTest::addColumn<QString>("serverCert");
    // The address the server listens on; hostName is what the client is told and must find in the
    // certificate.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("caFile");
    // Empty: the calls succeed.
    QTest::addColumn<QString>("cause");

    QTest::newRow("trusted, by name") << "server" << "127.0.0.1" << "localhost" << "ca" << "";
    QTest::newRow("trusted, by address") << "server" << "127.0.0.1" << "127.0.0.1" << "ca" << "";
    // The server is reached and its authority is trusted, so the refusal rests on the address
    // missing from the certificate.
    QTest::newRow("address not in the certificate")
        << "server" << "127.0.0.2" << "127.0.0.2" << "ca" << "certificate subject name";
    QTest::newRow("self-signed certificate") << "untrusted" << "127.0.0.1" << "localhost" << "ca"
                                             << "self-signed certificate";
    // No CAFile is set in this row, so the client has no way to know the authority that
    // makeTestCertificates created.
    QTest::newRow("authority only in the test's file")
        << "server" << "127.0.0.1" << "localhost" << "" << "unable to get local issuer certificate";
    // The message must name the file, so that a wrong path can be found from the error.
    QTest::newRow("authority file missing") << "server" << "127.0.0.1" << "localhost" << "missing"
                                            << "missing-ca.pem";
    // An empty certificate makes StandIn speak plain HTTP, and the client must fail rather than go
    // on without TLS.
    QTest::newRow("server without TLS") << "" << "127.0.0.1" << "localhost" << "ca" << "TLS with localhost";
}

void TestSqlConnection::tls()
{
    QFETCH(QString, serverCert);
    QFETCH(QString, address);
    QFETCH(QString, hostName);
    QFETCH(QString, caFile);
    QFETCH(QString, cause);

    const QString cert = serverCert == "server" ? m_certs.serverCert
        : serverCert == "untrusted"             ? m_certs.untrustedCert
                                                : QString();
    const QString key = serverCert == "server" ? m_certs.serverKey
        : serverCert == "untrusted"            ? m_certs.untrustedKey
                                               : QString();
    StandIn server(cert, key, address.toStdString());
    QVERIFY(server.valid());
    // Hands out a session token with each answer, so the test can follow it through the later
    // calls.
    server.answer([](const httplib::Request &, httplib::Response &res) {
        res.set_header("X-VRN-Session", "t1");
        res.set_content(R"({"result":[1]})", "application/json");
    });

    vrn::SqlConnection conn;
    pointAt(conn, hostName, server.port());
    conn.params().setValue(QStringLiteral("TLS"), QStringLiteral("1"));
    // An empty caFile falls through both branches and leaves the setting untouched.
    if (caFile == "ca")
        conn.params().setValue(QStringLiteral("CAFile"), m_certs.caCert);
    else if (caFile == "missing")
        conn.params().setValue(QStringLiteral("CAFile"), m_certDir.filePath(QStringLiteral("missing-ca.pem")));

    if (cause.isEmpty()) {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(conn.post(serverClass, QStringLiteral("ExecProc"), "{}").body, QByteArray(R"({"result":[1]})"));
        QCOMPARE(conn.sessionToken(), QStringLiteral("t1"));
        const std::vector<StandIn::Call> calls = server.calls();
        QCOMPARE(calls.size(), size_t(3));
        // The first call goes out before a token is known; by the third, the one from the answers
        // is sent back.
        QCOMPARE(calls[0].session, std::string());
        QCOMPARE(calls[2].session, std::string("t1"));
        QCOMPARE(server.connections(), 1);
        return;
    }
    const QString error = errorOf([&] { conn.post(serverClass, QStringLiteral("ExecProc"), "{}"); });
    // The start of the message is the client's own and is checked in full. The cause after it
    // comes from the TLS library or names the file, so it is searched for.
    QVERIFY2(error.startsWith(QStringLiteral("Connection failed: TLS with %1:%2: ").arg(hostName).arg(server.port())),
             qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    // Refused before a byte of the call went out.
    QCOMPARE(server.calls().size(), size_t(0));
    // No answer was accepted, so no session may have been taken over.
    QVERIFY(conn.sessionToken().isEmpty());
}

void TestSqlConnection::invalidSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("TLS neither 0 nor 1") << "TLS" << "yes" << "Connection failed: TLS must be 0 or 1, not \"yes\"";
    QTest::newRow("time-out not a number")
        << "ReadTimeout" << "soon" << "Connection failed: ReadTimeout must be a number of seconds, not \"soon\"";
    QTest::newRow("time-out zero") << "ConnectTimeout" << "0"
                                   << "Connection failed: ConnectTimeout must be a number of seconds, not \"0\"";
}

// Neither host nor port is set, so the expected text shows that the settings are checked before a
// connection is tried.
void TestSqlConnection::invalidSettings()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    vrn::SqlConnection conn;
    conn.params().setValue(name, value);
    QCOMPARE(errorOf([&] { conn.open(); }), expected);
    // A failed open must not leave the connection marked as open.
    QVERIFY(!conn.connected());
}

QTEST_GUILESS_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
