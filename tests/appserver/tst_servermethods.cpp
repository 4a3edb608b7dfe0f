#include "Database.h"
#include "DemoData.h"
#include "FileStore.h"
#include "PasswordProcedures.h"
#include "ProcedureRegistry.h"
#include "ServerMethods.h"
#include "SessionStore.h"
#include "SignInProcedures.h"
#include "StartUpProcedures.h"

#include <NameValueList.h>

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

// The server methods with their session rules, without HTTP, against one
// demo database shared by the tests of this file.
class TestServerMethods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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
    void uploadAndDownload();
    void uploadRefused_data();
    void uploadRefused();

private:
    static QByteArray body(const QJsonArray &params);
    static QJsonArray procParams(const QString &user, const QString &proc, const QString &params);
    QString signIn(const QString &user, const QString &password);
    static QString errorText(const MethodReply &reply);
    static QJsonArray result(const MethodReply &reply);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileStore> m_files;
    std::unique_ptr<FileStore> m_thumbs;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<SessionStore> m_sessions;
    std::unique_ptr<ServerMethods> m_methods;
    ProcedureRegistry m_registry;
};

void TestServerMethods::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<FileStore>(m_dir->filePath(QStringLiteral("files")));
    m_thumbs = std::make_unique<FileStore>(m_dir->filePath(QStringLiteral("thumbs")));
    m_database = std::make_unique<Database>(DatabaseSettings::sqliteFile(m_dir->filePath(QStringLiteral("a.db"))));
    DemoData::prepare(*m_database, *m_files);
    SignInProcedures::registerAll(m_registry);
    PasswordProcedures::registerAll(m_registry);
    StartUpProcedures::registerAll(m_registry);
    m_sessions = std::make_unique<SessionStore>(std::chrono::hours(1));
    m_methods = std::make_unique<ServerMethods>(*m_database, m_registry, *m_sessions, *m_files, *m_thumbs);

    QFile secret(m_dir->filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QVERIFY(QFile::link(secret.fileName(), m_files->root() + QStringLiteral("/pos/link_out")));
}

void TestServerMethods::cleanupTestCase()
{
    m_methods.reset();
    m_database.reset();
}

QByteArray TestServerMethods::body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact);
}

QJsonArray TestServerMethods::procParams(const QString &user, const QString &proc, const QString &params)
{
    return QJsonArray{QStringLiteral("10"), QStringLiteral("1"), user, proc, params};
}

QString TestServerMethods::signIn(const QString &user, const QString &password)
{
    const MethodReply r = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(user, QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER"),
                        QStringLiteral("P_COMPCD=10,P_USERID=%1,P_PASSWD=%2").arg(user, password))),
        QString());
    return r.sessionToken;
}

QString TestServerMethods::errorText(const MethodReply &reply)
{
    return QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("error")).toString();
}

QJsonArray TestServerMethods::result(const MethodReply &reply)
{
    return QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("result")).toArray();
}

void TestServerMethods::badRequests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");

    const QByteArray okParams = body(procParams("", "PKG_FSY02020.PROC_HELP_COMPCD", ""));
    QTest::newRow("not json") << "OpenData" << QByteArray("P_COMPCD=10");
    QTest::newRow("truncated json") << "OpenData" << okParams.left(okParams.size() - 2);
    QTest::newRow("json array") << "OpenData" << QByteArray("[1,2]");
    QTest::newRow("no parameters") << "OpenData" << QByteArray("{}");
    QTest::newRow("parameters not an array") << "OpenData" << QByteArray("{\"_parameters\": \"x\"}");
    QTest::newRow("too few") << "OpenData" << body({"10", "1", "", "PKG_FSY02020.PROC_HELP_COMPCD"});
    QTest::newRow("too many") << "ExecProc" << body({"10", "1", "", "PKG_FSY03120.PROC_SAVE", "", ""});
    QTest::newRow("number for text") << "OpenData" << body({10, "1", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""});
    QTest::newRow("null parameter string") << "OpenData" << body({"10", "1", "", "PKG_FSY02020.PROC_HELP_COMPCD", QJsonValue()});
    QTest::newRow("empty procedure name") << "OpenData" << body({"10", "1", "", "", ""});
    QTest::newRow("download flag as text") << "DownloadFile" << body({"10", "", "pos/readme.txt", "false"});
    QTest::newRow("download without flag") << "DownloadFile" << body({"10", "", "pos/readme.txt"});
    QTest::newRow("upload bytes as text") << "UploadFile" << body({"10", "ADMIN", "a.txt", "aGVsbG8=", false});
    QTest::newRow("upload bytes not base64") << "UploadFile"
                                             << body({"10", "ADMIN", "a.txt", QJsonObject{{"bytes", "@@@"}}, false});
}

