#pragma once

#include <QList>
#include <QString>

namespace vrn {
class DataSet;
}

namespace vrn::common {

// The rows of a look-up that the typed text lets through: those with a cell
// in one of the columns that contains the text, without regard to case, as
// the grid shows the cell. An empty or blank text lets every row through.
QList<int> lookupMatches(const DataSet &rows, const QList<int> &columns, const QString &text);

} // namespace vrn::common
