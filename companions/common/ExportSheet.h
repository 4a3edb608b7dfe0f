#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vrn::common {

// How a column's values go into a spreadsheet cell.
enum class ExportKind { Text, Integer, Float, Date, DateTime };

struct ExportColumn
{
    QString caption;
    ExportKind kind = ExportKind::Text;
};

// One row of the sheet: a value per column, a null QVariant for an empty
// cell. outlineLevel 0 is a row outside any group; the rows of a group are
// one level deeper than the group's own row.
struct ExportRow
{
    QVariantList values;
    int outlineLevel = 0;
    // A total: written in bold.
    bool emphasised = false;
};

// What a grid shows, in the order it shows it, ready to be written to a file.
struct ExportSheet
{
    QString title;
    // Rows of headers above the captions, as a pivot's column fields make
    // them: text per column, a null QVariant for an empty cell.
    QList<QVariantList> headings;
    QList<ExportColumn> columns;
    QList<ExportRow> rows;
};

} // namespace vrn::common
