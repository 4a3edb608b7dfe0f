#pragma once

#include "vrnplatform_export.h"

#include "DataSet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

#include <vector>

namespace vrn {

struct GridSortKey
{
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;

    bool operator==(const GridSortKey &other) const = default;
};

// A row passes when its cell, as the grid shows it (a missing value shows as
// empty text), is one of the accepted values (when those are in force) and
// contains the text (without regard to case, when one is given).
struct GridColumnFilter
{
    bool valuesInForce = false;
    QStringList values;
    QString contains;

    bool isActive() const { return valuesInForce || !contains.isEmpty(); }
    bool operator==(const GridColumnFilter &other) const = default;
};

// The shown order of a dataset's rows: filtered, sorted on several keys and
// grouped into a tree of group rows, all as row numbers into the dataset,
// which is never copied. Sorting is stable. Values compare by the field's
// type: numbers as numbers, dates as dates, text by its UTF-16 code units
// after case folding (independent of the locale, and in the syllable order
// for Korean); a missing value and empty text are one value, which comes
// before any other.
class VRNPLATFORM_EXPORT GridRowIndex
{
public:
    struct Group
    {
        int level = 0;
        int column = 0;
        // Range of the group's rows in orderedRows().
        int firstRow = 0;
        int rowCount = 0;
        // Index past the group's last descendant in the group list.
        int end = 0;
        bool expanded = false;
        // The enclosing group; -1 at the top.
        int parent = -1;
        // The value its rows share, kept so that the group is found again
        // after the dataset's rows were replaced.
        QVariant value;
    };

    explicit GridRowIndex(const DataSet *dataSet = nullptr);

    const DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(const DataSet *dataSet) { m_dataSet = dataSet; }

    const QList<GridSortKey> &sortKeys() const { return m_sortKeys; }
    void setSortKeys(QList<GridSortKey> keys) { m_sortKeys = std::move(keys); }
    // Outermost first.
    const QList<int> &groupColumns() const { return m_groupColumns; }
    void setGroupColumns(QList<int> columns) { m_groupColumns = std::move(columns); }
    const QHash<int, GridColumnFilter> &filters() const { return m_filters; }
    // An inactive filter removes the column's filter.
    void setFilter(int column, const GridColumnFilter &filter);
    void clearFilters() { m_filters.clear(); }

    // Applies the settings to the dataset's current rows. A group that was
    // open stays open when the same columns and values group rows again;
    // every other group starts collapsed. Nothing else recomputes.
    void rebuild();

    // The data rows that passed the filters, in their shown order.
    const std::vector<int> &orderedRows() const { return m_rows; }

    // Shown rows: the top groups, the rows within expanded groups, and the
    // data rows themselves when nothing is grouped.
    int rowCount() const;
    bool isGroupRow(int row) const;
    // Dataset row of a shown data row; -1 for a group row.
    int dataRow(int row) const;
    // Group of a shown group row; -1 for a data row.
    int groupIndex(int row) const;
    // Depth of a shown row: a group's level, or the number of group columns.
    int level(int row) const;

    int groupCount() const { return int(m_groups.size()); }
    const Group &group(int index) const { return m_groups.at(index); }
    // The value the group's rows share in its column.
    QVariant groupValue(int index) const;
    void setExpanded(int index, bool expanded);
    void expandAll();
    void collapseAll();

    // Below zero, zero or above zero as a sorts before, with or after b.
    static int compareValues(FieldType type, const QVariant &a, const QVariant &b);
    static bool passes(const GridColumnFilter &filter, const QVariant &value);

private:
    QVariant cell(int row, int column) const;
    // The group's columns and values from the outermost down, by which an
    // open group is found again after a rebuild.
    QString groupPath(int index) const;
    // ranks[level] holds the rank of each ordered row in that level's column.
    void buildGroups(int level, int begin, int end, int parent, const QSet<QString> &wasExpanded,
                     const std::vector<std::vector<quint32>> &ranks);
    void emitGroup(int index);
    void flatten();

    const DataSet *m_dataSet = nullptr;
    QList<GridSortKey> m_sortKeys;
    QList<int> m_groupColumns;
    QHash<int, GridColumnFilter> m_filters;
    std::vector<int> m_rows;
    std::vector<Group> m_groups;
    // Shown rows while grouped: a data row as itself, group g as -(g + 1).
    std::vector<int> m_shown;
};

} // namespace vrn
