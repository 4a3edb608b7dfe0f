/*
 * Collects, in ascending order, the indices of the rows with a match in the given columns, leaving
 * the comparison of each cell to the grid's own filter test.
 */
#include "LookupFilter.h"

#include <DataSet.h>
#include <GridRowIndex.h>

namespace vrn::common {

QList<int> lookupMatches(const DataSet &rows, const QList<int> &columns, const QString &text)
{
    GridColumnFilter filter;
    filter.contains = text.trimmed();
    QList<int> matches;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const DataRow &cells = rows.rows().at(row);
        bool passes = filter.contains.isEmpty();
        for (int i = 0; i < columns.size() && !passes; ++i) {
            const int column = columns.at(i);
            // A row with too few cells for a column simply has no match there.
            passes = column < cells.size() && GridRowIndex::passes(filter, cells.at(column));
        }
        if (passes)
            matches.append(row);
    }
    return matches;
}

} // namespace vrn::common
