/*
 * Reads rows through DataSet::row() and holds only a pointer to the dataset, so later changes to
 * it show at the next read.
 */
#include "DataSetRows.h"

#include "DataSet.h"

namespace vrn {

DataRow DataSetRows::const_iterator::operator*() const
{
    return m_data->row(m_row);
}

qsizetype DataSetRows::size() const
{
    return m_data->recordCount();
}

DataRow DataSetRows::at(qsizetype row) const
{
    return m_data->row(int(row));
}

QList<DataRow> DataSetRows::toList() const
{
    QList<DataRow> rows;
    rows.reserve(size());
    for (int row = 0; row < size(); ++row)
        rows.append(m_data->row(row));
    return rows;
}

bool DataSetRows::operator==(const QList<DataRow> &other) const
{
    // Equal sizes keep other.at() in range below; rows are then built one by one until two differ.
    if (other.size() != size())
        return false;
    for (int row = 0; row < size(); ++row) {
        if (m_data->row(row) != other.at(row))
            return false;
    }
    return true;
}

} // namespace vrn
