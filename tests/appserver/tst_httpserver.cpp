/*
 * Runs a real HttpServer on loopback and talks to it in raw bytes, checking the answers it sends
 * and whether it then keeps or closes the connection. startServer() runs the server on a thread of
 * its own, and the server calls handle() on its threads, where the path picks the behaviour: an
 * echo, a failure, a file, a body made in pieces or a wait. The test thread and the handler meet
 * through atomics and through two flags under m_mutex, with which a test holds a /slow call as
 * long as it needs. cleanup() releases that call, stops the server and joins the thread before the
 * next test or data row starts.
 */
#include "HttpServer.h"
#include "RawHttpClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using vrn::appserver::HttpAnswer;
using vrn::appserver::HttpRequestHead;
using vrn::appserver::HttpServer;
using vrn::test::RawHttpClient;

namespace {

// Copies the bytes, so the result does not depend on the buffer the view points into.
QByteArray str(std::string_view v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

// Small enough for short inputs to pass them: 2000 bytes of padding break the head limit, a body
// of 100 the body limit. The idle time has two users: it must stay above the 500 ms that
// exchanges() waits to see a connection stay open, and answerHeads_data() expects it as
// "timeout=2", 1.5 s rounded up. Limits not set here keep the server's defaults.
HttpServer::Limits testLimits()
{
    HttpServer::Limits limits;
    limits.maxHeadBytes = 1024;
    limits.maxBodyBytes = 64;
    limits.idleTimeoutMs = 1500;
    return limits;
}

} // namespace

// The server's connections over loopback, with a handler that echoes what
// it was given.
class TestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the private slots by name: initTestCase() runs once before the tests,
    // cleanup() after each test and each data row, and a slot ending in _data fills the table for
    // the slot it is named after.
    void initTestCase();
    void cleanup();

    void exchanges_data();
    void exchanges();
    void answerHeads_data();
    void answerHeads();
    void expectContinue();
    void clientAddress_data();
    void clientAddress();
    void fileAnswer();
    void streamedAnswer_data();
    void streamedAnswer();
    void streamFailureCutsAnswer_data();
    void streamFailureCutsAnswer();
    void slowReaderOfStreamReleasesWorker();
    void bodyBudget();
    void quietConnectionsDropped_data();
    void quietConnectionsDropped();
    void stopClosesIdleAndFinishesBusy();
    void fullServerMakesRoom_data();
    void fullServerMakesRoom();
    void fullOfBusyConnectionsRefuses();
    void shortCallNotHeldByBusyWorkers();
    void shortCallAnsweredInPiecesGoesToWorker();
    void slowShortCallTold();

private:
    // The default ShortCalls has no isShort, which leaves answering on the I/O threads switched
    // off.
    void startServer(const HttpServer::Limits &limits = testLimits(), int workers = 4,
                     HttpServer::ShortCalls shortCalls = {});
    // Short: the paths that start with /short.
    HttpServer::ShortCalls shortPaths();
    // Runs on the server's threads while the test thread goes on, so what both of them write is
    // atomic or guarded by m_mutex.
    void handle(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer);

    std::unique_ptr<HttpServer> m_server;
    // Runs m_server->run(). It has to be joined before m_server is reset, and before it is
    // assigned or destroyed, since a std::thread that is still joinable then ends the program.
    std::thread m_runner;
    // What bind() returned: the tests ask for port 0, so the system picks a free one at each
    // start.
    int m_port = 0;
    QTemporaryDir m_dir;
    // What download.bin holds. Written once in initTestCase() and only read after that, so the
    // server's threads need no lock for it.
    QByteArray m_fileBytes;
    // The body of the streamed answers, in pieces of streamPiece.
    QByteArray m_streamBytes;
    static constexpr qsizetype streamPiece = 64 * 1024;
    // Set by a piece made on another thread than the one that ran the handler. It stays set until
    // cleanup(), so one look after the answer covers all of its pieces.
    std::atomic<bool> m_pieceOffWorker{false};
    // Counts pieces for /streamfails and /endless only. cleanup() does not reset it, so a test
    // that relies on it sets it to 0 before it starts the server.
    std::atomic<int> m_piecesMade{0};
    std::atomic<bool> m_streamReleased{false};

    // Guards m_slowEntered and m_slowReleased; m_changed is notified when either becomes true.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_slowEntered = false;
    bool m_slowReleased = false;
    // How often the server called the second function of shortPaths().
    std::atomic<int> m_toldLong{0};
    // How often the handler ran for /short/pieces, not how many pieces it made.
    std::atomic<int> m_piecesRuns{0};
};

