/*
 * Exercises the pivot grid widget through its public calls and through simulated mouse input:
 * copying, column widths, saved layouts, the filter popup, hit testing and dragging. Each test
 * makes a small data set, gives the grid its address and arranges SHOP against months of SALEDT
 * with AMOUNT summed. Results are then read from the grid, its engine or its view. Fields are
 * addressed by name here, and table columns by position, with 0 for the row header and the values
 * after it.
 */
#include "DataSet.h"
#include "Exception.h"
#include "GridFilterPopup.h"
#include "PivotGrid.h"
#include "PivotView.h"

#include <QDate>
#include <QDateTime>
#include <QMimeData>
#include <QTest>

#include <memory>

using namespace vrn;

namespace {

// KIND is appended last, so leaving it out gives the same table minus one field, with the other
// positions unchanged.
DataSet sales(bool withKind = true)
{
    QList<FieldDef> fields{{QStringLiteral("SHOP"), FieldType::String},
                           {QStringLiteral("SALEDT"), FieldType::DateTime},
                           {QStringLiteral("AMOUNT"), FieldType::Integer}};
    const QDateTime jan(QDate(2024, 1, 9), QTime(12, 0));
    const QDateTime feb(QDate(2024, 2, 1), QTime(9, 0));
    // The long Korean name and its seven-digit amount make text widths matter, and "B<&>" holds
    // the characters that HTML must escape. The Korean shop comes first here but last in the
    // table, so sorting shows as well.
    QList<DataRow> rows{{QStringLiteral("강남점 본관 지하 식품관"), jan, 1200000},
                        {QStringLiteral("B<&>"), jan, 5},
                        {QStringLiteral("B<&>"), feb, 7}};
    if (withKind) {
        fields.append({QStringLiteral("KIND"), FieldType::String});
        rows[0].append(QStringLiteral("x"));
        rows[1].append(QStringLiteral("y"));
        rows[2].append(QStringLiteral("x"));
    }
    return DataSet(fields, rows);
}

// Gives the columns SHOP, 2024-01, 2024-02 and Grand Total, numbered 0 to 3. Further row fields
// added afterwards nest inside SHOP.
void arrange(PivotGrid &grid)
{
    grid.addRowField(QStringLiteral("SHOP"));
    grid.addColumnField(QStringLiteral("SALEDT"), PivotInterval::Month);
    grid.addDataField(QStringLiteral("AMOUNT"));
}

} // namespace

