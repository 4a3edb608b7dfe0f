#include "DatabaseSettings.h"
#include "ServerOptions.h"

#include <Exception.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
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
    void ioThreadsByProcessors_data();
    void ioThreadsByProcessors();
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
    void configFile_data();
    void configFile();
    void configRefused_data();
    void configRefused();
    void shippedConfig();
    void shippedConfigDefaults();

private:
    QTemporaryDir m_dir;
    // The text as a file of m_dir; its path.
    QString writeFile(const QString &name, const QByteArray &text);
};

QString TestServerOptions::writeFile(const QString &name, const QByteArray &text)
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return {};
    return f.fileName();
}

void TestServerOptions::configFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("demoData");
    QTest::addColumn<int>("stopDeadline");

    QTest::newRow("file only") << QByteArray("port = 8080\ndata = /var/lib/x\n") << QStringList{} << 8080 << "/var/lib/x"
                               << "" << true << 30;
    QTest::newRow("comments, blanks and spaces")
        << QByteArray("# port = 1\n\n   \n\tport=9\t\n  # data = no\ndata =  d  \r\n") << QStringList{} << 9 << "d" << ""
        << true << 30;
    QTest::newRow("command line wins") << QByteArray("port = 8080\ndata = f\ndemo-data = no\n")
                                       << QStringList{"--port", "7", "--demo-data", "yes"} << 7 << "f" << "" << true << 30;
    QTest::newRow("command line before --config wins too")
        << QByteArray("data = f\nstop-deadline = 5\n") << QStringList{"--data", "c", "--stop-deadline", "9"} << 23591
        << "c" << "" << true << 9;
    QTest::newRow("later line wins") << QByteArray("data = a\ndata = b\n") << QStringList{} << 23591 << "b" << "" << true
                                     << 30;
    QTest::newRow("value with =") << QByteArray("data = d\ndatabase = QPSQL:host=h;dbname=v\n") << QStringList{} << 23591
                                  << "d" << "QPSQL:host=h;dbname=v" << true << 30;
    QTest::newRow("empty value") << QByteArray("data = d\ndatabase =\ndemo-data = no\nstop-deadline = 1\n") << QStringList{}
                                 << 23591 << "d" << "" << false << 1;
}

void TestServerOptions::configFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, args);
    const QString path = writeFile(QStringLiteral("server.conf"), file);
    QVERIFY(!path.isEmpty());
    // --config in the middle: the options on both sides of it win.
    const qsizetype middle = args.size() / 2 / 2 * 2;
    args.insert(middle, QStringLiteral("--config"));
    args.insert(middle + 1, path);
    args.prepend(QStringLiteral("vrn-appserver"));
    const ServerOptions o = ServerOptions::parse(args);
    QTEST(o.port, "port");
    QTEST(o.dataDir, "data");
    QTEST(o.database, "database");
    QTEST(o.demoData, "demoData");
    QTEST(o.stopDeadlineSeconds, "stopDeadline");
}

void TestServerOptions::configRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const QStringList config{"--config", "FILE"};
    QTest::newRow("unknown option") << QByteArray("data = d\nverbose = 1\n") << config << "server.conf:2: no option verbose";
    QTest::newRow("option with dashes") << QByteArray("--port = 1\n") << config << "server.conf:1: no option --port";
    QTest::newRow("config in the file") << QByteArray("config = other.conf\n") << config << "server.conf:1: no option config";
    QTest::newRow("notify in the file") << QByteArray("notify = 10 U 0 hi\n") << config << "server.conf:1: no option notify";
    QTest::newRow("line without =") << QByteArray("data = d\n\nport 80\n") << config << "server.conf:3: not a line";
    QTest::newRow("no name") << QByteArray("= 80\n") << config << "server.conf:1: not a line";
    QTest::newRow("bad number") << QByteArray("data = d\nport = eighty\n") << config << "--port takes a number";
    QTest::newRow("bad demo data") << QByteArray("data = d\ndemo-data = maybe\n") << config << "--demo-data takes yes or no";
    QTest::newRow("zero stop deadline") << QByteArray("data = d\nstop-deadline = 0\n") << config
                                        << "--stop-deadline takes a number";
    QTest::newRow("certificate without key") << QByteArray("data = d\ntls-cert = c.pem\n") << config
                                             << "--tls-cert and --tls-key go together";
    QTest::newRow("missing file") << QByteArray() << QStringList{"--config", "missing.conf"}
                                  << "Cannot read the configuration file";
    QTest::newRow("without a file") << QByteArray("data = d\n") << QStringList{"--data", "d", "--config"}
                                    << "--config without a file";
    QTest::newRow("twice") << QByteArray("data = d\n") << QStringList{"--config", "FILE", "--config", "FILE"}
                           << "--config is given twice";
}

