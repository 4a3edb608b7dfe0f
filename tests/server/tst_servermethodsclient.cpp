/*
 * Tests the client's remote methods against real sockets on the loopback address. A call goes from
 * TServerMethodsClient through the command it keeps for that method and a shared
 * vrn::SqlConnection to one of two servers. FakeWireServer speaks HTTP, records calls and runs a
 * handler chosen by the test; ScriptedPeer writes raw bytes and closes connections at will, for
 * failures that an HTTP library would not produce. Both servers run on threads of their own, so
 * what they share with the test is locked or atomic. In the tests, the server is declared before
 * the connection and client, and so outlives them.
 */
#include "UServerMethodsClient.h"

#include <DataSet.h>
#include <Exception.h>
#include <ServerMethodCommand.h>
#include <SqlConnection.h>

#include <httplib.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// A stand-in for the application server on a loopback port: records each
// call and answers with what the test set for the method.
class FakeWireServer
{
public:
    using Handler = std::function<void(const QJsonArray &params, httplib::Response &res)>;

    // What one request carried, as plain values, so that a test can examine it after the request
    // is gone.
    struct Call
    {
        QString method;
        QJsonArray params;
        QString session;
        QString acceptEncoding;
    };

    FakeWireServer()
    {
        // Turns off the delay TCP may add to small packets, which would slow tests that send an
        // answer in many tiny chunks.
        m_server.set_tcp_nodelay(true);
        m_server.Post(R"(/datasnap/rest/TServerMethods/(\w+))",
                      [this](const httplib::Request &req, httplib::Response &res) {
                          // A body that is not JSON, or has no "_parameters", gives an empty array
                          // here. The call is recorded all the same and the test's comparison
                          // shows the difference.
                          Call call{QString::fromStdString(req.matches[1]),
                                    QJsonDocument::fromJson(QByteArray::fromStdString(req.body))
                                        .object()
                                        .value(QLatin1String("_parameters"))
                                        .toArray(),
                                    QString::fromStdString(req.get_header_value("X-VRN-Session")),
                                    QString::fromStdString(req.get_header_value("Accept-Encoding"))};
                          Handler handler;
                          {
                              // This runs on a thread of the HTTP server. The lock covers just the
                              // recording and the lookup; the handler is copied out and runs
                              // without it, so a handler that takes long does not hold up on() or
                              // calls().
                              std::lock_guard lock(m_mutex);
                              m_calls.append(call);
                              handler = m_handlers.value(call.method);
                          }
                          if (handler) {
                              handler(call.params, res);
                          } else {
                              res.status = 404;
                              res.set_content(R"({"error":"no such method"})", "application/json");
                          }
                      });
        // Binding comes before the thread starts, so the port is known when the constructor
        // returns and can be read without a lock.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~FakeWireServer()
    {
        // listen_after_bind() returns once the server is stopped, so stop() has to come before
        // join(). The join must finish before the members are destroyed, because the thread uses
        // them.
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }

    void on(const QString &method, Handler handler)
    {
        // An insert replaces the earlier handler, which lets a test change the answer between two
        // calls of one method.
        std::lock_guard lock(m_mutex);
        m_handlers.insert(method, std::move(handler));
    }

    // Answers {"result": result} for the method.
    void answer(const QString &method, const QJsonArray &result, const std::string &sessionToken = {})
    {
        // The result and token are copied into the handler, since it runs long after this function
        // has returned.
        on(method, [result, sessionToken](const QJsonArray &, httplib::Response &res) {
            // An empty token leaves the header out altogether. sessionToken() uses this to show
            // what the client does when an answer brings no new token.
            if (!sessionToken.empty())
                res.set_header("X-VRN-Session", sessionToken);
            res.set_content(QJsonDocument(QJsonObject{{"result", result}}).toJson().toStdString(),
                            "application/json");
        });
    }

    QList<Call> calls()
    {
        // Returns a copy taken under the lock, so the test can walk through it while the server
        // goes on recording.
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    // Guards m_handlers and m_calls, which the test's thread and the server's threads both use.
    std::mutex m_mutex;
    QHash<QString, Handler> m_handlers;
    QList<Call> m_calls;
    int m_port = 0;
};

// Reaches the command fields of the client.
class ProbeClient : public TServerMethodsClient
{
public:
    using TServerMethodsClient::TServerMethodsClient;

    // Gives null for a method whose command the client has not created yet, and also for an
    // unknown name, as QHash::value() falls back to a null pointer. The client keeps ownership of
    // the command.
    vrn::ServerMethodCommand *commandFor(const QString &method) const
    {
        const QHash<QString, vrn::ServerMethodCommand *> fields{
            {"ExecProc", FExecProcCommand.get()},
            {"OpenProc", FOpenProcCommand.get()},
            {"OpenData", FOpenDataCommand.get()},
            {"OpenDataSet", FOpenDataSetCommand.get()},
            {"OpenDataToStream", FOpenDataToStreamCommand.get()},
            {"DownloadFile", FDownloadFileCommand.get()},
            {"UploadFile", FUploadFileCommand.get()},
        };
        return fields.value(method);
    }
};

// The names as they appear in the request path. The data functions take one row from each, and
// commandReuse() also uses the list to find commands that should not exist.
const QStringList allMethods{"ExecProc",         "OpenProc",     "OpenData",  "OpenDataSet",
                             "OpenDataToStream", "DownloadFile", "UploadFile"};

// The smallest table that shows a value went through: one text column, CODE, with one row holding
// "1".
const QJsonObject oneRowTable{{"columns", QJsonArray{QJsonObject{{"name", "CODE"}, {"type", "string"}}}},
                              {"rows", QJsonArray{QJsonArray{"1"}}}};

// A result of the right shape for each method.
QJsonArray typicalResult(const QString &method)
{
    // Results go by position, and the shape differs by method: OpenProc and OpenData send the
    // changed parameter text first, while OpenDataSet sends its table first and the return value
    // second.
    if (method == "OpenProc")
        return {"P_OUT=1", 1};
    if (method == "OpenData")
        return {"P_OUT=1", oneRowTable};
    if (method == "OpenDataSet")
        return {oneRowTable, 1};
    if (method == "OpenDataToStream")
        return {"P_OUT=1", QJsonObject{{"bytes", QString::fromLatin1(QByteArray("abc").toBase64())}}};
    // ExecProc, DownloadFile and UploadFile share this single value.
    return {1};
}

void callOnce(TServerMethodsClient &client, const QString &method)
{
    // The parameter text needs a variable because some methods write the server's version back
    // into it. The values sent here are the ones wireParameters_data() expects, so the two must be
    // changed together.
    QString param = QStringLiteral("P_A=1");
    vrn::DataSet *table = nullptr;
    if (method == "ExecProc")
        client.ExecProc("10", "1", "ADMIN", "PKG_X.PROC_SAVE", param);
    else if (method == "OpenProc")
        client.OpenProc("10", "1", "ADMIN", "PKG_X.PROC_OPEN", param);
    else if (method == "OpenData")
        client.OpenData("10", "1", "ADMIN", "PKG_X.PROC_OPEN", param);
    else if (method == "OpenDataSet")
        client.OpenDataSet("10", "1", "ADMIN", "PKG_X.PROC_OPEN", param, table);
    else if (method == "OpenDataToStream")
        client.OpenDataToStream("10", "1", "ADMIN", "PKG_X.PROC_OPEN", param);
    else if (method == "DownloadFile")
        client.DownloadFile("10", "ADMIN", "pos/readme.txt", false);
    else if (method == "UploadFile")
        client.UploadFile("10", "ADMIN", "a.bin", QByteArray("xy"), false);
}

// A peer that speaks raw bytes: for each scripted step it reads one request
// (on the open connection, or on a newly accepted one) and writes the step's
// answer, closing the connection afterwards when the step says so.
class ScriptedPeer
{
public:
    struct Step
    {
        // An empty answer means that nothing is written, which together with close gives a
        // connection dropped after the request was read.
        QByteArray answer;
        bool close = false;
    };

    explicit ScriptedPeer(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        // The address keeps port 0, for which the system picks a free port, and getsockname() then
        // reads it back. The socket listens before the thread starts, so a client may connect as
        // soon as the constructor returns.
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_socket, 4);
        socklen_t length = sizeof addr;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&addr), &length);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The thread may still wait in accept() for a step whose connection never came, as with a
    // write in droppedCall(). Shutting the socket down wakes it, and the descriptor is closed
    // after the join so that the thread cannot use a closed one.
    ~ScriptedPeer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }
    // The requests read whole.
    int requests() const { return m_requests; }

