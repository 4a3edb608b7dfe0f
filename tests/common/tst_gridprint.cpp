/*
 * Checks the printing of data grids and pivot grids in three stages: the page layout computed from
 * plain numbers, the table read from a grid's current view, and the pages painted from both. The
 * layout and table tests need no printer. The PDF tests print to a temporary file and read it back
 * with poppler's tools, so page counts and texts are confirmed by another program. The preview
 * tests install a modal run hook that takes the place of the user at the dialog; cleanup() removes
 * it after each test.
 */
#include "FakeMainWindow.h"
#include "GridPrint.h"
#include "PrintLayout.h"
#include "PrintTable.h"

#include <DataGrid.h>
#include <DataSet.h>
#include <Exception.h>
#include <FontSubstitutions.h>
#include <GridRowIndex.h>
#include <ModalRun.h>
#include <PivotGrid.h>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#if !defined(VRN_PDFINFO) || !defined(VRN_PDFTOTEXT)
#error "VRN_PDFINFO and VRN_PDFTOTEXT must name poppler's pdfinfo and pdftotext"
#endif

using vrn::DataGrid;
using vrn::DataSet;
using vrn::FieldType;
using vrn::common::GridPrint;
using vrn::common::PrintLayout;
using vrn::common::PrintMetrics;
using vrn::common::PrintTable;
using vrn::common::printTableOfGrid;
using vrn::common::printTableOfPivot;

namespace {

// Title 100, headers 50, foot 50 and rows of 40 on a page 1000 wide.
PrintMetrics metricsOfHeight(int pageHeight)
{
    // Title, headers and foot take 200 together, so a page of 240 holds one row of 40 and a page
    // of 239 holds none.
    PrintMetrics metrics;
    metrics.pageWidth = 1000;
    metrics.pageHeight = pageHeight;
    metrics.titleHeight = 100;
    metrics.headerHeight = 50;
    metrics.footHeight = 50;
    metrics.rowHeight = 40;
    return metrics;
}

// The rows named in keepRows must be below rowCount, as the index is not checked.
std::vector<bool> keepFlags(int rowCount, const QList<int> &keepRows)
{
    std::vector<bool> keep(size_t(rowCount), false);
    for (const int row : keepRows)
        keep[size_t(row)] = true;
    return keep;
}

// An empty string means that nothing was raised, so the tests compare with QString() where they
// expect success.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QString();
}

// Shop sales, numbered so that their order can be read off the paper.
DataSet shopSales(int count)
{
    const char *shops[] = {"강남점", "홍대점", "부산점"};
    QList<vrn::DataRow> rows;
    // Shops repeat every 3 rows and quantities every 7. Row 9 is 강남점, 상품 010, quantity 3 and
    // amount 1509. 200 rows give the first two shops 67 rows each and the third 66.
    for (int i = 0; i < count; ++i) {
        rows.append({QString::fromUtf8(shops[i % 3]), QStringLiteral("상품 %1").arg(i + 1, 3, 10, QChar(u'0')),
                        i % 7 + 1, 1500.0 + i, "Y"});
    }
    return DataSet({{"SHOPNM", FieldType::String},
                    {"ITEMNM", FieldType::String},
                    {"QTY", FieldType::Integer},
                    {"AMT", FieldType::Float},
                    {"TAXYN", FieldType::String}},
                   rows);
}

// The texts of the printed rows, a group row as its caption alone.
QStringList printedLines(const PrintTable &table)
{
    QStringList lines;
    for (int row = 0; row < int(table.rows.size()); ++row) {
        // A group row has no cells; its caption is asked for as column -1.
        if (table.rows.at(size_t(row)).group) {
            lines.append(QStringLiteral("%1> %2").arg(table.rows.at(size_t(row)).level).arg(table.text(row, -1)));
            continue;
        }
        QStringList cells;
        for (int column = 0; column < table.columns.size(); ++column)
            cells.append(table.text(row, column));
        lines.append(cells.join(u'|'));
    }
    return lines;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that does not start, runs longer than a minute, crashes or returns a non-zero code
    // gives an empty string, and the callers' checks on the output then fail.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void layout_data();
    void layout();
    void layoutRefused_data();
    void layoutRefused();

    void tableOfGrid();
    void tableOfPivot();
    void onlyGridsPrint();

    void pdfPages_data();
    void pdfPages();

    void bestFitPrintsWholeTexts();

    void previewThroughModalRun_data();
    void previewThroughModalRun();
    void previewRaisesWhatPaintingRaised();
    void previewOfManyPagesAsksFirst_data();
    void previewOfManyPagesAsksFirst();
    void previewPaintingCancelled();
};