void TestServerMethods::badRequests()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    const MethodReply r = m_methods->call(method, body, QString());
    QCOMPARE(r.status, 400);
    QVERIFY2(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] ")), qPrintable(errorText(r)));
    QVERIFY(errorText(r).contains(QStringLiteral("\nORA-06512: at \"TSERVERMETHODS.%1\", line 1").arg(method.toUpper())));
    QVERIFY(r.sessionToken.isEmpty());
}

void TestServerMethods::unknownMethod()
{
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

    const QString env = QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV");
    QTest::newRow("environment without session") << "OpenData" << env << "" << "ADMIN" << 401;
    QTest::newRow("environment with a forged token") << "OpenData" << env << "forged" << "ADMIN" << 401;
    QTest::newRow("environment of the session's user") << "OpenData" << env << "ADMIN" << "ADMIN" << 200;
    QTest::newRow("user compared without case") << "OpenData" << env << "ADMIN" << "admin" << 200;
    QTest::newRow("environment of another user") << "OpenData" << env << "ADMIN" << "CASHIER1" << 403;
    QTest::newRow("environment with an empty user") << "OpenData" << env << "ADMIN" << "" << 403;
    QTest::newRow("download list without session") << "OpenData" << "PKG_FMAIN.PROC_OPEN_DOWNLOAD" << "" << "ADMIN" << 401;
    QTest::newRow("unknown procedure without session") << "OpenData" << "PKG_X.PROC_Y" << "" << "" << 401;
    QTest::newRow("unknown procedure with session") << "OpenData" << "PKG_X.PROC_Y" << "ADMIN" << "ADMIN" << 500;
    QTest::newRow("company list open") << "OpenData" << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << "" << 200;
    QTest::newRow("company list open in lower case") << "OpenData" << "pkg_fsy02020.proc_help_compcd" << "" << "" << 200;
    QTest::newRow("company list open whatever the token") << "OpenData" << "PKG_FSY02020.PROC_HELP_COMPCD" << "forged" << "X"
                                                          << 200;
    QTest::newRow("languages open") << "OpenData" << "PROC_HELP_COMMINFO" << "" << "" << 200;
    QTest::newRow("company list through OpenProc") << "OpenProc" << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << "" << 401;
    QTest::newRow("company list through ExecProc") << "ExecProc" << "PKG_FSY02020.PROC_HELP_COMPCD" << "" << "" << 401;
    QTest::newRow("password change through OpenData") << "OpenData" << "PKG_FSY03120.PROC_SAVE" << "" << "" << 401;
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
    if (!tokenOf.isEmpty() && tokenOf != QLatin1String("forged"))
        QVERIFY(!token.isEmpty());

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
    const MethodReply r = m_methods->call(QStringLiteral("OpenData"), body(procParams("", proc, params)), QString());
    QCOMPARE(r.status, 200);
    QCOMPARE(!r.sessionToken.isEmpty(), issued);
    if (!issued)
        return;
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

    const QJsonArray data = result(m_methods->call(QStringLiteral("OpenData"), body(in), token));
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(0).toString(), params);
    const QJsonObject table = data.at(1).toObject();
    QCOMPARE(table.value(QStringLiteral("columns")).toArray().at(0).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("CODENM"));
    QCOMPARE(table.value(QStringLiteral("rows")).toArray().size(), 3);

    const QJsonArray set = result(m_methods->call(QStringLiteral("OpenDataSet"), body(in), token));
    QCOMPARE(set.size(), 2);
    QCOMPARE(set.at(0).toObject(), table);
    QVERIFY(set.at(1).isNull());

    const QJsonArray proc2 = result(m_methods->call(QStringLiteral("OpenProc"), body(in), token));
    QCOMPARE(proc2.size(), 2);
    QCOMPARE(proc2.at(0).toString(), params);

    const QJsonArray stream = result(m_methods->call(QStringLiteral("OpenDataToStream"), body(in), token));
    QCOMPARE(stream.size(), 2);
    const QByteArray bytes = QByteArray::fromBase64(stream.at(1).toObject().value(QStringLiteral("bytes")).toString().toLatin1());
    QCOMPARE(QJsonDocument::fromJson(bytes).object(), table);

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
    QCOMPARE(result(r).at(0).toString(), QStringLiteral("P_COMPCD=10,P_USERID=ADMIN,P_USERGB=E"));
    QVERIFY(!r.body.contains("admin"));
    QVERIFY(!r.body.contains("pbkdf2"));
}

