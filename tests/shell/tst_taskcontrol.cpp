#include "DataSet.h"
#include "Exception.h"
#include "NameValueList.h"
#include "UTaskControl.h"

#include <QTest>

using vrn::FieldType;

// Reading the answer of the task control check: the always-allowed programs
// from the output parameter P_EXPGMID, the pending task from the first row.
class TestTaskControl : public QObject
{
    Q_OBJECT

private:
    static QString output(const QString &exPgmId, const QString &other = QString())
    {
        vrn::NameValueList list;
        list.setValue(QStringLiteral("P_OTHER"), other);
        list.setValue(QStringLiteral("P_EXPGMID"), exPgmId);
        return list.commaText();
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QVariantList>("row"); // TASKCNT, PGMID, TASKNM; empty: no row
        QTest::addColumn<QStringList>("always");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("taskName");

        const QVariantList noTask{0, QStringLiteral("PS02010"), QStringLiteral("재고 실사")};
        const QVariantList task{2, QStringLiteral("PS02010\r\nPS05190"), QStringLiteral("재고 실사")};
        QTest::newRow("two programs always allowed, quoted as one entry")
            << output(QStringLiteral("SY01010,SY03030")) << noTask << QStringList{"SY01010", "SY03030"} << false
            << QStringList{} << QString();
        QTest::newRow("one program beside other output")
            << output(QStringLiteral("SY01010"), QStringLiteral("x y")) << noTask << QStringList{"SY01010"} << false
            << QStringList{} << QString();
        QTest::newRow("no P_EXPGMID") << QStringLiteral("P_OTHER=1") << noTask << QStringList{} << false
                                      << QStringList{} << QString();
        QTest::newRow("empty output") << QString() << noTask << QStringList{} << false << QStringList{} << QString();
        QTest::newRow("pending task: PGMID as lines")
            << output(QStringLiteral("SY01010,SY03030")) << task << QStringList{"SY01010", "SY03030"} << true
            << QStringList{"PS02010", "PS05190"} << QStringLiteral("재고 실사");
        QTest::newRow("pending task with one program and bare line feeds")
            << output(QString()) << QVariantList{1, QStringLiteral("PS05165\nSY03070\n"), QStringLiteral("마감")}
            << QStringList{} << true << QStringList{"PS05165", "SY03070"} << QStringLiteral("마감");
        QTest::newRow("negative count: nothing pending")
            << output(QString()) << QVariantList{-1, QStringLiteral("PS02010"), QStringLiteral("x")} << QStringList{}
            << false << QStringList{} << QString();
        QTest::newRow("no row: nothing pending") << output(QStringLiteral("SY01010")) << QVariantList{}
                                                 << QStringList{"SY01010"} << false << QStringList{} << QString();
    }

    void read()
    {
        QFETCH(QString, output);
        QFETCH(QVariantList, row);
        QFETCH(QStringList, always);
        QFETCH(bool, pending);
        QFETCH(QStringList, allowed);
        QFETCH(QString, taskName);

        QList<vrn::DataRow> rows;
        if (!row.isEmpty())
            rows.append(row);
        vrn::DataSet dataSet({{QStringLiteral("TASKCNT"), FieldType::Integer},
                              {QStringLiteral("PGMID"), FieldType::String},
                              {QStringLiteral("TASKNM"), FieldType::String}},
                             rows);
        dataSet.open();
        const TTaskControl control = TTaskControl::Read(output, dataSet);
        QCOMPARE(control.AllowedAlways, always);
        QCOMPARE(control.Pending, pending);
        QCOMPARE(control.AllowedPending, allowed);
        QCOMPARE(control.TaskName, taskName);
    }

    void missingColumnRaises()
    {
        vrn::DataSet dataSet({{QStringLiteral("TASKCNT"), FieldType::Integer}}, {{2}});
        dataSet.open();
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, TTaskControl::Read(QString(), dataSet));
    }
};

QTEST_GUILESS_MAIN(TestTaskControl)
#include "tst_taskcontrol.moc"