private:
    // One request: headers, then a body of the announced length.
    static bool readRequest(int peer)
    {
        // TCP may deliver a request in several parts, so the loop reads on until the headers show
        // the full length and that many bytes have come.
        QByteArray request;
        char buffer[4096];
        // For both values -1 means not known yet. While total is negative the loop keeps reading,
        // whatever has arrived.
        qsizetype headerEnd = -1;
        qsizetype total = -1;
        while (total < 0 || request.size() < total) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            // Zero means that the client closed, a negative value an error. In both cases the
            // request is not whole and is not counted.
            if (n <= 0)
                return false;
            request.append(buffer, n);
            if (headerEnd < 0 && (headerEnd = request.indexOf("\r\n\r\n")) >= 0) {
                // The name, colon and space take 16 characters, so the digits start at at + 16 and
                // run to the next line end. With headerEnd at 200 and a length of 50, total is 200
                // + 4 + 50 = 254. The header has to be present in exactly this spelling.
                const qsizetype at = request.indexOf("Content-Length: ");
                total = headerEnd + 4 + request.mid(at + 16, request.indexOf("\r\n", at) - at - 16).toLongLong();
            }
        }
        // Bytes read beyond total are dropped with the buffer. This suits a client that waits for
        // an answer before it sends its next request.
        return true;
    }

    void serve()
    {
        int peer = -1;
        for (const Step &step : m_steps) {
            // A negative descriptor means that no connection is open: at the first step, or after
            // a step that closed. Otherwise the step goes on with the kept connection, so
            // m_connections counts real reconnects.
            if (peer < 0) {
                peer = ::accept(m_socket, nullptr, nullptr);
                if (peer < 0)
                    return;
                ++m_connections;
            }
            if (!readRequest(peer))
                break;
            // Counted before the answer or the close goes out, so a test that has seen the outcome
            // of its call also sees the request counted.
            ++m_requests;
            // MSG_NOSIGNAL makes a send to a client that has gone return an error instead of
            // ending the test program with SIGPIPE.
            if (!step.answer.isEmpty())
                [[maybe_unused]] const ssize_t sent =
                    ::send(peer, step.answer.constData(), size_t(step.answer.size()), MSG_NOSIGNAL);
            if (step.close) {
                ::close(peer);
                peer = -1;
            }
        }
        // After the last step, or a failed read, a connection kept open so far is closed here.
        if (peer >= 0)
            ::close(peer);
    }

    QList<Step> m_steps;
    int m_socket = -1;
    int m_port = 0;
    // Written by the peer's thread and read by the test while that thread may still run, hence
    // atomic.
    std::atomic<int> m_connections = 0;
    std::atomic<int> m_requests = 0;
    std::thread m_thread;
};

// Each extra header has to bring its own "\r\n", because the Content-Length line follows directly.
// The length is counted in bytes of the encoded body.
QByteArray jsonAnswer(const QByteArray &extraHeaders, const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extraHeaders
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Replaces the default host and port with those of a test server. The tests call it before the
// connection is first used.
void pointAt(vrn::SqlConnection &conn, int port)
{
    conn.params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    conn.params().setValue(QStringLiteral("Port"), QString::number(port));
}

int unusedPort()
{
    // A port that was free a moment ago and on which nothing listens.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose. The socket is bound but not set to listen, and closing it
    // frees the port again, so a connection to it is refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &length);
    ::close(s);
    return ntohs(addr.sin_port);
}

// Turns an outcome into text that can be compared. Other exception types pass through and fail the
// test, and a call that succeeds gives "(no error)", which differs from an exception with an empty
// message.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// A piece of an object without its braces, so that streamedAnswer() can put it before or after the
// rows. The five columns match the five cells of streamedRow().
const QByteArray streamedColumns =
    R"("columns":[{"name":"NO","type":"integer"},{"name":"SHOPNM","type":"string"},)"
    R"({"name":"MEMO","type":"string"},{"name":"GRADE","type":"string"},{"name":"MARK","type":"string"}])";

// Every control character, the characters JSON escapes, and Latin-1 and
// replacement characters, as bytes read back from a file would look.
QString binaryLookingText(int i)
{
    QString text;
    // Runs from 0 to 0x1f, 32 characters including NUL, which QString holds like any other. The
    // number added at the end makes each row's text differ, so a cell read into the wrong row is
    // noticed.
    for (char16_t c = 0; c < 0x20; ++c)
        text += QChar(c);
    return text + QStringLiteral("\"/\x7f\u00ff\ufffd%1").arg(i);
}

// A row of the streamed table; its last cell an emoji written as a
// surrogate pair of escapes, and an escaped NUL.
QByteArray streamedRow(int i)
{
    // Four cells are written by Qt. For row 4 the grade is 4 % 3 = 1, so it repeats every third
    // row while the other texts are unique.
    QByteArray row = QJsonDocument(QJsonArray{i, QStringLiteral("매장 %1 판매분").arg(i), binaryLookingText(i),
                                              QStringLiteral("등급%1").arg(i % 3)})
                         .toJson(QJsonDocument::Compact);
    // Qt would write the emoji as plain UTF-8. To get escapes on the wire, the closing bracket is
    // cut off and the last cell is added by hand, with the bracket back at its end.
    row.chop(1);
    return row + R"(,"\ud83d\ude00\u0000"])";
}

QByteArray streamedAnswer(int rows, bool rowsFirst)
{
    QByteArray list = "\"rows\":[";
    for (int i = 0; i < rows; ++i)
        list += (i ? "," : "") + streamedRow(i);
    list += ']';
    // The order of the two keys is the test's choice. With the rows first, the reader meets cells
    // before it knows what types they have.
    const QByteArray table = rowsFirst ? list + ',' + streamedColumns : streamedColumns + ',' + list;
    return R"({"result":["P_OUT=1",{)" + table + "}]}";
}

// Sends the bytes in chunks of the given size, so that their borders fall
// inside escapes, UTF-8 sequences and numbers.
void answerInChunks(httplib::Response &res, QByteArray bytes, size_t piece)
{
    // The server calls the provider again and again with the number of bytes sent so far. That
    // happens after this function has returned, so the bytes are captured by value.
    res.set_chunked_content_provider("application/json", [bytes, piece](size_t offset, httplib::DataSink &sink) {
        // The last chunk may be shorter: 10 bytes in pieces of 7 go out as 7 and then 3, where
        // offset + size reaches 10 and done() ends the body.
        const size_t size = std::min(size_t(bytes.size()) - offset, piece);
        sink.write(bytes.constData() + offset, size);
        if (offset + size == size_t(bytes.size()))
            sink.done();
        return true;
    });
}

} // namespace