// 600 * 1024 + 5 is 614405, the Content-Length that answerHeads_data() expects for /file: the two
// change together.
void TestHttpServer::initTestCase()
{
    // Larger than a chunk of the file streaming, and not a multiple of it.
    m_fileBytes.resize(600 * 1024 + 5);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (char &c : m_fileBytes)
        c = char(gen.generate());
    // Local on purpose of the flush: its destructor closes the file at the end of this function,
    // before a test reads it.
    QFile f(m_dir.filePath(QStringLiteral("download.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(m_fileBytes), m_fileBytes.size());

    // Larger than any buffer on the way, Korean text between every byte
    // value, the body's end not on a piece's.
    for (int i = 0; m_streamBytes.size() < 6 * 1024 * 1024; ++i) {
        // The running number makes the records differ, so a piece lost, repeated or out of order
        // shows up in the comparison.
        m_streamBytes += QByteArray::number(i) + ' ' + QStringLiteral("판매 내역 %1,").arg(i).toUtf8();
        // Steps of 7 give 37 values from 0 to 252, among them NUL and bytes that are not valid
        // UTF-8 by themselves.
        for (int b = 0; b < 256; b += 7)
            m_streamBytes += char(b);
    }
}

// The short calls are set and the port is bound before run() starts on its thread, so m_port is
// known when this returns and the test can connect at once.
void TestHttpServer::startServer(const HttpServer::Limits &limits, int workers, HttpServer::ShortCalls shortCalls)
{
    // The second function makes the body of a refusal from its status, for example "refused 413",
    // which the tests compare with. The handler captures this, so the server must be gone before
    // the test object is.
    m_server = std::make_unique<HttpServer>(
        [this](const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer) { handle(head, body, answer); },
        [](int status) { return "refused " + QByteArray::number(status); }, limits, workers, std::function<void()>());
    if (shortCalls.isShort)
        m_server->answerShortCallsInline(std::move(shortCalls));
    m_port = m_server->bind(QStringLiteral("127.0.0.1"), 0);
    // Reaches the server through m_server, which therefore must not be replaced or reset until
    // this thread is joined.
    m_runner = std::thread([this] { m_server->run(); });
}

// Also runs after a check that failed halfway, when a /slow call may still be waiting. That call
// is released first, since otherwise its handler would go on waiting while the server is being
// stopped.
void TestHttpServer::cleanup()
{
    {
        // Changing the flag under the lock keeps the waiting handler from missing it between
        // testing its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_slowReleased = true;
    }
    m_changed.notify_all();
    if (m_server)
        m_server->stop();
    // Not joinable when the test never started a server or, as stopClosesIdleAndFinishesBusy()
    // does, joined the thread itself.
    if (m_runner.joinable())
        m_runner.join();
    m_server.reset();
    // Reset only now that the server is destroyed: done earlier, a handler just waking could find
    // m_slowReleased false again and wait on.
    m_slowEntered = m_slowReleased = false;
    m_toldLong = 0;
    m_piecesRuns = 0;
    m_pieceOffWorker = false;
    m_streamReleased = false;
}

// The first function decides whether a call is short, the second counts what the server reports in
// m_toldLong.
HttpServer::ShortCalls TestHttpServer::shortPaths()
{
    // substr() from 0 takes what there is when the path has fewer than six characters, so "/a" is
    // compared as it is and does not match. "/short/a" is cut to "/short" and does.
    return {[](const HttpRequestHead &head, QByteArrayView) { return head.path.substr(0, 6) == "/short"; },
            [this](const HttpRequestHead &, QByteArrayView) { ++m_toldLong; }};
}

// /address, /file, the streams and /short/pieces fill the answer and return. /token, /slow and any
// path not named here go on to the echo at the end.
void TestHttpServer::handle(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer)
{
    const QByteArray path = str(head.path);
    // Expected to reach the client as "500 refused 500", with the connection still usable for the
    // next request.
    if (path == "/throw")
        throw std::runtime_error("handler failed");
    // No return here: the token goes into the head and the body is still the echo, "POST
    // /token||", the 13 bytes that answerHeads_data() expects.
    if (path == "/token")
        answer.sessionToken = "t0k3n";
    if (path == "/address") {
        answer.body = str(head.clientAddress);
        return;
    }
    if (path == "/file") {
        answer.contentType = "application/octet-stream";
        // The answer owns the open file, because its content is sent after this function has
        // returned. Opening it here lets a failure throw before there is an answer.
        answer.file = std::make_unique<QFile>(m_dir.filePath(QStringLiteral("download.bin")));
        if (!answer.file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw std::runtime_error("no file");
        return;
    }
    if (path == "/stream" || path == "/streamfails" || path == "/endless") {
        // A piece at a time, on the worker that made the answer; the state
        // goes when the server lets go of it.
        struct State
        {
            TestHttpServer *test;
            // The initializer runs while the handler does, so it records the handler's thread, and
            // each piece compares its own with it.
            std::thread::id worker = std::this_thread::get_id();
            // Starts one piece in, as the first piece already goes out as answer.body.
            qsizetype offset = streamPiece;
            ~State() { test->m_streamReleased = true; }
        };
        auto state = std::make_shared<State>(State{this});
        // Shares its data with m_streamBytes, as does the copy in the callback below, so no call
        // duplicates the 6 MiB.
        const QByteArray all = m_streamBytes;
        const bool fails = path == "/streamfails";
        const bool endless = path == "/endless";
        answer.body = all.left(streamPiece);
        // Appends the next piece and returns whether more follow; the bytes added by the call that
        // returns false still belong to the body.
        answer.more = [this, state, all, fails, endless](QByteArray &piece) {
            if (std::this_thread::get_id() != state->worker)
                m_pieceOffWorker = true;
            // The count moves only for /streamfails. Calls 1 to 3 deliver and the fourth throws,
            // so with answer.body at most 4 * 64 KiB = 256 KiB come before the failure.
            if (fails && ++m_piecesMade > 3)
                throw std::runtime_error("the rows cannot be read");
            // Has no end of its own: the callback is called until the server gives the connection
            // up.
            if (endless) {
                ++m_piecesMade;
                piece += all.left(streamPiece);
                return true;
            }
            // mid() shortens the last piece by itself. For a body of 150000 bytes, answer.body
            // takes 65536, the first call 65536 more and returns true as 131072 < 150000, and the
            // second adds the last 18928 and returns false. A size that is an exact multiple of
            // streamPiece ends without an empty piece.
            piece += all.mid(state->offset, streamPiece);
            state->offset += streamPiece;
            return state->offset < all.size();
        };
        return;
    }
    if (path == "/short/pieces") {
        // Answered in pieces made as they are sent: two after the body.
        ++m_piecesRuns;
        answer.body = "one|";
        // The count lives in the callback, so each run of the handler starts again with "two|".
        // The first call returns true, the second adds "three" and returns false.
        answer.more = [n = 0](QByteArray &piece) mutable {
            piece += ++n == 1 ? "two|" : "three";
            return n < 2;
        };
        return;
    }
    if (path == "/slow") {
        // Tells the test that the handler is running, then keeps its thread until released. wait()
        // gives the mutex up meanwhile, so the test can take it to set m_slowReleased. When that
        // is already set, the call passes straight through.
        std::unique_lock lock(m_mutex);
        m_slowEntered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_slowReleased; });
    }
    // "METHOD path|session token|body", the form the tests compare with. Without a token the
    // middle is empty, as in "POST /a||abc".
    answer.body = str(head.method) + ' ' + path + '|' + str(head.sessionToken) + '|' + body.toByteArray();
}

// Each row gives the pieces to send, each in a send of its own, the answers expected in order, and
// whether the server closes after the last one.
void TestHttpServer::exchanges_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    // "status body" of each answer, in order.
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<bool>("closed");

    // 100 bytes against maxBodyBytes of 64.
    const QByteArray over(100, 'a');
    // The cuts fall inside a header name, before the blank line and inside the body, so the server
    // has to keep what it has read from one receive to the next.
    QTest::newRow("head split across receives")
        << QByteArrayList{"POST /a HTTP/1.1\r\nConte", "nt-Length: 3\r\n", "\r\nab", "c"} << QByteArrayList{"200 POST /a||abc"}
        << false;
    // The second request has no Content-Length, which counts as an empty body.
    QTest::newRow("two pipelined in one send")
        << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nxPOST /b HTTP/1.1\r\nX-VRN-Session: s1\r\n\r\n"}
        << QByteArrayList{"200 POST /a||x", "200 POST /b|s1|"} << false;
    QTest::newRow("pipelined, the second split")
        << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nxPOST /b HT", "TP/1.1\r\nContent-Length: 2\r\n\r\ny",
                          "z"}
        << QByteArrayList{"200 POST /a||x", "200 POST /b||yz"} << false;
    QTest::newRow("pipelined behind a failed call")
        << QByteArrayList{"POST /throw HTTP/1.1\r\n\r\nPOST /b HTTP/1.1\r\n\r\nPOST /c HTTP/1.1\r\n\r\n"}
        << QByteArrayList{"500 refused 500", "200 POST /b||", "200 POST /c||"} << false;
    // Exactly maxBodyBytes, which is still accepted.
    QTest::newRow("body of the largest size") << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + QByteArray(64, 'b')}
                                              << QByteArrayList{"200 POST /a||" + QByteArray(64, 'b')} << false;
    QTest::newRow("Connection: close") << QByteArrayList{"POST /a HTTP/1.1\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx"}
                                       << QByteArrayList{"200 POST /a||x"} << true;
    QTest::newRow("nothing answered after close")
        << QByteArrayList{"POST /a HTTP/1.1\r\nConnection: close\r\n\r\nPOST /b HTTP/1.1\r\n\r\n"}
        << QByteArrayList{"200 POST /a||"} << true;
    QTest::newRow("HTTP/1.0 closes") << QByteArrayList{"POST /a HTTP/1.0\r\n\r\n"} << QByteArrayList{"200 POST /a||"} << true;
    // Closed in the end because the second request, also HTTP/1.0, does not ask for keep-alive.
    QTest::newRow("HTTP/1.0 keep-alive stays")
        << QByteArrayList{"POST /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "POST /b HTTP/1.0\r\n\r\n"}
        << QByteArrayList{"200 POST /a||", "200 POST /b||"} << true;
    QTest::newRow("malformed request line") << QByteArrayList{"HELLO\r\n\r\n"} << QByteArrayList{"400 refused 400"} << true;
    QTest::newRow("bare CR in a header value") << QByteArrayList{"POST /a HTTP/1.1\r\nX-VRN-Session: a\rb\r\n\r\n"}
                                               << QByteArrayList{"400 refused 400"} << true;
    // The NUL comes from a QByteArray of its own, since a string literal converted to one would
    // end there.
    QTest::newRow("NUL in a header value")
        << QByteArrayList{"POST /a HTTP/1.1\r\nX-VRN-Session: a" + QByteArray(1, '\0') + "b\r\n\r\n"}
        << QByteArrayList{"400 refused 400"} << true;
    // 30 bytes of the refused body come in the first piece and 70 in the second. The server has to
    // skip all 100 to find where the next request starts, or it would read the rest of the body as
    // a request line.
    QTest::newRow("body over the limit, then the next request")
        << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + over.left(30),
                          over.mid(30) + "POST /b HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"}
        << QByteArrayList{"413 refused 413", "200 POST /b||x"} << false;
    // 100000 bytes are announced and only 100 sent. Here the connection is expected to close
    // instead of waiting for the rest to skip it.
    QTest::newRow("body far over the limit") << QByteArrayList{"POST /a HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" + over}
                                             << QByteArrayList{"413 refused 413"} << true;
    QTest::newRow("chunked body") << QByteArrayList{"POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n"}
                                  << QByteArrayList{"411 refused 411"} << true;
    // The head has no blank line at its end, so the refusal has to come from its size alone, past
    // 1024 bytes, without waiting for it to be complete.
    QTest::newRow("head over the limit") << QByteArrayList{"POST /a HTTP/1.1\r\nX-Pad: " + QByteArray(2000, 'p')}
                                         << QByteArrayList{"431 refused 431"} << true;
    QTest::newRow("HTTP/2.0") << QByteArrayList{"POST /a HTTP/2.0\r\n\r\n"} << QByteArrayList{"505 refused 505"} << true;
    QTest::newRow("handler failure keeps the connection")
        << QByteArrayList{"POST /throw HTTP/1.1\r\n\r\n", "POST /b HTTP/1.1\r\n\r\n"}
        << QByteArrayList{"500 refused 500", "200 POST /b||"} << false;
}

