/*
 * Sends hand-built HTTP requests to real server processes and checks the status, the error key and
 * the session token of each answer. post() opens a connection for each request from a chosen
 * loopback address, because the server counts failed sign-ins by address as well as by user. Most
 * tests share m_server, so the failures one test causes are still remembered in the next; tests
 * that need a special limit, a memory baseline or a restart start servers of their own. The small
 * body builders produce the JSON parameter lists, and the Answer methods take the replies apart.
 */
#include "AppServerProcess.h"
#include "RawHttpClient.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using vrn::test::AppServerProcess;

namespace {

// 16777216 bytes. largeBodiesWithoutSession() stays 4096 below it, so that its bodies are refused
// for the lack of a session and not for their size.
constexpr qsizetype bodyLimit = 16 * 1024 * 1024;

// One answer as it came over the wire.
struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;

    // Parses the body anew at each call. A body that is not JSON, such as a downloaded file, gives
    // an empty object, and error() and result() are then empty too.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString error() const { return json().value(QStringLiteral("error")).toString(); }
    QJsonArray result() const { return json().value(QStringLiteral("result")).toArray(); }
    // Searches the raw head without regard to case, from the line break before the header name up
    // to the next carriage return. Without such a header the capture, and so the token, is empty.
    QString token() const
    {
        static const QRegularExpression header(QStringLiteral("\r\nX-VRN-Session: *([^\r]*)"),
                                               QRegularExpression::CaseInsensitiveOption);
        return header.match(QString::fromLatin1(head)).captured(1);
    }
    QString describe() const { return QString::number(status) + u' ' + QString::fromUtf8(body.left(300)); }
};

// A request on a connection of its own from the given loopback address, so
// that the throttling of one address does not reach the others' calls.
Answer post(int port, const char *method, const QByteArray &body, const QString &token = QString(),
            const char *from = "127.0.0.1")
{
    // Connection: close makes the server end the connection after its answer. The length is
    // counted in bytes of the encoded body, not in characters.
    QByteArray request = "POST /datasnap/rest/TServerMethods/" + QByteArray(method) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n";
    if (!token.isEmpty())
        request += "X-VRN-Session: " + token.toLatin1() + "\r\n";
    request += "\r\n" + body;
    vrn::test::RawHttpClient client(port, from, 60000);
    // A refusal may come before the whole body has gone: the answer is read
    // all the same.
    client.send(request);
    const vrn::test::RawHttpClient::Answer raw = client.read();
    return Answer{raw.status, raw.head, raw.body};
}

QByteArray body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact);
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Company and user appear twice, as call parameters and inside the parameter string. A comma
// separates the entries of that string, so the values passed in must not contain one. Giving arg()
// all the values at once keeps a "%2" inside a value from being replaced.
QByteArray posSignIn(const QString &compCd, const QString &user, const QString &password)
{
    return body({compCd, "1", user, "PKG_FMAIN.PROC_OPEN_POSUSER",
                 QStringLiteral("P_COMPCD=%1,P_USERID=%2,P_PASSWD=%3,P_USERGB=P,P_LOGINDT=%4").arg(compCd, user, password, today())});
}

// The tests use this read to probe a token: 200 with three rows while the session lives, 401 once
// it has ended, 403 for another company.
QByteArray environment(const QString &compCd, const QString &user)
{
    return body({compCd, "1", user, "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=" + compCd + ",P_LANGCD=1"});
}

// Also 0 for an error answer, so the callers check the status as well.
qint64 rowCount(const Answer &a)
{
    return a.result().at(1).toObject().value(QStringLiteral("rows")).toArray().size();
}

// The peak resident memory of a process so far, in KiB.
qint64 peakResidentKiB(qint64 pid)
{
    // Linux reports the high-water mark here, in a line such as "VmHWM:   51200 kB": the label's
    // six characters go, and the first field, 51200, is the result. The mark keeps memory that has
    // since been freed, so a short peak is seen too. The result is -1 if the file or the line
    // cannot be read.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').at(0).toLongLong();
    }
    return -1;
}

} // namespace

