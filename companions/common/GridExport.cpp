/*
 * Turns the rows and columns a data grid shows into an ExportSheet. sheetOfGrid reads the cell
 * values from the dataset, and takes order, groups and captions from the grid's model. The kind of
 * a column is settled once, from its field type and, for dates, from the values of the rows that
 * go out. sheetRowCountOfGrid finds the row count from the same index, so the two must change
 * together.
 */
#include "GridExport.h"

#include <DataGrid.h>
#include <DataGridModel.h>
#include <DataSet.h>
#include <DataSetModel.h>
#include <GridRowIndex.h>

#include <QDateTime>

namespace vrn::common {

namespace {

// A null or a plain date does not speak against a date column, so a column without values counts
// as one too. A single value with a time of day, or of some other type, gives false.
bool allMidnight(const DataSet &dataSet, int column, const std::vector<int> &rows)
{
    for (const int row : rows) {
        const QVariant &value = dataSet.cell(row, column);
        if (value.isNull())
            continue;
        if (value.typeId() == QMetaType::QDate)
            continue;
        if (value.typeId() != QMetaType::QDateTime || value.toDateTime().time() != QTime(0, 0))
            return false;
    }
    return true;
}

ExportKind kindOf(const DataSet &dataSet, int column, const std::vector<int> &rows)
{
    switch (dataSet.fields().at(column).type) {
    case FieldType::Integer:
        return ExportKind::Integer;
    case FieldType::Float:
        return ExportKind::Float;
    case FieldType::DateTime:
        return allMidnight(dataSet, column, rows) ? ExportKind::Date : ExportKind::DateTime;
    case FieldType::String:
    case FieldType::Boolean:
    case FieldType::Bytes:
        break;
    }
    return ExportKind::Text;
}

} // namespace

ExportSheet sheetOfGrid(const DataGrid &grid, const QString &title)
{
    ExportSheet sheet;
    sheet.title = title;
    const DataSet *dataSet = grid.dataSet();
    if (!dataSet)
        return sheet;
    const DataGridModel &model = *grid.model();
    const GridRowIndex &index = model.rowIndex();
    const std::vector<int> &ordered = index.orderedRows();

    const QList<int> columns = grid.shownColumns();
    for (const int column : columns)
        sheet.columns.append({model.caption(column), kindOf(*dataSet, column, ordered)});

    const auto dataRow = [&](int row, int level) {
        ExportRow out;
        out.outlineLevel = level;
        out.values.reserve(columns.size());
        for (const int column : columns) {
            // Check box columns hold "Y" and "N" as the grid shows them.
            out.values.append(model.columnOptions(column).checkBox ? QVariant(model.dataCellText(row, column))
                                                                   : dataSet->cell(row, column));
        }
        sheet.rows.append(std::move(out));
    };

    if (index.groupCount() == 0) {
        sheet.rows.reserve(qsizetype(ordered.size()));
        for (const int row : ordered)
            dataRow(row, 0);
        return sheet;
    }

    // Groups come in their tree's order, each ahead of its subgroups; the
    // innermost ones hold the rows.
    const int innermost = int(index.groupColumns().size()) - 1;
    // One sheet row per data row and one per group, the same sum that sheetRowCountOfGrid returns.
    sheet.rows.reserve(qsizetype(ordered.size()) + index.groupCount());
    for (int g = 0; g < index.groupCount(); ++g) {
        const GridRowIndex::Group &group = index.group(g);
        const QString value = DataSetModel::displayText(index.groupValue(g)).toString();
        ExportRow heading;
        heading.outlineLevel = group.level;
        heading.values.append(
            QStringLiteral("%1: %2 (%3)").arg(model.caption(group.column), value).arg(group.rowCount));
        sheet.rows.append(std::move(heading));
        // Grouped by two columns, innermost is 1: a level 0 group adds its heading alone, while a
        // level 1 group with firstRow 3 and rowCount 2 adds the entries 3 and 4 of ordered at
        // outline level 2. Rows are thus not written again for the outer groups.
        if (group.level == innermost) {
            for (int r = group.firstRow; r < group.firstRow + group.rowCount; ++r)
                dataRow(ordered.at(r), group.level + 1);
        }
    }
    return sheet;
}

qsizetype sheetRowCountOfGrid(const DataGrid &grid)
{
    if (!grid.dataSet())
        return 0;
    const GridRowIndex &index = grid.model()->rowIndex();
    return qsizetype(index.orderedRows().size()) + index.groupCount();
}

} // namespace vrn::common