// Sends everything before it reads anything, so pipelined answers wait in the socket and read()
// has to take them off one at a time.
void TestHttpServer::exchanges()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArrayList, answers);
    QFETCH(bool, closed);
    startServer();
    RawHttpClient client(m_port);
    QVERIFY(client.connected());
    for (const QByteArray &piece : pieces) {
        QVERIFY(client.send(piece));
        // Long enough for the server to take each piece in a receive of its own.
        QThread::msleep(20);
    }
    for (const QByteArray &expected : answers) {
        const RawHttpClient::Answer a = client.read();
        QCOMPARE(QByteArray::number(a.status) + ' ' + a.body, expected);
    }
    // The idle drop comes later than this wait.
    client.setReceiveTimeout(500);
    QCOMPARE(client.closedByServer(), closed);
}

// The lines are looked for in the head one by one, so their order, and other lines in between, do
// not matter. Content-Length follows the echo: "POST /abc||" is 11 bytes, and so is "refused 400".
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
    QTest::newRow("file") << QByteArray("POST /file HTTP/1.1\r\n\r\n")
                          << QByteArrayList{"Content-Type: application/octet-stream", "Content-Length: 614405"};
}

void TestHttpServer::answerHeads()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArrayList, lines);
    startServer();
    RawHttpClient client(m_port);
    QVERIFY(client.send(request));
    const RawHttpClient::Answer a = client.read();
    // read() gives status 0 when it gets no whole answer.
    QVERIFY(a.status != 0);
    // Splitting at the line feed leaves the carriage return on each line, so it is added to the
    // expected one below. Whole lines are compared: "Content-Length: 11" does not pass for
    // "Content-Length: 110".
    const QByteArrayList got = a.head.split('\n');
    for (const QByteArray &line : lines)
        QVERIFY2(got.contains(line + '\r'), (line + " not in\n" + a.head).constData());
}