// The authorization and the bounds of the server methods as an attacker
// meets them, over HTTP against the real vrn-appserver.
class TestWireAuthorization : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void parameterStringOfManyNames_data();
    void parameterStringOfManyNames();
    void refusedBodies_data();
    void refusedBodies();
    void largeBodiesWithoutSession();
    void crossCompany_data();
    void crossCompany();
    void guessingThrottled();
    void ownTillSignsInWhileManyGuess();
    void passwordChangeGuessing();
    void sessionLimit();
    void signOut();
    void sessionOutlivesRestart();

private:
    QString signIn(const QString &compCd, const QString &user, const QString &password, const char *from = "127.0.0.1");

    AppServerProcess m_server;
};

void TestWireAuthorization::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestWireAuthorization::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

// An empty token covers both a refused call and a wrong password, which the server answers with
// 200, no rows and no token.
QString TestWireAuthorization::signIn(const QString &compCd, const QString &user, const QString &password, const char *from)
{
    const Answer a = post(m_server.port(), "OpenData", posSignIn(compCd, user, password), QString(), from);
    return a.status == 200 ? a.token() : QString();
}

void TestWireAuthorization::parameterStringOfManyNames_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("status");
    // The two counts lie on either side of the limit of 4096 entries that the error message names.
    QTest::newRow("4000 distinct names") << 4000 << 200;
    QTest::newRow("40000 distinct names") << 40000 << 400;
}

void TestWireAuthorization::parameterStringOfManyNames()
{
    QFETCH(int, names);
    QFETCH(int, status);
    QStringList entries;
    // Every name is distinct, so the refusal comes from the number of entries and not from a
    // repeated name. Entry 100, for example, is P_NAME100=3.
    for (int i = 0; i < names; ++i)
        entries.append(QStringLiteral("P_NAME%1=%2").arg(i).arg(i % 97));
    const QString params = entries.join(u',');
    const Answer a = post(m_server.port(), "OpenData", body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", params}));
    QVERIFY2(a.status == status, qPrintable(a.describe()));
    if (status == 200) {
        // The string comes back unchanged as the first result, so no entry was dropped or
        // reordered on the way.
        QCOMPARE(a.result().at(0).toString(), params);
        QCOMPARE(rowCount(a), 2);
    } else {
        QVERIFY2(a.error().startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] The parameter string has more than 4096 entries")),
                 qPrintable(a.error()));
    }
}

void TestWireAuthorization::refusedBodies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");

    // The password fits the first user ID, while the last entry names another. Taking either one
    // could let the check and the sign-in disagree about the user, so the whole string must be
    // refused.
    QTest::newRow("P_USERID twice at sign-in")
        << QByteArray("OpenData")
        << body({"10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER",
                 "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + today() + ",P_USERID=ADMIN"})
        << 400 << "MSG_PARAM";
    // Names that differ only in case count as the same name.
    QTest::newRow("P_USERID twice in two cases")
        << QByteArray("OpenData")
        << body({"10", "1", "ADMIN", "PKG_FMAIN.PROC_OPEN_ERPUSER", "p_userid=CASHIER1,P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin"})
        << 400 << "MSG_PARAM";
    // Written by hand because QJsonDocument would escape the line feed, and the request would no
    // longer hold the raw byte.
    QTest::newRow("raw line feed in a parameter string")
        << QByteArray("OpenData") << QByteArray("{\"_parameters\":[\"\",\"\",\"\",\"PROC_HELP_COMMINFO\",\"P_CODEGB=SY0060\n\"]}")
        << 400 << "MSG_PARAM";
    // The zero byte is added as a single character, since a string literal would end at it.
    QTest::newRow("raw NUL in a file name")
        << QByteArray("DownloadFile") << QByteArray("{\"_parameters\":[\"10\",\"\",\"pos/readme.txt") + '\0' + "\",false]}"
        << 400 << "MSG_PARAM";
    // Sixteen times "pos/" and the file name make 17 parts. The name is refused before a session
    // is asked for, as the request carries no token.
    QTest::newRow("file name of 17 parts") << QByteArray("DownloadFile")
                                           << body({"10", "", QStringLiteral("pos/").repeated(16) + "readme.txt", false}) << 400
                                           << "MSG_PARAM";
    QTest::newRow("file name of 400000 parts")
        << QByteArray("DownloadFile") << body({"10", "", QStringLiteral("a/").repeated(400000) + "readme.txt", false}) << 400
        << "MSG_PARAM";
    // 8 million times two bytes stay under the body limit, yet a body this large gets the session
    // error, whereas the 400000 parts above are still examined and refused as a parameter.
    QTest::newRow("file name of 8 million parts without a session")
        << QByteArray("DownloadFile") << body({"10", "", QStringLiteral("a/").repeated(8000000) + "readme.txt", false}) << 401
        << "MSG_SESSION";
}

void TestWireAuthorization::refusedBodies()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, key);
    const Answer a = post(m_server.port(), method.constData(), body);
    QVERIFY2(a.status == status, qPrintable(a.describe()));
    QVERIFY2(a.error().startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(a.error()));
    // A refused sign-in must not hand out a session along with its error.
    QVERIFY(a.token().isEmpty());
}

