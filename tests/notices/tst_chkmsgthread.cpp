#include "DataSet.h"
#include "NoticeStandIn.h"
#include "SqlConnection.h"
#include "UChkMsgThread.h"
#include "UShellMessages.h"
#include "WindowMessages.h"

#include "Exception.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// These names are also the keys of the server's tables and the first word of its recorded calls.
const QString kMsg = QStringLiteral("PKG_FSY01010.PROC_OPEN_MSG");
const QString kAlarm = QStringLiteral("PKG_FSY01010.PROC_OPEN_ALRAM");
const QString kBoard = QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD");

// In ascending order, so s4 is later than every stamp used in the first checks.
const QString s1 = QStringLiteral("2026-12-01 09:00:00");
const QString s2 = QStringLiteral("2026-12-01 10:00:00");
const QString s3 = QStringLiteral("2026-12-01 11:00:00");
const QString s4 = QStringLiteral("2026-12-02 08:00:00");

// The main window's side: the slots, their lock and the 0x419 it is told of.
class TMainSide : public QObject, public vrn::WindowMessageHandler
{
public:
    TMainSide() { Handle = vrn::registerWindow(this, this); }
    ~TMainSide() override { vrn::unregisterWindow(Handle); }

    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam, vrn::LParam) override
    {
        // Other messages are not counted, so Notices equals the number of checks reported to the
        // window.
        if (message == ShellMessage::Notice)
            ++Notices;
        return 0;
    }

    // Hands out addresses of members, not copies, so this object must outlive the thread that gets
    // them.
    TNoticeSlots Slots() { return {&Lock, &UnreadCnt, &NewTrdCnt, &ThreadData}; }
    QList<int> Unread()
    {
        QMutexLocker locker(&Lock);
        return {UnreadCnt[0], UnreadCnt[1], UnreadCnt[2]};
    }
    QList<int> News()
    {
        QMutexLocker locker(&Lock);
        return {NewTrdCnt[0], NewTrdCnt[1], NewTrdCnt[2]};
    }
    // Rows handed over per kind, -1 for null.
    QList<int> Rows()
    {
        QMutexLocker locker(&Lock);
        QList<int> rows;
        for (const QVariant &data : ThreadData)
            rows.append(data.isNull() ? -1 : data.value<vrn::DataSet>().recordCount());
        return rows;
    }

    vrn::WindowHandle Handle = 0;
    int Notices = 0;
    QMutex Lock;
    // Index 0 is for messages, 1 for alarms and 2 for the board, in all three arrays.
    int UnreadCnt[3] = {0, 0, 0};
    int NewTrdCnt[3] = {0, 0, 0};
    QVariant ThreadData[3];
};

// Sets up everything before the thread can start. With the default interval of ten minutes a
// started thread makes one check within a test; a test that needs a second one passes a shorter
// interval.
std::unique_ptr<TChkMsgThread> NewThread(TNoticeStandIn &server, TMainSide &main, const QString &userGB,
                                         int interval = 600000)
{
    auto thread = std::make_unique<TChkMsgThread>(QStringLiteral("127.0.0.1"), QString::number(server.port()));
    thread->SetCompCD(QStringLiteral("10"));
    thread->SetLangCD(QStringLiteral("1"));
    thread->SetUserID(QStringLiteral("CASHIER1"));
    thread->SetUserGB(userGB);
    thread->SetShopCD(QStringLiteral("S001"));
    thread->SetInterval(interval);
    thread->SetNoticeSlots(main.Slots());
    thread->SetNotifyWindow(main.Handle);
    // The server records this as the last word of each call, which shows that the session is sent
    // along.
    thread->Connection()->setSessionToken(QStringLiteral("tok1"));
    return thread;
}

} // namespace

class TestChkMsgThread : public QObject
{
    Q_OBJECT

private slots:
    void kindsOfUser_data()
    {
        QTest::addColumn<QString>("userGB");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QList<int>>("rows");

        const QString msg = kMsg + QStringLiteral(" P_COMPCD=10,P_RECVID=CASHIER1 tok1");
        const QString alarm = kAlarm + QStringLiteral(" P_COMPCD=10,P_TARGETID=CASHIER1 tok1");
        const QString board = kBoard
            + QStringLiteral(" P_COMPCD=10,P_BOARDTYPE=1,P_BOARDKIND=2,P_PWRCD1=S001,P_PWRCD2=S001,P_USERID=CASHIER1 tok1");
        // A "P" user's alarms are counted but never handed over.
        QTest::newRow("P: the board too, alarms without rows") << "P" << QStringList{msg, alarm, board}
                                                               << QList<int>{2, -1, 2};
        QTest::newRow("E: never the board") << "E" << QStringList{msg, alarm} << QList<int>{2, 2, -1};
    }