// The body is held back until the interim answer arrives, which read() returns as an answer of its
// own; a server that waited for the body first would leave both sides waiting.
void TestHttpServer::expectContinue()
{
    startServer();
    RawHttpClient client(m_port);
    QVERIFY(client.send("POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n"));
    QCOMPARE(client.read().status, 100);
    QVERIFY(client.send("abc"));
    const RawHttpClient::Answer a = client.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("POST /a||abc"));
}

// The second source differs from the address the server is bound to, so reporting the server's own
// address would fail that row.
void TestHttpServer::clientAddress_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("127.0.0.1") << QByteArray("127.0.0.1");
    QTest::newRow("127.0.0.3") << QByteArray("127.0.0.3");
}

void TestHttpServer::clientAddress()
{
    QFETCH(QByteArray, source);
    startServer();
    RawHttpClient client(m_port, source.constData());
    QVERIFY(client.connected());
    QVERIFY(client.send("POST /address HTTP/1.1\r\n\r\n"));
    QCOMPARE(client.read().body, source);
}

void TestHttpServer::fileAnswer()
{
    // Streamed in chunks behind the head, whole; the connection then serves
    // the next request.
    startServer();
    RawHttpClient client(m_port);
    // Both requests go in one send, so the second is already waiting while the file is sent and
    // has to survive until the file is through.
    QVERIFY(client.send("POST /file HTTP/1.1\r\n\r\nPOST /b HTTP/1.1\r\n\r\n"));
    const RawHttpClient::Answer a = client.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body.size(), m_fileBytes.size());
    QVERIFY(a.body == m_fileBytes);
    QCOMPARE(client.read().body, QByteArray("POST /b||"));
}

