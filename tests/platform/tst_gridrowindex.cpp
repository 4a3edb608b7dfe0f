/*
 * Exercises sorting, filtering and grouping of dataset rows through GridRowIndex, comparing the
 * resulting row numbers, group values and counts with hand-worked lists. The tests hand a
 * DataSet's address to an index, set sort keys, filters or group columns, and call rebuild()
 * before reading rows back. Expanding and collapsing differ: their effect on the displayed rows is
 * checked straight away, with no rebuild between. Two numberings run through the checks, positions
 * on display and positions in the dataset, and group indexes are a third. Fixtures are built anew
 * in each test, so no test depends on what another left behind.
 */
#include "DataSet.h"
#include "GridRowIndex.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTest>

#include <vector>

using namespace vrn;

// QTest carries column values in QVariant, so these types must be known to the meta-type system
// before addColumn and QFETCH can use them. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(QList<vrn::GridSortKey>)
Q_DECLARE_METATYPE(vrn::FieldType)

namespace {

// Values double as field positions in sales(), so the two lists must keep the same order. The enum
// is unscoped and converts to int where a column is expected; data rows still write int(Qty),
// because their columns are declared as int.
enum Column { Code, Qty, Price, SaleDt, Name };

// Days fall in March 2024. Without an hour the time is midnight, which the filter tests expect to
// be shown as a bare date.
QDateTime day(int d, int hour = 0)
{
    return QDateTime(QDate(2024, 3, d), QTime(hour, 0));
}

// Row numbers are the codes' digits minus one, so expected orders read as
// dataset rows.
DataSet sales()
{
    // The gaps are deliberate test values: B3 has no quantity, A4 no date and B5 no name. B6
    // supplies one cell for five fields, and its absent cells are expected to behave like the null
    // ones. Changing a cell here shifts expected orders in several tests.
    return DataSet({{QStringLiteral("CODE"), FieldType::String},
                    {QStringLiteral("QTY"), FieldType::Integer},
                    {QStringLiteral("PRICE"), FieldType::Float},
                    {QStringLiteral("SALEDT"), FieldType::DateTime},
                    {QStringLiteral("NAME"), FieldType::String}},
                   {
                       {QStringLiteral("A1"), 9, 1.5, day(10), QStringLiteral("생수")},
                       {QStringLiteral("A2"), 10, 0.25, day(9, 14), QStringLiteral("Bread")},
                       {QStringLiteral("B3"), QVariant(), 1.5, day(9, 8), QStringLiteral("apple")},
                       {QStringLiteral("A4"), 9, -2.0, QVariant(), QStringLiteral("가방")},
                       {QStringLiteral("B5"), 100, 0.25, day(11), QVariant()},
                       {QStringLiteral("B6")},
                   });
}

GridSortKey asc(int column)
{
    return {column, Qt::AscendingOrder};
}

GridSortKey desc(int column)
{
    return {column, Qt::DescendingOrder};
}

// Flattens the display into one list that can be compared at once. Dataset rows stay zero or
// above, while group g becomes -1 - g, so group 0 reads as -1 and group 2 as -3 and the two kinds
// cannot collide.
std::vector<int> shownRows(const GridRowIndex &index)
{
    std::vector<int> rows;
    for (int row = 0; row < index.rowCount(); ++row)
        rows.push_back(index.isGroupRow(row) ? -1 - index.groupIndex(row) : index.dataRow(row));
    return rows;
}

} // namespace

