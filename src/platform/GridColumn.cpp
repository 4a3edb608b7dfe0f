/*
 * Answers questions about one column by its number, asking the grid each time, so the answers
 * follow the grid's current data set; the grid is not owned.
 */
#include "GridColumn.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "DataSet.h"

namespace vrn {

GridColumn::GridColumn(DataGrid *grid, int index)
    : m_grid(grid)
    , m_index(index)
{
}

QString GridColumn::fieldName() const
{
    const DataSet *data = m_grid ? m_grid->dataSet() : nullptr;
    if (!data || m_index < 0 || m_index >= data->fieldCount())
        return QString();
    return data->fields().at(m_index).name;
}

bool GridColumn::isCheckBox() const
{
    return m_grid && m_grid->model()->columnOptions(m_index).checkBox;
}

} // namespace vrn