void TestServerOptions::configRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString path = writeFile(QStringLiteral("server.conf"), file);
    QVERIFY(!path.isEmpty());
    args.replaceInStrings(QStringLiteral("FILE"), path);
    args.replaceInStrings(QStringLiteral("missing.conf"), m_dir.filePath(QStringLiteral("missing.conf")));
    args.prepend(QStringLiteral("vrn-appserver"));
    try {
        ServerOptions::parse(args);
        QFAIL("accepted");
    } catch (const vrn::Exception &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// The file that the package installs under /etc names every option that
// the usage text names, and starts a server without the demo data.
void TestServerOptions::shippedConfig()
{
    QFile shipped(QStringLiteral(VRN_SHIPPED_CONFIG));
    QVERIFY(shipped.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(shipped.readAll());
    const QRegularExpression usageOption(QStringLiteral("^  --([a-z-]+) "), QRegularExpression::MultilineOption);
    int named = 0;
    for (const QRegularExpressionMatch &m : usageOption.globalMatch(ServerOptions::usage())) {
        const QString name = m.captured(1);
        if (name == QLatin1String("config") || name == QLatin1String("notify"))
            continue;
        ++named;
        const QRegularExpression line(QStringLiteral("^(# )?%1 =").arg(QRegularExpression::escape(name)),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(text).hasMatch(), qPrintable(name));
    }
    QVERIFY(named >= 15);
    const ServerOptions o = ServerOptions::parse({QStringLiteral("vrn-appserver"), QStringLiteral("--config"), shipped.fileName()});
    QCOMPARE(o.dataDir, QStringLiteral("/var/lib/vrn-appserver"));
    QCOMPARE(o.demoData, false);
    QVERIFY(o.tlsCert.isEmpty());
}

// Each "# name = value" line of the shipped file shows the default.
void TestServerOptions::shippedConfigDefaults()
{
    QFile shipped(QStringLiteral(VRN_SHIPPED_CONFIG));
    QVERIFY(shipped.open(QIODevice::ReadOnly | QIODevice::Text));
    const QRegularExpression commented(QStringLiteral("^# ([a-z-]+ = \\S.*)$"), QRegularExpression::MultilineOption);
    QByteArray defaults("data = d\n");
    int shown = 0;
    for (const QRegularExpressionMatch &m : commented.globalMatch(QString::fromUtf8(shipped.readAll()))) {
        defaults += m.captured(1).toUtf8() + '\n';
        ++shown;
    }
    QVERIFY(shown >= 10);
    const QString path = writeFile(QStringLiteral("defaults.conf"), defaults);
    QVERIFY(!path.isEmpty());
    const ServerOptions o = ServerOptions::parse({QStringLiteral("vrn-appserver"), QStringLiteral("--config"), path});
    const ServerOptions d = ServerOptions::parse({QStringLiteral("vrn-appserver"), QStringLiteral("--data"), QStringLiteral("d")});
    QCOMPARE(o.port, d.port);
    QCOMPARE(o.ioThreads, d.ioThreads);
    QCOMPARE(o.queue, d.queue);
    QCOMPARE(o.maxConnections, d.maxConnections);
    QCOMPARE(o.maxPerAddress, d.maxPerAddress);
    QCOMPARE(o.sessionsPerUser, d.sessionsPerUser);
    QCOMPARE(o.answerBudgetBytes, d.answerBudgetBytes);
    QCOMPARE(o.diskReserveBytes, d.diskReserveBytes);
    QCOMPARE(o.demoData, d.demoData);
    QCOMPARE(o.stopDeadlineSeconds, d.stopDeadlineSeconds);
}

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

    QTest::newRow("defaults") << QStringList{"--data", "d"} << 0 << 256 << 2048 << 256 << "" << "" << 32;
    QTest::newRow("all set") << QStringList{"--data", "d", "--io-threads", "4", "--queue", "3", "--max-connections", "100",
                                            "--max-per-address", "5", "--tls-key", "k.pem", "--tls-cert", "c.pem",
                                            "--sessions-per-user", "1"}
                             << 4 << 3 << 100 << 5 << "c.pem" << "k.pem" << 1;
}

void TestServerOptions::ioThreadsByProcessors_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("ioThreads");
    QTest::newRow("unknown processors") << 0 << 0 << 2;
    QTest::newRow("one processor") << 0 << 1 << 2;
    QTest::newRow("fifteen") << 0 << 15 << 15;
    QTest::newRow("many") << 0 << 128 << 16;
    QTest::newRow("set below") << 1 << 15 << 1;
    QTest::newRow("set above") << 40 << 15 << 40;
}

void TestServerOptions::ioThreadsByProcessors()
{
    QFETCH(int, option);
    QFETCH(int, processors);
    QTEST(ServerOptions::ioThreadsFor(option, processors), "ioThreads");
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
    QTest::newRow("negative I/O threads") << QStringList{"--data", "d", "--io-threads", "-1"};
    QTest::newRow("too many I/O threads") << QStringList{"--data", "d", "--io-threads", "65"};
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