// QTest runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. Values must be streamed in the order of the addColumn calls, and
// QFETCH must repeat a column's name and type exactly.
class TestGridRowIndex : public QObject
{
    Q_OBJECT

private slots:
    void sortsByTypedKeys_data()
    {
        QTest::addColumn<QList<GridSortKey>>("keys");
        QTest::addColumn<std::vector<int>>("order");

        QTest::newRow("no keys keeps the dataset's order") << QList<GridSortKey>() << std::vector<int>{0, 1, 2, 3, 4, 5};
        // 9 < 10 < 100 as numbers, not as text; missing values first, ties stable.
        QTest::newRow("integers as numbers") << QList<GridSortKey>{asc(Qty)} << std::vector<int>{2, 5, 0, 3, 1, 4};
        // Descending is not the ascending list reversed. Missing values move to the end, but ties
        // keep dataset order: the two nines stay 0, 3 and the two missing stay 2, 5, where a plain
        // reversal would give 3, 0 and 5, 2.
        QTest::newRow("integers descending") << QList<GridSortKey>{desc(Qty)} << std::vector<int>{4, 1, 0, 3, 2, 5};
        QTest::newRow("floats with a negative") << QList<GridSortKey>{asc(Price)} << std::vector<int>{5, 3, 1, 4, 0, 2};
        // Rows 2 and 1 share a day and differ only in the hour, 8 against 14, so comparing dates
        // alone would leave them as 1, 2.
        QTest::newRow("dates with times") << QList<GridSortKey>{asc(SaleDt)} << std::vector<int>{3, 5, 2, 1, 0, 4};
        // Case folded, Latin before Hangul, Hangul in syllable order.
        QTest::newRow("text") << QList<GridSortKey>{asc(Name)} << std::vector<int>{4, 5, 2, 1, 3, 0};
        // The price 0.25 ties rows 1 and 4, and quantity descending puts 100 before 10, giving 4,
        // 1. The price 1.5 ties rows 0 and 2, where the missing quantity goes last.
        QTest::newRow("second key breaks ties") << QList<GridSortKey>{asc(Price), desc(Qty)}
                                                << std::vector<int>{5, 3, 4, 1, 0, 2};
        // The codes are all different, so the quantity key never gets to decide. If it were
        // applied first, row 2 with its missing quantity would lead.
        QTest::newRow("first key decides before the second")
            << QList<GridSortKey>{desc(Code), asc(Qty)} << std::vector<int>{5, 4, 2, 3, 1, 0};
        // There are five fields, so 17 names none of them. The order must equal that of the
        // quantity key alone, which shows that the bad key neither stops the sort nor blocks the
        // keys after it.
        QTest::newRow("a key past the last field is ignored") << QList<GridSortKey>{asc(17), asc(Qty)}
                                                              << std::vector<int>{2, 5, 0, 3, 1, 4};
    }

    void sortsByTypedKeys()
    {
        QFETCH(QList<GridSortKey>, keys);
        QFETCH(std::vector<int>, order);

        const DataSet data = sales();
        // The index works from the dataset's address, so the dataset is declared first and
        // therefore destroyed last.
        GridRowIndex index(&data);
        index.setSortKeys(keys);
        index.rebuild();
        QCOMPARE(index.orderedRows(), order);
        // With no group columns there are no group rows, so the display must match the ordered
        // rows one for one.
        QCOMPARE(shownRows(index), order);
    }

    // A column whose cells all hold one number type sorts on its own path.
    void sortsColumnsOfOneNumberType_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<std::vector<int>>("rows");

