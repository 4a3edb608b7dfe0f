/*
 * Checks how a data grid is turned into the sheet that an export writes: which columns and rows it
 * takes, in what order, with which cell kinds and outline levels. Each test gets a fresh grid over
 * the same five sales rows, changes its view by hiding, moving, sorting, filtering or grouping,
 * and compares the sheet with what the grid then shows. Where rows are filtered or grouped, the
 * separate row count must agree with the sheet built from the same grid.
 */
#include "ExportSheet.h"
#include "GridExport.h"

#include <DataGrid.h>
#include <DataSet.h>
#include <GridRowIndex.h>

#include <QDateTime>
#include <QTest>

using vrn::DataGrid;
using vrn::DataSet;
using vrn::FieldType;
using vrn::common::ExportKind;
using vrn::common::ExportRow;
using vrn::common::ExportSheet;
using vrn::common::sheetOfGrid;
using vrn::common::sheetRowCountOfGrid;

namespace {

// The two date columns differ on purpose. SALEDT holds midnights and one null; CHANGEDT mixes
// midnights with 01:00 and 00:01 and has a null too. kindsFollowTheFields() therefore also shows
// that a null does not decide the kind.
DataSet sales()
{
    const QDateTime day(QDate(2024, 5, 1), QTime(0, 0));
    return DataSet({{"CATEGORY", FieldType::String},
                    {"ITEMNM", FieldType::String},
                    {"QTY", FieldType::Integer},
                    {"PRICE", FieldType::Float},
                    {"SALEDT", FieldType::DateTime},
                    {"CHANGEDT", FieldType::DateTime},
                    {"TAXYN", FieldType::String}},
                   {{"유제품", "우유", 3, 2.5, day, day.addSecs(3600), "Y"},
                    {"빵", "식빵", 1, 3.0, day.addDays(1), day, "N"},
                    {"유제품", "치즈", 2, 7.25, day, QVariant(), "Y"},
                    {"빵", "바게트", 5, 4.0, day, day.addSecs(60), "N"},
                    {"음료", "물", 10, 0.5, QVariant(), day, "Y"}});
}

QStringList captionsOf(const ExportSheet &sheet)
{
    QStringList captions;
    for (const auto &column : sheet.columns)
        captions.append(column.caption);
    return captions;
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shownColumnsInTheirOrder();
    void kindsFollowTheFields();
    void filteredAndSorted();
    void groupsAsOutlineLevels();
    void noDataSet();

private:
    DataSet m_data;
    DataGrid *m_grid = nullptr;
};

// The grid keeps a pointer to m_data, so the data is put in place before the grid is made.
void TestGridExport::init()
{
    m_data = sales();
    m_grid = new DataGrid;
    m_grid->setColumnCaption(QStringLiteral("ITEMNM"), QStringLiteral("품목"));
    m_grid->setColumnCheckBox(QStringLiteral("TAXYN"), true);
    m_grid->setDataSet(&m_data);
}

// The grid goes before the next init() assigns new data to the dataset it points to.
void TestGridExport::cleanup()
{
    delete m_grid;
    m_grid = nullptr;
}

void TestGridExport::shownColumnsInTheirOrder()
{
    m_grid->setColumnVisible(0, false);
    // With CATEGORY hidden, moving column 3 to the front puts PRICE before ITEMNM and QTY; the
    // other columns keep their order.
    m_grid->moveColumn(3, 0);
    const ExportSheet sheet = sheetOfGrid(*m_grid, QStringLiteral("일별 매출"));
    QCOMPARE(sheet.title, QStringLiteral("일별 매출"));
    QCOMPARE(captionsOf(sheet), (QStringList{"PRICE", "품목", "QTY", "SALEDT", "CHANGEDT", "TAXYN"}));
    QCOMPARE(sheet.rows.size(), 5);
    QCOMPARE(sheet.rows.at(0).values,
             (QVariantList{2.5, "우유", 3, QDateTime(QDate(2024, 5, 1), QTime(0, 0)),
                           QDateTime(QDate(2024, 5, 1), QTime(1, 0)), "Y"}));
    QCOMPARE(sheet.rows.at(0).outlineLevel, 0);
}

void TestGridExport::kindsFollowTheFields()
{
    // The kinds are expected in field order, as nothing has been moved or hidden. TAXYN is shown
    // as a check box but exported as text.
    const ExportSheet sheet = sheetOfGrid(*m_grid, QString());
    QList<ExportKind> kinds;
    for (const auto &column : sheet.columns)
        kinds.append(column.kind);
    // Sale dates all fall on midnight, change dates do not.
    QCOMPARE(kinds, (QList<ExportKind>{ExportKind::Text, ExportKind::Text, ExportKind::Integer, ExportKind::Float,
                                       ExportKind::Date, ExportKind::DateTime, ExportKind::Text}));
}

void TestGridExport::filteredAndSorted()
{
    // Column 2 is QTY. The filter on column 0 leaves three rows with quantities 10, 5 and 1, which
    // gives the order 물, 바게트, 식빵.
    m_grid->setSortKeys({{2, Qt::DescendingOrder}});
    vrn::GridColumnFilter filter;
    filter.valuesInForce = true;
    filter.values = {QStringLiteral("빵"), QStringLiteral("음료")};
    m_grid->setColumnFilter(0, filter);
    const ExportSheet sheet = sheetOfGrid(*m_grid, QString());
    QStringList items;
    for (const ExportRow &row : sheet.rows)
        items.append(row.values.at(1).toString());
    QCOMPARE(items, (QStringList{"물", "바게트", "식빵"}));
    // The export's row limit is checked before the sheet is built.
    QCOMPARE(sheetRowCountOfGrid(*m_grid), sheet.rows.size());
}

void TestGridExport::groupsAsOutlineLevels()
{
    // Sorting by ITEMNM decides the order inside a group, so 바게트 comes before 식빵.
    m_grid->setSortKeys({{1, Qt::AscendingOrder}});
    m_grid->setGroupColumns({0, 6});
    // Collapsed groups are exported whole all the same.
    m_grid->collapseAll();
    const ExportSheet sheet = sheetOfGrid(*m_grid, QString());

    QStringList shape;
    for (const ExportRow &row : sheet.rows) {
        // A group row has one value, its heading. value() gives an invalid variant beyond the end
        // of the list, so asking such a row for a second value does no harm.
        shape.append(QStringLiteral("%1 %2").arg(row.outlineLevel).arg(row.values.value(0).toString().isEmpty()
                                                                            ? row.values.value(1).toString()
                                                                            : row.values.value(0).toString()));
    }
    const QString category = sheet.columns.at(0).caption;
    QCOMPARE(category, QStringLiteral("CATEGORY"));
    // Three categories, three tax groups and five data rows make 11 rows. A data row's level is
    // the number of groups above it, here 2.
    QCOMPARE(shape, (QStringList{"0 CATEGORY: 빵 (2)", "1 TAXYN: N (2)", "2 빵", "2 빵",
                                 "0 CATEGORY: 유제품 (2)", "1 TAXYN: Y (2)", "2 유제품", "2 유제품",
                                 "0 CATEGORY: 음료 (1)", "1 TAXYN: Y (1)", "2 음료"}));
    // Group rows hold their heading alone; data rows all their cells.
    QCOMPARE(sheet.rows.at(0).values.size(), 1);
    QCOMPARE(sheet.rows.at(2).values.at(1), QVariant("바게트"));
    QCOMPARE(sheet.rows.at(3).values.at(1), QVariant("식빵"));
    QCOMPARE(sheet.rows.at(2).values.size(), sheet.columns.size());
    QCOMPARE(sheetRowCountOfGrid(*m_grid), sheet.rows.size());
}

void TestGridExport::noDataSet()
{
    // A grid that was never given a dataset must give an empty sheet rather than fail.
    DataGrid empty;
    const ExportSheet sheet = sheetOfGrid(empty, QStringLiteral("t"));
    QVERIFY(sheet.columns.isEmpty());
    QVERIFY(sheet.rows.isEmpty());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
