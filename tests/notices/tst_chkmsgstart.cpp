#include "AppPaths.h"
#include "FakeCommon.h"
#include "IniFile.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "UChkMsgThread.h"
#include "UMain.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The main window starts the message check thread at the end of Init with
// the signed-in user's parameters, the sign-in's session and transport and
// the interval of Config.ini.
class TestChkMsgStart : public QObject
{
    Q_OBJECT

    TAppPaths m_paths;
    // FakeCommon writes here through a pointer. It is not cleared between rows, so a ShowMsg entry
    // from one row would fail the later ones as well.
    QStringList m_log;

private slots:
    // The application name decides the directory that start() deletes with all its contents before
    // each row.
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_ERP")); }

    void start_data()
    {
        // Empty: not in Config.ini.
        QTest::addColumn<QString>("configured");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("tls");
        QTest::addColumn<QString>("caFile");

        QTest::newRow("default interval, plain") << "" << 600000 << "" << "";
        QTest::newRow("a small interval takes five seconds") << "250" << 5000 << "" << "";
        QTest::newRow("one millisecond takes five seconds") << "1" << 5000 << "" << "";
        QTest::newRow("just below five seconds") << "4999" << 5000 << "" << "";
        QTest::newRow("five seconds") << "5000" << 5000 << "" << "";
        QTest::newRow("zero takes the default") << "0" << 600000 << "" << "";
        QTest::newRow("below zero takes the default") << "-5" << 600000 << "" << "";
        QTest::newRow("not a number takes the default") << "soon" << 600000 << "" << "";
        QTest::newRow("TLS with the sign-in's authorities") << "" << 600000 << "1" << "/etc/vrn/ca.pem";
    }

    void start()
    {
        QFETCH(QString, configured);
        QFETCH(QString, tls);
        QFETCH(QString, caFile);
        QDir(m_paths.AppPath).removeRecursively();
        QDir().mkpath(m_paths.AppPath);
        if (!configured.isEmpty())
            vrn::IniFile(m_paths.AppPath + QStringLiteral("Config.ini"))
                .writeString(QStringLiteral("Set"), QStringLiteral("ChkMsgInterval"), configured);

        // A server that drops every connection: each check fails.
        QTcpServer dropping;
        QVERIFY(dropping.listen(QHostAddress::LocalHost));
        int dropped = 0;
        connect(&dropping, &QTcpServer::newConnection, &dropping, [&] {
            while (QTcpSocket *socket = dropping.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
                ++dropped;
            }
        });
        const QString port = QString::number(dropping.serverPort());

        auto *window = new TFMain(m_paths, QStringLiteral("VRN_ERP"));
        vrn::NameValueList &sys = *window->SysParamList;
        const QList<std::pair<const char *, const char *>> values{
            {"COMPCD", "10"},   {"LANGCD", "2"},          {"USERID", "ADMIN"}, {"USERGB", "E"},
            {"SHOPCD", "S009"}, {"SERVERHOST", "127.0.0.1"}, {"PGMGB", "E"}};
        for (const auto &[name, value] : values)
            sys.setValue(QLatin1String(name), QLatin1String(value));
        sys.setValue(QStringLiteral("SERVERPORT"), port);
        if (!tls.isEmpty())
            window->SQLConn->params().setValue(QStringLiteral("TLS"), tls);
        if (!caFile.isEmpty())
            window->SQLConn->params().setValue(QStringLiteral("CAFile"), caFile);
        window->SQLConn->setSessionToken(QStringLiteral("session-of-the-sign-in"));
        window->Common = new FakeCommon(&m_log);
        window->Init();

        TChkMsgThread *thread = window->FChkMsgThread;
        QVERIFY(thread);
        // The first check fails; the thread waits for the next one.
        QTRY_VERIFY(dropped >= 1);
        QVERIFY(thread->isRunning());
        QCOMPARE(thread->CompCD(), QStringLiteral("10"));
        QCOMPARE(thread->LangCD(), QStringLiteral("2"));
        QCOMPARE(thread->UserID(), QStringLiteral("ADMIN"));
        QCOMPARE(thread->UserGB(), QStringLiteral("E"));
        QCOMPARE(thread->ShopCD(), QStringLiteral("S009"));
        QTEST(thread->Interval(), "interval");
        const vrn::SqlConnection *conn = thread->Connection();
        QVERIFY(conn && conn != window->SQLConn);
        QCOMPARE(conn->sessionToken(), QStringLiteral("session-of-the-sign-in"));
        QCOMPARE(conn->params().value(QStringLiteral("HostName")), QStringLiteral("127.0.0.1"));
        QCOMPARE(conn->params().value(QStringLiteral("Port")), port);
        QCOMPARE(conn->params().value(QStringLiteral("TLS")), tls);
        QCOMPARE(conn->params().value(QStringLiteral("CAFile")), caFile);
        QVERIFY(!conn->params().value(QStringLiteral("ReadTimeout")).isEmpty());
        // A failed check shows nothing.
        QVERIFY2(m_log.filter(QStringLiteral("ShowMsg")).isEmpty(), qPrintable(m_log.join(u'|')));
        delete window;
    }
};

QTEST_MAIN(TestChkMsgStart)
#include "tst_chkmsgstart.moc"
