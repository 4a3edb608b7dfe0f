/*
 * Runs the client class against real server processes and checks tables, files, sessions and
 * errors as a caller sees them. initTestCase() prepares the file store and starts one shared
 * server, which cleanupTestCase() stops. Each test makes its own SqlConnection, sets host and port
 * with pointAt() and, where a session is needed, calls signIn() first; the session token lives on
 * the connection, so a later client on it is signed in too. The two tests that take a server down
 * start their own, which leaves the shared one up for the others. Expected failures arrive as
 * vrn::Exception, and errorOf() turns them into text to compare.
 */
#include "AppException.h"
#include "AppServerProcess.h"
#include "UServerMethodsClient.h"

#include <DataSet.h>
#include <Exception.h>
#include <MessageBox.h>
#include <NameValueList.h>
#include <SqlConnection.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>

using vrn::test::AppServerProcess;

namespace {

// The form in which P_LOGINDT is sent. The date matters to the result: with yesterday's date the
// user check answers LOGINYN=N.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Goes through NameValueList so that values with blanks, commas or quotes are quoted as the wire
// needs. A pair with an empty value is left out of the text.
QString params(const QStringList &namesAndValues)
{
    vrn::NameValueList list;
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
        list.setValue(namesAndValues.at(i), namesAndValues.at(i + 1));
    return list.commaText();
}

QString posUserParams(const QString &compCd, const QString &userId, const QString &password,
                      const QString &loginDate)
{
    return params({"P_COMPCD", compCd, "P_USERID", userId, "P_PASSWD", password, "P_USERGB", "P",
                   "P_LOGINDT", loginDate});
}

// Catches vrn::Exception alone; an exception of another type passes through and fails the test.
// The fixed text for a call that succeeds lets sessionRules() compare for success, and makes a
// missing error readable in a failure message.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// A stop signal reaches each thread on its own: wait until every thread of
// the process shows the stopped state.
bool allThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // Up to 400 looks with 5 ms between them, so it gives up after about two seconds.
    for (int attempt = 0; attempt < 400; ++attempt) {
        bool stopped = true;
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // A thread can end between the listing and the opening of its file; it then has no
            // state to wait for and is skipped.
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The state follows the parenthesised command name.
            const qsizetype close = line.lastIndexOf(')');
            // Searching from the end keeps a parenthesis inside the command name from being taken
            // for the closing one. In "7 (app) T 1" the last one is at index 6, and the state T is
            // at index 8. A line that is too short gives '?', which counts as not stopped.
            const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
            // Linux shows T for a thread stopped by a signal and t for one stopped by a tracer.
            if (state != 'T' && state != 't')
                stopped = false;
        }
        if (stopped)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The rows of a table as "A=1|B=2" lines, in the server's order.
QStringList rowsOf(vrn::DataSet *data, const QStringList &columns)
{
    QStringList rows;
    // Starts from first(), so the result does not depend on where the cursor was; afterwards the
    // dataset stands at its end.
    for (data->first(); !data->eof(); data->next()) {
        QStringList cells;
        for (const QString &c : columns)
            cells.append(c + u'=' + data->text(c));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

} // namespace

// The client against the real reference server on a loopback port.
class TestServerAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInProcedures_data();
    void signInProcedures();
    void userCheckWithoutSession_data();
    void userCheckWithoutSession();
    void passwordChange();
    void unknownProcedure();
    void downloadFile_data();
    void downloadFile();
    void sessionRules_data();
    void sessionRules();
    void serverNotRunning();
    void serverKilledDuringCall();

private:
    // Sets the parameters without connecting. It must come before the first call of a client,
    // because that call opens the connection.
    void pointAt(vrn::SqlConnection &conn, const AppServerProcess &server);
    // Signs CASHIER1 of company 10 in on the connection.
    void signIn(vrn::SqlConnection &conn);

    // Used by the tests that leave the server running; its data and file store outlast a single
    // test, so a change made by one is seen by the next.
    AppServerProcess m_server;
};

void TestServerAccess::initTestCase()
{
    // The download list that the server takes from its store at start.
    QVERIFY(QDir().mkpath(m_server.fileStoreDir()));
    QFile list(m_server.fileStoreDir() + QStringLiteral("/download-list.tsv"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The fields are parted by tabs. The tab at the end gives an empty third field, which the
    // "download list" row expects as PGMPATH=, and the line that starts with # yields no row
    // there.
    list.write("# PGMID, VERSION, PGMPATH\nreadme.txt\t1.0\t\n");
    // Closing writes the buffered text to disk before the server starts and reads it.
    list.close();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestServerAccess::cleanupTestCase()
{
    // 0 stands for an orderly end; serverKilledDuringCall() gets -1 from the same call.
    QCOMPARE(m_server.stop(), 0);
}

void TestServerAccess::pointAt(vrn::SqlConnection &conn, const AppServerProcess &server)
{
    conn.params().setValue(QStringLiteral("HostName"), AppServerProcess::host());
    conn.params().setValue(QStringLiteral("Port"), QString::number(server.port()));
}

void TestServerAccess::signIn(vrn::SqlConnection &conn)
{
    // This client goes away on return, and the dataset it owns goes with it. What stays is the
    // session token on the connection.
    TServerMethodsClient client(&conn);
    // OpenData() writes the server's output back into its parameter string, so the text has to be
    // in a variable.
    QString param = posUserParams("10", "CASHIER1", "1234", today());
    vrn::DataSet *user = client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    QVERIFY(user);
    QCOMPARE(user->recordCount(), 1);
    QVERIFY(!conn.sessionToken().isEmpty());
}

void TestServerAccess::signInProcedures_data()
{
    QTest::addColumn<QString>("procName");
    QTest::addColumn<QString>("paramValue");
    // False marks the calls that must work before sign-in, such as the company list and the user
    // checks themselves. True makes signInProcedures() sign in first, as the environment and the
    // download list need a session.
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("company list") << "PKG_FSY02020.PROC_HELP_COMPCD" << QString() << false
                                  << QStringList{"COMPCD", "COMPNM"}
                                  << QStringList{"COMPCD=10|COMPNM=(주)V&R", "COMPCD=11|COMPNM=(주)한빛유통"};
    QTest::newRow("POS user check")
        << "PKG_FMAIN.PROC_OPEN_POSUSER" << posUserParams("10", "CASHIER1", "1234", today()) << false
        << QStringList{"USERID", "USERNM", "ORGANNM", "CHGPASSYN", "LOGINYN"}
        << QStringList{"USERID=CASHIER1|USERNM=김민수|ORGANNM=강남점|CHGPASSYN=N|LOGINYN=Y"};
    QTest::newRow("ERP user check")
        << "PKG_FMAIN.PROC_OPEN_ERPUSER"
        << params({"P_COMPCD", "10", "P_USERID", "ADMIN", "P_PASSWD", "admin", "P_USERGB", "E"}) << false
        << QStringList{"USERID", "USERNM", "ORGANNM", "CHGPASSYN"}
        << QStringList{"USERID=ADMIN|USERNM=관리자|ORGANNM=본사 전산팀|CHGPASSYN=N"};
    QTest::newRow("company environment")
        << "PKG_FMAIN.PROC_OPEN_COMPENV" << params({"P_COMPCD", "10", "P_LANGCD", "1"}) << true
        << QStringList{"CODENM", "CONTENTS"}
        << QStringList{"CODENM=DOWNURL|CONTENTS=pos/", "CODENM=REMOTEURL|CONTENTS=https://remote.example.com/",
                       "CODENM=RFIDYN|CONTENTS=N"};
    QTest::newRow("download list")
        << "PKG_FMAIN.PROC_OPEN_DOWNLOAD" << params({"P_COMPCD", "10", "P_LANGCD", "1", "P_PGMGB", "P"}) << true
        << QStringList{"PGMID", "VERSION", "PGMPATH"} << QStringList{"PGMID=readme.txt|VERSION=1.0|PGMPATH="};
    QTest::newRow("language list") << "PROC_HELP_COMMINFO" << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=Y"
                                   << false << QStringList{"CODE", "CODENM"}
                                   << QStringList{"CODE=1|CODENM=한국어", "CODE=2|CODENM=영어",
                                                  "CODE=3|CODENM=중국어", "CODE=4|CODENM=일본어"};
    // This row and the other two on letter case ask for the same data as rows above under another
    // spelling, so the server must find procedures without regard to case.
    QTest::newRow("mixed case: company list") << "Pkg_Fsy02020.Proc_Help_CompCd" << QString() << false
                                              << QStringList{"COMPCD"} << QStringList{"COMPCD=10", "COMPCD=11"};
    QTest::newRow("mixed case: window name in the package")
        << "PKG_FMain.PROC_OPEN_COMPENV" << params({"P_COMPCD", "10", "P_LANGCD", "1"}) << true
        << QStringList{"CODENM"} << QStringList{"CODENM=DOWNURL", "CODENM=REMOTEURL", "CODENM=RFIDYN"};
    QTest::newRow("lower case: user check")
        << "pkg_fmain.proc_open_posuser" << posUserParams("10", "CASHIER1", "1234", today()) << false
        << QStringList{"USERID", "LOGINYN"} << QStringList{"USERID=CASHIER1|LOGINYN=Y"};
}

void TestServerAccess::signInProcedures()
{
    QFETCH(QString, procName);
    QFETCH(QString, paramValue);
    QFETCH(bool, signedIn);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);

    vrn::SqlConnection conn;
    pointAt(conn, m_server);
    if (signedIn)
        signIn(conn);
    // A second client on the connection that signIn() used; it works in the session of the first
    // because both take the token from the connection.
    TServerMethodsClient client(&conn);
    const QString userId = signedIn ? QStringLiteral("CASHIER1") : QString();
    vrn::DataSet *data = client.OpenData("10", "1", userId, procName, paramValue);
    QVERIFY(data);
    // Names a missing column in the failure message before rowsOf() reads its cells.
    for (const QString &c : columns)
        QVERIFY2(data->fieldIndex(c) >= 0, qPrintable(c));
    // Compares the lists as they come, so the order and the number of rows count as well as the
    // cells.
    QCOMPARE(rowsOf(data, columns), rows);
}

void TestServerAccess::userCheckWithoutSession_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loginDate");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("wrong password: no row") << "CASHIER1" << "4321" << today() << QStringList{};
    QTest::newRow("unknown user: no row") << "NOBODY" << "1234" << today() << QStringList{};
    // The password is right and LOGINYN is Y, yet the test below still expects no session token,
    // because the change of password is due.
    QTest::newRow("password change due") << "OLDPASS" << "1234" << today()
                                         << QStringList{"USERID=OLDPASS|CHGPASSYN=Y|LOGINYN=Y"};
    // Here the password is right and no change is due; the date alone holds the session back.
    QTest::newRow("business date not today")
        << "CASHIER1" << "1234" << QDate::currentDate().addDays(-1).toString("yyyy-MM-dd")
        << QStringList{"USERID=CASHIER1|CHGPASSYN=N|LOGINYN=N"};
}

void TestServerAccess::userCheckWithoutSession()
{
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(QString, loginDate);
    QFETCH(QStringList, rows);

    vrn::SqlConnection conn;
    pointAt(conn, m_server);
    TServerMethodsClient client(&conn);
    QString param = posUserParams("10", userId, password, loginDate);
    vrn::DataSet *data = client.OpenData("10", "1", userId, "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    QVERIFY(data);
    QCOMPARE(rowsOf(data, {"USERID", "CHGPASSYN", "LOGINYN"}), rows);
    QVERIFY2(conn.sessionToken().isEmpty(), "no session without a completed sign-in");
    // After the call param holds the server's output text, and the password that was sent must not
    // come back in it.
    QVERIFY(!param.contains(password));

    // An empty token alone would not show that the server keeps the user out, so a procedure that
    // needs a session is called as well.
    const QString refused = errorOf([&] {
        QString env = params({"P_COMPCD", "10", "P_LANGCD", "1"});
        client.OpenData("10", "1", userId, "PKG_FMAIN.PROC_OPEN_COMPENV", env);
    });
    QVERIFY2(refused.contains("[MSG_SESSION]"), qPrintable(refused));
}

// Uses CASHIER1 of company 11 and sets the password back to 1234 at the end, while signIn() uses
// company 10. No sign-in comes first: the wrong current password is answered with [MSG_CURRPWD]
// and not with [MSG_SESSION], so the change works without a session.
void TestServerAccess::passwordChange()
{
    vrn::SqlConnection conn;
    pointAt(conn, m_server);
    TServerMethodsClient client(&conn);
    const auto change = [&](const QString &current, const QString &next) {
        client.ExecProc("11", "1", "CASHIER1", "PKG_FSY03120.PROC_SAVE",
                        params({"P_COMPCD", "11", "P_USERID", "CASHIER1", "P_CURRPWD", current, "P_NEWPWD",
                                next, "P_NEWPWDCFM", next, "P_UPDATEID", "CASHIER1", "P_UPDATEIP",
                                "127.0.0.1"}));
    };
    // Counts the rows of the user check as a test of the password: 1 if it fits and 0 if not.
    const auto rowsFor = [&](const QString &password) {
        QString param = posUserParams("11", "CASHIER1", password, today());
        return client.OpenData("11", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param)->recordCount();
    };

    const QString wrong = errorOf([&] { change("0000", "5678"); });
    QVERIFY2(wrong.startsWith("ORA-20001: [MSG_CURRPWD]"), qPrintable(wrong));

    change("1234", "5678");
    // Both passwords are tried, since a server that took the new one but kept the old one valid
    // would pass the second check alone.
    QCOMPARE(rowsFor("1234"), 0);
    QCOMPARE(rowsFor("5678"), 1);
    change("5678", "1234");
    QCOMPARE(rowsFor("1234"), 1);
}

void TestServerAccess::unknownProcedure()
{
    vrn::SqlConnection conn;
    pointAt(conn, m_server);
    signIn(conn);
    TServerMethodsClient client(&conn);
    QString param = params({"P_COMPCD", "10"});
    const QString error = errorOf([&] { client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_NOTHING", param); });
    QVERIFY2(error.startsWith("ORA-20001: [MSG_NOPROC]"), qPrintable(error));
    // Greater than 0, as the line with the call position has to follow the message and not replace
    // it.
    const qsizetype stack = error.indexOf("\nORA-06512: at ");
    QVERIFY2(stack > 0, qPrintable(error));
    QVERIFY2(error.mid(stack).contains("PROC_OPEN_NOTHING", Qt::CaseInsensitive), qPrintable(error));

    // The connection is still good for the next call.
    QVERIFY(client.OpenData("10", "1", "CASHIER1", "PKG_FSY02020.PROC_HELP_COMPCD", param));
}

void TestServerAccess::downloadFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("served");

    QTest::newRow("demo file") << "pos/readme.txt" << true;
    QTest::newRow("binary file") << "pos/bytes.bin" << true;
    QTest::newRow("backslashes") << "pos\\readme.txt" << true;
    QTest::newRow("parent folder") << "../appserver.db" << false;
    QTest::newRow("parent inside the path") << "pos/../../appserver.db" << false;
    QTest::newRow("absolute path") << "/etc/hostname" << false;
    QTest::newRow("drive letter") << "C:\\VRN_POS\\Config.ini" << false;
    // The path itself stays inside the store; only following the link leads out of it. A check of
    // the text of the path would therefore let it through.
    QTest::newRow("link out of the store") << "pos/outside.lnk" << false;
    QTest::newRow("missing file") << "pos/none.txt" << false;
}

void TestServerAccess::downloadFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, served);

    const QDir store(m_server.fileStoreDir());
    // The pattern 0 to 250 repeats every 251 bytes, which does not divide the usual block sizes. A
    // lost or doubled block of 4096 bytes would shift it by 80 and show in the comparison.
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i % 251));
    {
        // The block closes the file, so all bytes are on disk before the server reads it. The pos
        // folder and pos/readme.txt are not made here and must already be in the store.
        QFile file(store.filePath("pos/bytes.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(binary);
    }
    // This function runs once for each row, and QFile::link() fails if the name exists, so the
    // link of the row before has to go first.
    QFile::remove(store.filePath("pos/outside.lnk"));
    QVERIFY(QFile::link(QDir(m_server.dataDir()).filePath("appserver.db"), store.filePath("pos/outside.lnk")));

    vrn::SqlConnection conn;
    pointAt(conn, m_server);
    TServerMethodsClient client(&conn);
    // Refused paths and the missing file share the start of the error text, so the code in the
    // brackets is left open here.
    if (!served) {
        const QString error = errorOf([&] { client.DownloadFile("10", "", fileName, false); });
        QVERIFY2(error.startsWith("ORA-20001: ["), qPrintable(error));
        return;
    }
    const QVariant bytes = client.DownloadFile("10", "", fileName, false);
    QCOMPARE(bytes.typeId(), int(QMetaType::QByteArray));
    // replace() changes the string it is called on, so it works on a copy. The test reads the file
    // from the store itself and compares it with what came over the wire.
    QFile expected(store.filePath(QString(fileName).replace(u'\\', u'/')));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray content = expected.readAll();
    // Without this, an empty file and an empty answer would count as equal.
    QVERIFY(!content.isEmpty());
    QCOMPARE(bytes.toByteArray(), content);
}

void TestServerAccess::sessionRules_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("no token") << false << "CASHIER1" << "[MSG_SESSION]";
    // Holds the same values as the row before. sessionRules() tells them apart by the row's name,
    // so renaming this row there or here alone would turn it into a second "no token" case.
    QTest::newRow("unknown token") << false << "CASHIER1" << "[MSG_SESSION]";
    QTest::newRow("another user than the token's") << true << "ADMIN" << "[MSG_ACCESS]";
    QTest::newRow("the token's user in other case") << true << "cashier1" << QString();
    QTest::newRow("the token's user") << true << "CASHIER1" << QString();
}

void TestServerAccess::sessionRules()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, userId);
    QFETCH(QString, refusal);

    vrn::SqlConnection conn;
    pointAt(conn, m_server);
    // Three starting points: a real session, a made-up token of 64 characters, or no token at all
    // if neither branch is taken.
    if (signedIn)
        signIn(conn);
    else if (QString(QTest::currentDataTag()) == "unknown token")
        conn.setSessionToken(QString(64, u'a'));
    TServerMethodsClient client(&conn);

    // The same procedure is called for a table and by ExecProc(), so that the session rule is seen
    // to hold for both ways into the server.
    const auto calls = {
        std::function<void()>([&] {
            QString env = params({"P_COMPCD", "10", "P_LANGCD", "1"});
            client.OpenData("10", "1", userId, "PKG_FMAIN.PROC_OPEN_COMPENV", env);
        }),
        std::function<void()>([&] {
            client.ExecProc("10", "1", userId, "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=10");
        }),
    };
    for (const std::function<void()> &call : calls) {
        const QString error = errorOf(call);
        // An empty refusal marks a row in which both calls must succeed.
        if (refusal.isEmpty())
            QCOMPARE(error, QStringLiteral("(no error)"));
        else
            QVERIFY2(error.startsWith("ORA-20001: " + refusal), qPrintable(error));
    }
}