void TestGridPrint::initTestCase()
{
    // Done before any test so that all texts are measured and painted with the same fonts.
    vrn::installFontSubstitutions();
}

void TestGridPrint::cleanup()
{
    // The hooks capture local variables of their test by reference. They must be gone once it has
    // returned, also when a failed check ended it early.
    vrn::setModalRunHook({});
}

void TestGridPrint::layout_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("keepRows");
    QTest::addColumn<int>("rowsPerPage");
    // The first row of each page; the length of the list is the expected page count.
    QTest::addColumn<QList<int>>("pageStarts");
    QTest::addColumn<QList<int>>("printedWidths");
    // The number of columns printed narrower than asked for.
    QTest::addColumn<int>("narrowed");

    // A page 1000 high holds 800 / 40 = 20 rows.
    const QList<int> narrow{100, 200};
    QTest::newRow("one page") << 1000 << narrow << 5 << QList<int>{} << 20 << QList<int>{0} << narrow << 0;
    // A table without rows still takes one page, which starts at row 0.
    QTest::newRow("no rows, the headers alone") << 1000 << narrow << 0 << QList<int>{} << 20 << QList<int>{0}
                                                << narrow << 0;
    QTest::newRow("exact fit") << 1000 << narrow << 20 << QList<int>{} << 20 << QList<int>{0} << narrow << 0;
    QTest::newRow("one row over") << 1000 << narrow << 21 << QList<int>{} << 20 << QList<int>{0, 20} << narrow << 0;
    // 839 / 40 is 20.97, rounded down to 20: a row is never printed in part.
    QTest::newRow("part of a row left over") << 1039 << narrow << 41 << QList<int>{} << 20
                                             << QList<int>{0, 20, 40} << narrow << 0;
    // The smallest page that works: 240 less 200 leaves exactly one row of 40.
    QTest::newRow("room for one row") << 240 << narrow << 3 << QList<int>{} << 1 << QList<int>{0, 1, 2} << narrow << 0;
    QTest::newRow("columns as wide as the page") << 1000 << QList<int>{400, 600} << 1 << QList<int>{} << 20
                                                 << QList<int>{0} << QList<int>{400, 600} << 0;
    // The other three columns take 450 and keep their widths, so the wide one gets the remaining
    // 550.
    QTest::newRow("one very wide column gives way") << 1000 << QList<int>{100, 2000, 300, 50} << 1 << QList<int>{}
                                                    << 20 << QList<int>{0} << QList<int>{100, 550, 300, 50} << 1;
    // Only the columns too wide for their share give way: 1000 less 100 leaves 900, which is 450
    // for each of the two.
    QTest::newRow("the two widest narrowed alike") << 1000 << QList<int>{600, 100, 700} << 1 << QList<int>{} << 20
                                                   << QList<int>{0} << QList<int>{450, 100, 450} << 2;
    // 1000 / 3 is 333 with 1 left over, and the first column gets that pixel.
    QTest::newRow("all very wide") << 1000 << QList<int>{1000, 2000, 1000} << 1 << QList<int>{} << 20
                                   << QList<int>{0} << QList<int>{334, 333, 333} << 3;
    // The narrow columns take 199. The remaining 801 is split into 401 and 400, so the table still
    // fills the page exactly.
    QTest::newRow("a pixel left over") << 1000 << QList<int>{500, 100, 500, 99} << 1 << QList<int>{} << 20
                                       << QList<int>{0} << QList<int>{401, 100, 400, 99} << 2;
    QTest::newRow("no columns") << 1000 << QList<int>{} << 2 << QList<int>{} << 20 << QList<int>{0} << QList<int>{} << 0;
    // Row 19 would be the last on the first page, with its group's rows on the next. The page ends
    // after row 18 instead and the second one starts at 19.
    QTest::newRow("open group's caption goes to its rows")
        << 1000 << narrow << 30 << QList<int>{0, 19} << 20 << QList<int>{0, 19} << narrow << 0;
    // Rows 18 and 19 are both captions, so the break moves back over the two of them to 18.
    QTest::newRow("nested captions go together")
        << 1000 << narrow << 30 << QList<int>{0, 1, 18, 19} << 20 << QList<int>{0, 18} << narrow << 0;
    // Row 18 is followed by row 19 on the same page, so there is nothing to move.
    QTest::newRow("caption ending the page's rows, not the page")
        << 1000 << narrow << 20 << QList<int>{18} << 20 << QList<int>{0} << narrow << 0;
    // Row 19 before the break is no caption, so the break stays at 20 although row 20 is one.
    QTest::newRow("caption first on the next page stays")
        << 1000 << narrow << 30 << QList<int>{20} << 20 << QList<int>{0, 20} << narrow << 0;
    // A page of 360 holds 160 / 40 = 4 rows, and rows 0 to 3 are all captions. Moving the break
    // back would leave the page empty and never get further, so it stays at 4.
    QTest::newRow("a page of captions breaks where full")
        << 360 << narrow << 8 << QList<int>{0, 1, 2, 3, 4} << 4 << QList<int>{0, 4} << narrow << 0;
}

