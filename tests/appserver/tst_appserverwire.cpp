/*
 * Drives the real server process over HTTP and checks what arrives. Many tests share m_server,
 * started in initTestCase and stopped in cleanupTestCase; those that change passwords, measure
 * memory or stop the server start a process of their own. Ordinary calls go through client and
 * post, while rawExchange and dropAnswer write to a socket directly where the exact bytes matter.
 * A sign-in returns its token in the X-VRN-Session header, and later calls send it back. Answers
 * are JSON with a "result" array or an "error" text, except for downloaded files.
 */
#include "AppServerProcess.h"
#include "ProcessStatus.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

using vrn::test::AppServerProcess;

namespace {

// The oversize row sends one byte more than this, 16,777,217 bytes. If the server's limit rises
// above this value, it has to rise here too, or that row no longer gets its 413.
constexpr std::size_t bodyLimit = 16 * 1024 * 1024;
// Ends with a slash, so a method name is appended directly, as in
// "/datasnap/rest/TServerMethods/OpenData".
const char *const methodPath = "/datasnap/rest/TServerMethods/";

std::string body(const QJsonArray &params)
{
    // The parameters are positional. For OpenData and ExecProc they are company, language, user,
    // procedure name and the procedure's own parameters as comma text, giving for example
    // {"_parameters":["10","1","ADMIN",...]}.
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact).toStdString();
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QJsonArray posSignIn(const QString &user, const QString &password)
{
    // The three values are filled in by one arg call, so a "%3" inside a password would not be
    // replaced again. They go in unquoted, so a value with a comma or a space would need the
    // double quotes that programsOverTheWire puts around P_GOODSNM.
    return {"10", "1", user, "PKG_FMAIN.PROC_OPEN_POSUSER",
            QStringLiteral("P_COMPCD=10,P_USERID=%1,P_PASSWD=%2,P_USERGB=P,P_LOGINDT=%3").arg(user, password, today())};
}

QJsonObject json(const httplib::Result &r)
{
    // The result must hold a response, since it is dereferenced here. A body that is not a JSON
    // object gives an empty object, so lookups in it yield empty values and the caller's
    // comparison fails.
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
}

// Writes the bytes on a fresh connection and reads until the server closes
// it; empty when it does not within the time.
QByteArray rawExchange(int port, const QByteArray &bytes)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Limits each receive to ten seconds, not the whole exchange.
    timeval tv{10, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    QByteArray answer;
    // A failed connect or a partial send leaves the answer empty, which the caller's check of the
    // status line then reports. MSG_NOSIGNAL keeps a server that closes early from ending the test
    // program with SIGPIPE.
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::send(s, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size()) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::recv(s, chunk, sizeof chunk, 0)) > 0)
            answer.append(chunk, n);
        // 0 is the server's close and keeps the bytes; a negative value is a timeout or a reset,
        // and the partial answer is thrown away so that it cannot pass for a whole one.
        if (n < 0)
            answer.clear();
    }
    ::close(s);
    return answer;
}

// A large answer read to its end on a connection of its own and dropped as
// it comes, only its head, its size and its last bytes kept.
struct DroppedAnswer
{
    QByteArray head;
    // Counts everything received, the head and the chunk framing included, so it is somewhat more
    // than the JSON text.
    qint64 bytes = 0;
    QByteArray tail;
    bool endedCleanly = false;
};

DroppedAnswer dropAnswer(int port, const std::string &path, const QString &token, const std::string &body)
{
    // Failures are reported only through these fields, because the function runs on worker
    // threads; the test checks them after joining.
    DroppedAnswer a;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{60, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    // "Connection: close" makes the end of the stream mark the end of the answer, so the loop
    // below needs no parsing of lengths or chunks.
    const std::string request = "POST " + path + " HTTP/1.1\r\nConnection: close\r\nX-VRN-Session: " + token.toStdString()
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::send(s, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        std::vector<char> chunk(256 * 1024);
        QByteArray start;
        ssize_t n;
        while ((n = ::recv(s, chunk.data(), chunk.size(), 0)) > 0) {
            // The head may be spread over several receives, so they are collected until the empty
            // line turns up. From then on nothing more is added to start, which keeps the client's
            // memory small for an answer of many megabytes.
            if (a.head.isEmpty()) {
                start.append(chunk.data(), n);
                if (const qsizetype end = start.indexOf("\r\n\r\n"); end >= 0)
                    a.head = start.left(end + 4);
            }
            a.bytes += n;
            // The old tail is joined with the new piece before cutting, because the closing bytes
            // may be split: after a last receive of 5 bytes, the other 251 still come from earlier
            // ones.
            a.tail = (a.tail + QByteArray(chunk.data(), n)).right(256);
        }
        // False after a timeout or a reset, and also when the connection or the send failed and
        // the loop never ran.
        a.endedCleanly = n == 0;
    }
    ::close(s);
    return a;
}

} // namespace

// The real vrn-appserver over HTTP on a free loopback port.
class TestAppServerWire : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase first and cleanupTestCase last. A slot whose name ends in _data
    // fills the table for the slot of the same name, which then runs once for each row.
    void initTestCase();
    void cleanupTestCase();

    void refusedRequests_data();
    void refusedRequests();
    void rawRequests_data();
    void rawRequests();
    void sessionOverTheWire();
    void mainWindowStartUp_data();
    void mainWindowStartUp();
    void programsOverTheWire();
    void answersAreNotCompressed_data();
    void answersAreNotCompressed();
    void downloadIsRawBytes_data();
    void downloadIsRawBytes();
    void bigTableStreamed();
    void concurrentMillionRowCallsStayBounded();
    void manyClientsAtOnce();
    void writersBesideReaders();
    void restartKeepsData();
    void sigtermEndsCleanlyDuringCalls();
    void stopSignals_data();
    void stopSignals();
    void badCommandLine_data();
    void badCommandLine();