// Makes the type known to Qt's meta-object system, so that a list of steps can be a column of test
// data. It has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedPeer::Step)

class TestServerMethodsClient : public QObject
{
    Q_OBJECT

private slots:
    void connectionParameters();
    void commandReuse_data();
    void commandReuse();
    void wireParameters_data();
    void wireParameters();
    void resultsByPosition();
    void tableValues();
    void cellsOfAnotherKind_data();
    void cellsOfAnotherKind();
    void repeatedValues();
    void streamedTable_data();
    void streamedTable();
    void rowsReadAsTheyArrive();
    void cutInTheMiddle();
    void datasetOwnership();
    void streamOwnership();
    void sessionToken();
    void serverErrors_data();
    void serverErrors();
    void networkFailures_data();
    void networkFailures();
    void answerForms_data();
    void answerForms();
    void droppedCall_data();
    void droppedCall();
};

void TestServerMethodsClient::connectionParameters()
{
    vrn::SqlConnection conn;
    // The defaults must be in place on a new connection, before anything is set or opened.
    QCOMPARE(conn.connectionName(), QStringLiteral("DataSnapCONNECTION"));
    QCOMPARE(conn.params().value("DriverName"), QStringLiteral("DataSnap"));
    QCOMPARE(conn.params().value("DriverUnit"), QStringLiteral("Data.DBXDataSnap"));
    QCOMPARE(conn.params().value("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    QCOMPARE(conn.params().value("DatasnapContext"), QStringLiteral("datasnap/"));
    QCOMPARE(conn.params().value("Port"), QStringLiteral("23591"));
    QCOMPARE(conn.params().value("Filters"), QStringLiteral("{}"));
    QVERIFY(!conn.connected());

    // A port that is no number must make open() throw an error about the connection and leave it
    // closed.
    conn.params().setValue("Port", "not a port");
    const QString error = errorOf([&] { conn.open(); });
    QVERIFY2(error.contains("Connection"), qPrintable(error));
    QVERIFY(!conn.connected());
}

void TestServerMethodsClient::commandReuse_data()
{
    QTest::addColumn<QString>("method");
    for (const QString &m : allMethods)
        QTest::newRow(qPrintable(m)) << m;
}

void TestServerMethodsClient::commandReuse()
{
    QFETCH(QString, method);
    FakeWireServer server;
    server.answer(method, typicalResult(method));
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    conn.open();

    {
        // A new client holds no commands, which shows that they are made at the first call of
        // their method and not in the constructor.
        ProbeClient unused(&conn);
        for (const QString &m : allMethods)
            QVERIFY(!unused.commandFor(m));
    }

    ProbeClient client(&conn);
    callOnce(client, method);
    // The client owns this pointer. It is kept to compare with the one after the second call: the
    // same address and a prepare count still at 1 mean that the command was used again, not
    // rebuilt.
    vrn::ServerMethodCommand *first = client.commandFor(method);
    QVERIFY(first);
    QCOMPARE(first->commandType(), QStringLiteral("DataSnap.ServerMethod"));
    QCOMPARE(first->text(), QStringLiteral("TServerMethods.") + method);
    callOnce(client, method);
    QCOMPARE(client.commandFor(method), first);
    QCOMPARE(first->prepareCount(), 1);
    // A call must not create the commands of other methods.
    for (const QString &m : allMethods) {
        if (m != method)
            QVERIFY2(!client.commandFor(m), qPrintable(m));
    }

    const QList<FakeWireServer::Call> calls = server.calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).method, method);
    QCOMPARE(calls.at(1).method, method);
    // No compression is asked for: answers are read as they come.
    QCOMPARE(calls.at(0).acceptEncoding, QString());
}

void TestServerMethodsClient::wireParameters_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expected");

    // Only inputs go out. OpenDataSet's table argument is filled by the answer and does not
    // appear, while the parameter text goes out even for methods that also write it back.
    QTest::newRow("ExecProc") << "ExecProc" << R"(["10","1","ADMIN","PKG_X.PROC_SAVE","P_A=1"])";
    QTest::newRow("OpenProc") << "OpenProc" << R"(["10","1","ADMIN","PKG_X.PROC_OPEN","P_A=1"])";
    QTest::newRow("OpenData") << "OpenData" << R"(["10","1","ADMIN","PKG_X.PROC_OPEN","P_A=1"])";
    QTest::newRow("OpenDataSet") << "OpenDataSet" << R"(["10","1","ADMIN","PKG_X.PROC_OPEN","P_A=1"])";
    QTest::newRow("OpenDataToStream") << "OpenDataToStream"
                                      << R"(["10","1","ADMIN","PKG_X.PROC_OPEN","P_A=1"])";
    QTest::newRow("DownloadFile") << "DownloadFile" << R"(["10","ADMIN","pos/readme.txt",false])";
    // Bytes travel as an object with base64 text: "eHk=" stands for the "xy" that callOnce()
    // passes.
    QTest::newRow("UploadFile") << "UploadFile" << R"(["10","ADMIN","a.bin",{"bytes":"eHk="},false])";
}

void TestServerMethodsClient::wireParameters()
{
    QFETCH(QString, method);
    QFETCH(QString, expected);
    FakeWireServer server;
    server.answer(method, typicalResult(method));
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    // The connection is not opened here, so the first call has to open it itself.
    TServerMethodsClient client(&conn);
    callOnce(client, method);

    const QList<FakeWireServer::Call> calls = server.calls();
    QCOMPARE(calls.size(), 1);
    // Both sides are compared as parsed JSON. Spacing does not matter, but order and kind do: the
    // string "10" is not the number 10.
    QCOMPARE(calls.at(0).params, QJsonDocument::fromJson(expected.toUtf8()).array());
}