void TestWireAuthorization::largeBodiesWithoutSession()
{
    // A server of its own, so that its peak memory so far is the idle one.
    AppServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const int port = server.port();
    // One ordinary call before the baseline, so that what the server sets up for its first request
    // is not counted as growth.
    QCOMPARE(post(port, "OpenData", body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""})).status, 200);

    // Each just under the body limit: a file name of many parts, one long
    // entry, many short entries, and a long entry with a made-up token.
    const qsizetype size = bodyLimit - 4096;
    // Repeats the unit while another one and the ending still fit. The body is therefore never
    // longer than size, 16773120 bytes, and falls short of it by less than one unit. The third
    // body below holds about 4.19 million entries of four bytes.
    const auto padded = [size](const char *method, QByteArray before, const QByteArray &unit, const char *after) {
        QByteArray b = before;
        b.reserve(size);
        while (b.size() + unit.size() + qsizetype(strlen(after)) <= size)
            b += unit;
        return std::pair{QByteArray(method), b + after};
    };
    const std::vector<std::pair<QByteArray, QByteArray>> bodies{
        padded("DownloadFile", R"({"_parameters":["10","",")", "a/", R"(x",false]})"),
        padded("OpenData", R"({"_parameters":["","","","PKG_FSY02020.PROC_HELP_COMPCD","P_PAD=)", "x", R"("]})"),
        padded("OpenData", R"({"_parameters":["","","","PKG_FSY02020.PROC_HELP_COMPCD",")", "a=1,", R"(b=2"]})"),
        padded("OpenData", R"({"_parameters":["10","1","CASHIER1","PKG_FMAIN.PROC_OPEN_COMPENV","P_PAD=)", "y", R"("]})"),
    };
    // Sent with the fourth body only; the other three carry no token at all.
    const QString forged(64, u'7');
    const qint64 before = peakResidentKiB(server.processId());
    QVERIFY(before > 0);
    // The second round shows whether memory from the first is used again: if each round kept its
    // bodies, the peak would go on rising.
    for (int round = 0; round < 2; ++round) {
        // Sized before the threads start, so each thread writes its own element and needs no lock.
        // The index is captured by value because the loop goes on changing it.
        std::vector<Answer> answers(bodies.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < bodies.size(); ++i) {
            threads.emplace_back([&, i] {
                answers[i] = post(port, bodies[i].first.constData(), bodies[i].second, i == 3 ? forged : QString());
            });
        }
        // All threads must be joined before the checks: QVERIFY returns on failure, and destroying
        // a thread that is still joinable ends the process.
        for (std::thread &t : threads)
            t.join();
        for (const Answer &a : answers) {
            QVERIFY2(a.status == 401, qPrintable(a.describe()));
            QVERIFY2(a.error().startsWith(QStringLiteral("ORA-20001: [MSG_SESSION] ")), qPrintable(a.error()));
        }
    }
    const qint64 after = peakResidentKiB(server.processId());
    qInfo("peak resident memory of the server: %lld KiB before, %lld KiB after %d bodies of %lld bytes, four at a time",
          before, after, int(2 * bodies.size()), qint64(size));
    // Four bodies at once are 64 MiB; the server may hold each a few times
    // over, but not the tenfold of before.
    QVERIFY2(after - before < 200 * 1024, qPrintable(QString::number(after - before)));
    // After eight large bodies the server still answers an ordinary call.
    QCOMPARE(post(port, "OpenData", body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""})).status, 200);
    QCOMPARE(server.stop(), 0);
}