private:
    httplib::Result post(httplib::Client &client, const char *method, const std::string &body, const QString &token = {});
    // Port 0 stands for the shared server; a test with its own process passes that one's port.
    std::unique_ptr<httplib::Client> client(int port = 0);

    // Tests sharing this server rely on the demo accounts still having their first passwords, so
    // password changes that succeed belong on a separate process, as in writersBesideReaders and
    // restartKeepsData.
    AppServerProcess m_server;
};

void TestAppServerWire::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so they need not check that the
    // server is there.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestAppServerWire::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
    // "1234" is the password of nearly every sign-in made on this server, so finding it here would
    // mean that a password had reached the error output. The check comes after the stop to cover
    // the whole run.
    QVERIFY2(!m_server.standardError().contains("1234"), m_server.standardError().constData());
}

std::unique_ptr<httplib::Client> TestAppServerWire::client(int port)
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port ? port : m_server.port());
    // Lets the calls of one test follow each other on a single connection instead of opening a new
    // one each time.
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(30, 0);
    return c;
}

httplib::Result TestAppServerWire::post(httplib::Client &client, const char *method, const std::string &body, const QString &token)
{
    httplib::Headers headers;
    // With an empty token the header is left out altogether, which is how the 401 for a missing
    // session is provoked.
    if (!token.isEmpty())
        headers.emplace("X-VRN-Session", token.toStdString());
    return client.Post((std::string(methodPath) + method).c_str(), headers, body, "application/json");
}

void TestAppServerWire::refusedRequests_data()
{
    // A plain literal streamed into a row is stored as a QString. The key column can therefore
    // take literals, while path and body need a real QByteArray.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");

    const QByteArray m(methodPath);
    QTest::newRow("malformed json") << m + "OpenData" << QByteArray("{\"_parameters\": [") << 400 << "MSG_PARAM";
    // The fourth parameter has to be a JSON boolean, as in the "refused file" row; the text "no"
    // must be refused rather than converted.
    QTest::newRow("text for a flag") << m + "DownloadFile"
                                     << QByteArray::fromStdString(body({"10", "", "pos/readme.txt", "no"})) << 400 << "MSG_PARAM";
    // Spaces alone are no valid JSON either, so a 413 instead of a 400 shows that the size is
    // judged before the content.
    QTest::newRow("oversize body") << m + "OpenData" << QByteArray(int(bodyLimit) + 1, ' ') << 413 << "MSG_HTTP";
    QTest::newRow("unknown method") << m + "Shutdown" << QByteArray::fromStdString(body({})) << 404 << "MSG_NOMETHOD";
    QTest::newRow("unknown path") << QByteArray("/datasnap/rest/TOther/OpenData") << QByteArray::fromStdString(body({})) << 404
                                  << "MSG_HTTP";
    // A well-formed call of a known procedure that lacks just the token, so the 401 can have no
    // other cause.
    QTest::newRow("token required") << m + "OpenData"
                                    << QByteArray::fromStdString(body({"10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=10"}))
                                    << 401 << "MSG_SESSION";
    // The path climbs out of the file store, and the answer is the one for a file that is not
    // there. No token is sent, and the refusal is not about the session.
    QTest::newRow("refused file") << m + "DownloadFile" << QByteArray::fromStdString(body({"10", "", "../appserver.db", false}))
                                  << 404 << "MSG_NOFILE";
}

void TestAppServerWire::refusedRequests()
{
    QFETCH(QByteArray, path);
    // This local hides the function of the same name, which is why the call further down is
    // written ::body.
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, key);
    auto c = client();
    // Posts directly instead of through post, because some rows use a path outside methodPath.
    const auto r = c->Post(path.constData(), body.toStdString(), "application/json");
    QVERIFY2(r, httplib::to_string(r.error()).c_str());
    QCOMPARE(r->status, status);
    QCOMPARE(QString::fromStdString(r->get_header_value("Content-Type")), QStringLiteral("application/json"));
    const QString error = json(r).value(QStringLiteral("error")).toString();
    // The text has two parts: for the first row it begins "ORA-20001: [MSG_PARAM] " and continues
    // on a new line with "ORA-06512: at" and a quoted name. Both are checked, so a change to
    // either part of the format shows here.
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("\nORA-06512: at \"")));
    // The connection stays usable after a refusal.
    const auto again = post(*c, "OpenData", ::body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""}));
    QVERIFY(again);
    QCOMPARE(again->status, 200);
}