// HTTP/1.0 has no chunked coding: there the close of the connection is what marks the end of a
// body whose length is not known in advance.
void TestHttpServer::streamedAnswer_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("framing");
    QTest::addColumn<bool>("keptAlive");
    QTest::newRow("HTTP/1.1 chunked") << QByteArray("1.1") << QByteArray("Transfer-Encoding: chunked") << true;
    QTest::newRow("HTTP/1.0 up to the close") << QByteArray("1.0") << QByteArray("Connection: close") << false;
}

void TestHttpServer::streamedAnswer()
{
    // Made piece by piece on the worker as the connection takes them, the
    // whole body arrives in order; over HTTP/1.1 the connection then serves
    // the next request.
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, framing);
    QFETCH(bool, keptAlive);
    startServer();
    RawHttpClient client(m_port);
    // Both rows ask for keep-alive. Over HTTP/1.0 the server has to close all the same, as nothing
    // else ends the body, and the second request then goes unanswered.
    QVERIFY(client.send("POST /stream HTTP/" + version + "\r\nConnection: keep-alive\r\n\r\nPOST /b HTTP/1.1\r\n\r\n"));
    const RawHttpClient::Answer a = client.read();
    QCOMPARE(a.status, 200);
    QVERIFY2(a.head.split('\n').contains(framing + '\r'), a.head.constData());
    // The head leaves before the last piece is made, so it cannot state a length.
    QVERIFY2(!a.head.toLower().contains("content-length"), a.head.constData());
    QCOMPARE(a.body.size(), m_streamBytes.size());
    QVERIFY(a.body == m_streamBytes);
    QVERIFY(!m_pieceOffWorker);
    QTRY_VERIFY(m_streamReleased);
    if (keptAlive)
        QCOMPARE(client.read().body, QByteArray("POST /b||"));
    else
        QVERIFY(client.closedByServer());
}

void TestHttpServer::streamFailureCutsAnswer_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::newRow("HTTP/1.1") << QByteArray("1.1");
    QTest::newRow("HTTP/1.0") << QByteArray("1.0");
}

void TestHttpServer::streamFailureCutsAnswer()
{
    // The head has gone when the fourth piece fails: the client sees the
    // answer end before it is whole, never a body that looks complete.
    QFETCH(QByteArray, version);
    // Needed for each row: the 4 left by the row before would make the very first piece fail.
    m_piecesMade = 0;
    startServer();
    RawHttpClient client(m_port);
    QVERIFY(client.send("POST /streamfails HTTP/" + version + "\r\n\r\n"));
    const RawHttpClient::Answer a = client.read();
    // The status line says HTTP/1.1 for a request in HTTP/1.0 too.
    QVERIFY2(a.head.startsWith("HTTP/1.1 200"), a.head.constData());
    // read() keeps the head and the bytes it got, but gives status 0 for an answer that was cut.
    // Over HTTP/1.0 a plain close would pass for the end of the body, as it does in
    // streamedAnswer(), so the cut has to look different to the client.
    QCOMPARE(a.status, 0);
    QVERIFY(a.body.size() < m_streamBytes.size());
    // What did arrive must be the start of the body, with no bytes of an error answer mixed in.
    QVERIFY(m_streamBytes.startsWith(a.body));
    QVERIFY(client.waitForHangUp(5000));
    QTRY_VERIFY(m_streamReleased);
}