void TestGridPrint::layout()
{
    QFETCH(int, pageHeight);
    QFETCH(QList<int>, widths);
    QFETCH(int, rowCount);
    QFETCH(QList<int>, keepRows);
    QFETCH(int, rowsPerPage);
    QFETCH(QList<int>, pageStarts);
    QFETCH(QList<int>, printedWidths);
    QFETCH(int, narrowed);

    const PrintLayout layout(metricsOfHeight(pageHeight), widths, rowCount, keepFlags(rowCount, keepRows));
    QCOMPARE(layout.rowsPerPage(), rowsPerPage);
    QCOMPARE(layout.columnWidths(), printedWidths);
    QCOMPARE(layout.narrowedColumns(), narrowed);
    QCOMPARE(layout.pageCount(), pageStarts.size());
    QList<int> starts;
    int rows = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        // The starts are compared with the expected list and the row counts are summed, so a row
        // left out between two pages or printed twice would show.
        starts.append(layout.firstRow(page));
        QVERIFY(layout.rowCount(page) <= rowsPerPage);
        rows += layout.rowCount(page);
    }
    QCOMPARE(starts, pageStarts);
    QCOMPARE(rows, rowCount);

    // Every row lies between the headers and the foot.
    const PrintMetrics &metrics = layout.metrics();
    QCOMPARE(layout.headerTop(), metrics.titleHeight);
    QCOMPARE(layout.rowTop(0), metrics.titleHeight + metrics.headerHeight);
    // The top of the row after the last is the bottom edge of a full page's rows; it may touch the
    // foot but not run into it.
    QVERIFY(layout.rowTop(rowsPerPage) <= layout.footTop());
    QCOMPARE(layout.footTop(), pageHeight - metrics.footHeight);
    if (layout.tableWidth() > metrics.pageWidth)
        QFAIL("the columns are wider than the page");
}

void TestGridPrint::layoutRefused_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("keepFlags");
    QTest::addColumn<QString>("error");

    const QString noRoom = QStringLiteral("The page has no room for a row");
    // 239 less 200 leaves 39, one short of a row.
    QTest::newRow("headers and foot fill the page") << 239 << 40 << 1 << 0 << noRoom;
    QTest::newRow("no page") << 0 << 40 << 1 << 0 << noRoom;
    QTest::newRow("rows without height") << 1000 << 0 << 1 << 0 << noRoom;
    // Three rows with two flags: the list of flags must be as long as the table.
    QTest::newRow("flags of other rows") << 1000 << 40 << 3 << 2
                                         << QStringLiteral("The print layout needs one keep-with-next flag a row");
}