void TestAppServerWire::rawRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // Empty: a 200 answer with a result.
    QTest::addColumn<QString>("key");

    // A call that succeeds without a user or a token. The rows that carry it differ only in their
    // heads, so a refusal is caused by the head.
    const QByteArray open = QByteArray::fromStdString(body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""}));
    // Ends with the empty line that closes the head, so it must come last among the headers of a
    // row.
    const QByteArray length = "Content-Length: " + QByteArray::number(open.size()) + "\r\n\r\n";
    const QByteArray json = "Content-Type: application/json\r\n" + length;
    const QByteArray path = QByteArray(methodPath) + "OpenData";
    // An HTTP/1.0 connection closes after the answer by default, so this row needs no Connection
    // header for rawExchange to see the end.
    QTest::newRow("HTTP/1.0") << "POST " + path + " HTTP/1.0\r\n" + json + open << 200 << QString();
    QTest::newRow("Connection: close") << "POST " + path + " HTTP/1.1\r\nConnection: close\r\n" + json + open << 200
                                       << QString();
    QTest::newRow("JSON with a charset, any case")
        << "POST " + path + " HTTP/1.1\r\nConnection: close\r\ncontent-type: Application/JSON; charset=utf-8\r\n" + length + open
        << 200 << QString();
    // What a page in a browser may send to any address without asking first.
    QTest::newRow("text/plain") << "POST " + path + " HTTP/1.1\r\nConnection: close\r\nContent-Type: text/plain\r\n" + length + open
                                << 415 << "MSG_HTTP";
    QTest::newRow("form") << "POST " + path + " HTTP/1.1\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n" + length + open
                          << 415 << "MSG_HTTP";
    QTest::newRow("no Content-Type") << "POST " + path + " HTTP/1.1\r\nConnection: close\r\n" + length + open << 415
                                     << "MSG_HTTP";
    QTest::newRow("GET of a method") << "GET " + path + " HTTP/1.1\r\nConnection: close\r\n\r\n" << 404 << "MSG_HTTP";
    // The path becomes OpenData2. "Shutdown" in refusedRequests_data gets MSG_NOMETHOD for a
    // well-formed but unknown name; here the digit already makes the path itself unacceptable,
    // hence MSG_HTTP.
    QTest::newRow("method path with a digit") << "POST " + path + "2 HTTP/1.1\r\nConnection: close\r\n" + length + open
                                              << 404 << "MSG_HTTP";
    // The chunked body is complete and empty, so the 411 is not about a cut request: a body has to
    // announce its Content-Length. The row does not ask for a close, so the server must close by
    // itself.
    QTest::newRow("chunked body") << "POST " + path + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" << 411
                                  << "MSG_HTTP";
    // The QByteArray is spelled out because a bare literal would be stored as a QString and not
    // fit the column.
    QTest::newRow("malformed request line") << QByteArray("POST\r\n\r\n") << 400 << "MSG_HTTP";
    // The padding alone is 71,680 bytes, and no body follows.
    QTest::newRow("head too large") << "POST " + path + " HTTP/1.1\r\nX-Pad: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n"
                                    << 431 << "MSG_HTTP";
}

void TestAppServerWire::rawRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, key);
    // Every one of these ends with the server closing the connection.
    const QByteArray answer = rawExchange(m_server.port(), request);
    // The status line says HTTP/1.1 even for the HTTP/1.0 request. The space after the number
    // keeps a longer number from matching.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.left(200).constData());
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    QVERIFY(headEnd > 0);
    QVERIFY(answer.left(headEnd).contains("\r\nContent-Type: application/json\r\n"));
    // The announced length must equal the bytes really received after the head. With 250 bytes in
    // all and headEnd at 120, the 4 bytes of the empty line are taken off and 126 remain.
    QVERIFY(answer.left(headEnd).contains("\r\nContent-Length: " + QByteArray::number(answer.size() - headEnd - 4)));
    const QJsonObject reply = QJsonDocument::fromJson(answer.mid(headEnd + 4)).object();
    if (key.isEmpty()) {
        // A successful OpenData has two elements: a text first, then the table, which is why other
        // tests read the rows from index 1.
        QCOMPARE(reply.value(QStringLiteral("result")).toArray().size(), 2);
        return;
    }
    const QString error = reply.value(QStringLiteral("error")).toString();
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("\nORA-06512: at \"")));
}