void TestServerMethodsClient::resultsByPosition()
{
    FakeWireServer server;
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);

    // A JSON null as the result must come back as a null QVariant, not as an empty text or zero.
    server.answer("ExecProc", {QJsonValue(QJsonValue::Null)});
    QVERIFY(client.ExecProc("10", "1", "ADMIN", "PKG_FSY03120.PROC_SAVE", "P_A=1").isNull());
    server.answer("ExecProc", {"done"});
    QCOMPARE(client.ExecProc("10", "1", "ADMIN", "P", "").toString(), QStringLiteral("done"));

    QString param = QStringLiteral("P_COMPCD=10");
    // Position 0 overwrites the parameter passed in and position 1 becomes the return value.
    server.answer("OpenProc", {"P_EXPGMID=SY01010", 7});
    QCOMPARE(client.OpenProc("10", "1", "ADMIN", "P", param).toInt(), 7);
    QCOMPARE(param, QStringLiteral("P_EXPGMID=SY01010"));

    param = QStringLiteral("P_COMPCD=10");
    // The quotes belong to the text and must reach the caller unchanged.
    server.answer("OpenData", {"\"P_MSG=two words\"", oneRowTable});
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QCOMPARE(param, QStringLiteral("\"P_MSG=two words\""));
    QVERIFY(data && data->active());
    QCOMPARE(data->text("CODE"), QStringLiteral("1"));

    vrn::DataSet *out = nullptr;
    // Here the table is at position 0 and the value at position 1, the reverse of the text and
    // table of OpenData.
    server.answer("OpenDataSet", {oneRowTable, "ok"});
    QCOMPARE(client.OpenDataSet("10", "1", "ADMIN", "P", "P_A=1", out).toString(), QStringLiteral("ok"));
    QVERIFY(out && out->active());
    QCOMPARE(out->recordCount(), 1);

    param = QStringLiteral("P_A=1");
    server.answer("OpenDataToStream", {"P_A=2", QJsonObject{{"bytes", "AAEC/w=="}}});
    QIODevice *stream = client.OpenDataToStream("10", "1", "ADMIN", "P", param);
    QCOMPARE(param, QStringLiteral("P_A=2"));
    QVERIFY(stream);
    // The length is given because the literal starts with a NUL, at which a QByteArray built from
    // the pointer alone would end at once.
    QCOMPARE(stream->readAll(), QByteArray("\x00\x01\x02\xff", 4));

    // The cast keeps the low 8 bits, so i = 37 gives 259 and the byte 3. As 7 is odd, the pattern
    // runs through all 256 byte values, including NUL and line ends.
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.append(char(i * 7));
    // A file comes as the raw body rather than as JSON, so the client has to choose by content
    // type.
    server.on("DownloadFile", [bytes](const QJsonArray &, httplib::Response &res) {
        res.set_content(bytes.toStdString(), "application/octet-stream");
    });
    const QVariant file = client.DownloadFile("10", "ADMIN", "pos/a.bin", false);
    // The type is checked first, because toByteArray() would also convert a text.
    QCOMPARE(file.typeId(), int(QMetaType::QByteArray));
    QCOMPARE(file.toByteArray(), bytes);

    server.answer("UploadFile", {true});
    QCOMPARE(client.UploadFile("10", "ADMIN", "a.bin", QByteArray("x"), true).toBool(), true);
}

void TestServerMethodsClient::tableValues()
{
    FakeWireServer server;
    // Three rows for three cases: a value of the right kind in each column, nulls throughout, and
    // a row that stops after its first cell.
    const QJsonObject table{
        {"columns",
         QJsonArray{QJsonObject{{"name", "NAME"}, {"type", "string"}},
                    QJsonObject{{"name", "QTY"}, {"type", "integer"}},
                    QJsonObject{{"name", "PRICE"}, {"type", "float"}},
                    QJsonObject{{"name", "USEYN"}, {"type", "boolean"}},
                    QJsonObject{{"name", "REGDT"}, {"type", "datetime"}},
                    QJsonObject{{"name", "PIC"}, {"type", "bytes"}}}},
        {"rows",
         QJsonArray{QJsonArray{"(주)V&R", 9007199254740993.0, 1.5, true, "2024-06-11T09:30:00.000", "AQI="},
                    QJsonArray{QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Null),
                               QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Null),
                               QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Null)},
                    QJsonArray{"short row"}}}};
    server.on("OpenData", [table](const QJsonArray &, httplib::Response &res) {
        // Written by hand so that a large integer keeps all its digits.
        QByteArray body = QJsonDocument(QJsonObject{{"result", QJsonArray{"", table}}}).toJson();
        // A double cannot hold 9007199254740993, which is 2^53 + 1, and rounds it to
        // 9007199254740992. The digits are put right in the finished text, so the check below
        // fails if the client reads integers through a double.
        body.replace("9007199254740992", "9007199254740993");
        res.set_content(body.toStdString(), "application/json");
    });
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);
    QString param;
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(data);

    QCOMPARE(data->fieldCount(), 6);
    QCOMPARE(data->fields().at(2), (vrn::FieldDef{"PRICE", vrn::FieldType::Float}));
    // Column names are found without regard to case, and an unknown name gives -1 instead of an
    // error.
    QCOMPARE(data->fieldIndex("useyn"), 3);
    QCOMPARE(data->fieldIndex("MISSING"), -1);
    QCOMPARE(data->recordCount(), 3);

    // A table just received stands on its first row, and rows are counted from 0.
    QCOMPARE(data->recNo(), 0);
    QCOMPARE(data->text("name"), QStringLiteral("(주)V&R"));
    QCOMPARE(data->value("QTY").toLongLong(), Q_INT64_C(9007199254740993));
    QCOMPARE(data->value("PRICE").toDouble(), 1.5);
    QCOMPARE(data->value("USEYN").toBool(), true);
    QCOMPARE(data->value("REGDT").toDateTime(), QDateTime(QDate(2024, 6, 11), QTime(9, 30)));
    QCOMPARE(data->value("PIC").toByteArray(), QByteArray("\x01\x02"));

    data->next();
    for (int f = 0; f < data->fieldCount(); ++f)
        QVERIFY2(data->value(f).isNull(), qPrintable(data->fields().at(f).name));
    // A null cell read as text is empty, with no error. Code that must tell the two apart needs
    // isNull() or value().
    QCOMPARE(data->text("NAME"), QString());

    data->next();
    QCOMPARE(data->text("NAME"), QStringLiteral("short row"));
    // The cells missing from the short row read as null, just like those sent as null.
    QVERIFY(data->isNull("PIC"));

    // The third step leaves the last row. From there eof() is true, recNo() is -1 and reading a
    // value throws.
    data->next();
    QVERIFY(data->eof());
    QCOMPARE(data->recNo(), -1);
    QVERIFY(errorOf([&] { data->value("NAME"); }).contains("no current record"));
    // Back on a valid row, so that the next error is about the unknown column and not about the
    // missing record.
    data->first();
    QVERIFY(errorOf([&] { data->value("MISSING"); }).contains("'MISSING'"));

    // No rows is not the same as no table: the result is an active dataset that is at its end from
    // the start.
    server.answer("OpenData", {"", QJsonObject{{"columns", QJsonArray{QJsonObject{{"name", "CODE"}, {"type", "string"}}}},
                                               {"rows", QJsonArray{}}}});
    vrn::DataSet *empty = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(empty);
    QVERIFY(empty->active());
    QVERIFY(empty->eof());
    QCOMPARE(empty->recordCount(), 0);
}