    void kindsOfUser()
    {
        QFETCH(QString, userGB);
        TNoticeStandIn server;
        // Each table has one row with read count 0 and one with 1. Unread and news are therefore
        // 1, while the rows handed over are 2, because the read row goes along.
        for (const QString &proc : {kMsg, kAlarm, kBoard})
            server.setRows(proc, {{0, s1}, {1, s2}});
        TMainSide main;
        auto thread = NewThread(server, main, userGB);

        thread->Check();
        QTEST(server.calls(), "calls");
        const bool board = userGB == u"P";
        QCOMPARE(main.Unread(), (QList<int>{1, 1, board ? 1 : 0}));
        QCOMPARE(main.News(), (QList<int>{1, 1, board ? 1 : 0}));
        QTEST(main.Rows(), "rows");
        // The connection does not stay open between checks.
        QVERIFY(!thread->Connection()->connected());
        QTRY_COMPARE(main.Notices, 1);
    }

    // The slots of three checks in a row, the third after one unread
    // message was restamped.
    void restampedRows()
    {
        TNoticeStandIn server;
        TMainSide main;
        auto thread = NewThread(server, main, QStringLiteral("E"));
        // Three unread rows and a read one. In the first check every unread row is news, so unread
        // and news are 3 and the whole table of 4 rows is handed over.
        server.setRows(kMsg, {{0, s1}, {0, s2}, {0, s2}, {1, s3}});

        thread->Check();
        QCOMPARE(main.Unread()[0], 3);
        QCOMPARE(main.News()[0], 3);
        QCOMPARE(main.Rows()[0], 4);
        // Unchanged rows are still unread but no longer news, and the rows slot goes back to null.
        thread->Check();
        QCOMPARE(main.Unread()[0], 3);
        QCOMPARE(main.News()[0], 0);
        QCOMPARE(main.Rows()[0], -1);
        // One unread row moves from s2 to s4. That makes one piece of news, yet all 4 rows are
        // handed over again.
        server.setRows(kMsg, {{0, s1}, {0, s4}, {0, s2}, {1, s3}});
        thread->Check();
        QCOMPARE(main.News()[0], 1);
        QCOMPARE(main.Rows()[0], 4);
        thread->Check();
        QCOMPARE(main.News()[0], 0);
        // Every check sends a notice, also the second and fourth, which found no news.
        QTRY_COMPARE(main.Notices, 4);
    }

    // Waiting ten minutes between checks: the stop must wake the wait, or
    // the test runs out of its time.
    void stopWhileWaiting()
    {
        TNoticeStandIn server;
        TMainSide main;
        auto thread = NewThread(server, main, QStringLiteral("E"));
        thread->start();
        // The notice marks the end of the first check, so the stop below falls into the waiting
        // time.
        QTRY_COMPARE(main.Notices, 1);
        thread->TerminateThread();
        QVERIFY(thread->isFinished());
        QVERIFY(!thread->Connection());
        QCOMPARE(server.procedures(), (QStringList{kMsg, kAlarm}));
    }

    // A stop during a call ends it rather than wait for the server, however
    // slowly it answers; nothing is stored or posted after the stop.
    void stopDuringCheck_data()
    {
        QTest::addColumn<bool>("trickling");
        QTest::newRow("server silent") << false;
        QTest::newRow("server sending a byte at a time") << true;
    }

    void stopDuringCheck()
    {
        QFETCH(bool, trickling);
        TNoticeStandIn server;
        TMainSide main;
        auto thread = NewThread(server, main, QStringLiteral("E"));
        thread->Connection()->params().setValue(QStringLiteral("ReadTimeout"), QStringLiteral("5"));
        if (trickling)
            server.trickle(kMsg);
        else
            server.hold(kMsg);
        thread->start();
        QTRY_COMPARE(server.procedures(), QStringList{kMsg});

        QElapsedTimer stopping;
        stopping.start();
        QVERIFY(thread->TerminateThread());
        QVERIFY2(stopping.elapsed() < TChkMsgThread::StopTime, qPrintable(QString::number(stopping.elapsed())));
        QVERIFY(thread->isFinished());
        QVERIFY(!thread->Connection());
        QCOMPARE(server.procedures(), QStringList{kMsg});
        QCOMPARE(main.Unread(), (QList<int>{0, 0, 0}));
        QCoreApplication::processEvents();
        QCOMPARE(main.Notices, 0);
    }