void TestAppServerWire::sessionOverTheWire()
{
    auto c = client();
    const auto signIn = post(*c, "OpenData", body(posSignIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"))));
    QVERIFY(signIn);
    QCOMPARE(signIn->status, 200);
    const QString token = QString::fromStdString(signIn->get_header_value("X-VRN-Session"));
    // The token must be exactly 64 lower-case hexadecimal digits; capitals or a shorter token
    // fail.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch(), qPrintable(token));
    const QJsonArray rows = json(signIn).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 1);

    // The procedure name is in lower case here and in capitals in the call for ADMIN below, so
    // this also checks that names are found whatever their case.
    const std::string env = body({"10", "1", "CASHIER1", "pkg_fmain.proc_open_compenv", "P_COMPCD=10,P_LANGCD=1"});
    const auto withToken = post(*c, "OpenData", env, token);
    QCOMPARE(withToken->status, 200);
    QCOMPARE(json(withToken).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray().size(), 3);

    // The token belongs to CASHIER1 while the call names ADMIN. A valid token used for another
    // user is answered with 403, unlike a missing one, which gets 401.
    const auto otherUser = post(*c, "OpenData", body({"10", "1", "ADMIN", "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=10"}), token);
    QCOMPARE(otherUser->status, 403);
    QVERIFY(json(otherUser).value(QStringLiteral("error")).toString().startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")));

    // A wrong password is not an error on the wire: the status is still 200, and the client learns
    // of it from the missing token and the empty rows.
    const auto wrongPassword = post(*c, "OpenData", body(posSignIn(QStringLiteral("CASHIER1"), QStringLiteral("9999"))));
    QCOMPARE(wrongPassword->status, 200);
    QVERIFY(!wrongPassword->has_header("X-VRN-Session"));
    QVERIFY(json(wrongPassword).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray().isEmpty());

    const auto unknown = post(*c, "OpenData", body({"10", "1", "CASHIER1", "PKG_NONE.PROC_OPEN_NOTHING", ""}), token);
    QCOMPARE(unknown->status, 500);
    // Compared as a whole, so the wording, the line break and the procedure name in both lines are
    // fixed for clients.
    QCOMPARE(json(unknown).value(QStringLiteral("error")).toString(),
             QStringLiteral("ORA-20001: [MSG_NOPROC] Unknown procedure PKG_NONE.PROC_OPEN_NOTHING\n"
                            "ORA-06512: at \"PKG_NONE.PROC_OPEN_NOTHING\", line 1"));
}

void TestAppServerWire::mainWindowStartUp_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("shopCd");
    QTest::addColumn<int>("taskCnt");
    // True when the shop has a closing time, so that the seconds returned lie in a range;
    // otherwise they must be exactly 0.
    QTest::addColumn<bool>("limited");
    QTest::newRow("default shop") << "CASHIER1" << "S001" << 0 << false;
    QTest::newRow("shop with a pending task") << "CASHIER2" << "S002" << 1 << false;
    QTest::newRow("shop with a closing time") << "CASHIER3" << "S003" << 0 << true;
}

void TestAppServerWire::mainWindowStartUp()
{
    QFETCH(QString, user);
    QFETCH(QString, shopCd);
    QFETCH(int, taskCnt);
    QFETCH(bool, limited);
    auto c = client();
    const auto signIn = post(*c, "OpenData", body(posSignIn(user, QStringLiteral("1234"))));
    QVERIFY(signIn);
    const QString token = QString::fromStdString(signIn->get_header_value("X-VRN-Session"));
    QVERIFY(!token.isEmpty());
    const QJsonArray signedIn = json(signIn).value(QStringLiteral("result")).toArray();
    // The sixth column of the sign-in row holds the shop, which the later calls then pass as
    // P_SHOPCD.
    QCOMPARE(signedIn.at(1).toObject().value(QStringLiteral("rows")).toArray().at(0).toArray().at(5).toString(), shopCd);

    // In the order of the main window's start-up, with the names as it builds them.
    const auto log = post(*c, "ExecProc",
                          body({"10", "1", user, "PKG_FMain.PROC_SAVE_CONLOG",
                                QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=%1,P_USERIP=127.0.0.1").arg(user)}),
                          token);
    QCOMPARE(log->status, 200);
    // ExecProc answers with the single number 1 instead of a text and a table.
    QCOMPARE(json(log).value(QStringLiteral("result")).toArray(), QJsonArray{1});

    const auto task = post(*c, "OpenData",
                           body({"10", "1", user, "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL", "P_COMPCD=10,P_SHOPCD=" + shopCd}), token);
    QCOMPARE(task->status, 200);
    const QJsonArray taskResult = json(task).value(QStringLiteral("result")).toArray();
    // The first element returns the parameters as comma text with P_EXPGMID at its end. That value
    // contains a comma itself, so the whole name=value pair stands in double quotes.
    QVERIFY2(taskResult.at(0).toString().endsWith(QStringLiteral(",\"P_EXPGMID=SY01010,SY03030\"")),
             qPrintable(taskResult.at(0).toString()));
    // The default of -1 keeps a missing or non-numeric cell from passing as the expected count of
    // 0.
    QCOMPARE(taskResult.at(1).toObject().value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toInt(-1), taskCnt);

    const auto sale = post(*c, "OpenData",
                           body({"10", "1", user, "PKG_FMain.PROC_CHKSALEDATETIME",
                                 QStringLiteral("P_COMPCD=10,P_SHOPCD=%1,P_LOGINDT=%2").arg(shopCd, today())}),
                           token);
    QCOMPARE(sale->status, 200);
    // A missing number becomes -1, which fails both branches below: it is neither 0 nor within 1
    // to 79,200 seconds.
    const qint64 seconds = qint64(json(sale).value(QStringLiteral("result")).toArray().at(1).toObject()
                                      .value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toDouble(-1));
    if (limited)
        QVERIFY2(seconds >= 1 && seconds <= 22 * 3600, qPrintable(QString::number(seconds)));
    else
        QCOMPARE(seconds, qint64(0));
}

void TestAppServerWire::programsOverTheWire()
{
    auto c = client();
    const auto signIn = post(*c, "OpenData", body(posSignIn(QStringLiteral("TESTER"), QStringLiteral("1234"))));
    const QString token = QString::fromStdString(signIn->get_header_value("X-VRN-Session"));
    QVERIFY(!token.isEmpty());
    const QString menuParams = QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,P_MENUGB=P,P_USERID=TESTER");
    // Gives an empty array for an error answer too, because missing JSON values convert to empty
    // ones; the comparisons then fail instead of crashing.
    const auto rowsOf = [](const httplib::Result &r) {
        return json(r).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray();
    };

    // The same connection has just signed in, yet the call without the header gets 401: the
    // session hangs on the token, not on the connection.
    QCOMPARE(post(*c, "OpenData", body({"10", "1", "TESTER", "PKG_FMAIN.PROC_OPEN_MENULIST", menuParams}))->status, 401);
    const auto menu = post(*c, "OpenData", body({"10", "1", "TESTER", "PKG_FMAIN.PROC_OPEN_MENULIST", menuParams}), token);
    QCOMPARE(menu->status, 200);
    const QJsonObject menuTable = json(menu).value(QStringLiteral("result")).toArray().at(1).toObject();
    // Nine columns of its own and fifteen pairs make 39; a column added to the menu list has to be
    // added here as well.
    QCOMPARE(menuTable.value(QStringLiteral("columns")).toArray().size(), 9 + 2 * 15);
    QCOMPARE(menuTable.value(QStringLiteral("columns")).toArray().at(2).toObject().value(QStringLiteral("type")).toString(),
             QStringLiteral("integer"));
    QStringList ids;
    for (const QJsonValue &row : menuTable.value(QStringLiteral("rows")).toArray())
        ids.append(row.toArray().at(0).toString());
    // mid takes everything from P900 to the end, so these four entries must be the last ones and
    // in this order. What comes before P900 is not checked.
    QVERIFY2(ids.mid(ids.indexOf(QStringLiteral("P900"))) == (QStringList{"P900", "ZZ00001", "ZZ00002", "ZZ00003"}),
             qPrintable(ids.join(u' ')));

    // The recent list as the module loader records it, with the name built from "FMain".
    const auto saved = post(*c, "ExecProc",
                            body({"10", "1", "TESTER", "PKG_FMain.PROC_SAVE_RECENTPGM",
                                  "P_COMPCD=10,P_USERID=TESTER,P_PGMGB=P,P_PGMID=ZZ00001,P_UPDATEID=TESTER,P_UPDATEIP=127.0.0.1"}),
                            token);
    QCOMPARE(saved->status, 200);
    QCOMPARE(json(saved).value(QStringLiteral("result")).toArray(), QJsonArray{1});
    const auto recent = post(*c, "OpenData", body({"10", "1", "TESTER", "PKG_FMAIN.PROC_OPEN_RECENTPGM", menuParams}), token);
    // The program just saved must be the first row, with its name beside its id.
    QCOMPARE(rowsOf(recent).at(0).toArray(), (QJsonArray{"ZZ00001", "테스트 모듈"}));

    // Shared by the save and both deletes, so that they address the same company, shop and goods
    // code.
    const QString goods = QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=W0001,P_UPDATEID=TESTER,P_UPDATEIP=127.0.0.1");
    const auto stockSaved = post(*c, "ExecProc",
                                 body({"10", "1", "TESTER", "PKG_FPS05190.PROC_SAVE",
                                       goods + ",\"P_GOODSNM=전선 테스트\",P_STOCKQTY=3,P_SAFEQTY=1,P_PRICE=1000"}),
                                 token);
    QCOMPARE(stockSaved->status, 200);
    const auto found = post(*c, "OpenData",
                            body({"10", "1", "TESTER", "PKG_FPS05190.PROC_OPEN", "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=전선"}),
                            token);
    // The search text is only the beginning of the saved name, so this also checks that a partial
    // name finds the row. The row is deleted again below, which leaves the shared server as it
    // was.
    QCOMPARE(rowsOf(found).size(), 1);
    QCOMPARE(rowsOf(found).at(0).toArray().at(2).toInt(-1), 3);
    QCOMPARE(post(*c, "ExecProc", body({"10", "1", "TESTER", "PKG_FPS05190.PROC_DELETE", goods}), token)->status, 200);
    // Deleting the same goods a second time must be reported as an error with MSG_NODATA, not
    // accepted as a delete of zero rows.
    const auto again = post(*c, "ExecProc", body({"10", "1", "TESTER", "PKG_FPS05190.PROC_DELETE", goods}), token);
    QCOMPARE(again->status, 500);
    QVERIFY2(json(again).value(QStringLiteral("error")).toString().startsWith(QStringLiteral("ORA-20001: [MSG_NODATA] ")),
             again->body.c_str());
}

void TestAppServerWire::answersAreNotCompressed_data()
{
    QTest::addColumn<QString>("acceptEncoding");
    QTest::newRow("br") << "br";
    QTest::newRow("gzip") << "gzip";
    QTest::newRow("all") << "br, gzip, deflate";
}

void TestAppServerWire::answersAreNotCompressed()
{
    QFETCH(QString, acceptEncoding);
    auto c = client();
    // Otherwise httplib would unpack a compressed body by itself, and the JSON check below could
    // pass on an answer that had been compressed.
    c->set_decompress(false);
    const httplib::Headers headers{{"Accept-Encoding", acceptEncoding.toStdString()}};
    const auto ok = c->Post((std::string(methodPath) + "OpenData").c_str(), headers,
                            body({"", "", "", "PROC_HELP_COMMINFO", "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=Y"}),
                            "application/json");
    QVERIFY(ok);
    QCOMPARE(ok->status, 200);
    QVERIFY(!ok->has_header("Content-Encoding"));
    QCOMPARE(json(ok).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray().size(), 4);

    // Repeated for a refusal, because an error answer must stay uncompressed just like a result.
    const auto refused = c->Post((std::string(methodPath) + "OpenData").c_str(), headers,
                                 body({"", "", "", "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=10"}), "application/json");
    QVERIFY(refused);
    QCOMPARE(refused->status, 401);
    QVERIFY(!refused->has_header("Content-Encoding"));
    QVERIFY(json(refused).value(QStringLiteral("error")).toString().startsWith(QStringLiteral("ORA-20001: [MSG_SESSION] ")));
}

void TestAppServerWire::downloadIsRawBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // -1 means that the file already lies in the server's store and is read as it is; 0 or more
    // makes the test write a file of that size.
    QTest::newRow("demo file") << "pos/readme.txt" << -1;
    QTest::newRow("empty file") << "pos/empty.bin" << 0;
    QTest::newRow("9 MiB") << "pos/big.bin" << 9 * 1024 * 1024 + 7;
}

void TestAppServerWire::downloadIsRawBytes()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // The file goes into the folder of the running server, so a new file has to be served without
    // a restart.
    const QString path = QDir(m_server.fileStoreDir()).filePath(name);
    QByteArray expected;
    if (size >= 0) {
        expected.resize(size);
        // Seeded with the size, so each run produces the same bytes and a failure can be repeated.
        QRandomGenerator gen(size);
        // Fills whole words of 4 bytes. For 9,437,191 bytes that leaves the last 3 untouched by
        // the loop; the file is written from this same buffer, so the comparison holds for them
        // too.
        for (qsizetype i = 0; i + 4 <= expected.size(); i += 4) {
            const quint32 v = gen.generate();
            memcpy(expected.data() + i, &v, 4);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, before the request, so its buffered bytes
        // are written out by the time the server opens it.
        f.write(expected);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        expected = f.readAll();
        QVERIFY(!expected.isEmpty());
    }

    auto c = client();
    const auto r = post(*c, "DownloadFile", body({"10", "", name, false}));
    QVERIFY(r);
    QCOMPARE(r->status, 200);
    QCOMPARE(QString::fromStdString(r->get_header_value("Content-Type")), QStringLiteral("application/octet-stream"));
    // The full length is announced in the head, unlike the chunked answer in bigTableStreamed; for
    // the empty file it must be "0".
    QCOMPARE(QString::fromStdString(r->get_header_value("Content-Length")), QString::number(expected.size()));
    // Compared before the contents, so that a cut download fails with the two sizes instead of a
    // bare mismatch.
    QCOMPARE(r->body.size(), std::size_t(expected.size()));
    QVERIFY(QByteArray::fromStdString(r->body) == expected);
}

void TestAppServerWire::bigTableStreamed()
{
    // Many times any buffer on the way, sent chunked as the rows are made:
    // every row arrives, in order, its Korean texts intact.
    constexpr int rows = 250000;
    auto c = client();
    const auto signIn = post(*c, "OpenData", body(posSignIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"))));
    QVERIFY(signIn);
    const QString token = QString::fromStdString(signIn->get_header_value("X-VRN-Session"));
    const auto r = post(*c, "OpenData",
                        body({"10", "1", "CASHIER1", "PKG_FPS05165.PROC_OPEN_BIGSALE", QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(rows)}),
                        token);
    QVERIFY(r);
    QCOMPARE(r->status, 200);
    // The size is unknown when the head is sent, so the answer must come in chunks, and a
    // Content-Length beside them must be absent.
    QCOMPARE(QByteArray::fromStdString(r->get_header_value("Transfer-Encoding")), QByteArray("chunked"));
    QVERIFY(!r->has_header("Content-Length"));
    QVERIFY(r->body.size() > 16u * 1024 * 1024);
    QJsonParseError error;
    // httplib has already joined the chunks, so a piece lost or doubled at a boundary would show
    // here as a parse error or below as a wrong row.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r->body), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray result = doc.object().value(QStringLiteral("result")).toArray();
    QCOMPARE(result.size(), 2);
    const QJsonArray got = result.at(1).toObject().value(QStringLiteral("rows")).toArray();
    QCOMPARE(got.size(), rows);
    const QStringList categories{"음료", "과자", "유제품", "라면", "생활용품", "냉동식품", "주류", "문구", "과일", "채소", "빵", "커피"};
    for (int i = 0; i < rows; ++i) {
        const QJsonArray row = got.at(i).toArray();
        // The first column counts from 1, so index 0 holds 1 and index 249,999 holds 250,000; a
        // missing, repeated or swapped row breaks the match.
        QCOMPARE(row.at(0).toInteger(), qint64(i) + 1);
        const QString category = row.at(3).toString();
        // The sixth column must begin with the category from the fourth, followed by a space. A
        // character damaged at the edge of a buffer would make either the list lookup or this
        // prefix fail.
        if (!categories.contains(category) || !row.at(5).toString().startsWith(category + u' '))
            QFAIL(qPrintable(QStringLiteral("row %1: %2 / %3").arg(i + 1).arg(category, row.at(5).toString())));
    }
    // The connection serves the next call.
    const auto next = post(*c, "OpenData", body({"10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=10"}), token);
    QVERIFY(next);
    QCOMPARE(next->status, 200);
}

void TestAppServerWire::concurrentMillionRowCallsStayBounded()
{
    // Four answers of a million rows at once, each its rows as they are
    // made: the server's peak grows by a few pieces and buffers, not by the
    // tables (built whole, each took some 400 MiB).
    AppServerProcess server;
    // VmHWM is the highest memory use since the process started and does not fall again, so on the
    // shared server an earlier large answer could hide the growth measured here.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    auto c = client(server.port());
    const auto signIn = post(*c, "OpenData", body(posSignIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"))));
    QVERIFY(signIn);
    const QString token = QString::fromStdString(signIn->get_header_value("X-VRN-Session"));
    const std::string bigSale = body({"10", "1", "CASHIER1", "PKG_FPS05165.PROC_OPEN_BIGSALE", "P_COMPCD=10,P_ROWS=1000000"});
    const std::string path = std::string(methodPath) + "OpenData";
    // Read after the sign-in, so the memory that a first call needs belongs to the starting value
    // and not to the growth.
    const qint64 before = vrn::test::processStatusKiB(server.processId(), "VmHWM:");
    QVERIFY(before > 0);
    // Sized before the threads start, since each of them writes to its own element through a
    // reference that a growing vector would invalidate.
    std::vector<DroppedAnswer> answers(4);
    std::vector<std::thread> threads;
    for (DroppedAnswer &a : answers)
        threads.emplace_back([&] { a = dropAnswer(server.port(), path, token, bigSale); });
    for (std::thread &t : threads)
        t.join();
    // Read once the four answers have ended, so the peak covers the time when they ran side by
    // side.
    const qint64 growthKiB = vrn::test::processStatusKiB(server.processId(), "VmHWM:") - before;
    for (const DroppedAnswer &a : answers) {
        QVERIFY2(a.head.startsWith("HTTP/1.1 200 OK\r\n"), a.head.constData());
        QVERIFY(a.endedCleanly);
        // Read from the left, the brackets close the last row, the rows, the table, the result
        // array and the whole object. After them come the end of that chunk and the chunk of size
        // 0 that finishes the body.
        QVERIFY2(a.tail.endsWith("]]}]}\r\n0\r\n\r\n"), a.tail.constData());
        QVERIFY(a.tail.contains("[1000000,"));
        // More than 80 bytes for each of the million rows, so an answer that was closed properly
        // but too short is still caught.
        QVERIFY(a.bytes > 80LL * 1000 * 1000);
    }
    // 64 MiB for four answers that together exceed 320 million bytes: keeping even one of them
    // whole in memory would break the limit.
    QVERIFY2(growthKiB < 64 * 1024, qPrintable(QStringLiteral("the server grew by %1 KiB").arg(growthKiB)));
    QCOMPARE(server.stop(), 0);
}

void TestAppServerWire::manyClientsAtOnce()
{
    constexpr int clients = 24;
    constexpr int callsEach = 15;
    std::atomic<int> good{0};
    // One text per client, so the threads never write to the same element and need no lock. The
    // checks are left to the main thread after the joins.
    std::vector<std::string> failures(clients);
    std::vector<std::thread> threads;
    const int port = m_server.port();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has its own client and thereby its own connection, so up to 24 of them
            // are open at the same time.
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(60, 0);
            // At most five clients a user: sign-ins of one user from one address
            // that run at the same moment count against each other until answered.
            const QString user = QStringList{"CASHIER1", "CASHIER2", "CASHIER3", "TESTER", "OLDPASS"}.at(i % 5);
            // OLDPASS gets its record but no session; its later calls must be refused.
            const auto signIn = c.Post((std::string(methodPath) + "OpenData").c_str(), body(posSignIn(user, "1234")), "application/json");
            if (!signIn || signIn->status != 200) {
                failures[i] = "sign-in";
                return;
            }
            httplib::Headers headers{{"X-VRN-Session", signIn->get_header_value("X-VRN-Session")}};
            // Clients 4, 9, 14 and 19 sign in as OLDPASS, so 60 of the 360 calls must come back as
            // 401. They count as good just like the 300 that must succeed.
            const int expected = user == QLatin1String("OLDPASS") ? 401 : 200;
            for (int k = 0; k < callsEach; ++k) {
                const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(), headers,
                                      body({"10", "1", user, "PKG_FMAIN.PROC_OPEN_DOWNLOAD", "P_COMPCD=10,P_LANGCD=1,P_PGMGB=P"}),
                                      "application/json");
                if (!r) {
                    failures[i] = httplib::to_string(r.error());
                    return;
                }
                if (r->status != expected) {
                    failures[i] = "status " + std::to_string(r->status);
                    return;
                }
                ++good;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < clients; ++i)
        QVERIFY2(failures[i].empty(), (std::to_string(i) + ": " + failures[i]).c_str());
    // A thread that stops early leaves a text in failures, and this sum confirms that the others
    // made all their calls: 24 times 15 is 360.
    QCOMPARE(good.load(), clients * callsEach);
}

void TestAppServerWire::writersBesideReaders()
{
    // Password changes write while sign-ins read: SQLite must make the
    // writers wait, never fail them.
    AppServerProcess server;
    // Uses its own process because the passwords changed here are the ones other tests sign in
    // with.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const int port = server.port();
    struct Writer
    {
        const char *compCd;
        const char *userId;
        const char *password;
    };
    // The five accounts are all different, since CASHIER1 of company 10 and CASHIER1 of company 11
    // count as two. No writer can therefore spoil the current password of another.
    const std::vector<Writer> writers{{"10", "CASHIER1", "1234"}, {"10", "ADMIN", "admin"}, {"10", "OLDPASS", "1234"},
                                      {"11", "CASHIER1", "1234"}, {"11", "ADMIN", "admin"}};
    constexpr int changesEach = 6;
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    // One place for each thread: the five writers use 0 to 4 and the four readers 5 to 8, the same
    // numbers as in threads.
    std::vector<std::string> failures(writers.size() + 4);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < writers.size(); ++w) {
        threads.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(60, 0);
            QString current = QString::fromLatin1(writers[w].password);
            for (int k = 0; k < changesEach; ++k) {
                const QString next = QStringLiteral("pw%1x%2").arg(w).arg(k);
                // %4 appears twice, so the new password and its confirmation are always equal. No
                // token goes with the call; it carries the current password instead.
                const QString params = QStringLiteral("P_COMPCD=%1,P_USERID=%2,P_CURRPWD=%3,P_NEWPWD=%4,P_NEWPWDCFM=%4")
                                           .arg(QLatin1String(writers[w].compCd), QLatin1String(writers[w].userId), current, next);
                const auto r = c.Post((std::string(methodPath) + "ExecProc").c_str(),
                                      body({writers[w].compCd, "1", writers[w].userId, "PKG_FSY03120.PROC_SAVE", params}),
                                      "application/json");
                if (!r || r->status != 200) {
                    failures[w] = r ? r->body : httplib::to_string(r.error());
                    return;
                }
                // The next change must name the password just set, so a change that was answered
                // with 200 but not kept makes the following call fail.
                current = next;
            }
        });
    }
    for (size_t i = writers.size(); i < failures.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(60, 0);
            // The readers have no fixed number of calls; they go on until the writers are done, so
            // reading overlaps the writing throughout.
            while (writing) {
                const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(),
                                      body({"", "", "", "PROC_HELP_COMMINFO", "P_LANGCD=1,P_CODEGB=SY0060"}), "application/json");
                if (!r || r->status != 200) {
                    failures[i] = r ? r->body : httplib::to_string(r.error());
                    return;
                }
                ++reads;
            }
        });
    }
    for (size_t w = 0; w < writers.size(); ++w)
        threads[w].join();
    // Cleared only after the writers have been joined. Before that the readers would stop too
    // soon, and without it their joins below would never return.
    writing = false;
    for (size_t i = writers.size(); i < threads.size(); ++i)
        threads[i].join();
    for (size_t i = 0; i < failures.size(); ++i)
        QVERIFY2(failures[i].empty(), (std::to_string(i) + ": " + failures[i]).c_str());
    QVERIFY(reads > 0);

    // Every user holds the last password it was given.
    auto c = client(port);
    for (size_t w = 0; w < writers.size(); ++w) {
        // The last change has number 5, so the first writer must end with "pw0x5".
        const QString last = QStringLiteral("pw%1x%2").arg(w).arg(changesEach - 1);
        const auto r = post(*c, "OpenData", body({writers[w].compCd, "1", writers[w].userId, "PKG_FMAIN.PROC_OPEN_ERPUSER",
                                                  QStringLiteral("P_COMPCD=%1,P_USERID=%2,P_PASSWD=%3")
                                                      .arg(QLatin1String(writers[w].compCd), QLatin1String(writers[w].userId), last)}));
        QVERIFY(r);
        // A wrong password also gives status 200 but no rows, so the single row is what proves
        // that the password was accepted.
        QCOMPARE(json(r).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray().size(), 1);
    }
    QCOMPARE(server.stop(), 0);
}

