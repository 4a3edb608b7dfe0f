/*
 * Checks which rows of a dataset a look-up keeps for a typed text. matches_data lists the text,
 * the columns searched and the expected row numbers, and matches compares the whole list, so the
 * order of the rows counts too.
 */
#include "LookupFilter.h"

#include <DataSet.h>

#include <QTest>

using vrn::DataSet;
using vrn::FieldType;

namespace {

// Code, name, a number and a column that the look-up does not show.
DataSet companies()
{
    // The third row has no number and the last only its code, so the search also meets fields
    // without a value.
    return DataSet({{"COMPCD", FieldType::String},
                    {"COMPNM", FieldType::String},
                    {"SHOPCNT", FieldType::Integer},
                    {"REMARK", FieldType::String}},
                   {{"10", "(주)V&R", 12, "본사"},
                    {"11", "(주)한빛유통", 3, "vr 제휴"},
                    {"20", "Vrn Foods", QVariant(), ""},
                    {"21"}});
}

} // namespace

class TestLookupFilter : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("rows");

        const QList<int> shown{0, 1, 2};
        QTest::newRow("empty text: every row") << "" << shown << QList<int>{0, 1, 2, 3};
        QTest::newRow("blanks only: every row") << "  " << shown << QList<int>{0, 1, 2, 3};
        QTest::newRow("code") << "11" << shown << QList<int>{1};
        // The codes 10, 11 and 21 contain a 1, but nothing shown in row 2 does.
        QTest::newRow("part of a code") << "1" << shown << QList<int>{0, 1, 3};
        QTest::newRow("Hangul inside a name") << "한빛" << shown << QList<int>{1};
        QTest::newRow("without regard to case") << "v&r" << shown << QList<int>{0};
        QTest::newRow("upper case typed") << "VRN" << shown << QList<int>{2};
        QTest::newRow("blanks around the text") << " 한빛 " << shown << QList<int>{1};
        // No code contains 12; row 0 is found by its number.
        QTest::newRow("a number as the grid shows it") << "12" << shown << QList<int>{0};
        QTest::newRow("a column not shown is not searched") << "제휴" << shown << QList<int>{};
        QTest::newRow("the same column shown") << "제휴" << QList<int>{3} << QList<int>{1};
        QTest::newRow("nothing matches") << "없음" << shown << QList<int>{};
        // With no columns even a code that exists finds nothing.
        QTest::newRow("no columns: nothing to match") << "10" << QList<int>{} << QList<int>{};
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        QCOMPARE(vrn::common::lookupMatches(companies(), columns, text), rows);
    }
};

// No window is involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestLookupFilter)
#include "tst_lookupfilter.moc"
