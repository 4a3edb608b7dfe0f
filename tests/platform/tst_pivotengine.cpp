/*
 * Drives a pivot engine over a small fixed sales table and compares its values, headers, filters
 * and rendered cells with results worked out by hand. Most tests follow one path: build the data,
 * hand its address to an engine, set row, column and data fields, call rebuild, then read through
 * node numbers or table cells. Two helpers translate between the engine's numbering and readable
 * text, so that the expectations can be written as header paths and joined strings. The last tests
 * leave the engine aside and check how a layout is written, read back, cut down to the known
 * fields and refused.
 */
#include "DataSet.h"
#include "Exception.h"
#include "PivotEngine.h"
#include "PivotLayout.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

using namespace vrn;

// Lets the type be a test data column, which stores its values through Qt's metatype system; the
// macro specialises a Qt template and so stands outside any namespace.
Q_DECLARE_METATYPE(vrn::PivotAggregate)
Q_DECLARE_METATYPE(vrn::GridColumnFilter)

namespace {

// The values are positions in the field list of sales(), Shop being 0 and Price 4, because the
// engine takes fields by index. Reordering that list means reordering this enum.
enum Field { Shop, Kind, SaleDt, Amount, Price };

// The year is fixed, so month headers run from "2024-01" and a grouping by year gives the single
// header "2024".
QDateTime on(int month, int day)
{
    return QDateTime(QDate(2024, month, day), QTime(10, 0));
}

// Sums of AMOUNT the tests rely on: shop A 30, shop B 16, January 37, February 8, March 1, all
// rows 46. A changed row shifts many expectations at once. Gaps are deliberate inputs too: A has
// no amount in February and no row in March, and the sixth row ends before PRICE, so a row shorter
// than the field list is also read.
DataSet sales()
{
    return DataSet({{QStringLiteral("SHOP"), FieldType::String},
                    {QStringLiteral("KIND"), FieldType::String},
                    {QStringLiteral("SALEDT"), FieldType::DateTime},
                    {QStringLiteral("AMOUNT"), FieldType::Integer},
                    {QStringLiteral("PRICE"), FieldType::Float}},
                   {
                       {QStringLiteral("A"), QStringLiteral("x"), on(1, 5), 10, 1.5},
                       {QStringLiteral("A"), QStringLiteral("y"), on(1, 20), 20, QVariant()},
                       {QStringLiteral("A"), QStringLiteral("x"), on(2, 3), QVariant(), 2.5},
                       {QStringLiteral("B"), QStringLiteral("x"), on(2, 10), 5, 0.5},
                       {QStringLiteral("B"), QStringLiteral("y"), on(1, 15), 7, 4.0},
                       {QStringLiteral("B"), QStringLiteral("x"), on(2, 28), 3},
                       {QStringLiteral("B"), QStringLiteral("y"), on(3, 1), 1, 1.0},
                   });
}

// The node whose header texts from the outermost down are the path; the
// root for an empty path, -1 when there is none.
int nodeOf(const PivotEngine &engine, PivotAxis axis, const QStringList &path)
{
    // Node 0 is the root on both axes, so an empty path asks for the total over that axis.
    if (path.isEmpty())
        return 0;
    for (const PivotEngine::Line &line : engine.lines(axis)) {
        if (line.kind == PivotEngine::LineKind::GrandTotal)
            continue;
        QStringList texts;
        // Climbs from the line's own node to the root and prepends each text, so the list reads
        // outermost first, as the path does. Node 0 ends the climb and adds no text.
        for (int node = line.node; node > 0; node = engine.nodeParent(axis, node))
            texts.prepend(engine.nodeText(axis, node));
        if (texts == path)
            return line.node;
    }
    // Callers must check for this before passing the result on to the engine as a node.
    return -1;
}

// The table a row a line, cells joined by "|", a repeated header empty.
QStringList tableText(const PivotEngine &engine)
{
    QStringList lines;
    for (int row = 0; row < engine.tableRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < engine.tableColumnCount(); ++column) {
            const PivotEngine::Cell cell = engine.cell(row, column);
            // Blanking repeats keeps the expected strings short: the second line of shop A reads
            // "|y|20" rather than "A|y|20". A total line has an empty cell for its inner header,
            // hence "A Total||30".
            cells.append(cell.repeated ? QString() : cell.text);
        }
        lines.append(cells.join(u'|'));
    }
    return lines;
}

} // namespace

