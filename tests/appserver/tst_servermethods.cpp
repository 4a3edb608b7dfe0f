/*
 * Calls the server's methods directly, with a method name, a JSON body, a session token and at
 * times a client address, and checks the status, the JSON answer and the effects on disk and in
 * the database. initTestCase() builds one set of stores, procedures and sessions that the tests
 * share, so tests that change a limit, a table name or a password put it back. body(),
 * procParams() and signIn() make requests; wholeBody(), errorText() and result() read replies. The
 * throttle's clock stands still at the time set by init() until a test moves it.
 */
#include "AnswerBudget.h"
#include "BigSaleProcedures.h"
#include "Database.h"
#include "DemoData.h"
#include "DiskReserve.h"
#include "FileStore.h"
#include "PasswordProcedures.h"
#include "ProcedureRegistry.h"
#include "ServerMethods.h"
#include "SessionStore.h"
#include "SignInProcedures.h"
#include "SignInThrottle.h"
#include "StatementScope.h"
#include "StartUpProcedures.h"
#include "TestDatabase.h"

#include <Exception.h>
#include <NameValueList.h>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace vrn::appserver;

// The server methods with their session rules, without HTTP, against one
// demo database shared by the tests of this file. The throttle runs on a
// clock of the tests' own; its counts are cleared before each test.
class TestServerMethods : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. If a check in it fails, Qt Test skips the tests.
    void initTestCase();
    // Runs before every test and, for tests with a table, before every row, so rows do not inherit
    // each other's failure counts.
    void init();
    void cleanupTestCase();

    void badRequests_data();
    void badRequests();
    void unknownMethod();
    void sessionRules_data();
    void sessionRules();
    void sessionIssued_data();
    void sessionIssued();
    void resultShapes();
    void passwordsNotReturned();
    void connectionLog_data();
    void connectionLog();
    void taskControlOutput_data();
    void taskControlOutput();
    void databaseFailureHidesDetail();
    void download_data();
    void download();
    void downloadSignature_data();
    void downloadSignature();
    void uploadAndDownload();
    void uploadRefused_data();
    void uploadRefused();
    void companyOfTheSession_data();
    void companyOfTheSession();
    void parameterStringBounds_data();
    void parameterStringBounds();
    void controlCharactersInTexts_data();
    void controlCharactersInTexts();
    void largeBodyNeedsSession();
    void fileNameBounds_data();
    void fileNameBounds();
    void failedUploadLeavesNoFolder_data();
    void failedUploadLeavesNoFolder();
    void guessesThrottled_data();
    void guessesThrottled();
    void simultaneousGuessesBounded_data();
    void simultaneousGuessesBounded();
    void signOut();
    void answerBudget_data();
    void answerBudget();
    void heldAnswerKeepsOthersOut();
    void streamedQuery_data();
    void streamedQuery();
    void fullDiskRefusesUploads();
    void uploadQuota_data();
    void uploadQuota();

private:
    static QByteArray body(const QJsonArray &params);
    static QJsonArray procParams(const QString &user, const QString &proc, const QString &params);
    QString signIn(const QString &user, const QString &password);
    // The answer's whole body: a table answer's pieces are read once.
    static QByteArray wholeBody(const MethodReply &reply);
    static QString errorText(const MethodReply &reply);
    static QJsonArray result(const MethodReply &reply);

    // Members are destroyed from the last to the first, so the temporary folder, declared first,
    // is removed after the two stores that work in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileStore> m_files;
    std::unique_ptr<FileStore> m_thumbs;
    std::unique_ptr<TestDatabase> m_testDatabase;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<SessionStore> m_sessions;
    std::unique_ptr<SignInThrottle> m_throttle;
    std::unique_ptr<ServerMethods> m_methods;
    ProcedureRegistry m_registry;
    // Read by the throttle through the function given to it in initTestCase(), so adding seconds
    // here is all a test needs to let time pass.
    std::chrono::system_clock::time_point m_now;
    // The budget of the calls, also after a test that set its own.
    AnswerBudget m_answerBudget;
};

void TestServerMethods::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<FileStore>(m_dir->filePath(QStringLiteral("files")));
    m_thumbs = std::make_unique<FileStore>(m_dir->filePath(QStringLiteral("thumbs")));
    m_testDatabase = std::make_unique<TestDatabase>();
    m_database = std::make_unique<Database>(m_testDatabase->settings());
    // Creates the users, tables and files that later tests name, among them ADMIN, CASHIER1 and
    // pos/readme.txt, so it has to run before any sign-in.
    DemoData::prepare(*m_database, *m_files);
    SignInProcedures::registerAll(m_registry);
    PasswordProcedures::registerAll(m_registry);
    StartUpProcedures::registerAll(m_registry);
    BigSaleProcedures::registerAll(m_registry);
    // P_ROWS rows of a query streamed as it is stepped, the row P_FAILAT
    // failing in the database (an integer overflow).
    m_registry.add(QStringLiteral("TEST.PROC_OPEN_COUNTED"), [](ProcedureContext &ctx) {
        // The recursion yields the rows 1 to P_ROWS. In the row P_FAILAT, ABS() is applied to the
        // smallest 64-bit integer, whose positive counterpart does not fit. The added X - X is 0
        // but ties the expression to the row, so it is not a constant that could be worked out
        // before the rows are stepped. Since X starts at 1, P_FAILAT=0 means that no row fails.
        ProcedureResult r;
        r.table = Table::fromQuery(ctx.database().query(
            QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < ?)"
                           " SELECT X AS ROWNO, '판매 행 ' || CAST(X AS VARCHAR(12)) AS NAME,"
                           " CASE WHEN X = ? THEN ABS(-9223372036854775807 - 1 + (X - X)) ELSE X END AS CHECKED FROM N"),
            {ctx.param(QStringLiteral("P_ROWS")).toInt(), ctx.param(QStringLiteral("P_FAILAT")).toInt()}));
        return r;
    });
    m_sessions = std::make_unique<SessionStore>(*m_database, std::chrono::hours(1));
    // The clock captures this, so the throttle must not be asked after the test object is gone.
    m_throttle = std::make_unique<SignInThrottle>(*m_database, [this] { return m_now; });
    m_methods = std::make_unique<ServerMethods>(*m_database, m_registry, *m_sessions, *m_throttle, *m_files, *m_thumbs);
    m_methods->setAnswerBudget(m_answerBudget);

    // Lies in the temporary folder but outside the root of the file store; the link inside the
    // store points to it. download() asks for that link and must not get the file. Making the link
    // needs the pos folder, which exists only after the demo data has been prepared.
    QFile secret(m_dir->filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QVERIFY(QFile::link(secret.fileName(), m_files->root() + QStringLiteral("/pos/link_out")));
}

void TestServerMethods::init()
{
    // Starts each row at the real time and then freezes it, so the spacing of attempts does not
    // depend on how fast the machine runs.
    m_now = std::chrono::system_clock::now();
    QSqlDatabase db = m_database->connection();
    // Failures, turns and known addresses are kept in the database, which outlives a test. Without
    // this, guesses made in one test could lock a user whom the next test signs in. The names are
    // put in as text because a placeholder cannot stand for a table.
    for (const char *table : {"VRN_SIGNINFAIL", "VRN_SIGNINTURN", "VRN_SIGNINKNOWN"})
        Database::exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

void TestServerMethods::cleanupTestCase()
{
    // The methods object was given the registry and the answer budget, which are declared after it
    // and would be destroyed before it. Releasing it here, and the database after it, sets the
    // order.
    m_methods.reset();
    m_database.reset();
}

QByteArray TestServerMethods::body(const QJsonArray &params)
{
    // Gives {"_parameters":[...]} in compact form, with no blanks, which the tests that cut or pad
    // the bytes rely on.
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact);
}

// The five values that the procedure calls expect, in this order: company, a fixed "1", user,
// procedure name and parameter string. The company is 10 throughout; tests that need another one
// write the array themselves.
QJsonArray TestServerMethods::procParams(const QString &user, const QString &proc, const QString &params)
{
    return QJsonArray{QStringLiteral("10"), QStringLiteral("1"), user, proc, params};
}

QString TestServerMethods::signIn(const QString &user, const QString &password)
{
    // Goes through the same OpenData call as a client would, with no token and no address. If the
    // sign-in is refused, the returned token is empty, so callers that depend on a session check
    // for that first.
    const MethodReply r = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(user, QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER"),
                        QStringLiteral("P_COMPCD=10,P_USERID=%1,P_PASSWD=%2").arg(user, password))),
        QString());
    return r.sessionToken;
}

QByteArray TestServerMethods::wholeBody(const MethodReply &reply)
{
    QByteArray body = reply.body;
    // more() appends the next piece to the array and returns whether others follow. The loop body
    // is empty because the call does the work. An exception thrown while rows are read passes on
    // to the caller.
    if (reply.more) {
        while (reply.more(body)) {
        }
    }
    return body;
}

QString TestServerMethods::errorText(const MethodReply &reply)
{
    // If the body is not JSON or has no "error" member, the result is an empty string, so the
    // check on the prefix fails with a message and nothing crashes.
    return QJsonDocument::fromJson(wholeBody(reply)).object().value(QStringLiteral("error")).toString();
}

QJsonArray TestServerMethods::result(const MethodReply &reply)
{
    // Gives an empty array for an error answer. Reading past its end yields an undefined value, so
    // a wrong answer shows up as a failed comparison.
    return QJsonDocument::fromJson(wholeBody(reply)).object().value(QStringLiteral("result")).toArray();
}