// A cell whose JSON kind is not its column's reads as the conversions of
// the wire's first client did; each case goes in two rows, so that a value
// read again is read alike.
void TestServerMethodsClient::cellsOfAnotherKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("whole number as text") << "string" << "12" << QVariant(QStringLiteral("12"));
    QTest::newRow("fraction as text") << "string" << "1.5" << QVariant(QStringLiteral("1.5"));
    // A whole float loses its fraction as text, so 2.0 reads as "2".
    QTest::newRow("whole float as text") << "string" << "2.0" << QVariant(QStringLiteral("2"));
    QTest::newRow("Boolean as text") << "string" << "true" << QVariant(QStringLiteral("true"));
    QTest::newRow("array as text") << "string" << "[1]" << QVariant(QString());
    QTest::newRow("escaped text") << "string" << R"("a\"\u00e9\n\ud83d\ude00")"
                                  << QVariant(QStringLiteral("a\"é\n😀"));
    QTest::newRow("whole float as integer") << "integer" << "2.0" << QVariant(qint64(2));
    // A fraction is not rounded or cut to an integer: 2.5 gives 0, while 2.0 above gives 2.
    QTest::newRow("fraction as integer") << "integer" << "2.5" << QVariant(qint64(0));
    // This is 2^64 - 1, which fits an unsigned 64-bit number but not a signed one. It reads as 0,
    // whereas one more, 2^64, makes the whole answer invalid in serverErrors_data().
    QTest::newRow("beyond 64 bits as integer") << "integer" << "18446744073709551615" << QVariant(qint64(0));
    QTest::newRow("smallest integer") << "integer" << "-9223372036854775808"
                                      << QVariant(std::numeric_limits<qint64>::min());
    // Text is not parsed for a number even when it looks like one, so "7" gives 0.
    QTest::newRow("text as integer") << "integer" << R"("7")" << QVariant(qint64(0));
    QTest::newRow("integer as float") << "float" << "3" << QVariant(3.0);
    QTest::newRow("exponent") << "float" << "-1.25e-3" << QVariant(-0.00125);
    QTest::newRow("text as float") << "float" << R"("3")" << QVariant(0.0);
    // The number 1 does not count as true in a Boolean column.
    QTest::newRow("number as Boolean") << "boolean" << "1" << QVariant(false);
    QTest::newRow("false") << "boolean" << "false" << QVariant(false);
    QTest::newRow("date alone") << "datetime" << R"("2026-01-02")"
                                << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    // The result still has the date type but holds no valid date. This differs from a null cell,
    // which gives a QVariant without a type, as in the last row.
    QTest::newRow("number as date") << "datetime" << "20260102" << QVariant(QDateTime());
    QTest::newRow("number as bytes") << "bytes" << "5" << QVariant(QByteArray());
    QTest::newRow("missing") << "float" << "null" << QVariant();
}

void TestServerMethodsClient::cellsOfAnotherKind()
{
    QFETCH(QString, type);
    QFETCH(QString, cell);
    QFETCH(QVariant, expected);

    FakeWireServer server;
    // Both arguments are filled in by one arg() call, so a cell that contained a percent sign and
    // digit would not be replaced again. The second row has one cell too many, which has to be
    // ignored.
    const std::string body = QStringLiteral(R"({"result":["",{"columns":[{"name":"V","type":"%1"}],)"
                                            R"("rows":[[%2],[%2,"more cells than columns"]]}]})")
                                 .arg(type, cell)
                                 .toStdString();
    server.on("OpenData", [body](const QJsonArray &, httplib::Response &res) {
        res.set_content(body, "application/json");
    });
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);
    QString param;
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(data);
    QCOMPARE(data->recordCount(), 2);
    for (const vrn::DataRow &row : data->rows()) {
        // One column means one cell in both rows, so the extra cell of the second row is gone.
        QCOMPARE(row.size(), 1);
        // QVariant may treat numbers of different types as equal, such as 2 and 2.0. Comparing the
        // type ids as well catches a cell kept in the wrong type.
        QCOMPARE(row.at(0).typeId(), expected.typeId());
        QCOMPARE(row.at(0), expected);
    }
}

