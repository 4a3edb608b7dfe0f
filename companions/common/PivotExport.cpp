/*
 * Turns the table that a pivot engine lays out into an export sheet, cell by cell. The last header
 * row gives the column captions, the header rows above it become headings, and the rest become
 * sheet rows. The row count comes from the engine's totals alone, so it must stay in step with
 * that split.
 */
#include "PivotExport.h"

#include <DataSet.h>
#include <PivotEngine.h>
#include <PivotGrid.h>

#include <algorithm>

namespace vrn::common {

namespace {

ExportKind kindOf(const PivotEngine &engine, int data)
{
    // A negative index names no data field, so the column's kind is Text.
    if (data < 0 || !engine.dataSet())
        return ExportKind::Text;
    const PivotDataField &field = engine.dataFields().at(data);
    switch (field.aggregate) {
    case PivotAggregate::Count:
        return ExportKind::Integer;
    case PivotAggregate::Average:
        return ExportKind::Float;
    case PivotAggregate::Sum:
    case PivotAggregate::Min:
    case PivotAggregate::Max:
        break;
    }
    switch (engine.dataSet()->fields().at(field.field).type) {
    case FieldType::Integer:
        return ExportKind::Integer;
    case FieldType::Float:
        return ExportKind::Float;
    case FieldType::DateTime:
        // A sum of dates means nothing; their minimum and maximum are dates.
        return field.aggregate == PivotAggregate::Sum ? ExportKind::Float : ExportKind::DateTime;
    case FieldType::String:
    case FieldType::Boolean:
    case FieldType::Bytes:
        break;
    }
    // A sum over these types is still exported as a number, a minimum or maximum as text.
    return field.aggregate == PivotAggregate::Sum ? ExportKind::Float : ExportKind::Text;
}

QVariant headerValue(const PivotEngine::Cell &cell)
{
    // The null value keeps a header that spans several cells from being written again in each.
    return cell.repeated || cell.text.isEmpty() ? QVariant() : QVariant(cell.text);
}

} // namespace

ExportSheet sheetOfPivot(const PivotGrid &grid, const QString &title)
{
    ExportSheet sheet;
    sheet.title = title;
    const PivotEngine &engine = grid.engine();
    const int headerRows = engine.headerRowCount();
    const int rows = engine.tableRowCount();
    const int columns = engine.tableColumnCount();
    // With 3 header rows, rows 0 and 1 become headings, row 2 the captions, and row 3 is the first
    // sheet row.
    for (int row = 0; row + 1 < headerRows; ++row) {
        QVariantList heading;
        for (int column = 0; column < columns; ++column)
            heading.append(headerValue(engine.cell(row, column)));
        sheet.headings.append(heading);
    }
    for (int column = 0; column < columns; ++column) {
        const PivotEngine::Cell cell = engine.cell(headerRows - 1, column);
        sheet.columns.append({cell.repeated ? QString() : cell.text, kindOf(engine, engine.dataOfColumn(column))});
    }
    for (int row = headerRows; row < rows; ++row) {
        ExportRow out;
        out.values.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            const PivotEngine::Cell cell = engine.cell(row, column);
            if (cell.role == PivotEngine::Cell::RowHeader) {
                out.values.append(headerValue(cell));
                // One row header marked as a total is enough to emphasise the whole row.
                out.emphasised = out.emphasised || cell.total;
            } else {
                out.values.append(cell.value);
            }
        }
        sheet.rows.append(std::move(out));
    }
    return sheet;
}

qsizetype sheetRowCountOfPivot(const PivotGrid &grid)
{
    // 12 table rows with 3 header rows make 2 headings and 9 rows, 11 in all; an empty table gives
    // 0, not -1.
    const PivotEngine &engine = grid.engine();
    // The last header row is the captions' row.
    return std::max(0, engine.tableRowCount() - 1);
}

} // namespace vrn::common