void TestServerMethods::badRequests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");

    // Has no session and names an open procedure, so the only thing wrong with a row built from it
    // is its form.
    const QByteArray okParams = body(procParams("", "PKG_FSY02020.PROC_HELP_COMPCD", ""));
    QTest::newRow("not json") << "OpenData" << QByteArray("P_COMPCD=10");
    // Drops the last two characters, "]}", which leaves both the array and the object open.
    QTest::newRow("truncated json") << "OpenData" << okParams.left(okParams.size() - 2);
    QTest::newRow("json array") << "OpenData" << QByteArray("[1,2]");
    QTest::newRow("no parameters") << "OpenData" << QByteArray("{}");
    QTest::newRow("parameters not an array") << "OpenData" << QByteArray("{\"_parameters\": \"x\"}");
    // Four values where five are needed; the next row has six. The count must match exactly, with
    // neither defaults nor ignored extras.
    QTest::newRow("too few") << "OpenData" << body({"10", "1", "", "PKG_FSY02020.PROC_HELP_COMPCD"});
    QTest::newRow("too many") << "ExecProc" << body({"10", "1", "", "PKG_FSY03120.PROC_SAVE", "", ""});
    // The company must be a JSON string. A number is not converted, and in the next row null is
    // not taken for an empty string.
    QTest::newRow("number for text") << "OpenData" << body({10, "1", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""});
    QTest::newRow("null parameter string") << "OpenData" << body({"10", "1", "", "PKG_FSY02020.PROC_HELP_COMPCD", QJsonValue()});
    QTest::newRow("empty procedure name") << "OpenData" << body({"10", "1", "", "", ""});
    QTest::newRow("download flag as text") << "DownloadFile" << body({"10", "", "pos/readme.txt", "false"});
    QTest::newRow("download without flag") << "DownloadFile" << body({"10", "", "pos/readme.txt"});
    // File contents must come as an object with a "bytes" member in base64; a bare string is
    // refused even though it is valid base64.
    QTest::newRow("upload bytes as text") << "UploadFile" << body({"10", "ADMIN", "a.txt", "aGVsbG8=", false});
    QTest::newRow("upload bytes not base64") << "UploadFile"
                                             << body({"10", "ADMIN", "a.txt", QJsonObject{{"bytes", "@@@"}}, false});
}

void TestServerMethods::badRequests()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    // No token is sent. The upload rows still get 400 and not 401, so the form of the parameters
    // is judged before the session is.
    const MethodReply r = m_methods->call(method, body, QString());
    QCOMPARE(r.status, 400);
    QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] ")), qPrintable(errorText(r)));
    // The second line of the message names the place of the error, for these rows the server
    // method in capitals, such as TSERVERMETHODS.OPENDATA.
    QVERIFY(errorText(r).contains(QStringLiteral("\nORA-06512: at \"TSERVERMETHODS.%1\", line 1").arg(method.toUpper())));
    QVERIFY(r.sessionToken.isEmpty());
}

void TestServerMethods::unknownMethod()
{
    // The body is well formed, so the 404 can only come from the method name.
    const MethodReply r = m_methods->call(QStringLiteral("DropTables"), body(procParams("", "PROC_HELP_COMMINFO", "")), QString());
    QCOMPARE(r.status, 404);
    QVERIFY(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_NOMETHOD] Unknown server method DropTables")));
}

void TestServerMethods::sessionRules_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("tokenOf");  // whose session the call carries: "", "ADMIN", "CASHIER1", "forged"
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("status");

    // Needs a session, and the user named in the call must be the session's own. The rows tell the
    // refusals apart: 401 for a missing or unknown session, 403 for a session that belongs to
    // someone else.
    const QString env = QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV");
    QTest::newRow("environment without session") << "OpenData" << env << "" << "ADMIN" << 401;
    QTest::newRow("environment with a forged token") << "OpenData" << env << "forged" << "ADMIN" << 401;
    QTest::newRow("environment of the session's user") << "OpenData" << env << "ADMIN" << "ADMIN" << 200;
    QTest::newRow("user compared without case") << "OpenData" << env << "ADMIN" << "admin" << 200;
    QTest::newRow("environment of another user") << "OpenData" << env << "ADMIN" << "CASHIER1" << 403;
    // An empty user does not stand for the session's user; it counts as a different one.
    QTest::newRow("environment with an empty user") << "OpenData" << env << "ADMIN" << "" << 403;
    QTest::newRow("download list without session") << "OpenData" << "PKG_FMAIN.PROC_OPEN_DOWNLOAD" << "" << "ADMIN" << 401;
    // Without a session an unknown procedure gets the same 401 as a known one that needs a
    // session. Only a signed-in caller sees the 500 in the next row.
    QTest::newRow("unknown procedure without session") << "OpenData" << "PKG_X.PROC_Y" << "" << "" << 401;
    QTest::newRow("unknown procedure with session") << "OpenData" << "PKG_X.PROC_Y" << "ADMIN" << "ADMIN" << 500;
    // The procedures needed before sign-in are open, but only through one method each: this list
    // through OpenData, the password change through ExecProc. The same names through another
    // method get 401 further down.
    QTest::newRow("company list open") << "OpenData" << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << "" << 200;
    QTest::newRow("company list open in lower case") << "OpenData" << "pkg_fsy02020.proc_help_compcd" << "" << "" << 200;
    // An open procedure does not look at the session, so neither the unknown token nor the foreign
    // user ID matters.
    QTest::newRow("company list open whatever the token") << "OpenData" << "PKG_FSY02020.PROC_HELP_COMPCD" << "forged" << "X"
                                                          << 200;
    QTest::newRow("languages open") << "OpenData" << "PROC_HELP_COMMINFO" << "" << "" << 200;
    QTest::newRow("company list through OpenProc") << "OpenProc" << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << "" << 401;
    QTest::newRow("company list through ExecProc") << "ExecProc" << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << "" << 401;
    QTest::newRow("password change through OpenData") << "OpenData" << "PKG_FSY03120.PROC_SAVE" << "" << "" << 401;
    // The 500 shows that the call got past the session rule: the shared parameter string carries
    // no passwords, so the procedure itself fails.
    QTest::newRow("password change open") << "ExecProc" << "PKG_FSY03120.PROC_SAVE" << "" << "" << 500;
    QTest::newRow("connection log without session") << "ExecProc" << "PKG_FMain.PROC_SAVE_CONLOG" << "" << "ADMIN" << 401;
    QTest::newRow("connection log through OpenProc without session") << "OpenProc" << "PKG_FMain.PROC_SAVE_CONLOG" << ""
                                                                     << "ADMIN" << 401;
    QTest::newRow("task control without session") << "OpenData" << "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL" << "" << "ADMIN" << 401;
    QTest::newRow("task control of the session's user") << "OpenData" << "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL" << "ADMIN"
                                                        << "ADMIN" << 200;
    QTest::newRow("sale time without session") << "OpenData" << "PKG_FMain.PROC_CHKSALEDATETIME" << "" << "ADMIN" << 401;
    QTest::newRow("company list as a data set") << "OpenDataSet" << "PKG_FSY02020.PROC_HELP_COMPCD" << "CASHIER1"
                                                << "CASHIER1" << 200;
}

void TestServerMethods::sessionRules()
{
    QFETCH(QString, method);
    QFETCH(QString, proc);
    QFETCH(QString, tokenOf);
    QFETCH(QString, userId);
    QFETCH(int, status);

    QString token;
    if (tokenOf == QLatin1String("forged"))
        token = QString(64, u'0');
    else if (tokenOf == QLatin1String("ADMIN"))
        token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    else if (tokenOf == QLatin1String("CASHIER1"))
        token = signIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    // Without this check a failed sign-in would leave the token empty, and the rows that expect
    // 401 would pass for the wrong reason.
    if (!tokenOf.isEmpty() && tokenOf != QLatin1String("forged"))
        QVERIFY(!token.isEmpty());

    // One parameter string serves all procedures of the table; each picks the names it knows.
    const MethodReply r = m_methods->call(
        method, body(procParams(userId, proc, QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_PGMGB=E,P_CODEGB=SY0060"))), token);
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + u' ' + QString::fromUtf8(r.body)));
    if (status == 401)
        QVERIFY(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_SESSION] ")));
    if (status == 403)
        QVERIFY(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")));
    if (status == 200)
        QVERIFY(!result(r).isEmpty());
}

void TestServerMethods::sessionIssued_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("issued");

    // The POS sign-in compares P_LOGINDT with the current day, so the accepted row has to be built
    // with today's date.
    const QString t = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString pos = QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER");
    QTest::newRow("pos accepted") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t << true;
    QTest::newRow("pos other date") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=2000-01-01"
                                    << false;
    QTest::newRow("pos old password") << pos << "P_COMPCD=10,P_USERID=OLDPASS,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t << false;
    QTest::newRow("pos wrong password") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=0000,P_USERGB=P,P_LOGINDT=" + t << false;
    QTest::newRow("erp accepted") << "PKG_FMAIN.PROC_OPEN_ERPUSER" << "P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin,P_USERGB=E" << true;
    QTest::newRow("company list") << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << false;
}

void TestServerMethods::sessionIssued()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(bool, issued);
    // A refused sign-in is no error: the status is 200 in every row, and only the missing token
    // tells the difference.
    const MethodReply r = m_methods->call(QStringLiteral("OpenData"), body(procParams("", proc, params)), QString());
    QCOMPARE(r.status, 200);
    QCOMPARE(!r.sessionToken.isEmpty(), issued);
    if (!issued)
        return;
    // The token has to lead to a stored session, and that session must hold the company and user
    // who signed in, because later calls are judged by them.
    const auto session = m_sessions->touch(r.sessionToken);
    QVERIFY(session.has_value());
    const QJsonArray rows = result(r).at(1).toObject().value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(session->compCd, QStringLiteral("10"));
    QVERIFY(session->userId == QLatin1String("CASHIER1") || session->userId == QLatin1String("ADMIN"));
}

void TestServerMethods::resultShapes()
{
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QVERIFY(!token.isEmpty());
    const QString proc = QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV");
    // Read and written back with the quoting rules, Korean and a doubled quote included.
    const QString params = QStringLiteral("P_COMPCD=10,\"P_NOTE=a b\",\"P_MEMO=한글 메모, \"\"인용\"\"\",P_NAME=김민수");
    const QJsonArray in = procParams(QStringLiteral("ADMIN"), proc, params);

    // OpenData answers with the parameter string and then the table.
    const QJsonArray data = result(m_methods->call(QStringLiteral("OpenData"), body(in), token));
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(0).toString(), params);
    const QJsonObject table = data.at(1).toObject();
    QCOMPARE(table.value(QStringLiteral("columns")).toArray().at(0).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("CODENM"));
    QCOMPARE(table.value(QStringLiteral("rows")).toArray().size(), 3);

    // OpenDataSet has the same table in first place and null in second, and no parameter string.
    const QJsonArray set = result(m_methods->call(QStringLiteral("OpenDataSet"), body(in), token));
    QCOMPARE(set.size(), 2);
    QCOMPARE(set.at(0).toObject(), table);
    QVERIFY(set.at(1).isNull());

    // OpenProc also answers with two values, the parameter string first.
    const QJsonArray proc2 = result(m_methods->call(QStringLiteral("OpenProc"), body(in), token));
    QCOMPARE(proc2.size(), 2);
    QCOMPARE(proc2.at(0).toString(), params);

    // OpenDataToStream wraps the table in base64: decoded, the bytes are the JSON text of the very
    // table that OpenData returned.
    const QJsonArray stream = result(m_methods->call(QStringLiteral("OpenDataToStream"), body(in), token));
    QCOMPARE(stream.size(), 2);
    const QByteArray bytes = QByteArray::fromBase64(stream.at(1).toObject().value(QStringLiteral("bytes")).toString().toLatin1());
    QCOMPARE(QJsonDocument::fromJson(bytes).object(), table);

    // ExecProc answers with a single value and sends neither parameters nor rows.
    const QJsonArray exec = result(m_methods->call(QStringLiteral("ExecProc"), body(in), token));
    QCOMPARE(exec.size(), 1);
}