    // An answer that keeps coming a byte at a time ends the check at its
    // time, not at the read time-out, which counts from the last byte.
    void checkTime()
    {
        TNoticeStandIn server;
        TMainSide main;
        auto thread = NewThread(server, main, QStringLiteral("E"));
        thread->Connection()->params().setValue(QStringLiteral("ReadTimeout"), QStringLiteral("5"));
        thread->SetCheckTime(1000);
        server.trickle(kMsg);

        QElapsedTimer checking;
        checking.start();
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, thread->Check());
        QVERIFY2(checking.elapsed() < 2500, qPrintable(QString::number(checking.elapsed())));
        QVERIFY(!thread->Connection()->connected());
        QCOMPARE(server.procedures(), QStringList{kMsg});
        QCoreApplication::processEvents();
        QCOMPARE(main.Notices, 0);
    }

    // Stopping a thread that never ran must return, drop the connection and make no call.
    void stopBeforeStart()
    {
        TNoticeStandIn server;
        TMainSide main;
        auto thread = NewThread(server, main, QStringLiteral("P"));
        thread->TerminateThread();
        QVERIFY(!thread->Connection());
        QVERIFY(server.calls().isEmpty());
    }

    void failure_data()
    {
        // Empty: the server drops every connection.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QList<int>>("unread");

        // The kinds counted before the failure keep their new values, the
        // others those of the first check.
        QTest::newRow("connection dropped") << "" << QList<int>{1, 1, 1};
        QTest::newRow("message procedure fails") << kMsg << QList<int>{1, 1, 1};
        QTest::newRow("alarm procedure fails") << kAlarm << QList<int>{2, 1, 1};
        QTest::newRow("board procedure fails") << kBoard << QList<int>{2, 2, 1};
    }

    // A failed check posts nothing and shows nothing; the next interval
    // checks again, and once the server answers the counts go on.
    void failure()
    {
        QFETCH(QString, failing);
        auto server = std::make_unique<TNoticeStandIn>();
        const int port = server->port();
        for (const QString &proc : {kMsg, kAlarm, kBoard})
            server->setRows(proc, {{0, s1}});
        TMainSide main;
        auto thread = NewThread(*server, main, QStringLiteral("P"), 200);
        thread->start();
        QTRY_COMPARE(main.Notices, 1);

        if (failing.isEmpty()) {
            server.reset();
            QTcpServer dropping;
            QVERIFY(dropping.listen(QHostAddress::LocalHost, quint16(port)));
            int dropped = 0;
            connect(&dropping, &QTcpServer::newConnection, &dropping, [&] {
                while (QTcpSocket *socket = dropping.nextPendingConnection()) {
                    socket->abort();
                    socket->deleteLater();
                    ++dropped;
                }
            });
            QTRY_VERIFY(dropped >= 2);
            dropping.close();
            server = std::make_unique<TNoticeStandIn>(port);
            QCOMPARE(server->port(), port);
        } else {
            const qsizetype firstCheck = server->calls().size();
            for (const QString &proc : {kMsg, kAlarm, kBoard})
                server->setRows(proc, {{0, s1}, {0, s2}});
            server->setFailing(failing);
            QTRY_VERIFY(server->procedures().mid(firstCheck).count(failing) >= 2);
        }
        QVERIFY(thread->isRunning());
        QTEST(main.Unread(), "unread");
        QCoreApplication::processEvents();
        QCOMPARE(main.Notices, 1);

        for (const QString &proc : {kMsg, kAlarm, kBoard})
            server->setRows(proc, {{0, s1}, {0, s2}, {0, s3}});
        server->setFailing(QString());
        QTRY_COMPARE(main.Unread(), (QList<int>{3, 3, 3}));
        QTRY_VERIFY(main.Notices >= 2);
        QVERIFY(thread->TerminateThread());
    }
};

QTEST_GUILESS_MAIN(TestChkMsgThread)
#include "tst_chkmsgthread.moc"
