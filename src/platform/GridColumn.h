#pragma once

#include "vrnplatform_export.h"

#include <QString>

namespace vrn {

class DataGrid;

// One column of a data grid, as handed to whoever acts on a header click.
class VRNPLATFORM_EXPORT GridColumn
{
public:
    GridColumn(DataGrid *grid, int index);

    DataGrid *grid() const { return m_grid; }
    int index() const { return m_index; }
    // Empty when the grid has no such column.
    QString fieldName() const;
    bool isCheckBox() const;

private:
    DataGrid *m_grid;
    int m_index;
};

} // namespace vrn