void TestServerMethods::passwordsNotReturned()
{
    const MethodReply r = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER"),
                        QStringLiteral("P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin,P_USERGB=E"))),
        QString());
    QCOMPARE(r.status, 200);
    // P_PASSWD is taken out of the returned string, while the other entries keep their order.
    QCOMPARE(result(r).at(0).toString(), QStringLiteral("P_COMPCD=10,P_USERID=ADMIN,P_USERGB=E"));
    // The search respects case, so the user ID ADMIN does not count as a hit; only the password,
    // typed in small letters, would. The next check looks for traces of a stored password hash.
    QVERIFY(!r.body.contains("admin"));
    QVERIFY(!r.body.contains("pbkdf2"));
}

void TestServerMethods::connectionLog_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("userIp");
    // Each row has its own address, because the log rows stay in the table and connectionLog()
    // finds its entry by address and expects exactly one.
    QTest::newRow("ExecProc") << "ExecProc" << "10.1.0.1";
    QTest::newRow("OpenProc") << "OpenProc" << "10.1.0.2";
}

void TestServerMethods::connectionLog()
{
    QFETCH(QString, method);
    QFETCH(QString, userIp);
    const QString token = signIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    QVERIFY(!token.isEmpty());
    const QString params = QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=CASHIER1,P_USERIP=") + userIp;
    const MethodReply r = m_methods->call(
        method, body(procParams(QStringLiteral("CASHIER1"), QStringLiteral("PKG_FMain.PROC_SAVE_CONLOG"), params)), token);
    QVERIFY2(r.status == 200, r.body.constData());
    // ExecProc returns only the number 1, OpenProc the parameter string and then the 1. The inner
    // parentheses keep the macro from splitting its argument at the comma.
    if (method == QLatin1String("ExecProc"))
        QCOMPARE(result(r), QJsonArray{1});
    else
        QCOMPARE(result(r), (QJsonArray{params, 1}));

    QSqlDatabase db = m_database->connection();
    QSqlQuery q = Database::exec(db, QStringLiteral("SELECT COMPCD, PGMGB, USERID FROM VRN_CONLOG WHERE USERIP = ?"), {userIp});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("10"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("P"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("CASHIER1"));
    QVERIFY(!q.next());

    // The session's user cannot log a start in another user's name.
    const MethodReply forged = m_methods->call(
        method,
        body(procParams(QStringLiteral("CASHIER1"), QStringLiteral("PKG_FMain.PROC_SAVE_CONLOG"),
                        QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=ADMIN,P_USERIP=") + userIp)),
        token);
    // The call itself names the session's user and so passes the rule that gives 403. The other
    // name stands in the parameters, where the procedure finds it, hence 500 with the same message
    // key.
    QCOMPARE(forged.status, 500);
    QVERIFY(errorText(forged).startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")));
}

void TestServerMethods::taskControlOutput_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("shopCd");
    QTest::addColumn<int>("taskCnt");
    QTest::addColumn<QStringList>("taskPgmIds");
    QTest::addColumn<QString>("taskNm");

    QTest::newRow("no pending task") << "CASHIER1" << "S001" << 0 << QStringList{} << "";
    // Two program IDs belong to one task. They travel in a single cell, which is why the count is
    // 1 and the list has two entries.
    QTest::newRow("pending task") << "CASHIER2" << "S002" << 1 << QStringList{"PS05190", "SY03030"} << "재고 실사";
}

void TestServerMethods::taskControlOutput()
{
    QFETCH(QString, user);
    QFETCH(QString, shopCd);
    QFETCH(int, taskCnt);
    QFETCH(QStringList, taskPgmIds);
    QFETCH(QString, taskNm);
    const QString token = signIn(user, QStringLiteral("1234"));
    QVERIFY(!token.isEmpty());
    const QString params = QStringLiteral("P_COMPCD=10,P_SHOPCD=") + shopCd;
    const MethodReply r = m_methods->call(
        QStringLiteral("OpenData"), body(procParams(user, QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"), params)), token);
    QVERIFY2(r.status == 200, r.body.constData());
    const QJsonArray answer = result(r);

    // The list value holds commas, so its whole entry travels quoted.
    const QString paramsOut = answer.at(0).toString();
    // The procedure adds P_EXPGMID to the parameters it was given; the entries sent by the client
    // stay in front.
    QCOMPARE(paramsOut, params + QStringLiteral(",\"P_EXPGMID=SY01010,SY03030\""));
    // Reads the string back with the name and value list, to show that the quoted entry comes
    // apart into the same two IDs.
    vrn::NameValueList out;
    out.setCommaText(paramsOut);
    QCOMPARE(out.value(QStringLiteral("P_SHOPCD")), shopCd);
    QCOMPARE(out.value(QStringLiteral("P_EXPGMID")).split(u','), (QStringList{"SY01010", "SY03030"}));

    const QJsonObject table = answer.at(1).toObject();
    const QJsonArray columns = table.value(QStringLiteral("columns")).toArray();
    QCOMPARE(columns.at(0).toObject(), (QJsonObject{{"name", "TASKCNT"}, {"type", "integer"}}));
    QCOMPARE(columns.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("PGMID"));
    QCOMPARE(columns.at(2).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("TASKNM"));
    const QJsonArray rows = table.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 1);
    const QJsonArray row = rows.at(0).toArray();
    // The count must be a JSON number, as the column type "integer" promises, and not a text
    // holding digits.
    QVERIFY(row.at(0).isDouble());
    QCOMPARE(row.at(0).toInt(), taskCnt);
    const QString pgmId = row.at(1).toString();
    // IDs are separated by CR LF. Splitting an empty text would give a list with one empty entry,
    // so the empty cell is mapped to an empty list first.
    QCOMPARE(pgmId.isEmpty() ? QStringList{} : pgmId.split(QStringLiteral("\r\n")), taskPgmIds);
    QCOMPARE(row.at(2).toString(), taskNm);
}

void TestServerMethods::databaseFailureHidesDetail()
{
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    // Once so that the statement is prepared and kept before the table goes.
    QCOMPARE(m_methods->call(QStringLiteral("OpenData"),
                             body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"),
                                             QStringLiteral("P_COMPCD=10"))),
                             token).status,
             200);
    {
        // The block ends the use of this connection handle before the next call runs on the same
        // thread.
        QSqlDatabase db = m_database->connection();
        Database::exec(db, QStringLiteral("ALTER TABLE VRN_COMPENV RENAME TO VRN_COMPENV_AWAY"));
    }
    const MethodReply r = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), QStringLiteral("P_COMPCD=10"))),
        token);
    {
        // The table gets its name back before any result is checked: a failed check returns at
        // once, and the tests that follow would then find the table missing.
        QSqlDatabase db = m_database->connection();
        Database::exec(db, QStringLiteral("ALTER TABLE VRN_COMPENV_AWAY RENAME TO VRN_COMPENV"));
    }
    QCOMPARE(r.status, 500);
    // The client sees a general text and the procedure name, but nothing of the database's own
    // message, such as the name of the missing table.
    QCOMPARE(errorText(r), QStringLiteral("ORA-20001: [MSG_DBERR] The server could not complete the call\n"
                                          "ORA-06512: at \"PKG_FMAIN.PROC_OPEN_COMPENV\", line 1"));
    // The failed statement is not kept: the next call finds the table again.
    const MethodReply again = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), QStringLiteral("P_COMPCD=10"))),
        token);
    QCOMPARE(again.status, 200);
    // Three rows, as before the failure, show that the call works again without a restart.
    QCOMPARE(result(again).at(1).toObject().value(QStringLiteral("rows")).toArray().size(), 3);
}

void TestServerMethods::download_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<bool>("found");

    QTest::newRow("demo file") << "pos/readme.txt" << false << true;
    // Both kinds of slash separate folders, so this names the same file as the row above.
    QTest::newRow("backslash") << "pos\\readme.txt" << false << true;
    QTest::newRow("missing") << "pos/Common.dll" << false << false;
    // Names that climb out of the store, start at a root or carry a drive letter get the same 404
    // as a missing file, so the answer does not tell whether something lies there.
    QTest::newRow("database beside the store") << "../a.db" << false << false;
    QTest::newRow("absolute") << "/etc/passwd" << false << false;
    QTest::newRow("drive letter") << "C:\\VRN_POS\\VRN_POS.exe" << false << false;
    // The name itself stays inside the store; only following the link shows that the file is
    // elsewhere. A check on the text of the name alone would miss this.
    QTest::newRow("link out of the store") << "pos/link_out" << false << false;
    // The file exists, but thumbnails are looked up in their own store, and there is none for it.
    QTest::newRow("no thumbnail of it") << "pos/readme.txt" << true << false;
}

void TestServerMethods::download()
{
    QFETCH(QString, fileName);
    QFETCH(bool, thumbnail);
    QFETCH(bool, found);
    // Sent without a token: files outside upload/ can be fetched before sign-in.
    const MethodReply r = m_methods->call(QStringLiteral("DownloadFile"), body({"10", "", fileName, thumbnail}), QString());
    if (!found) {
        QCOMPARE(r.status, 404);
        QVERIFY(r.filePath.isEmpty());
        QVERIFY(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_NOFILE] ")));
        return;
    }
    QCOMPARE(r.status, 200);
    // The reply names the file to send and does not carry its bytes. Both spellings of the name
    // must lead to the same path.
    QCOMPARE(r.filePath, m_files->root() + QStringLiteral("/pos/readme.txt"));
}

