#pragma once

#include "ExportSheet.h"

namespace vrn {
class DataGrid;
}

namespace vrn::common {

// What a data grid shows, as a sheet: the shown columns in their shown order
// under their captions, every row that passes the filters in the grid's
// order, and, when the grid is grouped, a row "caption: value (count)" ahead
// of each group, expanded or not, with the group's rows one outline level
// deeper. A date and time column whose values all fall on midnight goes as
// a date column.
ExportSheet sheetOfGrid(const DataGrid &grid, const QString &title);

// The number of rows sheetOfGrid makes, found without making them.
qsizetype sheetRowCountOfGrid(const DataGrid &grid);

} // namespace vrn::common