void TestWireAuthorization::crossCompany_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("mine").toBase64())}};
    QTest::newRow("own company") << QByteArray("OpenData") << environment("10", "CASHIER1") << 200;
    // The same user ID exists in both companies, so comparing the ID alone would let this call
    // through.
    QTest::newRow("company 11's user of the same ID") << QByteArray("OpenData") << environment("11", "CASHIER1") << 403;
    QTest::newRow("upload as company 11") << QByteArray("UploadFile") << body({"11", "CASHIER1", "cross.txt", bytes, false}) << 403;
    // Not found rather than forbidden: the file that company 10 uploads does not exist from
    // company 11's side.
    QTest::newRow("download of an upload as company 11")
        << QByteArray("DownloadFile") << body({"11", "CASHIER1", "upload/mine.txt", false}) << 404;
    QTest::newRow("download of an upload as its company")
        << QByteArray("DownloadFile") << body({"10", "CASHIER1", "upload/mine.txt", false}) << 200;
}

void TestWireAuthorization::crossCompany()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Every data row acts with a session of company 10, whatever company its body names.
    const QString token = signIn(QStringLiteral("10"), QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    QVERIFY(!token.isEmpty());
    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("mine").toBase64())}};
    // Uploaded before each call, so the download rows have a file to find or miss. The :: is
    // needed because QFETCH has declared a local variable that hides the function body().
    QCOMPARE(post(m_server.port(), "UploadFile", ::body({"10", "CASHIER1", "mine.txt", bytes, false}), token).status, 200);

    const Answer a = post(m_server.port(), method.constData(), body, token);
    QVERIFY2(a.status == status, qPrintable(a.describe()));
    if (status == 403)
        QVERIFY2(a.error().startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")), qPrintable(a.error()));
    // A download answers with the plain bytes of the file, not with JSON.
    if (status == 200 && method == "DownloadFile")
        QCOMPARE(a.body, QByteArray("mine"));
}

void TestWireAuthorization::guessingThrottled()
{
    const int port = m_server.port();
    const auto attempt = [port](const char *user, const char *password, const char *from) {
        return post(port, "OpenData", posSignIn(QStringLiteral("10"), QLatin1String(user), QLatin1String(password)), QString(), from);
    };
    // The error key tells this lock, which belongs to one address, from the MSG_SIGNINWAIT answer
    // further down, which has the same status.
    const auto locked = [](const Answer &a) {
        return a.status == 429 && a.token().isEmpty() && a.error().startsWith(QStringLiteral("ORA-20001: [MSG_SIGNINLOCK] "));
    };
    // Five wrong passwords are still checked and answered with 200, no rows and no token. The
    // sixth attempt, right after the loop, meets the lock.
    for (int i = 0; i < 5; ++i) {
        const Answer a = attempt("CASHIER2", "0000", "127.0.0.2");
        QVERIFY2(a.status == 200 && a.token().isEmpty() && rowCount(a) == 0, qPrintable(a.describe()));
    }
    QVERIFY(locked(attempt("CASHIER2", "0001", "127.0.0.2")));
    // Locked, the right password is not even checked.
    QVERIFY(locked(attempt("CASHIER2", "1234", "127.0.0.2")));
    // Other users at that address, and the user at another address, go on:
    // guesses lock out only where they come from.
    const Answer there = attempt("CASHIER3", "1234", "127.0.0.2");
    QVERIFY2(there.status == 200 && !there.token().isEmpty(), qPrintable(there.describe()));
    const Answer elsewhere = attempt("CASHIER2", "1234", "127.0.0.3");
    QVERIFY2(elsewhere.status == 200 && !elsewhere.token().isEmpty(), qPrintable(elsewhere.describe()));
    // The user's password is checked one at a time now, from addresses that
    // are not the user's own.
    const Answer spaced = attempt("CASHIER2", "1234", "127.0.0.4");
    QVERIFY2(spaced.status == 429 && spaced.error().startsWith(QStringLiteral("ORA-20001: [MSG_SIGNINWAIT] ")),
             qPrintable(spaced.describe()));
    const Answer own = attempt("CASHIER2", "1234", "127.0.0.3");
    QVERIFY2(own.status == 200 && !own.token().isEmpty(), qPrintable(own.describe()));
    // The legitimate client on its own address goes on.
    QVERIFY(!signIn(QStringLiteral("10"), QStringLiteral("CASHIER1"), QStringLiteral("1234")).isEmpty());
}