void TestHttpServer::slowReaderOfStreamReleasesWorker()
{
    // A client that stops reading holds the worker only until it falls
    // below the least rate; meanwhile the worker makes no more than the
    // connection can hold.
    HttpServer::Limits limits = testLimits();
    // The client does not read at all, so once the buffers between the two are full its rate drops
    // to nothing, well below this.
    limits.minBytesPerSecond = 64 * 1024;
    limits.rateWindowMs = 500;
    m_piecesMade = 0;
    startServer(limits);
    RawHttpClient client(m_port, nullptr, 10000, 4096);
    QVERIFY(client.send("POST /endless HTTP/1.1\r\n\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(m_streamReleased, 10000);
    // Loopback buffers hold a few MiB at most.
    QVERIFY2(m_piecesMade < 200, qPrintable(QString::number(m_piecesMade)));
    QVERIFY(client.waitForHangUp(5000));
    // The worker serves others again.
    RawHttpClient other(m_port);
    QVERIFY(other.send("POST /b HTTP/1.1\r\n\r\n"));
    QCOMPARE(other.read().body, QByteArray("POST /b||"));
}

void TestHttpServer::bodyBudget()
{
    // Bodies over 8 bytes count, 60 in all.
    HttpServer::Limits limits = testLimits();
    limits.budgetedBodyBytes = 8;
    limits.bodyBudgetBytes = 60;
    startServer(limits);

    // The 100 Continue comes once the body is counted.
    RawHttpClient first(m_port);
    // Announces 40 bytes and holds them back, so they stay counted while the other connections
    // try: /b would make 40 + 40 = 80 and is refused, /c makes 40 + 20 = 60 and just fits.
    QVERIFY(first.send("POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 40\r\n\r\n"));
    QCOMPARE(first.read().status, 100);

    RawHttpClient over(m_port);
    QVERIFY(over.send("POST /b HTTP/1.1\r\nContent-Length: 40\r\n\r\n" + QByteArray(40, 'o')));
    const RawHttpClient::Answer refused = over.read();
    QCOMPARE(QByteArray::number(refused.status) + ' ' + refused.body, QByteArray("503 refused 503"));
    QVERIFY(refused.head.contains("\r\nRetry-After: 1\r\n"));
    RawHttpClient within(m_port);
    QVERIFY(within.send("POST /c HTTP/1.1\r\nContent-Length: 20\r\n\r\n" + QByteArray(20, 'w')));
    QCOMPARE(within.read().body, "POST /c||" + QByteArray(20, 'w'));
    RawHttpClient small(m_port);
    // Exactly 8 bytes is not over budgetedBodyBytes, so this body is not held against the budget.
    QVERIFY(small.send("POST /d HTTP/1.1\r\nContent-Length: 8\r\n\r\n12345678"));
    QCOMPARE(small.read().status, 200);

    // Once the first is answered its body no longer counts.
    QVERIFY(first.send(QByteArray(40, 'f')));
    QCOMPARE(first.read().body, "POST /a||" + QByteArray(40, 'f'));
    const QDeadlineTimer deadline(20000);
    RawHttpClient::Answer later;
    // The client can have the answer before the server has taken the body off the count, so a 503
    // is tried again on a new connection until the deadline.
    do {
        RawHttpClient again(m_port);
        QVERIFY(again.send("POST /e HTTP/1.1\r\nContent-Length: 40\r\n\r\n" + QByteArray(40, 'e')));
        later = again.read();
    } while (later.status == 503 && !deadline.hasExpired());
    QCOMPARE(later.status, 200);
}

void TestHttpServer::quietConnectionsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // After the bytes, one more byte every 50 ms until the server lets go.
    QTest::addColumn<bool>("trickle");
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<int>("headMs");
    QTest::addColumn<int>("requestMs");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<int>("windowMs");

    // Each case leaves only its own limit short.
    const int off = 60000;
    // A trickle of one byte per 50 ms is about 20 bytes a second. body60 would need 3 s at that
    // pace, so it is still incomplete when its limits of 600 ms or 400 ms are reached.
    const QByteArray body9("POST /a HTTP/1.1\r\nContent-Length: 9\r\n\r\n");
    const QByteArray body60("POST /a HTTP/1.1\r\nContent-Length: 60\r\n\r\n");
    QTest::newRow("silent from the start") << QByteArray() << false << 0 << 300 << off << off << 1 << off;
    QTest::newRow("idle after an answer") << QByteArray("POST /a HTTP/1.1\r\n\r\n") << false << 1 << 300 << off << off << 1
                                          << off;
    QTest::newRow("stalled in the head") << QByteArray("POST /a HTTP/1.1\r\nContent-") << false << 0 << off << 300 << off << 1
                                         << off;
    // About 10 bytes come within the 500 ms, far from the 1024 of the head limit. Each one is a
    // sign of life, yet none may push the deadline back.
    QTest::newRow("head trickled past its deadline") << QByteArray("POST /a HTTP/1.1\r\nX-Pad: ") << true << 0 << off << 500
                                                     << off << 1 << off;
    // 20 bytes a second satisfy the rate of 1 asked for here, so only the request deadline can end
    // this one.
    QTest::newRow("head and body past the request deadline") << body60 << true << 0 << off << off << 600 << 1 << 1000;
    QTest::newRow("stalled in the body") << body9 + "abc" << false << 0 << off << off << off << 1000 << 300;
    // About 8 bytes arrive in a 400 ms window in which 1000 a second would bring 400.
    QTest::newRow("body trickled below the rate") << body60 << true << 0 << off << off << off << 1000 << 400;
}

void TestHttpServer::quietConnectionsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, trickle);
    QFETCH(int, answers);
    HttpServer::Limits limits = testLimits();
    QFETCH(int, idleMs);
    QFETCH(int, headMs);
    QFETCH(int, requestMs);
    QFETCH(int, bytesPerSecond);
    QFETCH(int, windowMs);
    limits.idleTimeoutMs = idleMs;
    limits.headTimeoutMs = headMs;
    limits.requestTimeoutMs = requestMs;
    limits.minBytesPerSecond = std::size_t(bytesPerSecond);
    limits.rateWindowMs = windowMs;
    startServer(limits);

    RawHttpClient client(m_port, nullptr, 20000);
    QVERIFY(client.connected());
    QVERIFY(bytes.isEmpty() || client.send(bytes));
    std::atomic<bool> stop{false};
    std::thread trickler;
    if (trickle) {
        // Sends on the same client that the test thread reads from. It ends when told to, or by
        // itself once a send fails because the server has closed.
        trickler = std::thread([&] {
            while (!stop && client.send("x"))
                QThread::msleep(50);
        });
    }
    // A failed check returns from the function, which must not happen while trickler is joinable;
    // the rows that trickle expect no answers, so this loop does nothing for them.
    for (int i = 0; i < answers; ++i)
        QCOMPARE(client.read().status, 200);
    // Kept and checked only after the join: a QVERIFY failing here would return and destroy a
    // joinable thread, which ends the program.
    const bool closed = client.closedByServer();
    stop = true;
    if (trickler.joinable())
        trickler.join();
    QVERIFY(closed);
}