void TestServerMethods::downloadSignature_data()
{
    QTest::addColumn<QByteArray>("sigFile");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QByteArray>("sent");
    // The line end belongs to the file and not to the signature, so it is cut off.
    QTest::newRow("signature beside") << QByteArray("0123456789abcdef c2lnbmF0dXJl\n") << false
                                      << QByteArray("0123456789abcdef c2lnbmF0dXJl");
    QTest::newRow("first line only") << QByteArray("c2ln\nmore\n") << false << QByteArray("c2ln");
    // An empty value means that no signature file is written at all, see downloadSignature().
    QTest::newRow("none beside") << QByteArray() << false << QByteArray();
    QTest::newRow("control character") << QByteArray("c2ln\x01bmF0\n") << false << QByteArray();
    // Both stores get a signature file, so this row shows that a thumbnail goes out without one
    // even if it lies there.
    QTest::newRow("not for a thumbnail") << QByteArray("c2ln\n") << true << QByteArray();
}

// The server passes on the signature line that lies beside a file, never
// one of its own making.
void TestServerMethods::downloadSignature()
{
    QFETCH(QByteArray, sigFile);
    QFETCH(bool, thumbnail);
    QFETCH(QByteArray, sent);
    // The file goes into both stores, because a request with the thumbnail flag is answered from
    // the second one and would otherwise end in a 404.
    for (const FileStore *store : {m_files.get(), m_thumbs.get()}) {
        const QString path = store->fileForWrite(QStringLiteral("pos/signed.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        file.close();
        // Removes the signature left by the row before; the row without a signature would
        // otherwise find it.
        QFile::remove(path + QStringLiteral(".sig"));
        if (!sigFile.isEmpty()) {
            // The file object is destroyed at the end of this block, which writes out and closes
            // the file before the server is asked for it.
            QFile sig(path + QStringLiteral(".sig"));
            QVERIFY(sig.open(QIODevice::WriteOnly));
            sig.write(sigFile);
        }
    }
    const MethodReply r = m_methods->call(QStringLiteral("DownloadFile"),
                                          body({"10", "", "pos/signed.bin", thumbnail}), QString());
    QCOMPARE(r.status, 200);
    QCOMPARE(r.signature, sent);
}

void TestServerMethods::uploadAndDownload()
{
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    // Twice as wide as high, so the size of the thumbnail further down shows whether the
    // proportions were kept.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));

    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(png.toBase64())}};
    // The last value asks the server to make a thumbnail as well.
    const MethodReply up = m_methods->call(QStringLiteral("UploadFile"), body({"10", "ADMIN", "pics/red.png", bytes, true}), token);
    QCOMPARE(up.status, 200);
    QCOMPARE(result(up), QJsonArray{true});

    // Uploads land below upload/ and are not there for callers without a session.
    const QJsonArray name{"10", "ADMIN", "upload/pics/red.png", false};
    // Neither a missing session nor a user other than the session's gets 401 or 403 here; the file
    // simply does not seem to exist.
    QCOMPARE(m_methods->call(QStringLiteral("DownloadFile"), body(name), QString()).status, 404);
    QCOMPARE(m_methods->call(QStringLiteral("DownloadFile"), body({"10", "CASHIER1", "upload/pics/red.png", false}), token).status,
             404);
    const MethodReply down = m_methods->call(QStringLiteral("DownloadFile"), body(name), token);
    QCOMPARE(down.status, 200);
    QFile file(down.filePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), png);

    const MethodReply thumb = m_methods->call(QStringLiteral("DownloadFile"), body({"10", "ADMIN", "upload/pics/red.png", true}), token);
    QCOMPARE(thumb.status, 200);
    const QImage small(thumb.filePath);
    // The longer side is brought to 128: 400 x 200 times 0.32 gives 128 x 64.
    QCOMPARE(small.size(), QSize(128, 64));

    // Another company's user of the same ID, in a session of their own,
    // does not reach the file under its name, nor its thumbnail; their own
    // upload of that name stays apart.
    const QString other = m_methods->call(QStringLiteral("OpenData"),
                                          body({"11", "1", "ADMIN", "PKG_FMAIN.PROC_OPEN_ERPUSER",
                                                "P_COMPCD=11,P_USERID=ADMIN,P_PASSWD=admin"}),
                                          QString()).sessionToken;
    QVERIFY(!other.isEmpty());
    // The thumbnail lies in a store of its own, so the separation by company has to be checked for
    // it too.
    for (const bool thumbnail : {false, true}) {
        QCOMPARE(m_methods->call(QStringLiteral("DownloadFile"), body({"11", "ADMIN", "upload/pics/red.png", thumbnail}), other)
                     .status,
                 404);
    }
    const QJsonObject theirs{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("company 11").toBase64())}};
    QCOMPARE(m_methods->call(QStringLiteral("UploadFile"), body({"11", "ADMIN", "pics/red.png", theirs, false}), other).status, 200);
    const MethodReply theirDown = m_methods->call(QStringLiteral("DownloadFile"), body({"11", "ADMIN", "upload/pics/red.png", false}), other);
    QCOMPARE(theirDown.status, 200);
    QFile theirFile(theirDown.filePath);
    QVERIFY(theirFile.open(QIODevice::ReadOnly));
    QCOMPARE(theirFile.readAll(), QByteArray("company 11"));
    // The first file is read again after the second upload of the same name, since a shared path
    // would have overwritten it.
    QFile ours(m_methods->call(QStringLiteral("DownloadFile"), body(name), token).filePath);
    QVERIFY(ours.open(QIODevice::ReadOnly));
    QCOMPARE(ours.readAll(), png);
}

void TestServerMethods::uploadRefused_data()
{
    QTest::addColumn<QString>("tokenOf");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");

    QTest::newRow("without session") << "" << "ADMIN" << "a.txt" << 401;
    QTest::newRow("other user") << "ADMIN" << "CASHIER1" << "a.txt" << 403;
    // Aims at the demo file whose contents are compared before and after, so an upload that
    // climbed out of its folder would be noticed.
    QTest::newRow("parent") << "ADMIN" << "ADMIN" << "../../files/pos/readme.txt" << 500;
    QTest::newRow("absolute") << "ADMIN" << "ADMIN" << "/tmp/a.txt" << 500;
    QTest::newRow("empty") << "ADMIN" << "ADMIN" << "" << 500;
}

void TestServerMethods::uploadRefused()
{
    QFETCH(QString, tokenOf);
    QFETCH(QString, userId);
    QFETCH(QString, fileName);
    QFETCH(int, status);
    // Only ADMIN appears as a session owner in the table, hence the fixed password.
    const QString token = tokenOf.isEmpty() ? QString() : signIn(tokenOf, QStringLiteral("admin"));
    QFile readme(m_files->root() + QStringLiteral("/pos/readme.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QByteArray before = readme.readAll();
    readme.close();

    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("overwritten").toBase64())}};
    const MethodReply r = m_methods->call(QStringLiteral("UploadFile"), body({"10", userId, fileName, bytes, false}), token);
    QCOMPARE(r.status, status);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // Checked for every row, since a refusal that came after the writing would still carry the
    // right status.
    QCOMPARE(readme.readAll(), before);
}

void TestServerMethods::companyOfTheSession_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");

    const QString env = QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV");
    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("company").toBase64())}};
    QTest::newRow("the session's company") << "OpenData" << QJsonArray{"10", "1", "CASHIER1", env, "P_COMPCD=10"} << 200 << "";
    // The ID CASHIER1 matches the session, but the company does not; both together make the user.
    QTest::newRow("another company's user of the same ID")
        << "OpenData" << QJsonArray{"11", "1", "CASHIER1", env, "P_COMPCD=11"} << 403 << "MSG_ACCESS";
    // The company is compared exactly: a trailing blank is not cut off, and in the next row an
    // empty company is not filled in from the session.
    QTest::newRow("company with a blank") << "OpenData" << QJsonArray{"10 ", "1", "CASHIER1", env, "P_COMPCD=10 "} << 403
                                          << "MSG_ACCESS";
    QTest::newRow("empty company") << "OpenData" << QJsonArray{"", "1", "CASHIER1", env, "P_COMPCD=10"} << 403 << "MSG_ACCESS";
    // The company of the call is right and only the one among the parameters is wrong, so the
    // procedure refuses, with 500 instead of 403.
    QTest::newRow("another company in the parameters")
        << "ExecProc"
        << QJsonArray{"10", "1", "CASHIER1", "PKG_FMain.PROC_SAVE_CONLOG", "P_COMPCD=11,P_PGMGB=P,P_USERID=CASHIER1,P_USERIP=x"}
        << 500 << "MSG_ACCESS";
    QTest::newRow("upload for another company") << "UploadFile" << QJsonArray{"11", "CASHIER1", "company.txt", bytes, false}
                                                << 403 << "MSG_ACCESS";
    // A download for another company is answered as a missing file, while an upload in the row
    // above is told that access is refused.
    QTest::newRow("download of an upload for another company")
        << "DownloadFile" << QJsonArray{"11", "CASHIER1", "upload/company.txt", false} << 404 << "MSG_NOFILE";
    QTest::newRow("download of an upload for the session's company")
        << "DownloadFile" << QJsonArray{"10", "CASHIER1", "upload/company.txt", false} << 200 << "";
}

void TestServerMethods::companyOfTheSession()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(int, status);
    QFETCH(QString, key);
    const QString token = signIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    QVERIFY(!token.isEmpty());
    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("company").toBase64())}};
    // Stored before each row, so that the two download rows have a file that really exists and the
    // 404 cannot come from its absence.
    QCOMPARE(m_methods->call(QStringLiteral("UploadFile"), body({"10", "CASHIER1", "company.txt", bytes, false}), token).status, 200);

    const MethodReply r = m_methods->call(method, body(params), token);
    QVERIFY2(r.status == status, r.body.constData());
    if (!key.isEmpty())
        QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(errorText(r)));
}