// Guesses from many addresses at once neither lock the user out nor hold up
// the user's own till, whose address has signed in before.
void TestWireAuthorization::ownTillSignsInWhileManyGuess()
{
    const int port = m_server.port();
    const auto attempt = [port](const char *password, const QByteArray &from) {
        return post(port, "OpenData", posSignIn(QStringLiteral("10"), QStringLiteral("TESTER"), QLatin1String(password)),
                    QString(), from.constData());
    };
    const Answer before = attempt("1234", "127.0.1.1");
    QVERIFY2(before.status == 200 && !before.token().isEmpty(), qPrintable(before.describe()));

    constexpr int guessers = 200;
    std::atomic<int> checked{0};
    std::atomic<int> held{0};
    std::atomic<int> other{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < guessers; ++i) {
        threads.emplace_back([&, i] {
            const QByteArray from = "127.0.2." + QByteArray::number(i + 1);
            // All threads wait for the flag, so that the guesses arrive together and not as fast
            // as threads can be created.
            while (!go.load())
                std::this_thread::yield();
            for (int k = 0; k < 3; ++k) {
                const Answer a = attempt("0000", from);
                // 200 without a token means the password was checked and found wrong; 429 means it
                // was turned away unchecked. A lost connection or a sign-in that succeeds counts
                // as other and fails the test.
                if (a.status == 200 && a.token().isEmpty())
                    ++checked;
                else if (a.status == 429)
                    ++held;
                else
                    ++other;
            }
        });
    }
    go = true;
    // Sent from the main thread while the guessers run. Its result is checked only after the
    // joins, because an early return with running threads would end the process.
    const Answer during = attempt("1234", "127.0.1.1");
    for (std::thread &t : threads)
        t.join();
    QVERIFY2(during.status == 200 && !during.token().isEmpty(), qPrintable(during.describe()));
    QCOMPARE(other.load(), 0);
    // All 600 guesses must be accounted for, so that a low number of checked ones cannot come from
    // lost requests.
    QCOMPARE(checked.load() + held.load(), guessers * 3);
    // The first five failures, then one a turn while the clock runs (the turns
    // start half a second apart and double).
    QVERIFY2(checked.load() <= 10, qPrintable(QString::number(checked.load())));
    const Answer after = attempt("1234", "127.0.1.1");
    QVERIFY2(after.status == 200 && !after.token().isEmpty(), qPrintable(after.describe()));
}

void TestWireAuthorization::passwordChangeGuessing()
{
    const int port = m_server.port();
    // Sent without a session token: the current password in the string is what the server checks,
    // which makes this call another way to guess it.
    const auto change = [port](const char *current, const char *from) {
        return post(port, "ExecProc",
                    body({"11", "1", "ADMIN", "PKG_FSY03120.PROC_SAVE",
                          QStringLiteral("P_COMPCD=11,P_USERID=ADMIN,P_CURRPWD=%1,P_NEWPWD=changed,P_NEWPWDCFM=changed")
                              .arg(QLatin1String(current))}),
                    QString(), from);
    };
    // A wrong current password is an error with status 500 here, unlike at sign-in, but it counts
    // towards the same lock.
    for (int i = 0; i < 5; ++i) {
        const Answer a = change("guess", "127.0.0.5");
        QVERIFY2(a.status == 500 && a.error().startsWith(QStringLiteral("ORA-20001: [MSG_CURRPWD] ")), qPrintable(a.describe()));
    }
    // The current password is right this time and still refused, so the change to the new one does
    // not happen. The last sign-in of this test relies on that, as it uses the old password.
    const Answer refused = change("admin", "127.0.0.5");
    QVERIFY2(refused.status == 429 && refused.error().startsWith(QStringLiteral("ORA-20001: [MSG_SIGNINLOCK] ")),
             qPrintable(refused.describe()));
    QVERIFY(refused.error().contains(QStringLiteral("\nORA-06512: at \"PKG_FSY03120.PROC_SAVE\", line 1")));
    // The same user's sign-in is locked at that address too, not elsewhere.
    const auto signIn = [port](const char *from) {
        return post(port, "OpenData",
                    body({"11", "1", "ADMIN", "PKG_FMAIN.PROC_OPEN_ERPUSER", "P_COMPCD=11,P_USERID=ADMIN,P_PASSWD=admin"}),
                    QString(), from);
    };
    const Answer there = signIn("127.0.0.5");
    QVERIFY2(there.status == 429 && there.error().startsWith(QStringLiteral("ORA-20001: [MSG_SIGNINLOCK] ")),
             qPrintable(there.describe()));
    const Answer elsewhere = signIn("127.0.0.6");
    QVERIFY2(elsewhere.status == 200 && !elsewhere.token().isEmpty(), qPrintable(elsewhere.describe()));
}