// Holds three connections when the server is told to stop: one idle after an answer, one with 2 of
// its 5 body bytes sent, and one whose handler is running. Only the last is owed an answer.
void TestHttpServer::stopClosesIdleAndFinishesBusy()
{
    // Idle connections would otherwise stay for a minute.
    HttpServer::Limits limits = testLimits();
    limits.idleTimeoutMs = 60000;
    startServer(limits);
    RawHttpClient idle(m_port);
    QVERIFY(idle.send("POST /a HTTP/1.1\r\n\r\n"));
    QCOMPARE(idle.read().status, 200);
    RawHttpClient reading(m_port);
    QVERIFY(reading.send("POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nab"));

    RawHttpClient busy(m_port);
    QVERIFY(busy.send("POST /slow HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"));
    {
        std::unique_lock lock(m_mutex);
        // Makes sure that the handler has started before stop(); until then the request might
        // still count as one being read and be dropped. The condition also covers a handler that
        // came here first, and the time limit keeps a failure from hanging.
        QVERIFY(m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_slowEntered; }));
    }

    // Must return while the handler is still held, as this same thread releases it further down.
    m_server->stop();
    QVERIFY(idle.closedByServer());
    QVERIFY(reading.closedByServer());
    RawHttpClient late(m_port, nullptr, 2000);
    // A newcomer may fail to connect, fail to send or get no answer; which of these happens
    // depends on how far the stop has come.
    QVERIFY(!late.connected() || !late.send("POST /a HTTP/1.1\r\n\r\n") || late.read().status == 0);

    {
        std::lock_guard lock(m_mutex);
        m_slowReleased = true;
    }
    m_changed.notify_all();
    const RawHttpClient::Answer a = busy.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("POST /slow||hi"));
    // The request did not ask for it: the server announces the close because it is stopping.
    QVERIFY(a.head.contains("Connection: close\r\n"));
    QVERIFY(busy.closedByServer());
    // run() has to return by itself once the busy connection is finished. cleanup() then finds
    // nothing left to join.
    m_runner.join();
}

void TestHttpServer::fullServerMakesRoom_data()
{
    // What each held connection sent, from which address, and which of them
    // the newcomer closes.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("newcomer");
    QTest::addColumn<int>("maxConnections");
    QTest::addColumn<int>("maxPerAddress");
    QTest::addColumn<int>("closed");

    // Four connections fill maxConnections of 4, and the newcomer has an address of its own. Index
    // 0, the oldest, is the one to go.
    const QStringList four{"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
    QTest::newRow("in all, silent") << QByteArray() << four << "127.0.0.5" << 4 << 100 << 0;
    QTest::newRow("in all, in a head") << QByteArray("POST /a HTTP/1.1\r\nX-Pad: ") << four << "127.0.0.5" << 4 << 100 << 0;
    QTest::newRow("in all, idle after an answer") << QByteArray("POST /a HTTP/1.1\r\n\r\n") << four << "127.0.0.5" << 4 << 100
                                                  << 0;
    QTest::newRow("from one address, its oldest")
        << QByteArray("POST /a HTTP/1.1\r\nX-Pad: ") << QStringList{"127.0.0.4", "127.0.0.2", "127.0.0.2", "127.0.0.2"}
        << "127.0.0.2" << 100 << 3 << 1;
}

void TestHttpServer::fullServerMakesRoom()
{
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, addresses);
    QFETCH(QString, newcomer);
    QFETCH(int, maxConnections);
    QFETCH(int, maxPerAddress);
    QFETCH(int, closed);
    HttpServer::Limits limits = testLimits();
    // A minute each, so that a connection found closed was closed to make room and not by a
    // timeout.
    limits.idleTimeoutMs = limits.headTimeoutMs = limits.requestTimeoutMs = 60000;
    limits.maxConnections = maxConnections;
    limits.maxConnectionsPerAddress = maxPerAddress;
    // One thread starts the connections in the order they came.
    limits.ioThreads = 1;
    startServer(limits);

    // Behind pointers, so the clients stay in place while the vector grows.
    std::vector<std::unique_ptr<RawHttpClient>> held;
    for (const QString &address : addresses) {
        const QByteArray source = address.toLatin1();
        held.push_back(std::make_unique<RawHttpClient>(m_port, source.constData()));
        QVERIFY(held.back()->connected());
        QVERIFY(sent.isEmpty() || held.back()->send(sent));
        // Only a complete request gets an answer; reading it here makes sure that the connection
        // is idle before the next one comes.
        if (sent.endsWith("\r\n\r\n"))
            QCOMPARE(held.back()->read().status, 200);
    }
    const QByteArray source = newcomer.toLatin1();
    RawHttpClient late(m_port, source.constData());
    QVERIFY(late.send("POST /late HTTP/1.1\r\n\r\n"));
    const RawHttpClient::Answer a = late.read();
    QCOMPARE(a.body, QByteArray("POST /late||"));
    QVERIFY(held[std::size_t(closed)]->waitForHangUp(10000));
    for (std::size_t i = 0; i < held.size(); ++i) {
        // Making room costs exactly one connection, so the others must still be open.
        if (int(i) != closed)
            QVERIFY2(held[i]->heldOpen(), qPrintable(QString::number(i)));
    }
}