void TestServerMethods::parameterStringBounds_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("status");
    // For 400: a part of the explanation; for 200: the returned parameter string.
    QTest::addColumn<QString>("expected");

    // Builds entries with distinct names: names(3) is "P_N0=0,P_N1=1,P_N2=2". With the extra text
    // ",," there are three commas between neighbours, that is, two empty entries.
    const auto names = [](int count, const QString &extra = QString()) {
        QStringList entries;
        for (int i = 0; i < count; ++i)
            entries.append(QStringLiteral("P_N%1=%2").arg(i).arg(i % 10) + extra);
        return entries.join(u',');
    };
    const QString list = QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD");
    const QString erp = QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER");
    QTest::newRow("4096 entries") << list << names(4096) << 200 << names(4096);
    QTest::newRow("4097 entries") << list << names(4097) << 400 << "more than 4096 entries";
    QTest::newRow("40000 entries") << list << names(40000) << 400 << "more than 4096 entries";
    // Sends 4096 named entries among thousands of empty ones. The empty ones neither count nor
    // come back, so the returned string equals the plain one.
    QTest::newRow("empty entries do not count") << list << names(4096, ",,") << 200 << names(4096);
    // If both entries were let through, one part of the server might read the first user and
    // another part the second. The call is refused before any password is checked.
    QTest::newRow("P_USERID twice at sign-in")
        << erp << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERID=ADMIN" << 400
        << "Parameter P_USERID is given more than once";
    // Names are compared without regard to case, and the message quotes the spelling of the second
    // entry.
    QTest::newRow("twice in another case") << erp << "P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin,p_userid=ADMIN" << 400
                                           << "Parameter p_userid is given more than once";
    // Quoting does not make a name different: the quoted entry and the plain one are both P_MEMO.
    QTest::newRow("twice, once quoted") << list << "\"P_MEMO=a b\",P_MEMO=c" << 400 << "Parameter P_MEMO is given";
    QTest::newRow("the same value twice") << list << "P_X=1,P_X=1" << 400 << "Parameter P_X is given";
    // Texts without an equals sign have no name, so they may repeat, and they are dropped from the
    // returned string.
    QTest::newRow("entries without a name") << list << "plain,plain,P_X=1" << 200 << "P_X=1";
}

void TestServerMethods::parameterStringBounds()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(int, status);
    QFETCH(QString, expected);
    // Sent without a token, which both procedures allow, so that the status depends on the
    // parameter string alone.
    const MethodReply r = m_methods->call(QStringLiteral("OpenData"), body(procParams(QStringLiteral("ADMIN"), proc, params)), QString());
    // Only the start of the body goes into the message, as some rows send tens of thousands of
    // entries.
    QVERIFY2(r.status == status, r.body.left(300).constData());
    QVERIFY(r.sessionToken.isEmpty());
    if (status == 200) {
        QCOMPARE(result(r).at(0).toString(), expected);
        return;
    }
    QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] ")), qPrintable(errorText(r)));
    QVERIFY2(errorText(r).contains(expected), qPrintable(errorText(r)));
}

void TestServerMethods::controlCharactersInTexts_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // The two halves of a request; the text placed between them ends up inside the JSON string of
    // the parameters. In the rows, "\n" puts the raw byte there, while "\\n" puts the two
    // characters of a JSON escape.
    const QByteArray open = R"({"_parameters":["","","","PKG_FSY02020.PROC_HELP_COMPCD",")";
    const QByteArray close = R"("]})";
    QTest::newRow("line feed") << "OpenData" << open + "P_X=a\nb" + close << 400;
    QTest::newRow("carriage return") << "OpenData" << open + "P_X=a\rb" + close << 400;
    QTest::newRow("tab") << "OpenData" << open + "P_X=a\tb" + close << 400;
    // The literal is cut in two because a hexadecimal escape would otherwise take the following
    // "b" as one of its digits.
    QTest::newRow("unit separator") << "OpenData" << open + "P_X=a\x1f" "b" + close << 400;
    // The zero byte is added as an array of length 1; within a literal it would end the text
    // early.
    QTest::newRow("NUL in a file name") << "DownloadFile" << QByteArray(R"({"_parameters":["10","","pos/readme.txt)")
                                                                 + QByteArray(1, '\0') + R"(",false]})"
                                        << 400;
    // The escaped quote does not close the string, so the line feed after it is still inside. A
    // scan that missed the backslash would take it for a break between values.
    QTest::newRow("line feed after an escaped quote") << "OpenData" << open + "P_X=a\\\"\nb" + close << 400;
    QTest::newRow("line feed in a procedure name")
        << "OpenData" << QByteArray(R"({"_parameters":["","","","PKG_FSY02020.PROC_HELP_COMPCD)") + "\n" + R"(",""]})" << 400;
    // Written as an escape the line feed is valid JSON and is let through; the refusal is for raw
    // control bytes only.
    QTest::newRow("escaped line feed") << "OpenData" << open + "P_X=a\\nb" + close << 200;
    // The reverse case: the backslash is itself escaped, so the quote after it does close the
    // string, and the raw line feed stands between values, where it is allowed.
    QTest::newRow("escaped backslash before the closing quote")
        << "OpenData" << QByteArray(R"({"_parameters":["","","","PKG_FSY02020.PROC_HELP_COMPCD","P_X=a\\"])") + "\n}" << 200;
    QTest::newRow("line breaks between values")
        << "OpenData" << QByteArray("{\n\t\"_parameters\": [\r\n\"\", \"\", \"\",\n\"PKG_FSY02020.PROC_HELP_COMPCD\", \"\"]\n}") << 200;
    // DEL lies above the control characters that JSON bars from strings, and the three bytes after
    // it are one Korean syllable in UTF-8.
    QTest::newRow("DEL and Korean") << "OpenData" << open + "P_X=\x7f\xed\x95\x9c" + close << 200;
}

void TestServerMethods::controlCharactersInTexts()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const MethodReply r = m_methods->call(method, body, QString());
    QVERIFY2(r.status == status, r.body.constData());
    if (status == 400)
        QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] ")), qPrintable(errorText(r)));
}

void TestServerMethods::largeBodyNeedsSession()
{
    const QString admin = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QVERIFY(!admin.isEmpty());
    // A body of exactly the given size: the open company list, padded.
    const auto padded = [](qsizetype size) {
        // Builds the smallest body first and then fills it with "x" right behind "P_PAD=", whose 6
        // characters are skipped. The fixed part contains no small x, so counting them later gives
        // the length of the padding.
        QByteArray b = body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), "P_PAD="));
        b.insert(b.indexOf("P_PAD=") + 6, QByteArray(size - b.size(), 'x'));
        return b;
    };
    const struct
    {
        qsizetype size;
        QString token;
        int status;
    } cases[] = {
        {ServerMethods::maxOpenBodyBytes, QString(), 200},
        {ServerMethods::maxOpenBodyBytes + 1, QString(), 401},
        {ServerMethods::maxOpenBodyBytes + 1, QString(64, u'0'), 401},
        {ServerMethods::maxOpenBodyBytes + 1, admin, 200},
        {8 * ServerMethods::maxOpenBodyBytes, admin, 200},
    };
    for (const auto &c : cases) {
        const QByteArray b = padded(c.size);
        // Makes sure the padding hit the edge exactly; a body one byte off would test the wrong
        // side of the limit.
        QCOMPARE(b.size(), c.size);
        const MethodReply r = m_methods->call(QStringLiteral("OpenData"), b, c.token);
        QVERIFY2(r.status == c.status, qPrintable(QStringLiteral("%1 bytes: %2").arg(c.size).arg(r.status)));
        if (c.status == 401)
            QVERIFY(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_SESSION] ")));
        else
            QCOMPARE(result(r).at(0).toString().size(), b.count('x') + 6);
    }
}

namespace {

// A name of that many characters in that many parts of nearly equal length.
QString nameOf(int length, int parts)
{
    // The slashes count as characters. nameOf(40, 16) has 15 of them and 25 letters: nine parts
    // get 2 letters and seven get 1. For the lengths used below each part stays well under 255
    // characters, so the file system does not object to a single name.
    const int letters = length - (parts - 1);
    QStringList list;
    for (int i = 0; i < parts; ++i)
        list.append(QString(letters / parts + (i < letters % parts ? 1 : 0), QChar(u'a' + i % 26)));
    return list.join(u'/');
}

QStringList foldersBelow(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    // A directory is listed in no fixed order; sorted, two lists can be compared before and after
    // a call.
    folders.sort();
    return folders;
}

} // namespace

void TestServerMethods::fileNameBounds_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");

    // 404 means that the name passed the limits and only the file is missing, while 400 in the
    // next row means that the name itself was refused.
    QTest::newRow("download of 16 parts") << "DownloadFile" << nameOf(40, 16) << 404;
    QTest::newRow("download of 17 parts") << "DownloadFile" << nameOf(40, 17) << 400;
    // Backslashes are counted as separators too, so they offer no way round the limit on parts.
    QTest::newRow("download of 17 parts with backslashes") << "DownloadFile" << nameOf(40, 17).replace(u'/', u'\\') << 400;
    QTest::newRow("download of 1024 characters") << "DownloadFile" << nameOf(1024, 8) << 404;
    QTest::newRow("download of 1025 characters") << "DownloadFile" << nameOf(1025, 8) << 400;
    // 100,001 parts: the refusal has to come from the length and count, before any folder is
    // looked up.
    QTest::newRow("download of 100000 parts") << "DownloadFile" << QStringLiteral("a/").repeated(100000) + "x" << 400;
    // An upload is stored as upload/<company>/<name>: "upload/10/" takes two
    // parts and ten characters of the limits.
    QTest::newRow("upload of 14 parts") << "UploadFile" << nameOf(40, 14) << 200;
    // 15 parts plus the two that are put in front make 17, one too many; with 14 the stored name
    // has exactly 16.
    QTest::newRow("upload of 15 parts, 17 stored") << "UploadFile" << nameOf(40, 15) << 400;
    // 1014 characters plus the 10 of "upload/10/" reach 1024 exactly, and one more is refused.
    QTest::newRow("upload of 1014 characters") << "UploadFile" << nameOf(1014, 8) << 200;
    QTest::newRow("upload of 1015 characters") << "UploadFile" << nameOf(1015, 8) << 400;
    QTest::newRow("upload of 100000 parts") << "UploadFile" << QStringLiteral("a\\").repeated(100000) + "x" << 400;
}