// Qt Test calls the private slots one by one. A slot with a twin ending in _data runs once per row
// which that twin adds, fetching the row's values by column name, so those names must match on
// both sides.
class TestPivotEngine : public QObject
{
    Q_OBJECT

private slots:
    void aggregates_data()
    {
        QTest::addColumn<PivotAggregate>("aggregate");
        QTest::addColumn<int>("field");
        // Header paths for nodeOf: a one-entry list picks a shop or a month, and an empty list
        // picks the total on that axis.
        QTest::addColumn<QStringList>("shop");
        QTest::addColumn<QStringList>("month");
        QTest::addColumn<QVariant>("expected");
        const QStringList a{QStringLiteral("A")};
        const QStringList b{QStringLiteral("B")};
        const QStringList jan{QStringLiteral("2024-01")};
        const QStringList feb{QStringLiteral("2024-02")};
        const QStringList mar{QStringLiteral("2024-03")};
        QTest::newRow("sum of a cell") << PivotAggregate::Sum << int(Amount) << a << jan << QVariant(30LL);
        // Shop A has one February row and its amount is missing. The sum is then null rather than
        // 0, while the count in the next case is a real 0.
        QTest::newRow("sum of only missing values") << PivotAggregate::Sum << int(Amount) << a << feb << QVariant();
        QTest::newRow("count of only missing values") << PivotAggregate::Count << int(Amount) << a << feb << QVariant(0LL);
        // Both headers exist, but A sold nothing in March. Even a count is null here, which tells
        // "no rows" from "rows without a value".
        QTest::newRow("a cell no row falls in") << PivotAggregate::Count << int(Amount) << a << mar << QVariant();
        // A has three rows, one without an amount, so the count is 2.
        QTest::newRow("count of a row total") << PivotAggregate::Count << int(Amount) << a << QStringList() << QVariant(2LL);
        QTest::newRow("sum of a column total") << PivotAggregate::Sum << int(Amount) << QStringList() << feb << QVariant(8LL);
        QTest::newRow("sum of the grand total") << PivotAggregate::Sum << int(Amount) << QStringList() << QStringList() << QVariant(46LL);
        // B has four rows and three prices: 0.5 + 4.0 + 1.0 = 5.5, divided by 3 and not by 4.
        QTest::newRow("average skips missing") << PivotAggregate::Average << int(Price) << b << QStringList() << QVariant(5.5 / 3);
        QTest::newRow("average of one value") << PivotAggregate::Average << int(Price) << a << jan << QVariant(1.5);
        QTest::newRow("min skips missing") << PivotAggregate::Min << int(Price) << b << QStringList() << QVariant(0.5);
        QTest::newRow("max skips missing") << PivotAggregate::Max << int(Price) << b << QStringList() << QVariant(4.0);
        QTest::newRow("min of the grand total") << PivotAggregate::Min << int(Amount) << QStringList() << QStringList() << QVariant(1);
        QTest::newRow("max of a column total") << PivotAggregate::Max << int(Amount) << QStringList() << jan << QVariant(20);
        QTest::newRow("min of text") << PivotAggregate::Min << int(Kind) << b << feb << QVariant(QStringLiteral("x"));
        QTest::newRow("max over only missing values") << PivotAggregate::Max << int(Amount) << a << feb << QVariant();
    }

    void aggregates()
    {
        QFETCH(PivotAggregate, aggregate);
        QFETCH(int, field);
        QFETCH(QStringList, shop);
        QFETCH(QStringList, month);
        QFETCH(QVariant, expected);
        const DataSet data = sales();
        PivotEngine engine(&data);
        engine.setRowFields({{Shop}});
        engine.setColumnFields({{SaleDt, PivotInterval::Month}});
        // The aggregate under test comes second, behind a fixed count, so reading it with data
        // index 1 also proves that the data fields are kept apart.
        engine.setDataFields({{Amount, PivotAggregate::Count}, {field, aggregate}});
        engine.rebuild();
        const int row = nodeOf(engine, PivotAxis::Rows, shop);
        const int column = nodeOf(engine, PivotAxis::Columns, month);
        // A header that was not found would be -1; stopping here keeps that from being used as a
        // node.
        QVERIFY(row >= 0 && column >= 0);
        const QVariant value = engine.value(row, column, 1);
        // Null is compared first, since a null value would otherwise turn into 0 or an empty text
        // in the conversions below.
        QCOMPARE(value.isNull(), expected.isNull());
        // Averages such as 5.5 / 3 need a tolerant comparison. The rest is compared as text, so an
        // int 1 and a 64-bit 1 count as equal and only the value matters.
        if (expected.typeId() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(value.toDouble(), expected.toDouble()), qPrintable(value.toString()));
        else if (!expected.isNull())
            QCOMPARE(value.toString(), expected.toString());
    }