// The server's limit of live sessions a user: one sign-in beyond it ends
// the oldest session.
void TestWireAuthorization::sessionLimit()
{
    AppServerProcess server;
    QVERIFY2(server.start({"--sessions-per-user", "3"}), qPrintable(server.errorString()));
    QStringList tokens;
    // Four sign-ins against a limit of three: the first token must then be refused, and the second
    // to fourth must still work.
    for (int i = 0; i < 4; ++i) {
        const Answer a = post(server.port(), "OpenData", posSignIn(QStringLiteral("10"), QStringLiteral("TESTER"), QStringLiteral("1234")));
        QVERIFY2(a.status == 200, qPrintable(a.describe()));
        tokens.append(a.token());
        QVERIFY(!tokens.last().isEmpty());
    }
    const Answer first = post(server.port(), "OpenData", environment("10", "TESTER"), tokens.first());
    QVERIFY2(first.status == 401 && first.error().startsWith(QStringLiteral("ORA-20001: [MSG_SESSION] ")),
             qPrintable(first.describe()));
    for (int i = 1; i < tokens.size(); ++i) {
        const Answer a = post(server.port(), "OpenData", environment("10", "TESTER"), tokens.at(i));
        QVERIFY2(a.status == 200 && rowCount(a) == 3, qPrintable(QString::number(i) + u' ' + a.describe()));
    }
    QCOMPARE(server.stop(), 0);
}

void TestWireAuthorization::signOut()
{
    const QString a = signIn(QStringLiteral("11"), QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    // A second session of the same user, to show that signing out ends one session and not all
    // that the user has.
    const QString b = signIn(QStringLiteral("11"), QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    const QByteArray signOut = body({"11", "1", "CASHIER1", "PKG_FMAIN.PROC_DELETE_SESSION", "P_COMPCD=11,P_USERID=CASHIER1"});
    const Answer done = post(m_server.port(), "ExecProc", signOut, a);
    QVERIFY2(done.status == 200, qPrintable(done.describe()));
    QCOMPARE(done.result(), QJsonArray{true});
    QCOMPARE(post(m_server.port(), "OpenData", environment("11", "CASHIER1"), a).status, 401);
    // The ended token cannot sign out a second time either; it is refused like any other call with
    // it.
    QCOMPARE(post(m_server.port(), "ExecProc", signOut, a).status, 401);
    const Answer other = post(m_server.port(), "OpenData", environment("11", "CASHIER1"), b);
    QVERIFY2(other.status == 200 && rowCount(other) == 3, qPrintable(other.describe()));
}

void TestWireAuthorization::sessionOutlivesRestart()
{
    // Outlives both servers, so the second finds what the first one stored.
    QTemporaryDir dir;
    QString token;
    {
        // The block makes sure the first server has stopped before the second one starts on the
        // same directory.
        AppServerProcess first(dir.path());
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        const Answer a = post(first.port(), "OpenData", posSignIn(QStringLiteral("10"), QStringLiteral("CASHIER2"), QStringLiteral("1234")));
        token = a.token();
        QVERIFY2(!token.isEmpty(), qPrintable(a.describe()));
        QCOMPARE(post(first.port(), "OpenData", environment("10", "CASHIER2"), token).status, 200);
        QCOMPARE(first.stop(), 0);
    }
    AppServerProcess second(dir.path());
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    const Answer again = post(second.port(), "OpenData", environment("10", "CASHIER2"), token);
    QVERIFY2(again.status == 200 && rowCount(again) == 3, qPrintable(again.describe()));
    // A token that was not issued is still refused, so the restarted server really recognised the
    // session above.
    QCOMPARE(post(second.port(), "OpenData", environment("10", "CASHIER2"), QString(64, u'0')).status, 401);
    QCOMPARE(second.stop(), 0);
}

QTEST_GUILESS_MAIN(TestWireAuthorization)
#include "tst_wireauthorization.moc"
