/*
 * Starts two server processes on one empty PostgreSQL database and calls them over HTTP, choosing
 * the server by index 0 or 1. initTestCase() launches both and records the row counts of all
 * tables before a test signs in; the first test compares these with a database prepared by one
 * server alone. The others sign in on one server, carry the session token in a header to either,
 * and check that sign-outs and saved data cross over through the database. Without a configured
 * PostgreSQL server the whole run is skipped.
 */
#include "AppServerProcess.h"
#include "Database.h"
#include "SessionStore.h"
#include "TestDatabase.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

#include <httplib.h>

#include <array>
#include <memory>

using vrn::appserver::Database;
using vrn::appserver::SessionStore;
using vrn::test::AppServerProcess;

namespace {

const char *const methodPath = "/datasnap/rest/TServerMethods/";
// Beyond the delay a sign-out promises: the time of the refused call itself.
constexpr int callAllowanceMs = 250;

std::string body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact).toStdString();
}

// Reads through the result, so the caller must have checked that an answer came. A body that is
// not a JSON object gives an empty object.
QJsonObject json(const httplib::Result &r)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
}

// The rows sit in the second element of "result". If a level is absent, Qt returns an empty value,
// so an error answer counts as no rows.
QJsonArray rowsOf(const httplib::Result &r)
{
    return json(r).value(QStringLiteral("result")).toArray().at(1).toObject().value(QStringLiteral("rows")).toArray();
}

// Every table of the database with its number of rows, "TABLE=n" by name.
QStringList rowCounts(const vrn::appserver::DatabaseSettings &settings)
{
    Database database(settings);
    QSqlDatabase db = database.connection();
    QStringList tables;
    QSqlQuery names = Database::exec(db, QStringLiteral("SELECT table_name FROM information_schema.tables"
                                                        " WHERE table_schema = current_schema() ORDER BY table_name"));
    // PostgreSQL folds unquoted names to lower case. Upper case gives the counts one spelling,
    // such as "VRN_USER=9", and the unquoted name in the count query is folded back.
    while (names.next())
        tables.append(names.value(0).toString().toUpper());
    QStringList counts;
    for (const QString &table : tables) {
        // The names come from the database's own catalogue.
        QSqlQuery count = Database::exec(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
        counts.append(table + u'=' + (count.next() ? count.value(0).toString() : QStringLiteral("?")));
    }
    return counts;
}

} // namespace

// Two vrn-appserver processes on one PostgreSQL database, as behind a load
// balancer: they start together on an empty database, and what one stores,
// its sessions included, the other sees.
class TestTwoServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void preparedOnceTogether();
    void sessionOnBoth_data();
    void sessionOnBoth();
    void writeOnOneReadOnTheOther();

private:
    httplib::Result post(int server, const char *method, const QJsonArray &params, const QString &token = {});
    QString signIn(int server, const QString &user);

    std::unique_ptr<TestDatabase> m_database;
    // Declared after the database, so the process objects are destroyed before it.
    std::array<std::unique_ptr<AppServerProcess>, 2> m_servers;
    QStringList m_countsAtStart;
};

void TestTwoServers::initTestCase()
{
    if (TestDatabase::serverAddress().isEmpty())
        QSKIP("VRN_TEST_DATABASE names no PostgreSQL server (tests/appserver/postgres-tests.sh runs one)");
    m_database = std::make_unique<TestDatabase>();
    // Both prepare the empty database at the same time.
    for (auto &server : m_servers) {
        server = std::make_unique<AppServerProcess>();
        QVERIFY2(server->launch({QStringLiteral("--database"), m_database->address(), QStringLiteral("--threads"),
                                 QStringLiteral("4")}),
                 qPrintable(server->errorString()));
    }
    // Waiting starts only after both launches; waiting inside the first loop would let one server
    // finish preparing before the other began.
    for (auto &server : m_servers)
        QVERIFY2(server->waitForListening(), qPrintable(server->errorString()));
    m_countsAtStart = rowCounts(m_database->settings());
}

void TestTwoServers::cleanupTestCase()
{
    for (auto &server : m_servers) {
        // The entry is null when initTestCase() skipped or failed before creating it.
        if (!server)
            continue;
        QCOMPARE(server->stop(), 0);
        // The password that signIn() sends must not turn up in the server's log output.
        QVERIFY2(!server->standardError().contains("1234"), server->standardError().constData());
    }
}

// Each call opens its own client, so no connection is carried over between calls. The result is
// empty when no answer came, which callers check before reading it.
httplib::Result TestTwoServers::post(int server, const char *method, const QJsonArray &params, const QString &token)
{
    httplib::Client client("127.0.0.1", m_servers.at(server)->port());
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!token.isEmpty())
        headers.emplace("X-VRN-Session", token.toStdString());
    return client.Post((std::string(methodPath) + method).c_str(), headers, body(params), "application/json");
}