void TestAppServerWire::restartKeepsData()
{
    // Declared outside the inner block so that the folder outlives the first server and the second
    // one finds the same data.
    QTemporaryDir dir;
    {
        AppServerProcess first(dir.path());
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        auto c = client(first.port());
        const auto saved = post(*c, "ExecProc", body({"10", "1", "OLDPASS", "PKG_FSY03120.PROC_SAVE",
                                                      "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=4567,"
                                                      "P_NEWPWDCFM=4567,P_UPDATEID=OLDPASS,P_UPDATEIP=127.0.0.1"}));
        QVERIFY(saved);
        QCOMPARE(saved->status, 200);
        // The new password and its confirmation differ, so the call must fail and leave 4567 in
        // force, which the sign-in after the restart confirms.
        const auto mismatch = post(*c, "ExecProc", body({"10", "1", "OLDPASS", "PKG_FSY03120.PROC_SAVE",
                                                         "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=4567,P_NEWPWD=7777,P_NEWPWDCFM=7778"}));
        QCOMPARE(mismatch->status, 500);
        QVERIFY(json(mismatch).value(QStringLiteral("error")).toString().startsWith(QStringLiteral("ORA-20001: [MSG_PWDCFM] ")));
        QCOMPARE(first.stop(), 0);
        // The password that was set must not turn up in the error output, not even after the
        // failed change that named it as the current one.
        QVERIFY(!first.standardError().contains("4567"));
    }
    AppServerProcess second(dir.path());
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    auto c = client(second.port());
    const auto signIn = post(*c, "OpenData", body(posSignIn(QStringLiteral("OLDPASS"), QStringLiteral("4567"))));
    QCOMPARE(signIn->status, 200);
    const QJsonArray rows = json(signIn).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 1);
    // In manyClientsAtOnce this account signs in without getting a session; after its password
    // change it must receive a token.
    QVERIFY(signIn->has_header("X-VRN-Session"));
    QCOMPARE(second.stop(), 0);
}