// Texts and dates that rows repeat, among ones they do not, each read as
// its own; rows that are not arrays read as missing values.
void TestServerMethodsClient::repeatedValues()
{
    FakeWireServer server;
    QJsonArray rows;
    // The columns repeat at different rates: 7 shop codes, 10000 unique codes, 28 dates and 12
    // months. A value wrongly taken over from another row would show in the check of every row
    // below.
    for (int i = 0; i < 10000; ++i) {
        // The day is padded to two digits and stays within 1 to 28, valid in January: i = 0 gives
        // 01, i = 27 gives 28 and i = 28 starts again at 01.
        rows.append(QJsonArray{QStringLiteral("S%1").arg(i % 7), QStringLiteral("U%1").arg(i),
                               QStringLiteral("2026-01-%1T10:00:00.000").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                               QStringLiteral("2026-%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))});
    }
    rows.append(QStringLiteral("not a row"));
    const QJsonObject table{{"columns", QJsonArray{QJsonObject{{"name", "SHOPCD"}, {"type", "string"}},
                                                   QJsonObject{{"name", "UNIQUECD"}, {"type", "string"}},
                                                   QJsonObject{{"name", "SALEDT"}, {"type", "datetime"}},
                                                   QJsonObject{{"name", "MONTH"}, {"type", "string"}}}},
                            {"rows", rows}};
    server.answer("OpenData", {"", table});
    vrn::SqlConnection conn;
    // MONTH holds text that begins like a date. Its column type is string, so it has to stay text.
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);
    QString param;
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(data);
    QCOMPARE(data->recordCount(), 10001);
    for (int i = 0; i < 10000; ++i) {
        const vrn::DataRow &row = data->rows().at(i);
        QCOMPARE(row.at(0).toString(), QStringLiteral("S%1").arg(i % 7));
        QCOMPARE(row.at(1).toString(), QStringLiteral("U%1").arg(i));
        QCOMPARE(row.at(2).toDateTime(), QDateTime(QDate(2026, 1, i % 28 + 1), QTime(10, 0)));
        QCOMPARE(row.at(3).toString(), QStringLiteral("2026-%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
    }
    // The entry that was no array still counts as a record, which makes 10001, and reads as four
    // nulls, one for each column.
    QCOMPARE(data->rows().at(data->recordCount() - 1), (vrn::DataRow{QVariant(), QVariant(), QVariant(), QVariant()}));
}

void TestServerMethodsClient::streamedTable_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("rowsFirst");

    // With one byte a chunk, every escape, number and multi-byte character is cut at each possible
    // place.
    QTest::newRow("a byte a chunk") << 200 << 1 << false;
    QTest::newRow("uneven chunks") << 5000 << 7 << false;
    // The sizes are uneven on purpose of coverage: rows of varying length meet chunk borders at
    // shifting places, and the whole is far larger than one chunk.
    QTest::newRow("larger than any buffer") << 150000 << 65521 << false;
    // The cells arrive before their types are known, so they cannot be converted until the columns
    // have come.
    QTest::newRow("rows before their columns") << 5000 << 4093 << true;
}

// A table read as its chunks arrive comes whole and in order, its texts
// intact, however the chunks cut it.
void TestServerMethodsClient::streamedTable()
{
    QFETCH(int, rows);
    QFETCH(int, piece);
    QFETCH(bool, rowsFirst);

    FakeWireServer server;
    const QByteArray answer = streamedAnswer(rows, rowsFirst);
    // Capturing by reference works because OpenData() blocks in this function until the answer is
    // in, and answerInChunks() takes its own copy of the bytes.
    server.on("OpenData", [&](const QJsonArray &, httplib::Response &res) { answerInChunks(res, answer, size_t(piece)); });
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);
    QString param;
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(data);
    QCOMPARE(param, QStringLiteral("P_OUT=1"));
    QCOMPARE(data->fieldCount(), 5);
    QCOMPARE(data->recordCount(), rows);
    const QString mark = QStringLiteral("\U0001F600") + QChar(0);
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(data->cell(i, 0), QVariant(qint64(i)));
        QCOMPARE(data->cell(i, 1).toString(), QStringLiteral("매장 %1 판매분").arg(i));
        QCOMPARE(data->cell(i, 2).toString(), binaryLookingText(i));
        QCOMPARE(data->cell(i, 3).toString(), QStringLiteral("등급%1").arg(i % 3));
        QCOMPARE(data->cell(i, 4).toString(), mark);
    }
    // The counter belongs to the connection. After one call on a new connection it equals the
    // number of rows in that table.
    QCOMPARE(conn.rowCounter().load(), qint64(rows));
}

// The rows are read while the answer still comes: the server sends the
// rest only once the client has counted the first ones.
void TestServerMethodsClient::rowsReadAsTheyArrive()
{
    constexpr int firstRows = 1000;
    FakeWireServer server;
    vrn::SqlConnection conn;
    // Set on the server's thread and read by the test, hence atomic.
    std::atomic<bool> countedFirst = false;
    server.on("OpenData", [&](const QJsonArray &, httplib::Response &res) {
        // The state in sent lives from one call of the provider to the next. The first call sends
        // the columns and rows 0 to 999, the second a comma, rows 1000 to 1999 and the end of the
        // JSON.
        res.set_chunked_content_provider("application/json", [&, sent = 0](size_t, httplib::DataSink &sink) mutable {
            QByteArray part = sent == 0 ? R"({"result":["",{)" + streamedColumns + R"(,"rows":[)" : QByteArray(",");
            for (int i = 0; i < firstRows; ++i)
                part += (i ? "," : "") + streamedRow(sent + i);
            sent += firstRows;
            // Since sent has just grown, it equals firstRows in the first call alone. Returning
            // without done() keeps the answer open for the second part.
            if (sent == firstRows) {
                sink.write(part.constData(), size_t(part.size()));
                return true;
            }
            // The limit of ten seconds keeps a client that waits for the whole answer from
            // blocking the test for good. The wait then runs out, countedFirst stays false and the
            // check below fails.
            const QDeadlineTimer wait(10000);
            while (conn.rowCounter() < firstRows && !wait.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            countedFirst = conn.rowCounter() >= firstRows;
            part += "]}]}";
            sink.write(part.constData(), size_t(part.size()));
            sink.done();
            return true;
        });
    });
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);
    QString param;
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(countedFirst);
    QVERIFY(data);
    QCOMPARE(data->recordCount(), 2 * firstRows);
    QCOMPARE(data->cell(2 * firstRows - 1, 0), QVariant(qint64(2 * firstRows - 1)));
}

// A connection cut in the middle of a table fails the call, with no
// table, and leaves the client usable.
void TestServerMethodsClient::cutInTheMiddle()
{
    FakeWireServer server;
    const QByteArray answer = streamedAnswer(20000, false);
    server.on("OpenData", [&](const QJsonArray &, httplib::Response &res) {
        // The provider returns false once half the answer is out, which makes the server drop the
        // connection without the closing chunk.
        res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink &sink) {
            if (offset >= size_t(answer.size()) / 2)
                return false;
            // A full 65536 bytes must remain from any offset below the half. With 20000 rows of
            // more than 100 bytes each, half the answer is over 1 MB, so the read stays inside the
            // buffer.
            sink.write(answer.constData() + offset, 65536);
            return true;
        });
    });
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    ProbeClient client(&conn);
    QString param;
    const QString error = errorOf([&] { client.OpenData("10", "1", "ADMIN", "P", param); });
    QVERIFY2(error.startsWith(QStringLiteral("Socket error: ")), qPrintable(error));
    // Rows had been read before the cut, so a table was under construction. Without this check the
    // next two could pass on a call that failed before it read anything.
    QVERIFY(conn.rowCounter() > 0);
    // The half-read table must not stay with the command, neither among its owned objects nor in a
    // parameter from which it could be taken.
    QCOMPARE(client.commandFor("OpenData")->ownedObjectCount(), 0);
    QVERIFY(!client.commandFor("OpenData")->parameter(5).takeTable());

    // The same client and connection are used again, which shows that the failed answer left
    // nothing behind to disturb the next one.
    server.answer("OpenData", typicalResult("OpenData"));
    vrn::DataSet *data = client.OpenData("10", "1", "ADMIN", "P", param);
    QVERIFY(data);
    QCOMPARE(data->recordCount(), 1);
}

void TestServerMethodsClient::datasetOwnership()
{
    FakeWireServer server;
    server.answer("OpenData", typicalResult("OpenData"));
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    QString param;

    {
        ProbeClient owner(&conn);
        // The client owns its results by default. This pointer is valid until the next call of the
        // method and must not be used after it.
        vrn::DataSet *first = owner.OpenData("10", "1", "ADMIN", "P", param);
        QVERIFY(first);
        QCOMPARE(owner.commandFor("OpenData")->ownedObjectCount(), 1);
        vrn::DataSet *second = owner.OpenData("10", "1", "ADMIN", "P", param);
        QVERIFY(second);
        // Only the second dataset is still held: the first went at this execution.
        QCOMPARE(owner.commandFor("OpenData")->ownedObjectCount(), 1);
        QCOMPARE(second->text("CODE"), QStringLiteral("1"));
    }
    {
        // With false the caller owns each result and has to delete it, hence the unique_ptr. A
        // second call then leaves the first table readable.
        ProbeClient notOwner(&conn, false);
        std::unique_ptr<vrn::DataSet> first(notOwner.OpenData("10", "1", "ADMIN", "P", param));
        std::unique_ptr<vrn::DataSet> second(notOwner.OpenData("10", "1", "ADMIN", "P", param));
        QCOMPARE(notOwner.commandFor("OpenData")->ownedObjectCount(), 0);
        QVERIFY(first.get() != second.get());
        QCOMPARE(first->text("CODE"), QStringLiteral("1"));
    }
}