    void nestedRowsAndTotals_data()
    {
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("with totals") << true
                                     << QStringList{"SHOP|KIND|Sum of AMOUNT", "A|x|10", "|y|20", "A Total||30",
                                                    "B|x|8", "|y|8", "B Total||16", "Grand Total||46"};
        // Leaving out totals removes the shop subtotals as well as the grand total line.
        QTest::newRow("without totals") << false
                                        << QStringList{"SHOP|KIND|Sum of AMOUNT", "A|x|10", "|y|20", "B|x|8", "|y|8"};
    }

    void nestedRowsAndTotals()
    {
        QFETCH(bool, totals);
        QFETCH(QStringList, expected);
        const DataSet data = sales();
        PivotEngine engine(&data);
        engine.setRowFields({{Shop}, {Kind}});
        // No aggregate is named, and the expected caption "Sum of AMOUNT" shows that the default
        // is a sum.
        engine.setDataFields({{Amount}});
        engine.setTotalsShown(PivotAxis::Rows, totals);
        engine.rebuild();
        QCOMPARE(tableText(engine), expected);
    }

    void nestedColumnsWithSeveralDataFields()
    {
        const DataSet data = sales();
        PivotEngine engine(&data);
        // The caption is set under a lower-case name and still has to reach SALEDT, as the "Month"
        // header below shows.
        engine.setFieldCaption(QStringLiteral("saledt"), QStringLiteral("Month"));
        engine.setRowFields({{SaleDt, PivotInterval::Month}});
        engine.setColumnFields({{Shop}, {Kind}});
        engine.setDataFields({{Amount}, {Amount, PivotAggregate::Count}});
        engine.rebuild();
        // One header row for each of the two column fields and one more for the data field
        // captions.
        QCOMPARE(engine.headerRowCount(), 3);
        QCOMPARE(engine.headerColumnCount(), 1);
        const QStringList table = tableText(engine);
        // Seven column groups (A x, A y, A Total, B x, B y, B Total, Grand Total) times two data
        // fields give 14 value columns after the single row header. A group's header stands over
        // its first column, and the others stay empty.
        QCOMPARE(table.mid(0, 3),
                 (QStringList{"|A||||A Total||B||||B Total||Grand Total|",
                              "|x||y||||x||y|||||",
                              "Month|Sum of AMOUNT|Count of AMOUNT|Sum of AMOUNT|Count of AMOUNT|Sum of AMOUNT|Count of "
                              "AMOUNT|Sum of AMOUNT|Count of AMOUNT|Sum of AMOUNT|Count of AMOUNT|Sum of AMOUNT|Count of "
                              "AMOUNT|Sum of AMOUNT|Count of AMOUNT"}));
        // In the February line A x shows an empty sum beside a count of 0, because its only row
        // lacks an amount. A y shows two empty cells, because it has no February row at all.
        QCOMPARE(table.mid(3),
                 (QStringList{"2024-01|10|1|20|1|30|2|||7|1|7|1|37|3", "2024-02||0||||0|8|2|||8|2|8|2",
                              "2024-03|||||||||1|1|1|1|1|1", "Grand Total|10|1|20|1|30|2|8|2|8|2|16|4|46|6"}));
        // Column 0 is the row header, 1 to 4 are A x and A y with two data fields each, so 5 is
        // the sum under A Total: 10 + 20 = 30.
        const PivotEngine::Cell total = engine.cell(engine.tableRowCount() - 1, 5);
        QVERIFY(total.total);
        QCOMPARE(total.role, PivotEngine::Cell::Value);
        QCOMPARE(total.value.toLongLong(), 30);
    }