void TestServerMethods::fileNameBounds()
{
    QFETCH(QString, method);
    QFETCH(QString, fileName);
    QFETCH(int, status);
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    // Taken before the call, as earlier rows leave their folders behind; the comparison is with
    // this state and not with an empty store.
    const QStringList before = foldersBelow(m_files->root());
    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("deep").toBase64())}};
    const QJsonArray params = method == QLatin1String("UploadFile") ? QJsonArray{"10", "ADMIN", fileName, bytes, false}
                                                                    : QJsonArray{"10", "ADMIN", fileName, false};
    const MethodReply r = m_methods->call(method, body(params), token);
    QVERIFY2(r.status == status, r.body.left(300).constData());
    if (status == 400) {
        QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] ")), qPrintable(errorText(r)));
        QCOMPARE(foldersBelow(m_files->root()), before);
    }
    if (method == QLatin1String("UploadFile") && status == 200) {
        // What could be stored must also be reachable: the name used for the download has a longer
        // form than the one uploaded and still has to pass the limits.
        const MethodReply down = m_methods->call(QStringLiteral("DownloadFile"),
                                                 body({"10", "ADMIN", QStringLiteral("upload/") + fileName, false}), token);
        QCOMPARE(down.status, 200);
    }
}

void TestServerMethods::failedUploadLeavesNoFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("thumbnail");
    // Parts of 300 characters, which the system refuses, once the folders
    // before them have been made.
    const QString tooLong(300, u'n');
    // The folders left and behind can be made, the one after them cannot. At 300 characters the
    // name is far below the limit of 1024, so it passes the parameter check and fails only in the
    // file system.
    QTest::newRow("folder refused") << "left/behind/" + tooLong + "/x.png" << false;
    QTest::newRow("file refused") << "left/behind/" + tooLong << false;
    // With the thumbnail flag a second store is involved, whose folders have to go as well.
    QTest::newRow("picture with a thumbnail, file refused") << "left/behind/" + tooLong << true;
    // A file name that the file system takes, but not with the temporary
    // name of the atomic write beside it.
    QTest::newRow("file name of 250 bytes") << "left/behind/" + QString(250, u'n') << false;
}

void TestServerMethods::failedUploadLeavesNoFolder()
{
    QFETCH(QString, fileName);
    QFETCH(bool, thumbnail);
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    // A real picture, so that the row with a thumbnail does not fail merely because the bytes are
    // no image.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    // Both stores are recorded, since a failed upload may have made folders in either one.
    const QStringList files = foldersBelow(m_files->root());
    const QStringList thumbs = foldersBelow(m_thumbs->root());

    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(png.toBase64())}};
    const MethodReply r = m_methods->call(QStringLiteral("UploadFile"), body({"10", "ADMIN", fileName, bytes, thumbnail}), token);
    QCOMPARE(r.status, 500);
    QVERIFY2(errorText(r).contains(QStringLiteral("[MSG_FILENAME]")), qPrintable(errorText(r)));
    // The lists must be equal and not just as long: folders made for this upload are gone, and
    // folders that were there before are still there.
    QCOMPARE(foldersBelow(m_files->root()), files);
    QCOMPARE(foldersBelow(m_thumbs->root()), thumbs);
}

// Steps of attempts, one a line: "erp|pos|param COMPCD/USERID PASSWORD ADDRESS EXPECTED",
// "chg COMPCD/USERID CURRENT>NEW ADDRESS EXPECTED" or "wait SECONDS". EXPECTED: ok (a
// session, or the password changed), no (no row), lock (MSG_SIGNINLOCK), later
// (MSG_SIGNINWAIT: before the user's next turn), currpwd (MSG_CURRPWD) or param
// (MSG_PARAM). The clock stands still between waits.
void TestServerMethods::guessesThrottled_data()
{
    QTest::addColumn<QStringList>("steps");
    // Repeats one step; fromAddresses() below instead puts the numbers 1 to n in place of %1,
    // which may stand in the address or, as in the row with many users, in the user ID.
    const auto times = [](int n, const QString &step) { return QStringList(n, step); };
    const auto fromAddresses = [](int n, const QString &pattern) {
        QStringList steps;
        for (int i = 1; i <= n; ++i)
            steps.append(pattern.arg(i));
        return steps;
    };

    // Once five failures are counted, even the right password is not looked at. After 601 seconds
    // the same attempt succeeds.
    QTest::newRow("the sixth attempt from an address is refused, even with the right password")
        << times(5, "erp 10/ADMIN guess a no") + QStringList{"erp 10/ADMIN admin a lock", "wait 601", "erp 10/ADMIN admin a ok"};
    // Eight failures in all, but no more than four in a row; without the clearing, the fifth would
    // be reached soon after the first success.
    QTest::newRow("a success clears the count at the address")
        << times(4, "erp 10/ADMIN guess a no") + QStringList{"erp 10/ADMIN admin a ok"} + times(4, "erp 10/ADMIN guess a no")
               + QStringList{"erp 10/ADMIN admin a ok"};
    // Each user fails only once, so no count for a single user is reached. The total at address b
    // locks it, while c is unaffected.
    QTest::newRow("one address, many users")
        << fromAddresses(SignInThrottle::maxAddressFailures, "pos 10/NOBODY%1 x b no")
               + QStringList{"erp 10/ADMIN admin b lock", "erp 10/ADMIN admin c ok"};
    // Failures are counted for a user at an address. TESTER gets in, and that success does not
    // clear ADMIN's count there.
    QTest::newRow("another user's guesses at an address do not lock a user there")
        << times(5, "erp 10/ADMIN x m no") + QStringList{"pos 10/TESTER 1234 m ok", "erp 10/ADMIN admin m lock"};
    // No address sees more than one failure, so nothing is locked. The failures add up for the
    // user, in any case of the ID, until attempts have to wait a turn: a7 comes too early and
    // succeeds a second later. The success from a6 does not lift the spacing, and ADMIN of company
    // 11 has a count of its own.
    QTest::newRow("one user, many addresses: slowed, never locked")
        << QStringList{"erp 10/ADMIN x a1 no", "erp 10/admin x a2 no", "erp 10/ADMIN x a3 no", "erp 10/ADMIN x a4 no",
                       "erp 10/ADMIN x a5 no", "erp 10/ADMIN admin a6 ok", "erp 10/ADMIN admin a7 later", "wait 1",
                       "erp 10/ADMIN admin a7 ok", "erp 11/ADMIN admin a8 ok"};
    // Six failures pass at second 0 and the next must wait. At second 1 g7 is checked, at second 2
    // g8; then the pause is longer: g9 is too early at second 3 and gets its turn at second 4.
    QTest::newRow("the spacing grows with the failures")
        << fromAddresses(6, "erp 10/ADMIN x g%1 no")
               + QStringList{"erp 10/ADMIN x g7 later", "wait 1", "erp 10/ADMIN x g7 no", "wait 1", "erp 10/ADMIN x g8 no",
                             "wait 1", "erp 10/ADMIN x g9 later", "wait 1", "erp 10/ADMIN admin g9 ok"};
    // The first success makes "home" a known address of the user. While a new address such as z7
    // has to wait, home is let in twice without the clock moving.
    QTest::newRow("the user's own address is not slowed")
        << QStringList{"erp 10/ADMIN admin home ok"} + fromAddresses(6, "erp 10/ADMIN x z%1 no")
               + QStringList{"erp 10/ADMIN x z7 later", "erp 10/ADMIN admin home ok", "erp 10/ADMIN admin home ok"};
    // One failure at second 0, four more at second 300. The lock still holds at 599 and is gone at
    // 601, so the time runs from the first failure and not from the last.
    QTest::newRow("the window starts with the first failure")
        << QStringList{"erp 10/ADMIN x a no", "wait 300"} + times(4, "erp 10/ADMIN x a no")
               + QStringList{"erp 10/ADMIN admin a lock", "wait 299", "erp 10/ADMIN admin a lock", "wait 2",
                             "erp 10/ADMIN admin a ok"};
    // The password is right, but the ERP sign-in does not accept a cashier and counts each try.
    // The POS sign-in then finds the same count and locks.
    QTest::newRow("a user of another kind is refused")
        << times(5, "erp 10/CASHIER1 1234 g no") + QStringList{"pos 10/CASHIER1 1234 g lock"};
    // Guessing the current password through the password change counts like a sign-in: afterwards
    // both the change and the sign-in are locked, although the password is right.
    QTest::newRow("password change guesses without a session")
        << times(5, "chg 10/TESTER 0000>5678 d currpwd")
               + QStringList{"chg 10/TESTER 1234>5678 d lock", "pos 10/TESTER 1234 d lock", "wait 601", "pos 10/TESTER 1234 d ok"};
    // The second change sets the old password again, because later tests and rows sign in to the
    // same database.
    QTest::newRow("a password change clears the counts")
        << times(4, "chg 10/TESTER 0000>5678 a currpwd") + QStringList{"chg 10/TESTER 1234>5678 a ok"}
               + times(4, "chg 10/TESTER 0000>1234 a currpwd") + QStringList{"chg 10/TESTER 5678>1234 a ok"};
    // The kind "param" leaves P_PASSWD out. The six refusals stay below no limit, yet the next
    // attempt from the same address gets in.
    QTest::newRow("attempts without a password do not count")
        << times(6, "param 10/ADMIN - a param") + QStringList{"erp 10/ADMIN admin a ok"};
}