void TestServerMethodsClient::streamOwnership()
{
    FakeWireServer server;
    server.answer("OpenDataToStream", typicalResult("OpenDataToStream"));
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    QString param;

    // A QPointer turns null when its object is deleted, so the test can see when that happens
    // without touching freed memory.
    QPointer<QIODevice> first;
    QPointer<QIODevice> second;
    {
        TServerMethodsClient owner(&conn);
        first = owner.OpenDataToStream("10", "1", "ADMIN", "P", param);
        QVERIFY(first);
        second = owner.OpenDataToStream("10", "1", "ADMIN", "P", param);
        // The second call deleted the first stream, as with datasets. The stream still held goes
        // with the client at the end of the block.
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(second->readAll(), QByteArray("abc"));
    }
    QVERIFY(!second);

    // Declared outside the block so that the stream is read after its client has gone, which works
    // when the client does not own it.
    std::unique_ptr<QIODevice> kept;
    {
        TServerMethodsClient notOwner(&conn, false);
        kept.reset(notOwner.OpenDataToStream("10", "1", "ADMIN", "P", param));
    }
    QVERIFY(kept);
    QCOMPARE(kept->readAll(), QByteArray("abc"));
}

void TestServerMethodsClient::sessionToken()
{
    FakeWireServer server;
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    TServerMethodsClient client(&conn);
    QString param;

    server.answer("OpenData", typicalResult("OpenData"), "a1b2");
    client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    QCOMPARE(conn.sessionToken(), QStringLiteral("a1b2"));

    // From here the answers carry no token. The client has to keep the one it has and go on
    // sending it, even over a close() and the reconnect that follows.
    server.answer("OpenData", typicalResult("OpenData"));
    client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", param);
    conn.close();
    client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", param);

    server.answer("OpenData", typicalResult("OpenData"), "c3d4");
    client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", param);

    // The fourth call still sends "a1b2", because the new token comes with its answer; the fifth
    // is the first to send "c3d4". The first sends none, as no token had been given yet.
    QStringList sent;
    for (const FakeWireServer::Call &call : server.calls())
        sent.append(call.session);
    QCOMPARE(sent, (QStringList{"", "a1b2", "a1b2", "a1b2", "c3d4"}));
}

void TestServerMethodsClient::serverErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // The text has a line break, quotes and Korean letters, which must survive the way through
    // JSON and come out as the whole message, without a prefix.
    const QString oraText = QStringLiteral(
        "ORA-20001: [MSG_NOPROC] 알 수 없는 프로시저\nORA-06512: at \"PKG_X.PROC_Y\", line 1");
    QTest::newRow("procedure error unchanged")
        << 500 << "application/json"
        << QString::fromUtf8(QJsonDocument(QJsonObject{{"error", oraText}}).toJson()) << oraText;
    // When the body has an "error" text, the status does not appear in the message. Without one,
    // as in the next row, both the status and the body do.
    QTest::newRow("refusal") << 401 << "application/json" << R"({"error":"ORA-20001: [MSG_SESSION] x"})"
                             << "ORA-20001: [MSG_SESSION] x";
    QTest::newRow("error without JSON") << 502 << "text/html" << "<html>bad gateway</html>"
                                        << "Server error 502: <html>bad gateway</html>";
    QTest::newRow("answer without result")
        << 200 << "application/json" << R"({"other":1})" << "Invalid answer of TServerMethods.OpenData: no result";
    // An answer that cannot be parsed gives the same message as one that lacks "result".
    QTest::newRow("answer not JSON") << 200 << "application/json" << "[1,"
                                     << "Invalid answer of TServerMethods.OpenData: no result";
    // OpenData needs two results, the parameter text and the table, so one alone is refused even
    // though it is well formed.
    QTest::newRow("too few results") << 200 << "application/json" << R"({"result":["P_A=1"]})"
                                     << "Invalid answer of TServerMethods.OpenData: too few results";
    QTest::newRow("bytes where a table belongs") << 200 << "application/octet-stream" << "xyz"
                                                 << "Invalid answer of TServerMethods.OpenData: unexpected bytes";
    // Puts the cell into the answer as raw JSON text. A cell built through Qt's JSON classes would
    // be written correctly and could not be malformed.
    const auto oneCell = [](const char *cell) {
        return QStringLiteral(R"({"result":["",{"columns":[{"name":"A","type":"string"}],"rows":[[%1]]}]})")
            .arg(QString::fromUtf8(cell));
    };
    const QString noResult = QStringLiteral("Invalid answer of TServerMethods.OpenData: no result");
    QTest::newRow("a lone surrogate") << 200 << "application/json" << oneCell(R"("\ud83d")") << noResult;
    // Both halves of the pair are there but in the wrong order, so having a high and a low
    // surrogate is not enough.
    QTest::newRow("a low surrogate first") << 200 << "application/json" << oneCell(R"("\ude00\ud83d")") << noResult;
    // The C++ compiler turns \t into a real tab byte here, while the raw literals around it pass
    // their backslashes on to the JSON.
    QTest::newRow("a raw control character") << 200 << "application/json" << oneCell("\"a\tb\"") << noResult;
    QTest::newRow("an unknown escape") << 200 << "application/json" << oneCell(R"("\x41")") << noResult;
    // 2^64 is refused even though the column is text: the number itself has to be readable,
    // whatever its column would make of it.
    QTest::newRow("an integer beyond 64 bits") << 200 << "application/json" << oneCell("18446744073709551616")
                                              << noResult;
    // One below the smallest signed value, -9223372036854775808, which cellsOfAnotherKind_data()
    // accepts.
    QTest::newRow("a negative integer beyond 64 bits")
        << 200 << "application/json" << oneCell("-9223372036854775809") << noResult;
    // The largest double is about 1.8e308, so this would become infinite.
    QTest::newRow("a number beyond a double") << 200 << "application/json" << oneCell("1e400") << noResult;
    QTest::newRow("a leading zero") << 200 << "application/json" << oneCell("012") << noResult;
    QTest::newRow("a table cut short") << 200 << "application/json"
                                       << R"({"result":["",{"columns":[],"rows":[[1])" << noResult;
    // The answer is complete before the extra character, so the reader has to check what follows
    // the end as well.
    QTest::newRow("more after the answer") << 200 << "application/json" << oneCell("1") + "x" << noResult;
    QTest::newRow("a table that is none") << 200 << "application/json" << R"({"result":["",[]]})"
                                          << "Invalid answer of TServerMethods.OpenData: the table is missing";
    QTest::newRow("unknown column type")
        << 200 << "application/json"
        << R"({"result":["",{"columns":[{"name":"A","type":"money"}],"rows":[]}]})"
        << "Unknown field type 'money'";
}