void TestServerAccess::serverNotRunning()
{
    // Starting a server and stopping it again gives a real port on which nothing listens any more.
    // The port is read while the server still runs.
    AppServerProcess stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.errorString()));
    vrn::SqlConnection conn;
    pointAt(conn, stopped);
    QCOMPARE(stopped.stop(), 0);

    TServerMethodsClient client(&conn);
    QString param;
    const QString error = errorOf([&] { client.OpenData("", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", param); });
    QVERIFY2(error.contains("Connection") || error.contains("Socket"), qPrintable(error));

    // Shown before the common services exist: the connection text, then the
    // error, and the connection closed for a fresh connect.
    QList<vrn::MessageBoxRequest> shown;
    // Takes the place of the message box, since the test runs without a GUI. The hook refers to
    // the local list shown, so the former hook must be back before this function ends.
    const vrn::MessageBoxHook previous = vrn::setMessageBoxHook([&](const vrn::MessageBoxRequest &r) {
        shown.append(r);
        return vrn::MsgResult::Ok;
    });
    // The failed call leaves the connection marked as open; it is AppException() that closes it,
    // which the last check confirms.
    QVERIFY(conn.connected());
    AppException(nullptr, vrn::Exception(error), nullptr, &conn);
    vrn::setMessageBoxHook(previous);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("서버에 접속할 수 없습니다.\r인터넷 접속상태를 확인해 주십시오.\r\r") + error);
    QVERIFY(!conn.connected());
}

void TestServerAccess::serverKilledDuringCall()
{
    AppServerProcess victim;
    QVERIFY2(victim.start(), qPrintable(victim.errorString()));
    vrn::SqlConnection conn;
    pointAt(conn, victim);
    // The sign-in has to come before the freeze, as a stopped server would not answer it.
    signIn(conn);

    // Frozen, the server takes the call into its socket but never answers;
    // it dies while the client waits.
    const pid_t pid = pid_t(victim.processId());
    // SIGSTOP returns before all threads have stopped, and a thread still running could answer the
    // call. Hence the wait on the next line.
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QVERIFY(allThreadsStopped(pid));
    // OpenData() blocks this thread, so the kill has to come from another one. The 300 ms give the
    // call time to be sent and to wait for its answer.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGKILL);
    });
    TServerMethodsClient client(&conn);
    QString param = params({"P_COMPCD", "10", "P_LANGCD", "1"});
    const QString error = errorOf([&] { client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", param); });
    // Joined before the next check, because a failing check returns from the function, and
    // destroying a thread that is not joined ends the program.
    killer.join();
    QVERIFY2(error.contains("Connection") || error.contains("Socket"), qPrintable(error));
    QCOMPARE(victim.stop(), -1);
}

QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_serveraccess.moc"