void TestServerMethods::guessesThrottled()
{
    QFETCH(QStringList, steps);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString &step : steps) {
        // The fields are kind, company/user, password, address and expected outcome, so none of
        // them may contain a blank.
        const QStringList f = step.split(u' ');
        if (f.at(0) == QLatin1String("wait")) {
            // Moves the throttle's clock; no real time passes.
            m_now += std::chrono::seconds(f.at(1).toInt());
            continue;
        }
        const QString compCd = f.at(1).section(u'/', 0, 0);
        const QString userId = f.at(1).section(u'/', 1);
        const QString &kind = f.at(0);
        const QString &expected = f.at(4);
        QString method = QStringLiteral("OpenData");
        QString proc = QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER");
        // The starting point for each kind. A "param" step adds nothing to it and so sends an ERP
        // sign-in without a password.
        QString params = QStringLiteral("P_COMPCD=%1,P_USERID=%2").arg(compCd, userId);
        if (kind == QLatin1String("erp")) {
            params += QStringLiteral(",P_PASSWD=%1,P_USERGB=E").arg(f.at(2));
        } else if (kind == QLatin1String("pos")) {
            proc = QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER");
            params += QStringLiteral(",P_PASSWD=%1,P_USERGB=P,P_LOGINDT=%2").arg(f.at(2), today);
        } else if (kind == QLatin1String("chg")) {
            method = QStringLiteral("ExecProc");
            proc = QStringLiteral("PKG_FSY03120.PROC_SAVE");
            // "0000>5678" gives the current password 0000 and the new one 5678; %2 occurs twice,
            // so the confirmation matches the new password.
            params += QStringLiteral(",P_CURRPWD=%1,P_NEWPWD=%2,P_NEWPWDCFM=%2").arg(f.at(2).section(u'>', 0, 0), f.at(2).section(u'>', 1));
        }
        // No token is sent, as sign-ins and password changes need none. The fourth argument is the
        // client's address, on which the counts depend.
        const MethodReply r = m_methods->call(method, body({compCd, "1", userId, proc, params}), QString(), f.at(3));
        // Names the step, status and start of the answer, since one row runs many steps and its
        // name alone would not tell which one failed.
        const QString where = step + u' ' + QString::number(r.status) + u' ' + QString::fromUtf8(r.body.left(200));
        const QJsonArray answer = result(r);
        if (expected == QLatin1String("ok")) {
            QVERIFY2(r.status == 200, qPrintable(where));
            // A password change answers with the number 1 and opens no session; a sign-in must
            // return a token.
            QVERIFY2(kind == QLatin1String("chg") ? answer == QJsonArray{1} : !r.sessionToken.isEmpty(), qPrintable(where));
        } else if (expected == QLatin1String("no")) {
            QVERIFY2(r.status == 200 && r.sessionToken.isEmpty(), qPrintable(where));
            QVERIFY2(answer.at(1).toObject().value(QStringLiteral("rows")).toArray().isEmpty(), qPrintable(where));
        } else if (expected == QLatin1String("lock") || expected == QLatin1String("later")) {
            // Both refusals use status 429 and differ in the key: one asks for a wait until the
            // next turn, the other reports a lock.
            QVERIFY2(r.status == 429 && r.sessionToken.isEmpty(), qPrintable(where));
            const QString key = expected == QLatin1String("later") ? QStringLiteral("MSG_SIGNINWAIT") : QStringLiteral("MSG_SIGNINLOCK");
            QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(where));
            QVERIFY2(errorText(r).contains(QStringLiteral("\nORA-06512: at \"%1\", line 1").arg(proc)), qPrintable(where));
        } else {
            // The remaining outcomes, currpwd and param, give the message key directly in
            // capitals. They come from the procedure, hence 500 even for the missing parameter.
            QVERIFY2(r.status == 500, qPrintable(where));
            QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_%1] ").arg(expected.toUpper())), qPrintable(where));
        }
    }
}

void TestServerMethods::simultaneousGuessesBounded_data()
{
    QTest::addColumn<int>("guesses");
    QTest::addColumn<bool>("sameAddress");
    QTest::addColumn<int>("mostChecked");
    // 48 threads share one address, so no more than the failures allowed there may have their
    // password checked.
    QTest::newRow("from one address") << 48 << true << SignInThrottle::maxFailures;
    // The first spacedAfter are checked at once, then one a turn, and the
    // clock stands still.
    QTest::newRow("from as many addresses") << 96 << false << SignInThrottle::spacedAfter + 1;
}

// Guesses that arrive at the same moment are each counted before their
// password is checked, so no more pass than one at a time would.
void TestServerMethods::simultaneousGuessesBounded()
{
    QFETCH(int, guesses);
    QFETCH(bool, sameAddress);
    QFETCH(int, mostChecked);
    // The threads only count; the checks follow in the main thread, since the test macros return
    // from the function they stand in and would just leave the thread's lambda.
    std::atomic<int> checked{0};
    std::atomic<int> refused{0};
    std::atomic<int> other{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < guesses; ++i) {
        threads.emplace_back([&, i] {
            const QString address = sameAddress ? QStringLiteral("10.0.0.1") : QStringLiteral("10.0.%1.%2").arg(i / 200).arg(i % 200 + 1);
            const QByteArray request = body({"10", "1", "ADMIN", "PKG_FMAIN.PROC_OPEN_ERPUSER",
                                             QStringLiteral("P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=guess%1,P_USERGB=E").arg(i)});
            // Opens this thread's connection before the start signal, so that the time it takes
            // does not spread the calls out.
            m_database->connection();
            ++ready;
            // Holds every thread until the last is ready. Without it the early ones could finish
            // first, and the guesses would come one after the other.
            while (ready.load() < guesses)
                std::this_thread::yield();
            const MethodReply r = m_methods->call(QStringLiteral("OpenData"), request, QString(), address);
            // All guesses are wrong, so 200 means that the password was checked and no row found,
            // and 429 that the throttle turned the guess away unchecked.
            if (r.status == 200)
                ++checked;
            else if (r.status == 429)
                ++refused;
            else
                ++other;
            // A Qt database connection belongs to the thread that opened it, so it is given back
            // here and not after the join.
            m_database->releaseThreadConnection();
        });
    }
    for (std::thread &t : threads)
        t.join();
    // Any other status, such as a database error under load, fails the test, since it would leave
    // guesses out of the count.
    QCOMPARE(other.load(), 0);
    QCOMPARE(checked.load() + refused.load(), guesses);
    QVERIFY2(checked.load() <= mostChecked, qPrintable(QString::number(checked.load())));
    // A throttle that refused everything would meet the upper bound as well, so at least one guess
    // has to get through.
    QVERIFY2(checked.load() >= 1, qPrintable(QString::number(checked.load())));
}

void TestServerMethods::signOut()
{
    // Two sessions of the same user, to show at the end that signing out of one leaves the other
    // alone.
    const QString a = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    const QString b = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    const auto call = [this](const QString &method, const QString &proc, const QString &params, const QString &token) {
        return m_methods->call(method, body(procParams(QStringLiteral("ADMIN"), proc, params)), token);
    };
    const QString signOut = QStringLiteral("PKG_FMAIN.PROC_DELETE_SESSION");
    const QString env = QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV");
    const QString own = QStringLiteral("P_COMPCD=10,P_USERID=ADMIN");

    QCOMPARE(call("ExecProc", signOut, own, QString()).status, 401);
    // The session is valid, but the parameters name another user, so the procedure refuses.
    const MethodReply other = call("ExecProc", signOut, QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1"), a);
    QCOMPARE(other.status, 500);
    QVERIFY(errorText(other).startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")));
    // Signing out exists only for ExecProc; through OpenData the name is treated as an unknown
    // procedure.
    const MethodReply opened = call("OpenData", signOut, own, a);
    QCOMPARE(opened.status, 500);
    QVERIFY(errorText(opened).startsWith(QStringLiteral("ORA-20001: [MSG_NOPROC] ")));
    // None of the refused attempts above may have ended the session.
    QCOMPARE(call("OpenData", env, own, a).status, 200);

    // Procedure names are matched without regard to case, here too.
    const MethodReply done = call("ExecProc", signOut.toLower(), own, a);
    QCOMPARE(done.status, 200);
    QCOMPARE(result(done), QJsonArray{true});
    // The token is dead at once, for other calls as well as for a second sign-out.
    QCOMPARE(call("OpenData", env, own, a).status, 401);
    QCOMPARE(call("ExecProc", signOut, own, a).status, 401);
    QCOMPARE(call("OpenData", env, own, b).status, 200);
}

// Defines main(). The members defined below it still run, because Qt Test goes by the order of the
// slots in the class and not by where their bodies stand.
QTEST_GUILESS_MAIN(TestServerMethods)
#include "tst_servermethods.moc"

void TestServerMethods::answerBudget_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("status");

    // The budget is 1 MiB. A table answer goes in pieces as its rows are
    // made and holds a piece at most, whatever its rows; the stream of
    // OpenDataToStream is built whole: 1,000 rows take about 0.85 MiB with
    // its copies, 2,000 too much.
    QTest::newRow("a few rows") << "OpenData" << 20 << 200;
    QTest::newRow("more than a piece") << "OpenData" << 3000 << 200;
    // At about 80 bytes a row this is some 1.6 MB, more than the whole budget; it passes because
    // only one piece at a time is held.
    QTest::newRow("a table larger than the budget") << "OpenDataSet" << 20000 << 200;
    QTest::newRow("a million") << "OpenData" << 1000000 << 200;
    QTest::newRow("the stream's copies too large") << "OpenDataToStream" << 2000 << 503;
    QTest::newRow("stream fits") << "OpenDataToStream" << 1000 << 200;
}

void TestServerMethods::answerBudget()
{
    QFETCH(QString, method);
    QFETCH(int, rows);
    QFETCH(int, status);
    AnswerBudget budget(1024 * 1024);
    m_methods->setAnswerBudget(budget);
    // The local budget ends with this function, so the shared one has to be put back on every way
    // out, also when a check returns early. The guard is declared after the budget and therefore
    // runs before the budget is destroyed.
    const auto restore = qScopeGuard([&] { m_methods->setAnswerBudget(m_answerBudget); });
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));

    MethodReply r = m_methods->call(method, body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE"),
                                                            QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(rows))),
                                    token);
    QCOMPARE(r.status, status);
    if (status == 503) {
        QVERIFY2(errorText(r).contains(QStringLiteral("[MSG_HTTP]")), qPrintable(errorText(r)));
        // A refused call must not keep any part of the budget, or later calls would find less of
        // it.
        QCOMPARE(budget.held(), qint64(0));
        // Refused before the procedure ran, so the shell may send it again.
        QCOMPARE(r.retryAfterSeconds, 1);
        return;
    }
    QCOMPARE(r.retryAfterSeconds, 0);
    // The built answer, or a table answer's first piece, holds its size
    // until it is sent; a small one holds nothing.
    QCOMPARE(budget.held(), r.body.size() > ServerMethods::budgetedAnswerBytes ? r.body.size() : 0);
    // A piece may pass its nominal size by less than 4096 bytes. The stream answer is exempt, as
    // it comes in one part.
    QVERIFY(r.body.size() < ServerMethods::answerPieceBytes + 4096 || method == QLatin1String("OpenDataToStream"));
    // Only a table answer that outgrows its first piece has more to give: 20 rows fit into it,
    // 3000 do not.
    QCOMPARE(bool(r.more), method != QLatin1String("OpenDataToStream") && rows >= 3000);
    // The rest comes a piece at a time, the rows all there and in order.
    QByteArray piece;
    qint64 whole = r.body.size();
    QByteArray tail = r.body.right(256);
    // The call that returns false may still have filled the last piece, so the piece is counted
    // before the loop ends.
    for (bool more = bool(r.more); more;) {
        piece.clear();
        more = r.more(piece);
        QVERIFY(piece.size() < ServerMethods::answerPieceBytes + 4096);
        // The amount held stays that of the first piece, however many pieces follow.
        QCOMPARE(budget.held(), r.body.size());
        whole += piece.size();
        // Keeps the last 256 bytes across pieces, since the final row may begin in one piece and
        // end in the next.
        tail = (tail + piece).right(256);
    }
    if (method != QLatin1String("OpenDataToStream")) {
        // The first cell of a row is its number, so the last of 3000 rows starts with "[3000,".
        const QByteArray lastRow = QByteArray("[") + QByteArray::number(rows) + ',';
        QVERIFY2(tail.contains(lastRow), tail.constData());
        // The brackets close the last row, the rows, the table, the result and the object.
        // OpenDataSet has its null between the table and the end of the result.
        QVERIFY2(tail.endsWith(method == QLatin1String("OpenData") ? "]]}]}" : "]]},null]}"), tail.constData());
        // About 80 bytes a row on the wire.
        QVERIFY(whole > qint64(rows) * 60);
    }
    // Replacing the reply destroys the old one, and with it its claim on the budget.
    r = MethodReply();
    QCOMPARE(budget.held(), qint64(0));
}