void TestServerMethods::connectionLog_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("userIp");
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
    QCOMPARE(paramsOut, params + QStringLiteral(",\"P_EXPGMID=SY01010,SY03030\""));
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
    QVERIFY(row.at(0).isDouble());
    QCOMPARE(row.at(0).toInt(), taskCnt);
    const QString pgmId = row.at(1).toString();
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
        QSqlDatabase db = m_database->connection();
        Database::exec(db, QStringLiteral("ALTER TABLE VRN_COMPENV RENAME TO VRN_COMPENV_AWAY"));
    }
    const MethodReply r = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), QStringLiteral("P_COMPCD=10"))),
        token);
    {
        QSqlDatabase db = m_database->connection();
        Database::exec(db, QStringLiteral("ALTER TABLE VRN_COMPENV_AWAY RENAME TO VRN_COMPENV"));
    }
    QCOMPARE(r.status, 500);
    QCOMPARE(errorText(r), QStringLiteral("ORA-20001: [MSG_DBERR] The server could not complete the call\n"
                                          "ORA-06512: at \"PKG_FMAIN.PROC_OPEN_COMPENV\", line 1"));
    // The failed statement is not kept: the next call finds the table again.
    const MethodReply again = m_methods->call(
        QStringLiteral("OpenData"),
        body(procParams(QStringLiteral("ADMIN"), QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), QStringLiteral("P_COMPCD=10"))),
        token);
    QCOMPARE(again.status, 200);
    QCOMPARE(result(again).at(1).toObject().value(QStringLiteral("rows")).toArray().size(), 3);
}

void TestServerMethods::download_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<bool>("found");

    QTest::newRow("demo file") << "pos/readme.txt" << false << true;
    QTest::newRow("backslash") << "pos\\readme.txt" << false << true;
    QTest::newRow("missing") << "pos/Common.dll" << false << false;
    QTest::newRow("database beside the store") << "../a.db" << false << false;
    QTest::newRow("absolute") << "/etc/passwd" << false << false;
    QTest::newRow("drive letter") << "C:\\VRN_POS\\VRN_POS.exe" << false << false;
    QTest::newRow("link out of the store") << "pos/link_out" << false << false;
    QTest::newRow("no thumbnail of it") << "pos/readme.txt" << true << false;
}

void TestServerMethods::download()
{
    QFETCH(QString, fileName);
    QFETCH(bool, thumbnail);
    QFETCH(bool, found);
    const MethodReply r = m_methods->call(QStringLiteral("DownloadFile"), body({"10", "", fileName, thumbnail}), QString());
    if (!found) {
        QCOMPARE(r.status, 404);
        QVERIFY(r.filePath.isEmpty());
        QVERIFY(errorText(r).startsWith(QStringLiteral("ORA-20001: [MSG_NOFILE] ")));
        return;
    }
    QCOMPARE(r.status, 200);
    QCOMPARE(r.filePath, m_files->root() + QStringLiteral("/pos/readme.txt"));
}

void TestServerMethods::uploadAndDownload()
{
    const QString token = signIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));

    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(png.toBase64())}};
    const MethodReply up = m_methods->call(QStringLiteral("UploadFile"), body({"10", "ADMIN", "pics/red.png", bytes, true}), token);
    QCOMPARE(up.status, 200);
    QCOMPARE(result(up), QJsonArray{true});

    // Uploads land below upload/ and are not there for callers without a session.
    const QJsonArray name{"10", "ADMIN", "upload/pics/red.png", false};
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
    QCOMPARE(small.size(), QSize(128, 64));
}

void TestServerMethods::uploadRefused_data()
{
    QTest::addColumn<QString>("tokenOf");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");

    QTest::newRow("without session") << "" << "ADMIN" << "a.txt" << 401;
    QTest::newRow("other user") << "ADMIN" << "CASHIER1" << "a.txt" << 403;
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
    const QString token = tokenOf.isEmpty() ? QString() : signIn(tokenOf, QStringLiteral("admin"));
    QFile readme(m_files->root() + QStringLiteral("/pos/readme.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QByteArray before = readme.readAll();
    readme.close();

    const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray("overwritten").toBase64())}};
    const MethodReply r = m_methods->call(QStringLiteral("UploadFile"), body({"10", userId, fileName, bytes, false}), token);
    QCOMPARE(r.status, status);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QCOMPARE(readme.readAll(), before);
}

QTEST_GUILESS_MAIN(TestServerMethods)
#include "tst_servermethods.moc"
