#include "UIdleLock.h"
#include "UTickCount.h"
#include "UUnlockSecret.h"

#include <QEvent>
#include <QTest>

class TestSaleTime : public QObject
{
    Q_OBJECT

private slots:
    void elapsedSeconds_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("now");
        QTest::addColumn<quint32>("seconds");

        QTest::newRow("no time") << 5000u << 5000u << 0u;
        QTest::newRow("below half") << 0u << 1499u << 1u;
        QTest::newRow("half to even down") << 0u << 2500u << 2u;
        QTest::newRow("half to even up") << 0u << 1500u << 2u;
        QTest::newRow("half of zero") << 0u << 500u << 0u;
        QTest::newRow("above half") << 0u << 2501u << 3u;
        QTest::newRow("counter wrapped") << 0xFFFFFC18u << 1000u << 2u;
        QTest::newRow("wrapped, half to even") << 0xFFFFFFFFu << 3499u << 4u;
    }

    void elapsedSeconds()
    {
        QFETCH(quint32, start);
        QFETCH(quint32, now);
        QFETCH(quint32, seconds);
        QCOMPARE(ElapsedSeconds(start, now), seconds);
    }

    // The check runs every ten minutes: the limit ends the program at the
    // first tick whose rounded seconds exceed it.
    void saleTimeOver_data()
    {
        QTest::addColumn<quint32>("leftSecond");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("elapsedMs");
        QTest::addColumn<bool>("over");

        constexpr quint32 tick = 600000;
        QTest::newRow("1500, first tick") << 1500u << 7u << tick << false;
        QTest::newRow("1500, second tick") << 1500u << 7u << 2 * tick << false;
        QTest::newRow("1500, third tick") << 1500u << 7u << 3 * tick << true;
        QTest::newRow("1800, third tick") << 1800u << 7u << 3 * tick << false;
        QTest::newRow("1800, third tick a little late") << 1800u << 7u << 3 * tick + 499 << false;
        QTest::newRow("1800, third tick half a second late") << 1800u << 7u << 3 * tick + 500 << false;
        QTest::newRow("1800, third tick 1.5 s late") << 1800u << 7u << 3 * tick + 1500 << true;
        QTest::newRow("1800, fourth tick") << 1800u << 7u << 4 * tick << true;
        QTest::newRow("no limit") << 0u << 7u << 0xFFFFFFF0u << false;
        QTest::newRow("1500 across the wrap") << 1500u << 0xFFFF0000u << 3 * tick << true;
        QTest::newRow("1800 across the wrap") << 1800u << 0xFFFF0000u << 3 * tick << false;
    }

    void saleTimeOver()
    {
        QFETCH(quint32, leftSecond);
        QFETCH(quint32, start);
        QFETCH(quint32, elapsedMs);
        QFETCH(bool, over);
        QCOMPARE(SaleTimeOver(leftSecond, start, start + elapsedMs), over);
    }

    // What the server's remaining seconds make of the limit: a time that
    // has run out already ends the program at the first check.
    void saleLeftSecond_data()
    {
        QTest::addColumn<qint64>("serverSeconds");
        QTest::addColumn<quint32>("leftSecond");
        QTest::addColumn<bool>("overAtFirstCheck");

        QTest::newRow("an hour") << qint64(3600) << 3600u << false;
        QTest::newRow("no limit") << qint64(0) << 0u << false;
        QTest::newRow("a second ago") << qint64(-1) << 1u << true;
        QTest::newRow("a day ago") << qint64(-86400) << 1u << true;
        QTest::newRow("below 32 bits") << qint64(-0x100000000LL) << 1u << true;
        QTest::newRow("beyond 32 bits") << qint64(0x100000005LL) << 0xFFFFFFFFu << false;
    }

    void saleLeftSecond()
    {
        QFETCH(qint64, serverSeconds);
        QFETCH(quint32, leftSecond);
        QFETCH(bool, overAtFirstCheck);
        QCOMPARE(SaleLeftSecond(serverSeconds), leftSecond);
        QCOMPARE(SaleTimeOver(SaleLeftSecond(serverSeconds), 7u, 7u + 600000), overAtFirstCheck);
    }

    // The program ends at the first ten-minute check that finds the time
    // over, not when the time is up.
    void saleEndDelay_data()
    {
        QTest::addColumn<quint32>("leftSecond");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("elapsedMs");
        QTest::addColumn<qint64>("delay");

        constexpr qint64 tick = 600000;
        QTest::newRow("six minutes, at the warning") << 360u << 7u << 60000u << tick - 60000;
        QTest::newRow("1500, from the start") << 1500u << 7u << 0u << 3 * tick;
        QTest::newRow("1800 is not over at the third check") << 1800u << 7u << 1500000u << 4 * tick - 1500000;
        QTest::newRow("1799 is") << 1799u << 7u << 1500000u << 3 * tick - 1500000;
        QTest::newRow("run out already") << 1u << 7u << 0u << tick;
        QTest::newRow("past the check") << 360u << 7u << 700000u << qint64(0);
        QTest::newRow("across the wrap") << 360u << 0xFFFFFF00u << 60000u << tick - 60000;
        QTest::newRow("no limit") << 0u << 7u << 0u << qint64(-1);
        QTest::newRow("the longest limit") << 0xFFFFFFFFu << 0u << 0u << qint64(7158279) * tick;
    }

    void saleEndDelay()
    {
        QFETCH(quint32, leftSecond);
        QFETCH(quint32, start);
        QFETCH(quint32, elapsedMs);
        QFETCH(qint64, delay);
        QCOMPARE(SaleEndDelay(leftSecond, start, start + elapsedMs, 600000), delay);
    }

    void saleWarningDelay_data()
    {
        QTest::addColumn<quint32>("leftSecond");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("elapsedMs");
        QTest::addColumn<qint64>("delay");

        QTest::newRow("an hour, from the start") << 3600u << 100u << 0u << qint64(3300000);
        QTest::newRow("an hour, ten minutes on") << 3600u << 100u << 600000u << qint64(2700000);
        QTest::newRow("at the warning") << 3600u << 100u << 3300000u << qint64(0);
        QTest::newRow("after the warning") << 3600u << 100u << 3400000u << qint64(0);
        QTest::newRow("less than the warning") << 200u << 100u << 0u << qint64(0);
        QTest::newRow("time is up") << 3600u << 100u << 3600000u << qint64(-1);
        QTest::newRow("no limit") << 0u << 100u << 0u << qint64(-1);
        QTest::newRow("across the wrap") << 3600u << 0xFFFFFF00u << 600000u << qint64(2700000);
        QTest::newRow("longer than a timer holds") << 0xFFFFFFFFu << 0u << 0u
                                                   << qint64(0xFFFFFFFFu) * 1000 - 300000;
    }

    void saleWarningDelay()
    {
        QFETCH(quint32, leftSecond);
        QFETCH(quint32, start);
        QFETCH(quint32, elapsedMs);
        QFETCH(qint64, delay);
        QCOMPARE(SaleWarningDelay(leftSecond, start, start + elapsedMs, 300), delay);
    }

    void unlockSecret_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");

        QTest::newRow("same") << "s3cret!" << "s3cret!" << true;
        QTest::newRow("other") << "s3cret!" << "s3cret?" << false;
        QTest::newRow("case counts") << "s3cret!" << "S3CRET!" << false;
        QTest::newRow("prefix") << "s3cret!" << "s3cret" << false;
        QTest::newRow("empty entry") << "s3cret!" << "" << false;
        QTest::newRow("Korean") << QStringLiteral("비밀번호") << QStringLiteral("비밀번호") << true;
        QTest::newRow("empty password, empty entry") << "" << "" << true;
        QTest::newRow("empty password, some entry") << "" << "x" << false;
    }

    void unlockSecret()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(TUnlockSecret::Derive(password).Matches(typed), matches);
    }

    void unlockSecretSaltPerDerivation()
    {
        const TUnlockSecret first = TUnlockSecret::Derive(QStringLiteral("1234"));
        const TUnlockSecret second = TUnlockSecret::Derive(QStringLiteral("1234"));
        QCOMPARE(first.Salt().size(), 16);
        QVERIFY(first.Salt() != second.Salt());
        QVERIFY(first.Matches(QStringLiteral("1234")));
        QVERIFY(second.Matches(QStringLiteral("1234")));
    }

    // Without a sign-in there is no password: only an empty entry unlocks.
    void defaultUnlockSecret()
    {
        const TUnlockSecret none;
        QVERIFY(none.Matches(QString()));
        QVERIFY(!none.Matches(QStringLiteral("1234")));
    }

    void inputEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("input");

        QTest::newRow("key press") << int(QEvent::KeyPress) << true;
        QTest::newRow("mouse press") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("mouse move") << int(QEvent::MouseMove) << true;
        QTest::newRow("wheel") << int(QEvent::Wheel) << true;
        QTest::newRow("touch") << int(QEvent::TouchBegin) << true;
        QTest::newRow("paint") << int(QEvent::Paint) << false;
        QTest::newRow("timer") << int(QEvent::Timer) << false;
        QTest::newRow("key release") << int(QEvent::KeyRelease) << false;
    }

    void inputEvents()
    {
        QFETCH(int, type);
        QFETCH(bool, input);
        QCOMPARE(TIdleLock::IsInputEvent(type), input);
    }
};

QTEST_GUILESS_MAIN(TestSaleTime)
#include "tst_saletime.moc"