    void filters_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<GridColumnFilter>("filter");
        QTest::addColumn<qlonglong>("grandTotal");
        QTest::newRow("a row field") << int(Shop) << GridColumnFilter{true, {QStringLiteral("B")}, {}} << 16LL;
        // The filter value is the header text of the month, not a date, so it depends on the
        // interval set for the field.
        QTest::newRow("a column field by its month") << int(SaleDt) << GridColumnFilter{true, {QStringLiteral("2024-02")}, {}} << 8LL;
        // KIND is not shown anywhere, yet its filter still limits the rows: 20 + 7 + 1 = 28.
        QTest::newRow("a field on neither axis") << int(Kind) << GridColumnFilter{true, {QStringLiteral("y")}, {}} << 28LL;
        QTest::newRow("nothing ticked") << int(Kind) << GridColumnFilter{true, {}, {}} << -1LL;
        // All three month headers contain "-0", so no row is lost and the sum stays 46.
        QTest::newRow("contains") << int(SaleDt) << GridColumnFilter{false, {}, QStringLiteral("-0")} << 46LL;
        QTest::newRow("inactive") << int(Shop) << GridColumnFilter{} << 46LL;
    }

    void filters()
    {
        QFETCH(int, field);
        QFETCH(GridColumnFilter, filter);
        QFETCH(qlonglong, grandTotal);
        const DataSet data = sales();
        PivotEngine engine(&data);
        engine.setRowFields({{Shop}});
        engine.setColumnFields({{SaleDt, PivotInterval::Month}});
        engine.setDataFields({{Amount}});
        engine.setFilter(field, filter);
        engine.rebuild();
        const QVariant total = engine.value(0, 0, 0);
        // A null total becomes -1 so that it fits the integer column; no sum in this data is
        // negative, so the two can't be confused.
        QCOMPARE(total.isNull() ? -1LL : total.toLongLong(), grandTotal);
    }

    void fieldValues_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text") << int(Kind) << int(PivotInterval::Value) << QStringList{"x", "y"};
        QTest::newRow("months") << int(SaleDt) << int(PivotInterval::Month) << QStringList{"2024-01", "2024-02", "2024-03"};
        QTest::newRow("years") << int(SaleDt) << int(PivotInterval::Year) << QStringList{"2024"};
        // The order is by number, not by text, which would put "10" before "3". The missing amount
        // is listed as an empty text.
        QTest::newRow("numbers with a missing one first") << int(Amount) << int(PivotInterval::Value)
                                                          << QStringList{"", "1", "3", "5", "7", "10", "20"};
    }

    void fieldValues()
    {
        QFETCH(int, field);
        QFETCH(int, interval);
        QFETCH(QStringList, expected);
        const DataSet data = sales();
        PivotEngine engine(&data);
        // No fields are arranged and rebuild is not called; the list comes from the data set
        // alone.
        QCOMPARE(engine.fieldValues(field, PivotInterval(interval)), expected);
    }

    void rowsOfAnotherDataSetAndNoDataSet()
    {
        PivotEngine engine;
        engine.setRowFields({{Shop}});
        engine.setDataFields({{Amount}});
        engine.rebuild();
        // Without data the table still has one line below its headers, and its value is null.
        QCOMPARE(engine.tableRowCount(), engine.headerRowCount() + 1);
        QVERIFY(engine.value(0, 0, 0).isNull());
        // Fields out of range are left out rather than read.
        const DataSet data = sales();
        engine.setDataSet(&data);
        // 42 lies beyond the five fields. As a row field it disappears, which leaves one header
        // column.
        engine.setRowFields({{Shop}, {42}});
        engine.setDataFields({{42}, {Amount}});
        engine.rebuild();
        QCOMPARE(engine.headerColumnCount(), 1);
        // An unknown data field keeps its place and yields null, so AMOUNT stays at index 1
        // instead of moving up to 0.
        QVERIFY(engine.value(0, 0, 0).isNull());
        QCOMPARE(engine.value(0, 0, 1).toLongLong(), 46);
    }

    // Rows reloaded fewer before the table is made again read as empty
    // headers and values rather than out of range.
    void rowsReloadedBeforeTheRebuild()
    {
        DataSet data = sales();
        PivotEngine engine(&data);
        engine.setRowFields({{Shop}});
        engine.setDataFields({{Price, PivotAggregate::Max}});
        engine.rebuild();
        const QStringList before = tableText(engine);
        QCOMPARE(before.at(2), QStringLiteral("B|4"));
        while (data.recordCount() > 1) {
            // Opening again before each delete restarts from the same place. The row left over is
            // B's last one, priced 1.0, as the final table shows.
            data.open();
            data.deleteRecord();
        }
        const QStringList after = tableText(engine);
        // The table keeps its size until rebuild is called; only the texts of cells whose rows are
        // gone turn empty.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.at(2), QStringLiteral("|"));
        engine.rebuild();
        QCOMPARE(tableText(engine), (QStringList{"SHOP|Max of PRICE", "B|1", "Grand Total|1"}));
    }

    void layoutRoundTrip()
    {
        PivotLayout layout;
        // GONE stands for a field the data no longer has. It sits in the rows and in the filters,
        // so both lists are tested when the layout is restricted.
        layout.rows = {{QStringLiteral("SHOP"), PivotInterval::Value, 140}, {QStringLiteral("GONE"), PivotInterval::Value, -1}};
        layout.columns = {{QStringLiteral("SALEDT"), PivotInterval::Month, -1}};
        layout.data = {{QStringLiteral("AMOUNT"), PivotAggregate::Average, 80}, {QStringLiteral("AMOUNT"), PivotAggregate::Max, -1}};
        layout.filters = {{QStringLiteral("KIND"), {true, {QStringLiteral("x"), QString()}, {}}},
                          {QStringLiteral("GONE"), {false, {}, QStringLiteral("a")}}};
        layout.columnTotals = false;
        const QByteArray json = layout.toJson();
        // The keys are searched without blanks, so the output has to be compact JSON.
        QVERIFY(json.contains("\"kind\":\"pivot\""));
        QVERIFY(json.contains("\"version\":1"));
        QCOMPARE(PivotLayout::fromJson(json), layout);

        // "shop" in lower case must still match SHOP, and the kept entry retains its own spelling
        // and its width of 140.
        const PivotLayout kept = PivotLayout::fromJson(json).restrictedTo(
            {QStringLiteral("shop"), QStringLiteral("SALEDT"), QStringLiteral("AMOUNT"), QStringLiteral("KIND")});
        QCOMPARE(kept.rows, (QList<PivotLayout::AxisField>{layout.rows.first()}));
        QCOMPARE(kept.columns, layout.columns);
        QCOMPARE(kept.data, layout.data);
        QCOMPARE(kept.filters, (QList<PivotLayout::Filter>{layout.filters.first()}));
        QCOMPARE(kept.columnTotals, false);
    }

    void fieldInRowsAndColumnsKeepsTheRows()
    {
        PivotLayout layout;
        layout.rows = {{QStringLiteral("SHOP")}};
        // The column entry differs from the row entry only in case, so it counts as the same field
        // and is dropped, while KIND stays.
        layout.columns = {{QStringLiteral("shop")}, {QStringLiteral("KIND")}};
        const PivotLayout kept = layout.restrictedTo({QStringLiteral("SHOP"), QStringLiteral("KIND")});
        QCOMPARE(kept.rows, layout.rows);
        QCOMPARE(kept.columns, (QList<PivotLayout::AxisField>{{QStringLiteral("KIND")}}));
    }

    void unreadableLayouts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{");
        // This one lacks the kind entry and the next lacks the version; both are required.
        QTest::newRow("a data grid's layout") << QByteArray(R"({"version":1,"columns":[]})");
        QTest::newRow("no version") << QByteArray(R"({"kind":"pivot"})");
        QTest::newRow("a later version") << QByteArray(R"({"version":2,"kind":"pivot"})");
        // From here on kind and version are right, and each text has one wrong part further in,
        // which must make the whole layout fail rather than be skipped.
        QTest::newRow("rows not a list") << QByteArray(R"({"version":1,"kind":"pivot","rows":{}})");
        QTest::newRow("a field without a name") << QByteArray(R"({"version":1,"kind":"pivot","rows":[{"width":3}]})");
        QTest::newRow("an unknown aggregate") << QByteArray(R"({"version":1,"kind":"pivot","data":[{"name":"A","aggregate":"median"}]})");
        QTest::newRow("an unknown interval") << QByteArray(R"({"version":1,"kind":"pivot","rows":[{"name":"A","interval":"week"}]})");
        QTest::newRow("a width in text") << QByteArray(R"({"version":1,"kind":"pivot","rows":[{"name":"A","width":"9"}]})");
        QTest::newRow("a filter value not a text") << QByteArray(R"({"version":1,"kind":"pivot","filters":[{"name":"A","values":[1]}]})");
    }

    void unreadableLayouts()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(Exception, PivotLayout::fromJson(json));
    }
};

// Starts only a core application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestPivotEngine)
#include "tst_pivotengine.moc"
