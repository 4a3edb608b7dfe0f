/*
 * Drives TransferPace with made-up times and checks the deadline it reports after the start and
 * after each step. Each data row gives the steps as parallel lists, and its deadlines hold one
 * entry more than its steps. Since the times are passed in, nothing waits and the results do not
 * depend on the machine's speed.
 */
#include "TransferPace.h"

#include <QTest>

using vrn::appserver::TransferPace;
using Clock = TransferPace::Clock;

class TestTransferPace : public QObject
{
    Q_OBJECT

private slots:
    void deadlines_data();
    void deadlines();
};

void TestTransferPace::deadlines_data()
{
    // 1000 bytes a second over windows of one second. After the start at 0
    // and after each step (at ms, bytes), the deadline in ms; -1: none.
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("stepMs");
    QTest::addColumn<QList<int>>("stepBytes");
    QTest::addColumn<QList<int>>("deadlines");

    // 600 + 400 bytes meet the quota at 700 ms, so the deadline moves to 1700; the 999 after that
    // fall one short and leave it there.
    QTest::newRow("quota met opens the next window") << 5000 << QList<int>{300, 700, 1500} << QList<int>{600, 400, 999}
                                                     << QList<int>{1000, 1000, 1700, 1700};
    // The 4000 bytes at 100 ms open just one window, to 1100; the surplus is not credited.
    QTest::newRow("a fast start does not pay for a stall") << 5000 << QList<int>{100, 900} << QList<int>{4000, 10}
                                                           << QList<int>{1000, 1100, 1100};
    QTest::newRow("the rest, when less than the quota") << 300 << QList<int>{500, 900} << QList<int>{299, 1}
                                                        << QList<int>{1000, 1000, -1};
    QTest::newRow("nothing to move") << 0 << QList<int>{} << QList<int>{} << QList<int>{-1};
    QTest::newRow("more than announced") << 10 << QList<int>{200} << QList<int>{50} << QList<int>{1000, -1};
    QTest::newRow("no bytes, no new window") << 5000 << QList<int>{400, 800} << QList<int>{0, 0} << QList<int>{1000, 1000, 1000};
}

void TestTransferPace::deadlines()
{
    QFETCH(int, total);
    QFETCH(QList<int>, stepMs);
    QFETCH(QList<int>, stepBytes);
    QFETCH(QList<int>, deadlines);

    const Clock::time_point t0 = Clock::now();
    const auto at = [t0](int ms) { return t0 + std::chrono::milliseconds(ms); };
    // Maps the "no deadline" value to -1 before subtracting, so that the data rows can state it.
    const auto deadlineMs = [t0](const TransferPace &pace) {
        if (pace.deadline() == Clock::time_point::max())
            return -1;
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(pace.deadline() - t0).count());
    };

    TransferPace pace(1000, std::chrono::milliseconds(1000));
    pace.start(std::size_t(total), t0);
    QList<int> seen{deadlineMs(pace)};
    for (qsizetype i = 0; i < stepMs.size(); ++i) {
        pace.advance(std::size_t(stepBytes.at(i)), at(stepMs.at(i)));
        seen += deadlineMs(pace);
    }
    QCOMPARE(seen, deadlines);
}

QTEST_GUILESS_MAIN(TestTransferPace)
#include "tst_transferpace.moc"