void TestServerMethodsClient::serverErrors()
{
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(QString, body);
    QFETCH(QString, expected);

    FakeWireServer server;
    server.on("OpenData", [&](const QJsonArray &, httplib::Response &res) {
        res.status = status;
        res.set_content(body.toStdString(), contentType.toStdString());
    });
    vrn::SqlConnection conn;
    pointAt(conn, server.port());
    ProbeClient client(&conn);
    QString param = QStringLiteral("P_A=1");
    QCOMPARE(errorOf([&] { client.OpenData("10", "1", "ADMIN", "P", param); }), expected);

    // The command stays usable after a failed call.
    server.answer("OpenData", typicalResult("OpenData"));
    QVERIFY(client.OpenData("10", "1", "ADMIN", "P", param));
    // The count covers the failed call and the good one. It stays at 1, so a failure does not make
    // the client prepare the command again.
    QCOMPARE(client.commandFor("OpenData")->prepareCount(), 1);
}

void TestServerMethodsClient::networkFailures_data()
{
    QTest::addColumn<QString>("kind");
    // The message tells two stages apart: "Connection" when no connection was made, "Socket" when
    // it was made but no usable answer came.
    QTest::addColumn<QString>("word");

    QTest::newRow("nothing listens") << "refused" << "Connection";
    QTest::newRow("closed without an answer") << "drop" << "Socket";
    QTest::newRow("closed in the middle of the body") << "partial" << "Socket";
    QTest::newRow("no HTTP answer") << "no HTTP" << "Socket";
    QTest::newRow("announced body over the limit") << "too large" << "Socket";
}

void TestServerMethodsClient::networkFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, word);

    std::unique_ptr<ScriptedPeer> peer;
    int port = 0;
    if (kind == "refused") {
        port = unusedPort();
    } else {
        // The partial answer announces 1000 bytes and sends 13 before the close, so the client can
        // tell that the body is short. The oversized one announces 99999999999 and sends none. The
        // "drop" kind falls through to an empty answer.
        const QByteArray answer = kind == "partial"
            ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                         "Content-Length: 1000\r\n\r\nonly a little")
            : kind == "no HTTP" ? QByteArray("SSH-2.0-OpenSSH\r\n\r\n")
            : kind == "too large" ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n")
                                  : QByteArray();
        peer = std::make_unique<ScriptedPeer>(QList<ScriptedPeer::Step>{{answer, true}});
        port = peer->port();
    }
    vrn::SqlConnection conn;
    pointAt(conn, port);
    TServerMethodsClient client(&conn);
    const QString error = errorOf([&] { client.DownloadFile("10", "ADMIN", "pos/readme.txt", false); });
    QVERIFY2(error.contains(word), qPrintable(error));
    // The port is part of the message, so a user can see which server was tried.
    QVERIFY2(error.contains(QString::number(port)), qPrintable(error));
}

void TestServerMethodsClient::answerForms_data()
{
    QTest::addColumn<QList<ScriptedPeer::Step>>("steps");
    QTest::addColumn<int>("connections");

    const QByteArray one = R"({"result":[1]})";
    // Two answers with a length and no close have to share one connection.
    QTest::newRow("kept alive") << QList<ScriptedPeer::Step>{{jsonAnswer("", one)}, {jsonAnswer("", one)}} << 1;
    QTest::newRow("closed by the server after each answer")
        << QList<ScriptedPeer::Step>{{jsonAnswer("Connection: close\r\n", one), true},
                                     {jsonAnswer("Connection: close\r\n", one), true}}
        << 2;
    // The server closes without having announced it. The client holds a connection that looks
    // usable and has to open another for the second call.
    QTest::newRow("idle connection closed by the server")
        << QList<ScriptedPeer::Step>{{jsonAnswer("", one), true}, {jsonAnswer("", one), true}} << 2;
    // The sizes are hexadecimal: 4 covers {"re and A, which is 10, covers sult":[1]}. The text
    // after the semicolon is an extension to be ignored. The final 0 chunk ends the body, so the
    // connection can serve the next call.
    QTest::newRow("chunked")
        << QList<ScriptedPeer::Step>{{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Transfer-Encoding: chunked\r\n\r\n"
                                      "4\r\n{\"re\r\nA;ext=1\r\nsult\":[1]}\r\n0\r\n\r\n"},
                                     {jsonAnswer("", one)}}
        << 1;
    // No length is given, so the body ends where the connection does and the second call needs a
    // new one. The header name in lower case must be recognised too.
    QTest::newRow("HTTP/1.0 body up to the close")
        << QList<ScriptedPeer::Step>{{"HTTP/1.0 200 OK\r\ncontent-type: application/json\r\n\r\n" + one, true},
                                     {jsonAnswer("", one)}}
        << 2;
}

void TestServerMethodsClient::answerForms()
{
    QFETCH(QList<ScriptedPeer::Step>, steps);
    QFETCH(int, connections);

    ScriptedPeer peer(steps);
    vrn::SqlConnection conn;
    pointAt(conn, peer.port());
    TServerMethodsClient client(&conn);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // Gives a close of the server the time to arrive before the next call.
        QTest::qWait(50);
        // ExecProc is a write, which the client does not send again once a server has read it, as
        // droppedCall() shows. Over a closed idle connection it still has to succeed here.
        QCOMPARE(client.ExecProc("10", "1", "ADMIN", "P", "").toInt(), 1);
    }
    QCOMPARE(peer.connections(), connections);
}

void TestServerMethodsClient::droppedCall_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("sentAgain");

    // The two methods that change data on the server expect false; the other five only read and
    // expect true.
    for (const QString &m : allMethods)
        QTest::newRow(qPrintable(m)) << m << (m != "ExecProc" && m != "UploadFile");
}

// A kept-alive connection that the server closes after reading a call,
// without an answer: a read goes out again on a new connection, a write
// (which the server may have carried out) fails instead.
void TestServerMethodsClient::droppedCall()
{
    QFETCH(QString, method);
    QFETCH(bool, sentAgain);

    const QByteArray answer =
        jsonAnswer("", QJsonDocument(QJsonObject{{"result", typicalResult(method)}}).toJson(QJsonDocument::Compact));
    // The first step answers and keeps the connection, the second reads a request and drops it,
    // and the third is there for a repeated request.
    ScriptedPeer peer({{answer}, {QByteArray(), true}, {answer}});
    vrn::SqlConnection conn;
    pointAt(conn, peer.port());
    TServerMethodsClient client(&conn);
    // This call leaves a kept-alive connection behind, which the second call then loses.
    callOnce(client, method);

    const QString error = errorOf([&] { callOnce(client, method); });
    if (sentAgain) {
        QCOMPARE(error, QStringLiteral("(no error)"));
        // One request for the first call, the dropped one and its repeat make 3. For a write the
        // count stops at 2, which shows that it was not sent twice.
        QCOMPARE(peer.requests(), 3);
    } else {
        QVERIFY2(error.startsWith(QStringLiteral("Socket error: ")), qPrintable(error));
        // The message names the method, so the user knows which write has an uncertain outcome.
        QVERIFY2(error.contains(QStringLiteral("TServerMethods.") + method), qPrintable(error));
        QCOMPARE(peer.requests(), 2);
    }
}

// No widgets are used, so this macro creates a core application without a display, enough for the
// event loop that qWait() runs.
QTEST_GUILESS_MAIN(TestServerMethodsClient)
#include "tst_servermethodsclient.moc"