void TestAppServerWire::sigtermEndsCleanlyDuringCalls()
{
    AppServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const int port = server.port();
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> broken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            while (!stop) {
                const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(),
                                      body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""}), "application/json");
                // Once the server stops, calls without any answer are expected. They end the
                // thread and are not counted as broken.
                if (!r)
                    return;
                // An answer that arrives is whole: never a cut one.
                if (r->status == 200 && json(r).value(QStringLiteral("result")).toArray().size() == 2)
                    ++answered;
                else
                    ++broken;
            }
        });
    }
    // Waits until calls are really flowing, so that the stop falls among running requests and not
    // before the first one.
    QTRY_VERIFY_WITH_TIMEOUT(answered >= 50, 30000);
    QCOMPARE(server.stop(5000), 0);
    stop = true;
    for (std::thread &t : threads)
        t.join();
    // An answer counts as broken if it came with another status or without the two result
    // elements, so a refusal during the shutdown fails the test too.
    QCOMPARE(broken.load(), 0);
    QVERIFY(answered > 0);
}

void TestAppServerWire::stopSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestAppServerWire::stopSignals()
{
    QFETCH(int, signal);
    AppServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // The signal goes straight to the process instead of through stop, so that the server's own
    // handling of each signal is tested.
    QCOMPARE(::kill(pid_t(server.processId()), signal), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!server.isRunning(), 10000);
    // The process has already ended; this fetches its exit code, which must be 0 and not the mark
    // of a death by signal.
    QCOMPARE(server.stop(), 0);
}

void TestAppServerWire::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // PORT is a placeholder for the port m_server is listening on. The expected message stops at
    // the colon, as the number differs from run to run.
    QTest::newRow("port in use") << QStringList{"--port", "PORT"} << "Cannot listen on 127.0.0.1:";
    QTest::newRow("unknown database") << QStringList{"--database", "mysql://u:p@h/db"} << "Unknown database";
    QTest::newRow("unknown option") << QStringList{"--mode", "fast"} << "usage: vrn-appserver";
}

void TestAppServerWire::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The replacement is case-sensitive, so the option "--port" stays as it is and only the
    // placeholder changes.
    arguments.replaceInStrings(QStringLiteral("PORT"), QString::number(m_server.port()));
    AppServerProcess server;
    QVERIFY(!server.start(arguments, 10000));
    // The process must have ended by itself with code 1, which sets a refused command line apart
    // from a clean stop with 0.
    QCOMPARE(server.stop(), 1);
    QVERIFY2(server.standardError().contains(message.toUtf8()), server.standardError().constData());
}

// Creates a QCoreApplication, so the tests run without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAppServerWire)
#include "tst_appserverwire.moc"