        // The three lists share one pattern: a largest value at 0 and 2, a middle one at 3 and a
        // smallest at 1 and 4. The expected orders are therefore the same for each type, and the
        // repeated values check that ties stay stable in both directions.
        const QVariantList ints{3, -1, 3, 0, -1};
        // The value 1 << 40 needs more than 32 bits. Cut down to an int it would become 0 and sort
        // between -5 and 7, giving 1, 4, 0, 2, 3 instead.
        const QVariantList longs{qlonglong(1) << 40, qlonglong(-5), qlonglong(1) << 40, qlonglong(7), qlonglong(-5)};
        // Converted to whole numbers, -0.5 and 1e-9 would both become 0 and tie, so rows 1, 3, 4
        // would come out in dataset order instead of 1, 4, 3.
        const QVariantList doubles{2.5, -0.5, 2.5, 1e-9, -0.5};
        QTest::newRow("int ascending") << ints << FieldType::Integer << int(Qt::AscendingOrder)
                                       << std::vector<int>{1, 4, 3, 0, 2};
        QTest::newRow("int descending") << ints << FieldType::Integer << int(Qt::DescendingOrder)
                                        << std::vector<int>{0, 2, 3, 1, 4};
        QTest::newRow("long long ascending") << longs << FieldType::Integer << int(Qt::AscendingOrder)
                                             << std::vector<int>{1, 4, 3, 0, 2};
        QTest::newRow("long long descending") << longs << FieldType::Integer << int(Qt::DescendingOrder)
                                              << std::vector<int>{0, 2, 3, 1, 4};
        QTest::newRow("double ascending") << doubles << FieldType::Float << int(Qt::AscendingOrder)
                                          << std::vector<int>{1, 4, 3, 0, 2};
        QTest::newRow("double descending") << doubles << FieldType::Float << int(Qt::DescendingOrder)
                                           << std::vector<int>{0, 2, 3, 1, 4};
        // Mixed holdings take the general path and must agree.
        QTest::newRow("int and double mixed") << QVariantList{3, -1.0, 3.0, 0, -1} << FieldType::Integer
                                              << int(Qt::DescendingOrder) << std::vector<int>{0, 2, 3, 1, 4};
    }

    void sortsColumnsOfOneNumberType()
    {
        QFETCH(QVariantList, values);
        QFETCH(FieldType, type);
        QFETCH(int, order);
        QFETCH(std::vector<int>, rows);

        // Each value becomes a row with a single cell, so a row number is the value's position in
        // the list.
        QList<DataRow> cells;
        for (const QVariant &value : values)
            cells.append({value});
        const DataSet data({{QStringLiteral("N"), type}}, cells);
        GridRowIndex index(&data);
        index.setSortKeys({{0, Qt::SortOrder(order)}});
        index.rebuild();
        QCOMPARE(index.orderedRows(), rows);
    }

    void filtersRows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<GridColumnFilter>("filter");
        QTest::addColumn<std::vector<int>>("rows");

        // The leading flag turns the list of accepted texts on, and the last member is text the
        // cell must contain. Accepted values are compared with the cell as displayed, so the
        // integer 9 matches "9".
        QTest::newRow("accepted numbers as shown") << int(Qty) << GridColumnFilter{true, {"9", "100"}, {}}
                                                   << std::vector<int>{0, 3, 4};
        QTest::newRow("empty text accepts missing values")
            << int(Qty) << GridColumnFilter{true, {""}, {}} << std::vector<int>{2, 5};
        // An empty list with the flag set accepts nothing. With the flag off, as in the next row,
        // the empty list plays no part and the text alone decides.
        QTest::newRow("no accepted value hides all") << int(Code) << GridColumnFilter{true, {}, {}}
                                                     << std::vector<int>{};
        QTest::newRow("contains, without regard to case")
            << int(Name) << GridColumnFilter{false, {}, QStringLiteral("B")} << std::vector<int>{1};
        QTest::newRow("contains in Hangul") << int(Name) << GridColumnFilter{false, {}, QStringLiteral("방")}
                                            << std::vector<int>{3};
        // The midnight value of row 0 is matched by a date alone, while row 1 needs its time
        // written out to the second. Row 2 is on the same day as row 1 but at 08:00, so it stays
        // hidden.
        QTest::newRow("dates as shown") << int(SaleDt)
                                        << GridColumnFilter{true, {"2024-03-10", "2024-03-09 14:00:00"}, {}}
                                        << std::vector<int>{0, 1};
        // A1 is in the accepted list but lacks the letter, so it drops out. The lower-case b still
        // finds B3 and B5.
        QTest::newRow("values and text both apply")
            << int(Code) << GridColumnFilter{true, {"A1", "B3", "B5"}, QStringLiteral("b")} << std::vector<int>{2, 4};
        QTest::newRow("inactive filter shows all") << int(Code) << GridColumnFilter{} << std::vector<int>{0, 1, 2, 3, 4, 5};
    }

    void filtersRows()
    {
        QFETCH(int, column);
        QFETCH(GridColumnFilter, filter);
        QFETCH(std::vector<int>, rows);

        const DataSet data = sales();
        GridRowIndex index(&data);
        index.setFilter(column, filter);
        index.rebuild();
        QCOMPARE(index.orderedRows(), rows);
        // A filter that restricts nothing must not be kept, so the presence of a column in
        // filters() tells whether it is being filtered.
        QCOMPARE(index.filters().contains(column), filter.isActive());
    }

    void filtersOfSeveralColumnsAllApply()
    {
        const DataSet data = sales();
        GridRowIndex index(&data);
        // The code filter leaves rows 0, 1 and 3, and the price filter leaves 0, 2 and 3. Both
        // hold for 0 and 3, and the descending code key then puts A4 before A1. The stored -2.0 is
        // accepted as "-2", its displayed form.
        index.setFilter(Code, {false, {}, QStringLiteral("A")});
        index.setFilter(Price, {true, {"1.5", "-2"}, {}});
        index.setSortKeys({desc(Code)});
        index.rebuild();
        QCOMPARE(index.orderedRows(), (std::vector<int>{3, 0}));

        // Setting an empty filter lifts one column's restriction, and clearFilters() lifts
        // whatever remains. All six rows are back after the rebuild.
        index.setFilter(Price, {});
        index.clearFilters();
        index.rebuild();
        QCOMPARE(index.orderedRows().size(), size_t(6));
    }

    void groupsIntoATreeWithCounts()
    {
        const DataSet data = sales();
        GridRowIndex index(&data);
        // The order of the group columns sets the nesting, with price outside and quantity inside.
        // Price takes its direction from its sort key. Quantity has no key and so ascends with
        // missing values first, and the code key orders only rows that share both.
        index.setGroupColumns({Price, Qty});
        index.setSortKeys({desc(Price), asc(Code)});
        index.rebuild();

        // Prices descending: 1.5 {rows 0, 2}, 0.25 {1, 4}, -2 {3}, missing {5}.
        QCOMPARE(index.rowCount(), 4);
        const QList<QVariant> topValues{1.5, 0.25, -2.0, QVariant()};
        const QList<int> topCounts{2, 2, 1, 1};
        // All groups start collapsed, so only the top level is on display. A group row answers -1
        // when asked for its dataset row, the counterpart of the -1 that groupIndex() gives for a
        // data row further down.
        for (int row = 0; row < 4; ++row) {
            QVERIFY(index.isGroupRow(row));
            QCOMPARE(index.dataRow(row), -1);
            const int g = index.groupIndex(row);
            QCOMPARE(index.group(g).level, 0);
            QCOMPARE(index.group(g).column, int(Price));
            QCOMPARE(index.group(g).rowCount, topCounts.at(row));
            QCOMPARE(index.groupValue(g), topValues.at(row));
        }

        // Opening the first price shows its quantities, missing first.
        index.setExpanded(index.groupIndex(0), true);
        QCOMPARE(index.rowCount(), 6);
        QCOMPARE(index.level(1), 1);
        QCOMPARE(index.groupValue(index.groupIndex(1)), QVariant());
        QCOMPARE(index.groupValue(index.groupIndex(2)), QVariant(9));
        QCOMPARE(index.group(index.groupIndex(2)).rowCount, 1);

        // Display row 2 is the quantity 9 inside the price 1.5. Opening it puts dataset row 0 at
        // display row 3, with level 2 because two group levels stand above it.
        index.setExpanded(index.groupIndex(2), true);
        QCOMPARE(index.rowCount(), 7);
        QVERIFY(!index.isGroupRow(3));
        QCOMPARE(index.dataRow(3), 0);
        QCOMPARE(index.level(3), 2);
        QCOMPARE(index.groupIndex(3), -1);

        // Collapsing the parent hides the open child too, and reopening shows it again.
        index.setExpanded(index.groupIndex(0), false);
        QCOMPARE(index.rowCount(), 4);
        // The argument is a group index, not a display row; the first top-level group has index 0.
        // The count returns to 7, not 6, because the child's open state survived while its parent
        // was closed.
        index.setExpanded(0, true);
        QCOMPARE(index.rowCount(), 7);

        index.expandAll();
        // Every group and every row: 4 + 6 second-level groups + 6 rows.
        QCOMPARE(index.rowCount(), 16);
        std::vector<int> dataRows;
        // Gathers the data rows in tree order. Within the price 1.5, row 2 comes before row 0
        // because its missing quantity sorts first, although the code key alone would put A1 ahead
        // of B3.
        for (int row = 0; row < index.rowCount(); ++row) {
            if (!index.isGroupRow(row))
                dataRows.push_back(index.dataRow(row));
        }
        QCOMPARE(dataRows, (std::vector<int>{2, 0, 1, 4, 3, 5}));
        QCOMPARE(index.orderedRows(), dataRows);

        index.collapseAll();
        QCOMPARE(index.rowCount(), 4);
    }

    void groupOrderFollowsItsSortKey_data()
    {
        QTest::addColumn<QList<GridSortKey>>("keys");
        QTest::addColumn<QList<QVariant>>("groups");

        QTest::newRow("ascending without a key") << QList<GridSortKey>() << QList<QVariant>{QVariant(), 9, 10, 100};
        // The name key comes first in the list but is no group column, so it cannot disturb the
        // order of the groups. It matters only among rows inside one quantity.
        QTest::newRow("descending key of the column")
            << QList<GridSortKey>{asc(Name), desc(Qty)} << QList<QVariant>{100, 10, 9, QVariant()};
    }

    void groupOrderFollowsItsSortKey()
    {
        QFETCH(QList<GridSortKey>, keys);
        QFETCH(QList<QVariant>, groups);

        const DataSet data = sales();
        GridRowIndex index(&data);
        index.setGroupColumns({Qty});
        index.setSortKeys(keys);
        index.rebuild();
        QList<QVariant> values;
        // Nothing has been expanded, so every display row is a group row and groupIndex() gives a
        // usable index for each.
        for (int row = 0; row < index.rowCount(); ++row)
            values.append(index.groupValue(index.groupIndex(row)));
        QCOMPARE(values, groups);
    }

    // Cells that compare equal without being the same value sort and group
    // as one, ties in dataset order.
    void equalValuesGroupAsOne_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<std::vector<int>>("rows");
        QTest::addColumn<QVariantList>("groupValues");
        QTest::addColumn<QList<int>>("groupCounts");

        // A group takes its value from its first row in sorted order. Rows 1, 2 and 4 differ only
        // in case, and row 1 comes first, so their group is called "Apple". Stable ties thus
        // decide the label as well as the order.
        const QVariantList cases{QStringLiteral("b"), QStringLiteral("Apple"), QStringLiteral("APPLE"),
                                 QStringLiteral("b"), QStringLiteral("apple"), QStringLiteral("B")};
        QTest::newRow("texts differing in case") << cases << FieldType::String << int(Qt::AscendingOrder)
                                                 << std::vector<int>{1, 2, 4, 0, 3, 5}
                                                 << QVariantList{QStringLiteral("Apple"), QStringLiteral("b")}
                                                 << QList<int>{3, 3};
        QTest::newRow("texts differing in case, descending")
            << cases << FieldType::String << int(Qt::DescendingOrder) << std::vector<int>{0, 3, 5, 1, 2, 4}
            << QVariantList{QStringLiteral("b"), QStringLiteral("Apple")} << QList<int>{3, 3};
        QTest::newRow("missing among texts")
            << QVariantList{QStringLiteral("x"), QVariant(), QStringLiteral("X"), QVariant(), QStringLiteral("a")}
            << FieldType::String << int(Qt::AscendingOrder) << std::vector<int>{1, 3, 4, 0, 2}
            << QVariantList{QVariant(), QStringLiteral("a"), QStringLiteral("x")} << QList<int>{2, 1, 2};
        // Both show as empty text, which the value filter takes as one value.
        const QVariantList blanks{QStringLiteral("x"), QVariant(), QStringLiteral(""), QStringLiteral("a"),
                                  QString(), QVariant()};
        // Rows 1, 2, 4 and 5 hold a mix of null variants, an empty string and a null string, yet
        // form one group of four. Row 1 comes first, so the group's value is the null variant.
        QTest::newRow("missing and empty text") << blanks << FieldType::String << int(Qt::AscendingOrder)
                                                << std::vector<int>{1, 2, 4, 5, 3, 0}
                                                << QVariantList{QVariant(), QStringLiteral("a"), QStringLiteral("x")}
                                                << QList<int>{4, 1, 1};
        QTest::newRow("missing and empty text, descending")
            << blanks << FieldType::String << int(Qt::DescendingOrder) << std::vector<int>{0, 3, 1, 2, 4, 5}
            << QVariantList{QStringLiteral("x"), QStringLiteral("a"), QVariant()} << QList<int>{1, 1, 4};
        // The field is declared as an integer, but 1.5 keeps its fraction and gets a group of its
        // own between 1 and 3. The int, long long and double forms of 3 join one group, labelled
        // by the int in row 0.
        QTest::newRow("numbers held as different types")
            << QVariantList{3, 1.5, qlonglong(3), QVariant(), 3.0, qlonglong(1)} << FieldType::Integer
            << int(Qt::AscendingOrder) << std::vector<int>{3, 5, 1, 0, 2, 4}
            << QVariantList{QVariant(), qlonglong(1), 1.5, 3} << QList<int>{1, 1, 1, 3};
        const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC);
        // 21:00 at nine hours ahead of UTC is 12:00 UTC, the same moment as noon. Rows 0 and 1
        // must therefore tie and share a group.
        const QDateTime sameMoment(QDate(2024, 3, 9), QTime(21, 0), Qt::OffsetFromUTC, 9 * 3600);
        const QDateTime before = noon.addDays(-1);
        QTest::newRow("one moment in two zones")
            << QVariantList{noon, sameMoment, before} << FieldType::DateTime << int(Qt::AscendingOrder)
            << std::vector<int>{2, 0, 1} << QVariantList{before, noon} << QList<int>{1, 2};
        QTest::newRow("booleans") << QVariantList{true, false, true} << FieldType::Boolean
                                  << int(Qt::AscendingOrder) << std::vector<int>{1, 0, 2}
                                  << QVariantList{false, true} << QList<int>{1, 2};
    }

    void equalValuesGroupAsOne()
    {
        QFETCH(QVariantList, values);
        QFETCH(FieldType, type);
        QFETCH(int, order);
        QFETCH(std::vector<int>, rows);
        QFETCH(QVariantList, groupValues);
        QFETCH(QList<int>, groupCounts);

        QList<DataRow> cells;
        for (const QVariant &value : values)
            cells.append({value});
        const DataSet data({{QStringLiteral("V"), type}}, cells);
        GridRowIndex index(&data);
        index.setSortKeys({{0, Qt::SortOrder(order)}});
        index.rebuild();
        QCOMPARE(index.orderedRows(), rows);

        // The sort key set above stays in force, so grouping by the same column may add group rows
        // but must leave the row order as it was.
        index.setGroupColumns({0});
        index.rebuild();
        QCOMPARE(index.orderedRows(), rows);
        QCOMPARE(index.rowCount(), int(groupValues.size()));
        for (int row = 0; row < index.rowCount(); ++row) {
            const GridRowIndex::Group &group = index.group(index.groupIndex(row));
            QCOMPARE(index.groupValue(index.groupIndex(row)), groupValues.at(row));
            QCOMPARE(group.rowCount, groupCounts.at(row));
        }
    }

    // Enough keys of enough distinct values that their ranks do not fit one
    // machine word together.
    void manyKeysOfManyValues()
    {
        constexpr int rowTotal = 16;
        constexpr int columnTotal = 16;
        QList<FieldDef> fields;
        for (int column = 0; column < columnTotal; ++column)
            fields.append({QStringLiteral("K%1").arg(column), FieldType::Integer});
        QList<DataRow> cells;
        for (int row = 0; row < rowTotal; ++row) {
            DataRow values{row % 2};
            // The value falls as the row number rises, from 15 in row 0 to 0 in row 15, and is the
            // same in all fifteen key columns. An ascending sort therefore runs through the rows
            // backwards.
            for (int column = 1; column < columnTotal; ++column)
                values.append(rowTotal - 1 - row);
            cells.append(values);
        }
        const DataSet data(fields, cells);
        GridRowIndex index(&data);
        QList<GridSortKey> keys;
        for (int column = 1; column < columnTotal; ++column)
            keys.append(asc(column));
        index.setSortKeys(keys);
        index.setGroupColumns({0});
        index.rebuild();

        // The grouping column outranks the sort keys. Row 15 has the lowest key values of all, but
        // its first cell is 1, so it can only lead the second group, after all the even rows.
        QCOMPARE(index.orderedRows(), (std::vector<int>{14, 12, 10, 8, 6, 4, 2, 0, 15, 13, 11, 9, 7, 5, 3, 1}));
        QCOMPARE(index.rowCount(), 2);
        QCOMPARE(index.group(index.groupIndex(0)).rowCount, 8);
        QCOMPARE(index.group(index.groupIndex(1)).rowCount, 8);
    }

    // Rows replaced in the same dataset: the group that was open is found by
    // its own value, not by what its old first row holds now.
    void reloadedRowsKeepTheirOpenGroup()
    {
        DataSet data = sales();
        GridRowIndex index(&data);
        index.setGroupColumns({Qty});
        index.rebuild();
        QCOMPARE(index.groupValue(1), QVariant(9));
        index.setExpanded(1, true);

        // The assignment replaces the contents behind the address the index already holds. The
        // group for 9 used to begin at row 0, which now holds 100, while 9 has moved to row 1.
        // Remembering open groups by row number would open the wrong one.
        data = DataSet(sales().fields(), {{QStringLiteral("C1"), 100}, {QStringLiteral("C2"), 9}});
        index.rebuild();
        // The display is the open group for 9, its one data row and the closed group for 100.
        QCOMPARE(index.rowCount(), 3);
        QCOMPARE(index.groupValue(index.groupIndex(0)), QVariant(9));
        QVERIFY(index.group(index.groupIndex(0)).expanded);
        QCOMPARE(index.dataRow(1), 1);
        QVERIFY(!index.group(index.groupIndex(2)).expanded);
    }

    void rebuildKeepsOpenGroupsOpen()
    {
        const DataSet data = sales();
        GridRowIndex index(&data);
        index.setGroupColumns({Price, Qty});
        index.rebuild();
        // Groups in order: missing {missing}, -2 {9}, 0.25 {10, 100}, 1.5 {missing, 9}.
        // Open 0.25 and, inside it, its quantity 10 (row 1).
        QCOMPARE(index.groupValue(4), QVariant(0.25));
        // Group indexes count parents before their children, including groups not on display.
        // Missing is 0 with child 1, -2 is 2 with child 3, and 0.25 is 4, so its quantities 10 and
        // 100 are 5 and 6.
        index.setExpanded(4, true);
        index.setExpanded(5, true);
        QCOMPARE(index.rowCount(), 4 + 2 + 1);

        // Sorting moves the groups but keeps them open.
        index.setSortKeys({desc(Price)});
        index.rebuild();
        QCOMPARE(index.groupValue(index.groupIndex(1)), QVariant(0.25));
        QVERIFY(index.group(index.groupIndex(1)).expanded);
        QCOMPARE(index.rowCount(), 7);
        QCOMPARE(index.dataRow(3), 1);

        // The same quantity under another price is another group.
        index.setFilter(Qty, {true, {"10", "9"}, {}});
        index.rebuild();
        QCOMPARE(index.rowCount(), 3 + 1 + 1);

        // Grouping by other columns starts collapsed, and so does a dataset
        // of fewer rows.
        index.setGroupColumns({Qty, Price});
        index.rebuild();
        QCOMPARE(index.rowCount(), 2);
        index.expandAll();
        const DataSet fewer({{QStringLiteral("CODE"), FieldType::String}}, {{QStringLiteral("A1")}});
        index.setDataSet(&fewer);
        // Lifts the filter carried over from the earlier dataset, whose quantity column does not
        // exist in this one.
        index.setFilter(Qty, {});
        index.setGroupColumns({Code});
        index.rebuild();
        QCOMPARE(index.rowCount(), 1);
        QVERIFY(!index.group(0).expanded);
        index.setGroupColumns({});
        index.rebuild();
        QCOMPARE(shownRows(index), std::vector<int>{0});

        index.setGroupColumns({Code});
        index.rebuild();
        // Leaves a group open on purpose, so the following rebuild has an open state to deal with
        // while there is no dataset to look it up in.
        index.expandAll();
        index.setDataSet(nullptr);
        index.rebuild();
        QCOMPARE(index.rowCount(), 0);
    }

    void emptyAndMissingDataSet()
    {
        GridRowIndex none;
        none.rebuild();
        QCOMPARE(none.rowCount(), 0);

        // Fields without rows are a separate case from having no dataset. Grouping and sorting are
        // both set here, and neither may produce a group when there is nothing to put in it.
        const DataSet empty({{QStringLiteral("CODE"), FieldType::String}}, {});
        GridRowIndex index(&empty);
        index.setGroupColumns({0});
        index.setSortKeys({asc(0)});
        index.rebuild();
        QCOMPARE(index.rowCount(), 0);
        QCOMPARE(index.groupCount(), 0);
    }

    // Correctness at the size the grids are built for.
    void millionRows()
    {
        constexpr int total = 1'000'000;
        const QStringList shops{QStringLiteral("강남"), QStringLiteral("종로"), QStringLiteral("Busan"),
                                QStringLiteral("incheon"), QStringLiteral("대전")};
        QList<DataRow> rows;
        rows.reserve(total);
        // A fixed starting value gives the same rows on every run. The unsigned arithmetic wraps
        // around at 32 bits, which is well defined.
        quint32 seed = 12345;
        for (int i = 0; i < total; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The shifts leave at most 24 and 20 bits, so the conversions to int cannot turn
            // negative and the shop index stays within the list. Quantities run from 0 to 999.
            rows.append({shops.at(int(seed >> 8) % shops.size()), int(seed >> 12) % 1000});
        }
        const DataSet data({{QStringLiteral("SHOP"), FieldType::String}, {QStringLiteral("QTY"), FieldType::Integer}},
                           rows);

        GridRowIndex index(&data);
        index.setGroupColumns({0});
        index.setSortKeys({desc(1)});
        // The filter looks for the digit in the displayed number, so 7, 70 and 172 all pass, not
        // just the value 7.
        index.setFilter(1, {false, {}, QStringLiteral("7")});
        index.rebuild();

        // Counts the passing rows per shop directly from the source rows, giving totals that owe
        // nothing to the index under test.
        QHash<QString, int> expected;
        int passing = 0;
        for (const DataRow &row : rows) {
            if (QString::number(row.at(1).toInt()).contains(u'7')) {
                ++expected[row.at(0).toString()];
                ++passing;
            }
        }
        QCOMPARE(int(index.orderedRows().size()), passing);
        QCOMPARE(index.rowCount(), expected.size());
        QStringList order;
        for (int g = 0; g < index.rowCount(); ++g) {
            const int group = index.groupIndex(g);
            const QString shop = index.groupValue(group).toString();
            order.append(shop);
            QCOMPARE(index.group(group).rowCount, expected.value(shop));
            const GridRowIndex::Group &info = index.group(group);
            // A group's firstRow and rowCount mark a stretch of orderedRows(), not of the dataset.
            // The entry found there is the dataset row number, which is what rows must be indexed
            // with.
            for (int i = info.firstRow; i < info.firstRow + info.rowCount; ++i) {
                const int r = index.orderedRows()[size_t(i)];
                QCOMPARE(rows.at(r).at(0).toString(), shop);
                // The first row of a group has no predecessor within it; comparing it with the
                // entry before would mix two shops.
                if (i > info.firstRow) {
                    const int previous = index.orderedRows()[size_t(i - 1)];
                    const int a = rows.at(previous).at(1).toInt();
                    const int b = rows.at(r).at(1).toInt();
                    // Descending, and stable among equal quantities.
                    QVERIFY(a > b || (a == b && previous < r));
                }
            }
        }
        QCOMPARE(order, (QStringList{QStringLiteral("Busan"), QStringLiteral("incheon"), QStringLiteral("강남"),
                                     QStringLiteral("대전"), QStringLiteral("종로")}));
        index.expandAll();
        // Each passing row appears once, plus one group row for each shop.
        QCOMPARE(index.rowCount(), passing + int(expected.size()));
    }
};

// Runs the tests with a core application object, so no display is needed. The class with Q_OBJECT
// is defined in this source file, which is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestGridRowIndex)
#include "tst_gridrowindex.moc"