void TestServerMethods::heldAnswerKeepsOthersOut()
{
    AnswerBudget budget(1024 * 1024);
    m_methods->setAnswerBudget(budget);
    const auto restore = qScopeGuard([&] { m_methods->setAnswerBudget(m_answerBudget); });
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    // The stream of OpenDataToStream is built whole.
    const auto bigSale = [&](int rows) {
        return m_methods->call(QStringLiteral("OpenDataToStream"),
                               body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE"),
                                               QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(rows))),
                               token);
    };

    // An answer not yet sent keeps a second one out that would fit alone,
    // and one that fits beside it still goes.
    const MethodReply first = bigSale(1190);
    QCOMPARE(first.status, 200);
    QVERIFY(budget.held() > 96 * 1024);
    // The procedure and method are the same as in the first call and only the budget is short, so
    // the refusal is 503 with a time to retry.
    QCOMPARE(bigSale(1100).status, 503);
    QCOMPARE(bigSale(1100).retryAfterSeconds, 1);
    // This reply is a temporary and gives its share back when the statement ends.
    QCOMPARE(bigSale(200).status, 200);
    // Just the first answer is still accounted for: neither the refused calls nor the small one
    // left anything behind.
    QCOMPARE(budget.held(), first.body.size());
}

void TestServerMethods::streamedQuery_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("status");
    QTest::newRow("within a piece") << 50 << 0 << 200;
    QTest::newRow("many pieces") << 30000 << 0 << 200;
    // The error shows up before anything has been sent, so the call can still answer with 500. In
    // the next row the status 200 is already out when row 20000 fails.
    QTest::newRow("failure in the first piece") << 30000 << 10 << 500;
    QTest::newRow("failure midway") << 30000 << 20000 << 200;
}

void TestServerMethods::streamedQuery()
{
    // Rows written as the statement is stepped arrive whole and in order;
    // a failure after the first piece ends the pieces with a throw, before
    // the body is whole.
    QFETCH(int, rows);
    QFETCH(int, failAt);
    QFETCH(int, status);
    // PostgreSQL's driver reads the whole result when the statement runs:
    // a failing row fails the call before anything is sent.
    if (failAt > 0 && m_testDatabase->isPostgres())
        status = 500;
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    const MethodReply r = m_methods->call(QStringLiteral("OpenData"),
                                          body(procParams(QStringLiteral("ADMIN"), QStringLiteral("TEST.PROC_OPEN_COUNTED"),
                                                          QStringLiteral("P_ROWS=%1,P_FAILAT=%2").arg(rows).arg(failAt))),
                                          token);
    QCOMPARE(r.status, status);
    if (status == 500) {
        QVERIFY2(errorText(r).contains(QStringLiteral("[MSG_DBERR]")), qPrintable(errorText(r)));
        return;
    }
    // Starts with the first piece; the later ones are appended, up to the end or to the exception.
    QByteArray whole = r.body;
    QString failure;
    try {
        while (r.more && r.more(whole)) {
        }
    } catch (const vrn::Exception &e) {
        failure = e.message();
    }
    // With the failure at row 20000, row 10000 must be in what arrived. The body breaks off and is
    // not valid JSON, so a client cannot take the partial table for a complete one.
    if (failAt > 0) {
        QVERIFY2(!failure.isEmpty(), "the failure was not seen");
        QCOMPARE(QJsonDocument::fromJson(whole).isNull(), true);
        // Pieces up to the failing row went before it.
        QVERIFY(whole.contains(QStringLiteral("\"판매 행 %1\"").arg(failAt / 2).toUtf8()));
        return;
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(whole, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject table = doc.object().value(QStringLiteral("result")).toArray().at(1).toObject();
    const QJsonArray columns = table.value(QStringLiteral("columns")).toArray();
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("NAME"));
    const QJsonArray got = table.value(QStringLiteral("rows")).toArray();
    QCOMPARE(got.size(), rows);
    for (int i = 0; i < rows; ++i) {
        const QJsonArray row = got.at(i).toArray();
        // Rows count from 1, the array from 0. Checking each number finds rows that were lost,
        // doubled or swapped where two pieces meet.
        QCOMPARE(row.at(0).toInteger(), qint64(i) + 1);
        QCOMPARE(row.at(1).toString(), QStringLiteral("판매 행 %1").arg(i + 1));
    }
}

void TestServerMethods::uploadQuota_data()
{
    QTest::addColumn<QString>("keptBy");
    QTest::addColumn<int>("files");
    QTest::addColumn<qint64>("bytesEach");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");

    // The rows are built from the server's own limits, so they stay on the edge if a limit
    // changes.
    const int userFiles = ServerMethods::maxUploadsPerUser;
    const qint64 userBytes = ServerMethods::maxUploadBytesPerUser;
    const qint64 companyBytes = ServerMethods::maxUploadBytesPerCompany;
    // The new file is the last one allowed; the next row starts with the count already full.
    QTest::newRow("a file short of the user's count") << "ADMIN" << userFiles - 1 << qint64(1) << "new.txt" << 200;
    QTest::newRow("the user's count reached") << "ADMIN" << userFiles << qint64(1) << "new.txt" << 500;
    // A single entry fills the user's bytes completely, so the 4 bytes of the new file no longer
    // fit.
    QTest::newRow("the user's bytes reached") << "ADMIN" << 1 << userBytes << "new.txt" << 500;
    // The name is that of the first entry made by uploadQuota(), so the upload replaces that entry
    // and does not add a second file.
    QTest::newRow("a file uploaded again counts once") << "ADMIN" << 1 << userBytes - 4 << "kept1.txt" << 200;
    QTest::newRow("another user's count") << "CASHIER1" << userFiles << qint64(1) << "new.txt" << 200;
    // Sixteen equal parts fill the company's total. They belong to CASHIER1, yet ADMIN's upload is
    // refused, because the total counts all users of the company.
    QTest::newRow("the company's bytes reached") << "CASHIER1" << 16 << companyBytes / 16 << "new.txt" << 500;
    QTest::newRow("another company's bytes") << "11" << 16 << companyBytes / 16 << "new.txt" << 200;
}

// With less than the reserve free, an upload is refused before a byte is
// stored, while sign-ins, which keep the reserve for themselves, go on.
void TestServerMethods::fullDiskRefusesUploads()
{
    // Sets the reserve to what is free now plus 2 to the power of 40 bytes, so the free space
    // falls short of it by a wide margin, even if some disk space is released during the test.
    const DiskReserve full(m_files->root(), DiskReserve(m_files->root(), 0).freeBytes() + (qint64(1) << 40));
    m_methods->setDiskReserve(&full);
    // The reserve is a local object and the methods hold a pointer to it, so the pointer is
    // cleared before the object goes, also after a failed check.
    const auto noReserve = qScopeGuard([this] { m_methods->setDiskReserve(nullptr); });
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QVERIFY(!token.isEmpty());
    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("four").toBase64())}};
    const MethodReply r = m_methods->call(QStringLiteral("UploadFile"), body({"10", "ADMIN", "full.txt", bytes, false}), token);
    QCOMPARE(r.status, 500);
    QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_DISKFULL] ")), qPrintable(errorText(r)));
    // Looks at the place where the upload would lie, in the folder of company 10.
    QVERIFY(!QFile::exists(m_files->root() + QStringLiteral("/upload/10/full.txt")));
    QVERIFY(!signIn(QStringLiteral("ADMIN"), QStringLiteral("admin")).isEmpty());
}

void TestServerMethods::uploadQuota()
{
    QFETCH(QString, keptBy);
    QFETCH(int, files);
    QFETCH(qint64, bytesEach);
    QFETCH(QString, name);
    QFETCH(int, status);
    // Uploads of earlier tests are recorded in the same table and would count towards the quota.
    // It is emptied at the start, and by the guard at the end as well, so that these invented
    // entries do not burden later uploads.
    const auto clear = [this] { m_database->query(QStringLiteral("DELETE FROM VRN_UPLOAD")); };
    clear();
    const auto cleanUp = qScopeGuard(clear);
    const bool otherCompany = keptBy == QLatin1String("11");
    for (int i = 1; i <= files; ++i) {
        // Only the records are written, no files: the quota goes by the table, so sizes up to the
        // company's limit need no disk space.
        m_database->query(QStringLiteral("INSERT INTO VRN_UPLOAD (COMPCD, FILENAME, USERID, BYTES, UPDATEDT) VALUES (?, ?, ?, ?, '')"),
                          {otherCompany ? QStringLiteral("11") : QStringLiteral("10"), QStringLiteral("upload/10/kept%1.txt").arg(i),
                           otherCompany ? QStringLiteral("ADMIN") : keptBy, bytesEach});
    }
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("four").toBase64())}};
    const MethodReply r = m_methods->call(QStringLiteral("UploadFile"), body({"10", "ADMIN", name, bytes, false}), token);
    QCOMPARE(r.status, status);
    const QString stored = m_files->root() + QStringLiteral("/upload/10/") + name;
    if (status != 200) {
        QVERIFY2(errorText(r).contains(QStringLiteral("[MSG_QUOTA]")), qPrintable(errorText(r)));
        // A refusal must come before the file is stored, not only be reported afterwards.
        QVERIFY(!QFile::exists(stored));
        return;
    }
    QVERIFY(QFile::exists(stored));
    // The next rows use the same name and expect no file after a refusal, so the stored one has to
    // go.
    QVERIFY(QFile::remove(stored));
}
