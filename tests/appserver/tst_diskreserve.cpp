#include "DiskReserve.h"

#include <QTemporaryDir>
#include <QTest>

using vrn::appserver::DiskReserve;

// The room kept free on the data folder's disk, against what the file
// system reports free.
class TestDiskReserve : public QObject
{
    Q_OBJECT

private slots:
    void room_data();
    void room();
};

void TestDiskReserve::room_data()
{
    QTest::addColumn<int>("reserve");
    QTest::addColumn<bool>("hasRoom");
    // -1: more than is free, 1: a byte, 0: no reserve.
    QTest::newRow("no reserve") << 0 << true;
    QTest::newRow("a byte") << 1 << true;
    QTest::newRow("more than is free") << -1 << false;
}

void TestDiskReserve::room()
{
    QFETCH(int, reserve);
    QFETCH(bool, hasRoom);
    QTemporaryDir dir;
    const qint64 free = DiskReserve(dir.path(), 0).freeBytes();
    QVERIFY2(free > 0, qPrintable(QString::number(free)));
    const qint64 bytes = reserve < 0 ? free + (qint64(1) << 40) : reserve;
    QCOMPARE(DiskReserve(dir.path(), bytes).hasRoom(), hasRoom);
}

QTEST_GUILESS_MAIN(TestDiskReserve)
#include "tst_diskreserve.moc"
