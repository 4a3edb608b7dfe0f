/*
 * Checks how a dataset is shown through an item model: cell text, alignment, headers and resets,
 * and also how rows are deleted during a walk. The tests build their data from stockRows, whose
 * uneven rows supply the edge cases, and hand the model a pointer to it through setDataSet. After
 * the rows are replaced, setDataSet is called again so that the model announces them.
 */
#include "DataSet.h"
#include "DataSetModel.h"
#include "Exception.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

using namespace vrn;

namespace {

// The second row has a null name and a negative quantity, and the third stops after its code, so
// both a null value and an absent one are covered. Tests refer to the columns by number, so keep
// their order.
DataSet stockRows()
{
    return DataSet({{QStringLiteral("GOODSCD"), FieldType::String},
                    {QStringLiteral("GOODSNM"), FieldType::String},
                    {QStringLiteral("STOCKQTY"), FieldType::Integer},
                    {QStringLiteral("PRICE"), FieldType::Float},
                    {QStringLiteral("SALEDT"), FieldType::DateTime}},
                   {{QStringLiteral("G001"), QStringLiteral("생수"), 12, 1234567.5,
                     QDateTime(QDate(2024, 3, 9), QTime(0, 0))},
                    {QStringLiteral("G002"), QVariant(), -3, 0.1,
                     QDateTime(QDate(2024, 12, 31), QTime(14, 5, 9))},
                    {QStringLiteral("G003")}});
}

} // namespace

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, so the German default holds for every test in
    // the class.
    void initTestCase()
    {
        // Cells must not follow the user's locale: a comma decimal separator
        // would show here.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void cellsShowTheirValueAsText_data()
    {
        // The expected text is a QVariant too, so that a case can ask for no text at all, which
        // differs from an empty string.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("text");

        QTest::newRow("text") << QVariant(QStringLiteral("테스트점")) << QVariant(QStringLiteral("테스트점"));
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        QTest::newRow("missing") << QVariant() << QVariant();
        QTest::newRow("integer") << QVariant(-42) << QVariant(QStringLiteral("-42"));
        // This is 2^53 + 1, which a double cannot hold; a detour through one would end in 992.
        QTest::newRow("large integer") << QVariant(qlonglong(9007199254740993LL))
                                       << QVariant(QStringLiteral("9007199254740993"));
        QTest::newRow("fraction") << QVariant(1234567.5) << QVariant(QStringLiteral("1234567.5"));
        QTest::newRow("shortest digits") << QVariant(0.1) << QVariant(QStringLiteral("0.1"));
        QTest::newRow("whole float") << QVariant(15000.0) << QVariant(QStringLiteral("15000"));
        // 1e20 is beyond the 64-bit integer range, so the digits cannot come from a cast to
        // qlonglong.
        QTest::newRow("large float, no exponent")
            << QVariant(1e20) << QVariant(QStringLiteral("100000000000000000000"));
        QTest::newRow("date") << QVariant(QDate(2024, 3, 9)) << QVariant(QStringLiteral("2024-03-09"));
        // A time of exactly midnight is dropped, so a date-time field holding plain dates shows no
        // zeros.
        QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2024, 3, 9), QTime(0, 0)))
                                          << QVariant(QStringLiteral("2024-03-09"));
        QTest::newRow("date with time") << QVariant(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 9)))
                                        << QVariant(QStringLiteral("2024-03-09 07:05:09"));
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02")) << QVariant();
    }

    void cellsShowTheirValueAsText()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, text);

        const QVariant shown = DataSetModel::displayText(value);
        // Validity is compared first, since an invalid variant and an empty string both give an
        // empty toString().
        QCOMPARE(shown.isValid(), text.isValid());
        if (text.isValid()) {
            // Without the type check a value handed back unconverted could pass, as
            // QVariant(-42).toString() is "-42" as well.
            QCOMPARE(shown.typeId(), int(QMetaType::QString));
            QCOMPARE(shown.toString(), text.toString());
        }
    }

    void modelShowsTheRows()
    {
        DataSet rows = stockRows();
        DataSetModel model;
        // The tester listens to the model's signals and checks its consistency, turning violations
        // into test failures. It is attached before setDataSet so that it sees the change from no
        // data to three rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);

        model.setDataSet(&rows);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("생수"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("1234567.5"));
        QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("2024-12-31 14:05:09"));
        QVERIFY(!model.data(model.index(1, 1)).isValid());
        // The third row has one value, so column 2 lies past its end and must read as missing.
        QVERIFY(!model.data(model.index(2, 2)).isValid());
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("G003"));
        // The model is read-only: no editable flag, setData refuses, and the edit role gives
        // nothing.
        QVERIFY(!model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("X")));
        QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
    }

    void numbersAlignRight_data()
    {
        // Column numbers of stockRows; column 1, a second string field, is left out.
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("right");

        QTest::newRow("string") << 0 << false;
        QTest::newRow("integer") << 2 << true;
        QTest::newRow("float") << 3 << true;
        QTest::newRow("date") << 4 << false;
    }

    void numbersAlignRight()
    {
        QFETCH(int, column);
        QFETCH(bool, right);

        DataSet rows = stockRows();
        DataSetModel model;
        model.setDataSet(&rows);
        // The short row too: alignment belongs to the column.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QVariant alignment = model.data(model.index(row, column), Qt::TextAlignmentRole);
            if (right)
                QCOMPARE(alignment.toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
            else
                QVERIFY(!alignment.isValid());
        }
    }

    void headersAreFieldNamesOrCaptions()
    {
        DataSet rows = stockRows();
        DataSetModel model;
        model.setDataSet(&rows);
        QSignalSpy headerChanged(&model, &QAbstractItemModel::headerDataChanged);

        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("GOODSNM"));
        // The caption is set under a lower-case name and still reaches GOODSNM, so field names
        // match regardless of case.
        model.setHeaderCaption(QStringLiteral("goodsnm"), QStringLiteral("상품명"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("상품명"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("GOODSCD"));
        QCOMPARE(headerChanged.size(), 1);
        // Arguments 1 and 2 of the signal are the first and last section, so only column 1 is
        // announced.
        QCOMPARE(headerChanged.at(0).at(1).toInt(), 1);
        QCOMPARE(headerChanged.at(0).at(2).toInt(), 1);

        // A caption for a field that this dataset lacks waits for one that has it.
        model.setHeaderCaption(QStringLiteral("RECEIPTNO"), QStringLiteral("영수증"));
        QCOMPARE(headerChanged.size(), 1);
        DataSet sales({{QStringLiteral("ReceiptNo"), FieldType::String},
                       {QStringLiteral("GOODSNM"), FieldType::String}},
                      {});
        // Captions belong to the model and outlive the dataset: the waiting one finds ReceiptNo,
        // and the one for GOODSNM carries over.
        model.setDataSet(&sales);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("영수증"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("상품명"));

        // An empty caption removes the earlier one, and the field name shows again.
        model.setHeaderCaption(QStringLiteral("GOODSNM"), QString());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("GOODSNM"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
    }

    void settingTheDataSetAgainShowsItsNewRows()
    {
        DataSet rows = stockRows();
        DataSetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataSet(&rows);
        // Created after the first setDataSet, so that reset is not counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // The rows are replaced in the same object, so the model gets the address it already has.
        // It must reset even so, or views would keep showing three rows.
        rows = DataSet(rows.fields(), {{QStringLiteral("G009"), QStringLiteral("라면"), 5, 980.0}});
        model.setDataSet(&rows);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("라면"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("980"));

        model.setDataSet(nullptr);
        QCOMPARE(reset.size(), 2);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        // With no dataset there are no field names, and the header falls back to the section
        // number counted from one.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    }

    // Deleting while walking the rows, as a filter does, visits every row
    // once and keeps the others in order.
    void deleteRecordWhileWalking_data()
    {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("first") << QStringList{"G001"} << QStringList{"G002", "G003"};
        QTest::newRow("middle") << QStringList{"G002"} << QStringList{"G001", "G003"};
        QTest::newRow("last") << QStringList{"G003"} << QStringList{"G001", "G002"};
        QTest::newRow("adjacent") << QStringList{"G001", "G002"} << QStringList{"G003"};
        QTest::newRow("all") << QStringList{"G001", "G002", "G003"} << QStringList{};
    }

    void deleteRecordWhileWalking()
    {
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, kept);
        DataSet data = stockRows();
        data.open();
        QStringList visited;
        // The loop header has no step, because deleteRecord already makes the following row
        // current. In the "adjacent" case, deleting G001 puts the cursor on G002; a next() there
        // would skip it.
        for (data.first(); !data.eof();) {
            const QString code = data.text(QStringLiteral("GOODSCD"));
            visited << code;
            if (deleted.contains(code))
                data.deleteRecord();
            else
                data.next();
        }
        // The visits are the same whichever rows are deleted; a skipped or repeated row shows up
        // here.
        QCOMPARE(visited, (QStringList{"G001", "G002", "G003"}));
        QStringList left;
        for (data.first(); !data.eof(); data.next())
            left << data.text(QStringLiteral("GOODSCD"));
        QCOMPARE(left, kept);
        // The last walk ended past the rows, so there is no current record to delete. In the "all"
        // case the set is empty as well.
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, data.deleteRecord());
    }
};

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