// The counterpart of fullServerMakesRoom(): one connection is in its handler and one in its body,
// so neither is given up for the newcomer, which gets a 503 instead. Both then finish as if
// nothing had happened.
void TestHttpServer::fullOfBusyConnectionsRefuses()
{
    HttpServer::Limits limits = testLimits();
    limits.maxConnections = 2;
    startServer(limits);
    RawHttpClient busy(m_port);
    QVERIFY(busy.send("POST /slow HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"));
    {
        std::unique_lock lock(m_mutex);
        QVERIFY(m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_slowEntered; }));
    }
    // The 100 Continue tells that its head is read: it is in its body.
    RawHttpClient reading(m_port);
    QVERIFY(reading.send("POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"));
    QCOMPARE(reading.read().status, 100);
    QVERIFY(reading.send("ab"));
    RawHttpClient late(m_port);
    QVERIFY(late.send("POST /late HTTP/1.1\r\n\r\n"));
    const RawHttpClient::Answer refused = late.read();
    QCOMPARE(QByteArray::number(refused.status) + ' ' + refused.body, QByteArray("503 refused 503"));
    QVERIFY(refused.head.contains("\r\nRetry-After: 1\r\n"));
    QVERIFY(reading.heldOpen());
    // Completes the 5 bytes announced, after the "ab" sent before the refusal.
    QVERIFY(reading.send("cde"));
    {
        std::lock_guard lock(m_mutex);
        m_slowReleased = true;
    }
    m_changed.notify_all();
    QCOMPARE(busy.read().body, QByteArray("POST /slow||hi"));
    QCOMPARE(reading.read().body, QByteArray("POST /a||abcde"));
}

// The release comes only after both short answers are read, so a short call that had to wait for
// the single worker would not be answered in time.
void TestHttpServer::shortCallNotHeldByBusyWorkers()
{
    startServer(testLimits(), 1, shortPaths());
    RawHttpClient busy(m_port);
    QVERIFY(busy.send("POST /slow HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"));
    {
        std::unique_lock lock(m_mutex);
        QVERIFY(m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_slowEntered; }));
    }
    // The only worker is held: a short call is answered on its I/O thread
    // all the same, pipelined ones in order.
    RawHttpClient quick(m_port);
    QVERIFY(quick.send("POST /short/a HTTP/1.1\r\n\r\nPOST /short/b HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"));
    QCOMPARE(quick.read().body, QByteArray("POST /short/a||"));
    QCOMPARE(quick.read().body, QByteArray("POST /short/b||x"));
    {
        std::lock_guard lock(m_mutex);
        m_slowReleased = true;
    }
    m_changed.notify_all();
    QCOMPARE(busy.read().body, QByteArray("POST /slow||hi"));
}

// An answer that sets more is not sent from the I/O thread even when its path is short: the
// handler runs a second time, on the worker. A handler behind a short path therefore has to bear
// being run twice for one request.
void TestHttpServer::shortCallAnsweredInPiecesGoesToWorker()
{
    startServer(testLimits(), 1, shortPaths());
    RawHttpClient client(m_port);
    QVERIFY(client.send("POST /short/pieces HTTP/1.1\r\n\r\n"));
    const RawHttpClient::Answer a = client.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("one|two|three"));
    // Made once on the I/O thread and dropped, then made on the worker,
    // which an I/O thread's other connections never wait for.
    QCOMPARE(m_piecesRuns.load(), 2);
    // The call handed over was reported once. Checked before the next short call, which could add
    // to the count.
    QCOMPARE(m_toldLong.load(), 1);
    QVERIFY(client.send("POST /short/a HTTP/1.1\r\n\r\n"));
    QCOMPARE(client.read().body, QByteArray("POST /short/a||"));
}

void TestHttpServer::slowShortCallTold()
{
    HttpServer::Limits limits = testLimits();
    // With 0 ms allowed, the short call is reported however fast it is. The plain /a behind it
    // goes to the worker and must not be.
    limits.slowShortCallMs = 0;
    startServer(limits, 1, shortPaths());
    RawHttpClient client(m_port);
    QVERIFY(client.send("POST /short/a HTTP/1.1\r\n\r\nPOST /a HTTP/1.1\r\n\r\n"));
    QCOMPARE(client.read().body, QByteArray("POST /short/a||"));
    QCOMPARE(client.read().body, QByteArray("POST /a||"));
    // Only the short one, and only for its time.
    QCOMPARE(m_toldLong.load(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
