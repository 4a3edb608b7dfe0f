#include "DatabaseSettings.h"
#include "ServerOptions.h"

#include <Exception.h>

#include <QTest>

using vrn::appserver::AnswerBudget;
using vrn::appserver::DatabaseSettings;
using vrn::appserver::DiskReserve;
using vrn::appserver::ServerOptions;

class TestServerOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void httpOptions_data();
    void httpOptions();
    void answerBudget_data();
    void answerBudget();
    void diskReserve_data();
    void diskReserve();
    void refused_data();
    void refused();
    void database_data();
    void database();
    void badDatabase_data();
    void badDatabase();
};

void TestServerOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("threads");

    QTest::newRow("default port") << QStringList{"--data", "/tmp/d"} << 23591 << "/tmp/d" << "" << 0;
    QTest::newRow("port") << QStringList{"--port", "8080", "--data", "d"} << 8080 << "d" << "" << 0;
    QTest::newRow("any free port") << QStringList{"--data", "d", "--port", "0"} << 0 << "d" << "" << 0;
    QTest::newRow("database and threads")
        << QStringList{"--data", "d", "--database", "postgres://u@h/db", "--threads", "4"} << 23591 << "d"
        << "postgres://u@h/db" << 4;
}

void TestServerOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, port);
    QFETCH(QString, data);
    QFETCH(QString, database);
    QFETCH(int, threads);
    args.prepend(QStringLiteral("vrn-appserver"));
    const ServerOptions o = ServerOptions::parse(args);
    QCOMPARE(o.port, port);
    QCOMPARE(o.dataDir, data);
    QCOMPARE(o.database, database);
    QCOMPARE(o.threads, threads);
}

void TestServerOptions::httpOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("ioThreads");
    QTest::addColumn<int>("queue");
    QTest::addColumn<int>("maxConnections");
    QTest::addColumn<int>("maxPerAddress");
    QTest::addColumn<QString>("tlsCert");
    QTest::addColumn<QString>("tlsKey");
    QTest::addColumn<int>("sessionsPerUser");

    QTest::newRow("defaults") << QStringList{"--data", "d"} << 2 << 256 << 2048 << 256 << "" << "" << 32;
    QTest::newRow("all set") << QStringList{"--data", "d", "--io-threads", "4", "--queue", "3", "--max-connections", "100",
                                            "--max-per-address", "5", "--tls-key", "k.pem", "--tls-cert", "c.pem",
                                            "--sessions-per-user", "1"}
                             << 4 << 3 << 100 << 5 << "c.pem" << "k.pem" << 1;
}

void TestServerOptions::httpOptions()
{
    QFETCH(QStringList, args);
    args.prepend(QStringLiteral("vrn-appserver"));
    const ServerOptions o = ServerOptions::parse(args);
    QTEST(o.ioThreads, "ioThreads");
    QTEST(o.queue, "queue");
    QTEST(o.maxConnections, "maxConnections");
    QTEST(o.maxPerAddress, "maxPerAddress");
    QTEST(o.tlsCert, "tlsCert");
    QTEST(o.tlsKey, "tlsKey");
    QTEST(o.sessionsPerUser, "sessionsPerUser");
}

void TestServerOptions::answerBudget_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("bytes");

    QTest::newRow("default") << QStringList{"--data", "d"} << AnswerBudget::defaultBytes;
    QTest::newRow("set") << QStringList{"--data", "d", "--answer-budget", "64"} << qint64(64) * 1024 * 1024;
    QTest::newRow("beyond 2 GiB") << QStringList{"--data", "d", "--answer-budget", "4096"} << qint64(4096) * 1024 * 1024;
}

void TestServerOptions::diskReserve_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("bytes");

    QTest::newRow("default") << QStringList{"--data", "d"} << DiskReserve::defaultBytes;
    QTest::newRow("set") << QStringList{"--data", "d", "--disk-reserve", "8"} << qint64(8) * 1024 * 1024;
    QTest::newRow("none") << QStringList{"--data", "d", "--disk-reserve", "0"} << qint64(0);
}

void TestServerOptions::diskReserve()
{
    QFETCH(QStringList, args);
    args.prepend(QStringLiteral("vrn-appserver"));
    QTEST(ServerOptions::parse(args).diskReserveBytes, "bytes");
}

void TestServerOptions::answerBudget()
{
    QFETCH(QStringList, args);
    args.prepend(QStringLiteral("vrn-appserver"));
    QTEST(ServerOptions::parse(args).answerBudgetBytes, "bytes");
}

void TestServerOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no data") << QStringList{"--port", "1"};
    QTest::newRow("port without value") << QStringList{"--data", "d", "--port"};
    QTest::newRow("port not a number") << QStringList{"--data", "d", "--port", "x"};
    QTest::newRow("port too big") << QStringList{"--data", "d", "--port", "65536"};
    QTest::newRow("negative port") << QStringList{"--data", "d", "--port", "-1"};
    QTest::newRow("zero threads") << QStringList{"--data", "d", "--threads", "0"};
    QTest::newRow("zero I/O threads") << QStringList{"--data", "d", "--io-threads", "0"};
    QTest::newRow("zero queue") << QStringList{"--data", "d", "--queue", "0"};
    QTest::newRow("zero connections") << QStringList{"--data", "d", "--max-connections", "0"};
    QTest::newRow("negative disk reserve") << QStringList{"--data", "d", "--disk-reserve", "-1"};
    QTest::newRow("no sessions per user") << QStringList{"--data", "d", "--sessions-per-user", "0"};
    QTest::newRow("answer budget too small") << QStringList{"--data", "d", "--answer-budget", "1"};
    QTest::newRow("answer budget not a number") << QStringList{"--data", "d", "--answer-budget", "lots"};
    QTest::newRow("per address not a number") << QStringList{"--data", "d", "--max-per-address", "many"};
    QTest::newRow("certificate without key") << QStringList{"--data", "d", "--tls-cert", "c.pem"};
    QTest::newRow("key without certificate") << QStringList{"--data", "d", "--tls-key", "k.pem"};
    QTest::newRow("unknown") << QStringList{"--data", "d", "--verbose", "1"};
    QTest::newRow("help") << QStringList{"--help"};
}

void TestServerOptions::refused()
{
    QFETCH(QStringList, args);
    args.prepend(QStringLiteral("vrn-appserver"));
    try {
        ServerOptions::parse(args);
        QFAIL("accepted");
    } catch (const vrn::Exception &e) {
        QVERIFY(e.message().contains(QStringLiteral("usage: vrn-appserver")));
    }
}

void TestServerOptions::database_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("options");

    QTest::newRow("url") << "postgres://pos:secret@db.local:5433/vrn" << "QPSQL" << "db.local" << 5433 << "vrn" << "pos"
                         << "secret" << "";
    QTest::newRow("url default port") << "postgresql://pos@db.local/vrn" << "QPSQL" << "db.local" << 5432 << "vrn"
                                      << "pos" << "" << "";
    QTest::newRow("url escaped password") << "postgres://pos:p%40ss%3Aw@h/vrn" << "QPSQL" << "h" << 5432 << "vrn"
                                          << "pos" << "p@ss:w" << "";
    QTest::newRow("url options") << "postgres://u:p@h/vrn?connect_timeout=3&sslmode=require" << "QPSQL" << "h" << 5432
                                 << "vrn" << "u" << "p" << "connect_timeout=3;sslmode=require";
    QTest::newRow("qt string") << "QPSQL:host=h;port=5434;dbname=vrn;user=u;password=p;connect_timeout=2" << "QPSQL"
                               << "h" << 5434 << "vrn" << "u" << "p" << "connect_timeout=2";
    QTest::newRow("qt string lower case driver") << "qpsql:dbname=vrn" << "QPSQL" << "" << -1 << "vrn" << "" << ""
                                                 << "";
    QTest::newRow("qt sqlite") << "QSQLITE:dbname=/tmp/x.db" << "QSQLITE" << "" << -1 << "/tmp/x.db" << "" << ""
                               << "QSQLITE_BUSY_TIMEOUT=10000";
}

void TestServerOptions::database()
{
    QFETCH(QString, text);
    const DatabaseSettings s = DatabaseSettings::fromText(text);
    QTEST(s.driver, "driver");
    QTEST(s.host, "host");
    QTEST(s.port, "port");
    QTEST(s.databaseName, "name");
    QTEST(s.user, "user");
    QTEST(s.password, "password");
    QTEST(s.connectOptions, "options");
}

void TestServerOptions::badDatabase_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("mysql url") << "mysql://u:topsecret@h/db";
    QTest::newRow("no database") << "postgres://u:topsecret@h/";
    QTest::newRow("no host") << "postgres:///db";
    QTest::newRow("qt string without dbname") << "QPSQL:host=h;password=topsecret";
    QTest::newRow("qt string item without =") << "QPSQL:dbname=d;topsecret";
    QTest::newRow("plain word") << "topsecret";
}

void TestServerOptions::badDatabase()
{
    QFETCH(QString, text);
    try {
        DatabaseSettings::fromText(text);
        QFAIL("accepted");
    } catch (const vrn::Exception &e) {
        QVERIFY2(!e.message().contains(QStringLiteral("topsecret")), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestServerOptions)
#include "tst_serveroptions.moc"