void TestGridPrint::layoutRefused()
{
    QFETCH(int, pageHeight);
    QFETCH(int, rowHeight);
    QFETCH(int, rowCount);
    // A number of flags here, which hides the helper function of the same name inside this test.
    QFETCH(int, keepFlags);
    QFETCH(QString, error);

    PrintMetrics metrics = metricsOfHeight(pageHeight);
    metrics.rowHeight = rowHeight;
    QCOMPARE(errorOf([&] { PrintLayout(metrics, {100}, rowCount, std::vector<bool>(size_t(keepFlags))); }), error);
}

void TestGridPrint::tableOfGrid()
{
    // Declared before the grid that points to it, so it is destroyed after it.
    DataSet data = shopSales(12);
    DataGrid grid;
    grid.setColumnCaption(QStringLiteral("SHOPNM"), QStringLiteral("매장"));
    grid.setColumnCheckBox(QStringLiteral("TAXYN"), true);
    grid.setDataSet(&data);
    grid.setColumnVisible(3, false);
    // The order becomes QTY, SHOPNM, ITEMNM, TAXYN. The calls below still count columns by field:
    // 1 is ITEMNM, though it is printed third.
    grid.moveColumn(2, 0);
    grid.setColumnWidth(1, 150);
    grid.setSortKeys({{2, Qt::DescendingOrder}});
    vrn::GridColumnFilter filter;
    // Of the 12 items this keeps 001, 010, 011 and 012. The first two belong to 강남점 and the others
    // to 홍대점 and 부산점, hence the counts 2, 1 and 1 in the captions.
    filter.contains = QStringLiteral("01");
    grid.setColumnFilter(1, filter);
    grid.setGroupColumns({0});

    // Closed groups alone, in the sorted shops' order.
    PrintTable table = printTableOfGrid(grid, QStringLiteral("매장별 판매"));
    QCOMPARE(table.title, QStringLiteral("매장별 판매"));
    QStringList captions;
    QList<int> widths;
    for (const auto &column : table.columns) {
        captions.append(column.caption);
        widths.append(column.width);
    }
    QCOMPARE(captions, (QStringList{"QTY", "매장", "ITEMNM", "TAXYN"}));
    QCOMPARE(widths.at(2), 150);
    QCOMPARE(table.columns.at(0).alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(table.columns.at(1).alignment, Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(table.columns.at(3).alignment, Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(printedLines(table), (QStringList{"0> 매장: 강남점 (2)", "0> 매장: 부산점 (1)", "0> 매장: 홍대점 (1)"}));
    // A closed group has no rows on paper that its caption would have to stay with.
    QVERIFY(!table.rows.at(0).keepWithNext);

    // One group opened: its rows as the view sorts them, its caption kept
    // with them.
    grid.setGroupExpanded(0, true);
    // The table is read from the grid again after each change of the view.
    table = printTableOfGrid(grid, QString());
    // Sorted by quantity downwards inside the group: 3 for item 010, then 1 for item 001.
    QCOMPARE(printedLines(table), (QStringList{"0> 매장: 강남점 (2)", "3|강남점|상품 010|Y", "1|강남점|상품 001|Y",
                                               "0> 매장: 부산점 (1)", "0> 매장: 홍대점 (1)"}));
    QCOMPARE(table.rows.at(0).keepWithNext, true);
    // The group at row 3 is still closed, so its caption may end a page.
    QCOMPARE(table.rows.at(3).keepWithNext, false);

    // Two levels, all open: the inner captions one level deeper.
    grid.setGroupColumns({0, 2});
    grid.expandAll();
    table = printTableOfGrid(grid, QString());
    const QStringList lines = printedLines(table);
    QCOMPARE(lines, (QStringList{"0> 매장: 강남점 (2)", "1> QTY: 3 (1)", "3|강남점|상품 010|Y", "1> QTY: 1 (1)",
                                 "1|강남점|상품 001|Y", "0> 매장: 부산점 (1)", "1> QTY: 5 (1)", "5|부산점|상품 012|Y",
                                 "0> 매장: 홍대점 (1)", "1> QTY: 4 (1)", "4|홍대점|상품 011|Y"}));

    // A grid without a dataset prints its title over no rows.
    DataGrid empty;
    table = printTableOfGrid(empty, QStringLiteral("빈 표"));
    QVERIFY(table.columns.isEmpty());
    QVERIFY(table.rows.empty());
}

void TestGridPrint::tableOfPivot()
{
    // Five rows give 강남점 the quantities 1 and 4, 홍대점 2 and 5 and 부산점 3, which are the sums 5, 7
    // and 3 and the total 15. TAXYN is "Y" throughout, so its column equals the grand total.
    DataSet data = shopSales(5);
    vrn::PivotGrid pivot;
    pivot.setDataSet(&data);
    pivot.setFieldCaption(QStringLiteral("SHOPNM"), QStringLiteral("매장"));
    pivot.addRowField(QStringLiteral("SHOPNM"));
    pivot.addColumnField(QStringLiteral("TAXYN"));
    pivot.addDataField(QStringLiteral("QTY"));
    pivot.setColumnWidth(0, 140);

    // One data field: the column field's values are the captions.
    PrintTable table = printTableOfPivot(pivot, QStringLiteral("매장별"));
    QCOMPARE(table.title, QStringLiteral("매장별"));
    QVERIFY(table.upperHeaders.isEmpty());
    QStringList captions;
    for (const auto &column : table.columns)
        captions.append(column.caption);
    QCOMPARE(captions, (QStringList{"매장", "Y", "Grand Total"}));
    QCOMPARE(table.columns.at(0).width, 140);
    QCOMPARE(table.columns.at(0).alignment, Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(table.columns.at(1).alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(printedLines(table), (QStringList{"강남점|5|5", "부산점|3|3", "홍대점|7|7", "Grand Total|15|15"}));
    QList<bool> totals;
    for (const auto &row : table.rows)
        totals.append(row.total);
    QCOMPARE(totals, (QList<bool>{false, false, false, true}));

    // Two data fields: their captions below the column field's values, a
    // value shown once over its two columns.
    pivot.addDataField(QStringLiteral("AMT"), vrn::PivotAggregate::Max);
    table = printTableOfPivot(pivot, QString());
    // With two data fields the column headers need a second line. The upper one holds the column
    // field's values, the table's own captions the data fields.
    QCOMPARE(table.upperHeaders.size(), 1);
    QStringList spans;
    for (const auto &cell : table.upperHeaders.at(0))
        spans.append(QStringLiteral("%1*%2").arg(cell.text).arg(cell.span));
    // A span of 0 marks a cell covered by its left neighbour. The spans add up to 1 + 2 + 0 + 2 +
    // 0 = 5, the number of columns.
    QCOMPARE(spans, (QStringList{"*1", "Y*2", "*0", "Grand Total*2", "*0"}));
    QCOMPARE(table.columns.size(), 5);
    QCOMPARE(table.columns.at(1).caption, pivot.engine().dataCaption(0));
    QCOMPARE(table.columns.at(2).caption, pivot.engine().dataCaption(1));
    QCOMPARE(printedLines(table).at(0), QStringLiteral("강남점|5|1503|5|1503"));
}

void TestGridPrint::onlyGridsPrint()
{
    QWidget other;
    // The error has to name the class of the widget that cannot be printed. A null widget must
    // raise an error as well.
    QVERIFY(errorOf([&] { vrn::common::printTableOf(&other, QString()); }).contains(QStringLiteral("QWidget")));
    QVERIFY(!errorOf([&] { vrn::common::printTableOf(nullptr, QString()); }).isEmpty());
}

void TestGridPrint::pdfPages_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("200 rows") << "grid" << false;
    QTest::newRow("200 rows across") << "grid" << true;
    QTest::newRow("200 rows in open groups") << "groups" << false;
    QTest::newRow("pivot of 200 lines, two header rows") << "pivot" << false;
}

void TestGridPrint::pdfPages()
{
    QFETCH(QString, source);
    QFETCH(bool, landscape);

    DataSet data = shopSales(200);
    DataGrid grid;
    grid.setColumnCaption(QStringLiteral("ITEMNM"), QStringLiteral("품목"));
    grid.setDataSet(&data);
    // Wider than any page: the columns are scaled to it.
    grid.setColumnWidth(1, 1200);
    if (source == u"groups") {
        grid.setGroupColumns({0});
        grid.expandAll();
    }
    vrn::PivotGrid pivot;
    pivot.setDataSet(&data);
    pivot.setFieldCaption(QStringLiteral("ITEMNM"), QStringLiteral("품목"));
    pivot.addRowField(QStringLiteral("ITEMNM"));
    pivot.addColumnField(QStringLiteral("TAXYN"));
    pivot.addDataField(QStringLiteral("QTY"));
    pivot.addDataField(QStringLiteral("AMT"), vrn::PivotAggregate::Max);
    const QString title = QStringLiteral("매장 판매 목록");
    const GridPrint print(source == u"pivot" ? printTableOfPivot(pivot, title) : printTableOfGrid(grid, title));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grid.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    // Asked for after the printer has its format and page layout, and of the same printer that
    // prints below; otherwise the page counts could not be compared.
    const PrintLayout layout = print.layout(printer);
    QVERIFY2(layout.pageCount() > 2, "200 rows fill more than two pages");
    // The grid has a column wider than the page and so must fill it exactly. The pivot has no such
    // column and is left out of this check.
    if (source != u"pivot")
        QCOMPARE(layout.tableWidth(), int(printer.pageRect(QPrinter::DevicePixel).width()));
    // print() returns the number of pages it printed.
    QCOMPARE(print.print(printer), layout.pageCount());

    const QString info = run(QStringLiteral(VRN_PDFINFO), {path});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    QCOMPARE(pages.captured(1).toInt(), layout.pageCount());

    // Pages as text: the title, the column headers and "n / m" on each, the
    // rows in the grid's order, Hangul read back.
    // Qt's PDF writer names a glyph by the first character the font maps to
    // it, and the Korean fonts map U+0001 to their space.
    const QStringList text = run(QStringLiteral(VRN_PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                                 .replace(QChar(1), QChar(u' '))
                                 .split(u'\f');
    // pdftotext ends each page with a form feed, so splitting there can leave one more, empty
    // piece after the last page.
    QVERIFY(text.size() >= layout.pageCount());
    for (int page = 0; page < layout.pageCount(); ++page) {
        const QString &onPage = text.at(page);
        QVERIFY2(onPage.contains(QStringLiteral("매장 판매 목록")), qPrintable(onPage));
        QVERIFY2(onPage.contains(QStringLiteral("품목")), qPrintable(onPage));
        // The reader leaves out spaces as narrow as the page number's.
        const QRegularExpression number(QStringLiteral("\\b%1 ?/ ?%2\\b").arg(page + 1).arg(layout.pageCount()));
        QVERIFY2(onPage.contains(number), qPrintable(onPage));
    }
    const QString all = text.join(QString());
    // Each item is printed once, in its own row; neither the title nor the captions contain this
    // text.
    QCOMPARE(all.count(QStringLiteral("상품 ")), 200);
    if (source == u"groups") {
        QVERIFY(text.at(0).contains(QStringLiteral("SHOPNM: 강남점 (67)")));
        // Item 199 is row 198, the last of 강남점, as 198 divides by 3. It must be read before the
        // next group's caption.
        QVERIFY(all.indexOf(QStringLiteral("상품 199")) < all.indexOf(QStringLiteral("SHOPNM: 부산점 (66)")));
    } else if (source == u"pivot") {
        // The column field's value over the data captions on every page.
        for (int page = 0; page < layout.pageCount(); ++page)
            QVERIFY2(text.at(page).contains(pivot.engine().dataCaption(1)), qPrintable(text.at(page)));
        QVERIFY(text.at(layout.pageCount() - 1).contains(QStringLiteral("Grand Total")));
    } else {
        QVERIFY(text.at(0).contains(QStringLiteral("상품 001")));
        QVERIFY(text.at(layout.pageCount() - 1).contains(QStringLiteral("상품 200")));
    }
}

// Columns fitted to their texts on the screen print them whole: the bold
// headers and the cells are measured in the fonts they are printed in.
void TestGridPrint::bestFitPrintsWholeTexts()
{
    DataSet data({{"GOODSCD", FieldType::String},
                  {"GOODSNM", FieldType::String},
                  {"QTY", FieldType::Integer},
                  {"SALEAMT", FieldType::Integer}},
                 {{"P0001", "서울우유", 3, 4500}, {"P0002", "크림빵", 12, 18000}});
    DataGrid grid;
    grid.setColumnCaption(QStringLiteral("GOODSCD"), QStringLiteral("상품코드"));
    grid.setColumnCaption(QStringLiteral("GOODSNM"), QStringLiteral("상품명"));
    grid.setColumnCaption(QStringLiteral("QTY"), QStringLiteral("수량"));
    grid.setColumnCaption(QStringLiteral("SALEAMT"), QStringLiteral("판매금액"));
    grid.setDataSet(&data);
    grid.resize(600, 300);
    grid.bestFit();
    const GridPrint print(printTableOfGrid(grid, QStringLiteral("일별 매출 현황")));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fitted.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    // Fitted columns must not be scaled to the page, or a cut text would say nothing about how it
    // was measured.
    QCOMPARE(print.layout(printer).narrowedColumns(), 0);
    QCOMPARE(print.print(printer), 1);
    const QString text = run(QStringLiteral(VRN_PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                             .replace(QChar(1), QChar(u' '));
    // U+2026 is the ellipsis that stands at the end of a text cut to its column's width.
    QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
    for (const char *whole : {"상품코드", "상품명", "수량", "판매금액", "P0001", "서울우유", "크림빵", "18000"})
        QVERIFY2(text.contains(QString::fromUtf8(whole)), qPrintable(text));
}

void TestGridPrint::previewThroughModalRun_data()
{
    QTest::addColumn<QList<int>>("wideColumns");
    QTest::addColumn<bool>("across");
    // An upright A4 page is 190 mm wide, some 718 pixels at 96 dpi.
    QTest::newRow("columns fit upright") << QList<int>{} << false;
    // A single wide column can give way upright, but with two of them the page is turned.
    QTest::newRow("one wide column narrowed upright") << QList<int>{1} << false;
    QTest::newRow("two columns narrowed upright") << QList<int>{1, 3} << true;
}

void TestGridPrint::previewThroughModalRun()
{
    QFETCH(QList<int>, wideColumns);
    QFETCH(bool, across);

    DataSet data = shopSales(200);
    DataGrid grid;
    grid.setDataSet(&data);
    grid.resize(600, 400);
    for (const int column : wideColumns)
        grid.setColumnWidth(column, 900);
    const GridPrint print(printTableOfGrid(grid, QStringLiteral("매장 판매")));

    bool looked = false;
    // Called when the preview would run its dialog. It shows the dialog itself, checks it and
    // closes it, so no user is needed.
    vrn::setModalRunHook([&](QDialog *dialog) {
        looked = true;
        auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
        if (!preview)
            return -1;
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return -1;
        auto *pages = dialog->findChild<QPrintPreviewWidget *>();
        // QVERIFY and QCOMPARE leave the function they stand in with a plain return, which does
        // not compile in a hook that returns a value. Inside a void lambda a failed check only
        // ends the checks, and the dialog is still closed below.
        [&] {
            QVERIFY(pages);
            // The preview may have turned the page, so the expected count is computed for the
            // dialog's own printer.
            QCOMPARE(pages->pageCount(), print.layout(*preview->printer()).pageCount());
            QVERIFY(pages->pageCount() > 1);
            QCOMPARE(preview->printer()->pageLayout().orientation(),
                     across ? QPageLayout::Landscape : QPageLayout::Portrait);
            const QRect screen = dialog->screen()->availableGeometry();
            QVERIFY(screen.contains(dialog->geometry()));
            QVERIFY(dialog->width() >= 600 && dialog->height() >= 450);
        }();
        dialog->reject();
        return dialog->result();
    });
    QCOMPARE(errorOf([&] { print.preview(&grid, QStringLiteral("인쇄 - 매장 판매")); }), QString());
    // The checks are all inside the hook, so a preview that never ran its dialog would otherwise
    // pass.
    QVERIFY(looked);
}

void TestGridPrint::previewRaisesWhatPaintingRaised()
{
    PrintTable table;
    table.title = QStringLiteral("깨진 표");
    table.columns.append({QStringLiteral("A"), 100, Qt::AlignLeft});
    table.rows.resize(3);
    // Fails for the first text asked for, which happens while the preview paints its pages.
    table.text = [](int, int) -> QString { throw vrn::Exception(QStringLiteral("no such row")); };
    const GridPrint print(table);

    bool closedByItself = false;
    vrn::setModalRunHook([&](QDialog *dialog) {
        dialog->show();
        // The failure closes the dialog.
        closedByItself = QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
        if (!closedByItself)
            dialog->reject();
        return dialog->result();
    });
    // The error raised while painting must reach the caller of preview() with its message
    // unchanged.
    QCOMPARE(errorOf([&] { print.preview(nullptr, QStringLiteral("인쇄")); }), QStringLiteral("no such row"));
    QVERIFY(closedByItself);
    // The wait cursor of the painting is gone with it.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGridPrint::previewOfManyPagesAsksFirst_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asked");
    // A page holds far fewer than 200 rows.
    QTest::newRow("a few pages") << 300 << false;
    // With fewer than 200 rows to a page, this many rows need more than pagesToConfirm + 1 pages,
    // whatever the exact row height is.
    QTest::newRow("beyond the pages to confirm") << (GridPrint::pagesToConfirm + 1) * 200 << true;
}

void TestGridPrint::previewOfManyPagesAsksFirst()
{
    QFETCH(int, rows);
    QFETCH(bool, asked);

    PrintTable table;
    table.title = QStringLiteral("일별 매출");
    table.columns.append({QStringLiteral("A"), 100, Qt::AlignLeft});
    table.rows.resize(size_t(rows));
    table.text = [](int row, int) { return QString::number(row); };
    const GridPrint print(table);

    int askedPages = 0;
    bool dialogRan = false;
    vrn::setModalRunHook([&](QDialog *dialog) {
        dialogRan = true;
        // Closed without being shown; only whether the dialog was reached matters here.
        dialog->reject();
        return dialog->result();
    });
    // The callback gets the page count and declines. It must be called only above the limit, so
    // askedPages stays 0 for the small table.
    const GridPrint::PreviewEnd end = print.preview(nullptr, QStringLiteral("인쇄"), [&](int pages) {
        askedPages = pages;
        return false;
    });
    QCOMPARE(askedPages > GridPrint::pagesToConfirm, asked);
    QCOMPARE(askedPages == 0, !asked);
    // The question comes before the dialog, so declining means that no dialog is run at all.
    QCOMPARE(dialogRan, !asked);
    QCOMPARE(end, asked ? GridPrint::PreviewEnd::Declined : GridPrint::PreviewEnd::Closed);
}

// The pages are painted with the working window's progress; its Cancel ends
// the painting and the preview.
void TestGridPrint::previewPaintingCancelled()
{
    DataSet data = shopSales(400);
    DataGrid grid;
    grid.setDataSet(&data);
    const GridPrint print(printTableOfGrid(grid, QStringLiteral("매장 판매")));
    FakeMainWindow main;
    main.cancelOnceMoved = true;

    // Starts at -1, so the check for one page cannot pass if the hook never found the preview's
    // pages.
    int pagesShown = -1;
    int pagesLaidOut = 0;
    bool closedByItself = false;
    vrn::setModalRunHook([&](QDialog *dialog) {
        dialog->show();
        closedByItself = QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
        if (!closedByItself)
            dialog->reject();
        auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
        if (auto *pages = dialog->findChild<QPrintPreviewWidget *>(); pages && preview) {
            // Read after the dialog has hidden itself but while it still exists.
            pagesShown = pages->pageCount();
            pagesLaidOut = print.layout(*preview->printer()).pageCount();
        }
        return dialog->result();
    });
    QCOMPARE(print.preview(&grid, QStringLiteral("인쇄")), GridPrint::PreviewEnd::Cancelled);
    QVERIFY(closedByItself);
    QVERIFY(pagesLaidOut > 2);
    // The layout has more than two pages, so a single one shows that the painting stopped early.
    QCOMPARE(pagesShown, 1);
    QVERIFY(main.progress.size() >= 2);
    QVERIFY(main.progress.constFirst() > 0);
    // Progress ends at 100 after a cancelled painting too.
    QCOMPARE(main.progress.constLast(), 100);
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