// Returns the token from the response header, or an empty string unless the answer is a 200 with
// exactly one user row.
QString TestTwoServers::signIn(int server, const QString &user)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const auto r = post(server, "OpenData",
                        {"10", "1", user, "PKG_FMAIN.PROC_OPEN_POSUSER",
                         QStringLiteral("P_COMPCD=10,P_USERID=%1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=%2").arg(user, today)});
    if (!r || r->status != 200 || rowsOf(r).size() != 1)
        return QString();
    return QString::fromStdString(r->get_header_value("X-VRN-Session"));
}

void TestTwoServers::preparedOnceTogether()
{
    // As one server alone prepares it: no table missing, none seeded twice.
    const std::unique_ptr<TestDatabase> alone = TestDatabase::demoCopy();
    QCOMPARE(m_countsAtStart, rowCounts(alone->settings()));
    // Equal lists alone would also pass if both databases were wrong in the same way; this pins
    // one seeded table to a known count.
    QVERIFY(m_countsAtStart.contains(QStringLiteral("VRN_USER=9")));
}

void TestTwoServers::sessionOnBoth_data()
{
    QTest::addColumn<int>("signInOn");
    QTest::addColumn<int>("signOutOn");
    QTest::newRow("signed out where signed in") << 0 << 0;
    QTest::newRow("signed out on the other") << 0 << 1;
    QTest::newRow("signed in on the second") << 1 << 0;
}

void TestTwoServers::sessionOnBoth()
{
    QFETCH(int, signInOn);
    QFETCH(int, signOutOn);
    const QString token = signIn(signInOn, QStringLiteral("CASHIER1"));
    QVERIFY(!token.isEmpty());

    const QJsonArray environment{"10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", "P_COMPCD=10,P_LANGCD=1"};
    // Using the token on both servers shows the session is shared, and makes the server that did
    // not issue it load the session before the sign-out.
    for (int server : {0, 1}) {
        const auto r = post(server, "OpenData", environment, token);
        QVERIFY(r);
        QVERIFY2(r->status == 200, r->body.c_str());
        QCOMPARE(rowsOf(r).size(), 3);
    }

    const auto out = post(signOutOn, "ExecProc",
                          {"10", "1", "CASHIER1", "PKG_FMAIN.PROC_DELETE_SESSION", "P_COMPCD=10,P_USERID=CASHIER1"}, token);
    QVERIFY(out);
    QVERIFY2(out->status == 200, out->body.c_str());
    QCOMPARE(json(out).value(QStringLiteral("result")).toArray().at(0), QJsonValue(true));

    // Refused at once where it signed out; the other, which has the
    // session in memory, learns of the end within the promised delay.
    const auto refused = [&](int server) {
        const auto r = post(server, "OpenData", environment, token);
        return r && r->status == 401
            && json(r).value(QStringLiteral("error")).toString().startsWith(QStringLiteral("ORA-20001: [MSG_SESSION] "));
    };
    QVERIFY(refused(signOutOn));
    const int otherServer = 1 - signOutOn;
    // Repeats the call until it is refused or the time is up; an earlier refusal passes as well.
    QTRY_VERIFY_WITH_TIMEOUT(refused(otherServer), int(SessionStore::revocationDelay.count()) + callAllowanceMs);
    QVERIFY(refused(signOutOn));
}

void TestTwoServers::writeOnOneReadOnTheOther()
{
    // The same user signs in once on each server, so the write and the read below use different
    // sessions.
    const std::array<QString, 2> tokens{signIn(0, QStringLiteral("CASHIER2")), signIn(1, QStringLiteral("CASHIER2"))};
    QVERIFY(!tokens[0].isEmpty() && !tokens[1].isEmpty());
    for (const char *pgmId : {"SY01110", "PS05190"}) {
        const auto saved = post(0, "ExecProc",
                                {"10", "1", "CASHIER2", "PKG_FMAIN.PROC_SAVE_RECENTPGM",
                                 QStringLiteral("P_COMPCD=10,P_USERID=CASHIER2,P_PGMGB=P,P_PGMID=%1,P_UPDATEID=CASHIER2,"
                                                "P_UPDATEIP=127.0.0.1").arg(QLatin1String(pgmId))},
                                tokens[0]);
        QVERIFY(saved);
        QVERIFY2(saved->status == 200, saved->body.c_str());
    }
    const auto recent = post(1, "OpenData",
                             {"10", "1", "CASHIER2", "PKG_FMAIN.PROC_OPEN_RECENTPGM",
                              "P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,P_USERID=CASHIER2"},
                             tokens[1]);
    QVERIFY(recent);
    QVERIFY2(recent->status == 200, recent->body.c_str());
    QStringList ids;
    for (const QJsonValue &row : rowsOf(recent))
        ids.append(row.toArray().at(0).toString());
    // The program saved last comes first, hence the reverse of the saving order.
    QCOMPARE(ids, (QStringList{"PS05190", "SY01110"}));
}

QTEST_GUILESS_MAIN(TestTwoServers)
#include "tst_twoservers.moc"
