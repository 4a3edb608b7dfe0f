#pragma once

#include "vrnplatform_export.h"

#include <QList>
#include <QVariant>

#include <iterator>

namespace vrn {

class DataSet;

// One row: a value per field in field order; a null QVariant is a missing
// value.
using DataRow = QVariantList;

// A dataset's rows read as lists of values: each row is made when it is read,
// so reading one costs a value per field, and the list of all of them costs
// a value per cell. Small tables (menus, settings) read this way; large ones
// read DataSet::cell. The dataset must outlive the view.
class VRNPLATFORM_EXPORT DataSetRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = DataRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = DataRow;

        const_iterator(const DataSet *data, int row)
            : m_data(data)
            , m_row(row)
        {
        }
        DataRow operator*() const;
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_row == other.m_row; }

    private:
        const DataSet *m_data;
        int m_row;
    };

    explicit DataSetRows(const DataSet *data)
        : m_data(data)
    {
    }

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The row must be in range.
    DataRow at(qsizetype row) const;
    const_iterator begin() const { return const_iterator(m_data, 0); }
    const_iterator end() const { return const_iterator(m_data, int(size())); }

    QList<DataRow> toList() const;
    operator QList<DataRow>() const { return toList(); }
    bool operator==(const QList<DataRow> &other) const;

private:
    const DataSet *m_data;
};

} // namespace vrn