class TestPivotGrid : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheTableWithItsHeaders()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.setDataSet(&data);
        arrange(grid);
        grid.addRowField(QStringLiteral("KIND"));
        // The caller owns the returned object, so it is held in a smart pointer.
        const std::unique_ptr<QMimeData> mime(grid.copyData());
        // Cells are parted by tabs and lines by newlines. The last line ends with a newline too,
        // which gives the empty last entry after splitting.
        QCOMPARE(mime->text().split(u'\n'),
                 (QStringList{"SHOP\tKIND\t2024-01\t2024-02\tGrand Total",
                              "B<&>\tx\t\t7\t7", "\ty\t5\t\t5", "B<&> Total\t\t5\t7\t12",
                              "강남점 본관 지하 식품관\tx\t1200000\t\t1200000", "강남점 본관 지하 식품관 Total\t\t1200000\t\t1200000",
                              "Grand Total\t\t1200005\t7\t1200012", ""}));
        const QString html = mime->html();
        QVERIFY(html.contains(QStringLiteral("<tr><th>SHOP</th><th>KIND</th><th>2024-01</th>")));
        // The header is escaped, the empty inner header of a total line remains a th, and values
        // are written as td.
        QVERIFY(html.contains(QStringLiteral("<th>B&lt;&amp;&gt; Total</th><th></th><td>5</td><td>7</td><td>12</td>")));
    }

    void bestFitSizesColumnsToTheirText()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.resize(600, 300);
        grid.setDataSet(&data);
        arrange(grid);
        // Far too narrow for any shop name, so the fit has to widen the column and override a
        // width set by hand.
        grid.setColumnWidth(0, 10);
        grid.bestFit();
        const QFontMetrics plain(grid.view()->font());
        QFont boldFont = grid.view()->font();
        boldFont.setBold(true);
        const QFontMetrics bold(boldFont);
        // The check is strictly greater, since a cell needs some room beyond its text.
        QVERIFY(grid.columnWidth(0) > plain.horizontalAdvance(QStringLiteral("강남점 본관 지하 식품관")));
        // The value columns share the width of the widest, the grand total.
        QVERIFY(grid.columnWidth(1) > bold.horizontalAdvance(QStringLiteral("1200012")));
        // Column 1 holds at most 1200005 and column 3 the grand total 1200012, yet both must come
        // out equally wide.
        QCOMPARE(grid.columnWidth(1), grid.columnWidth(3));
        // An upper bound, so that a fit which simply makes columns huge fails too.
        QVERIFY(grid.columnWidth(1) < plain.horizontalAdvance(QStringLiteral("1200012")) * 3);
        // Widths travel with the layout.
        PivotGrid other;
        other.setDataSet(&data);
        other.restoreLayout(grid.saveLayout());
        QCOMPARE(other.columnWidth(0), grid.columnWidth(0));
        QCOMPARE(other.columnWidth(2), grid.columnWidth(2));
    }

    void layoutRoundTripIgnoresFieldsThatAreGone()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.setDataSet(&data);
        arrange(grid);
        grid.addRowField(QStringLiteral("KIND"));
        grid.addDataField(QStringLiteral("AMOUNT"), PivotAggregate::Max);
        grid.setFieldFilter(QStringLiteral("KIND"), {true, {QStringLiteral("x")}, {}});
        grid.setColumnWidth(0, 150);
        grid.setTotalsShown(PivotAxis::Columns, false);
        const QByteArray layout = grid.saveLayout();

        DataSet fewer = sales(false);
        PivotGrid restored;
        // The layout is restored before there is a data set, so the grid has to hold it and match
        // its fields once setDataSet is called.
        restored.restoreLayout(layout);
        restored.setDataSet(&fewer);
        QCOMPARE(restored.arrangement().rows, (QList<PivotLayout::AxisField>{{QStringLiteral("SHOP"), PivotInterval::Value, 150}}));
        QCOMPARE(restored.arrangement().columns, grid.arrangement().columns);
        QCOMPARE(restored.arrangement().data, grid.arrangement().data);
        // The only filter was on KIND, so it leaves together with its field.
        QVERIFY(restored.arrangement().filters.isEmpty());
        QVERIFY(!restored.arrangement().columnTotals);
        QCOMPARE(restored.engine().rowFields().size(), 1);
        QCOMPARE(restored.columnWidth(0), 150);
        // What is dropped does not return in a later save from this grid; the bytes in layout
        // still hold it.
        QVERIFY(!restored.saveLayout().contains("KIND"));

        // The same layout on the dataset that has the field brings it all back.
        PivotGrid again;
        // The opposite order, data set first and layout second, must work as well.
        again.setDataSet(&data);
        again.restoreLayout(layout);
        QCOMPARE(again.saveLayout(), layout);
    }

    void unreadableLayoutLeavesTheGrid()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.setDataSet(&data);
        arrange(grid);
        const QByteArray before = grid.saveLayout();
        QVERIFY_THROWS_EXCEPTION(Exception, grid.restoreLayout(R"({"version":1,"columns":[]})"));
        // Comparing the saved bytes shows that a refused layout changed nothing, not even in part.
        QCOMPARE(grid.saveLayout(), before);
    }

    void filterPopupFiltersByHeaderText()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.setDataSet(&data);
        arrange(grid);
        // The popup is refused while the Filtering option is off, and with it on for a field the
        // data set lacks.
        QVERIFY(!grid.showFilterPopup(QStringLiteral("SALEDT")));
        grid.setOption(PivotGrid::Filtering, true);
        QVERIFY(!grid.showFilterPopup(QStringLiteral("NOSUCH")));
        GridFilterPopup *popup = grid.showFilterPopup(QStringLiteral("SALEDT"));
        QVERIFY(popup);
        // Ticking alone is not enough; apply hands the choice to the grid, which recalculates.
        // Only the February row is left, with an amount of 7.
        popup->tickOnly({QStringLiteral("2024-02")});
        popup->apply();
        QCOMPARE(grid.fieldFilter(QStringLiteral("SALEDT")).values, QStringList{QStringLiteral("2024-02")});
        QCOMPARE(grid.engine().value(0, 0, 0).toLongLong(), 7);
        // The value list still offers every month.
        QCOMPARE(grid.fieldValues(QStringLiteral("saledt")), (QStringList{"2024-01", "2024-02"}));
    }

    void paintsWithoutCells()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.resize(500, 200);
        grid.setDataSet(&data);
        arrange(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // One widget for the table, whatever its size.
        QCOMPARE(grid.view()->viewport()->findChildren<QWidget *>().size(), 0);
        int row = -1;
        int column = -1;
        // Five pixels right of the row header and five below the single header line lies the first
        // value cell: row 1, column 1. Its shop is "B<&>", which sorts first, so January gives 5.
        QVERIFY(grid.view()->cellAt(QPoint(grid.columnWidth(0) + 5, grid.view()->rowHeight() + 5), &row, &column));
        QCOMPARE(row, 1);
        QCOMPARE(column, 1);
        QCOMPARE(grid.engine().cell(row, column).text, QStringLiteral("5"));
    }

    // The right edge of a column in the header rows drags its width; value
    // columns of one data field move together.
    void dragsAColumnEdge()
    {
        DataSet data = sales();
        PivotGrid grid;
        grid.resize(500, 200);
        grid.setDataSet(&data);
        arrange(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QWidget *viewport = grid.view()->viewport();
        // Half a line down, which is inside the header line; adding one full line height lands in
        // the first data line.
        const int y = grid.view()->rowHeight() / 2;
        const int header = grid.columnWidth(0);
        QCOMPARE(grid.view()->edgeAt(QPoint(header, y)), 0);
        // The same edge can't be gripped below the headers, where -1 means no edge.
        QCOMPARE(grid.view()->edgeAt(QPoint(header, grid.view()->rowHeight() + y)), -1);
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(header, y));
        QTest::mouseMove(viewport, QPoint(header + 40, y));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(header + 40, y));
        // The width grows by exactly the distance moved, 40 pixels.
        QCOMPARE(grid.columnWidth(0), header + 40);

        const int value = grid.columnWidth(1);
        const int edge = grid.columnWidth(0) + value;
        // Dragging 500 pixels to the left goes past the column's own start, so the width must stop
        // at a positive minimum. Column 2 shows the same data field and follows.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(viewport, QPoint(edge - 500, y));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(edge - 500, y));
        QVERIFY(grid.columnWidth(1) < value);
        QVERIFY(grid.columnWidth(1) > 0);
        QCOMPARE(grid.columnWidth(2), grid.columnWidth(1));
    }
};

// Widgets need a full application object, unlike tests that run on a core application alone.
QTEST_MAIN(TestPivotGrid)
#include "tst_pivotgrid.moc"
