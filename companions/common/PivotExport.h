#pragma once

#include "ExportSheet.h"

namespace vrn {
class PivotGrid;
}

namespace vrn::common {

// What a pivot grid shows, as a sheet: a heading row for each column field
// (and one for the data fields' captions when there are several), the row
// fields' captions and the innermost column headers as the captions, then a
// row a line of the table with its row headers as text and its aggregates as
// numbers (or as the values a minimum or maximum took); subtotal and grand
// total rows in bold. A header that runs over several cells is written once.
ExportSheet sheetOfPivot(const PivotGrid &grid, const QString &title);

// The number of rows sheetOfPivot makes, headings included, found without
// making them.
qsizetype sheetRowCountOfPivot(const PivotGrid &grid);

} // namespace vrn::common
