#include "GridRowIndex.h"

#include "DataSetModel.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>

namespace vrn {

namespace {

const QVariant missingValue;

template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareText(const QVariant &a, const QVariant &b)
{
    // Text cells hold a QString; reading it in place spares a copy per compare.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(*static_cast<const QString *>(a.constData()),
                                *static_cast<const QString *>(b.constData()), Qt::CaseInsensitive);
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

QString shownText(const QVariant &value)
{
    return DataSetModel::displayText(value).toString();
}

} // namespace

GridRowIndex::GridRowIndex(const DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

void GridRowIndex::setFilter(int column, const GridColumnFilter &filter)
{
    if (filter.isActive())
        m_filters.insert(column, filter);
    else
        m_filters.remove(column);
}

int GridRowIndex::compareValues(FieldType type, const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return int(bNull) - int(aNull) == 0 ? 0 : (aNull ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return threeWay(a.toDouble(), b.toDouble());
        return threeWay(a.toLongLong(), b.toLongLong());
    case FieldType::Float:
        return threeWay(a.toDouble(), b.toDouble());
    case FieldType::Boolean:
        return threeWay(int(a.toBool()), int(b.toBool()));
    case FieldType::DateTime:
        return threeWay(a.toDateTime(), b.toDateTime());
    case FieldType::Bytes:
        return threeWay(a.toByteArray(), b.toByteArray());
    case FieldType::String:
        break;
    }
    return compareText(a, b);
}

bool GridRowIndex::passes(const GridColumnFilter &filter, const QVariant &value)
{
    if (!filter.isActive())
        return true;
    const QString text = shownText(value);
    if (filter.valuesInForce && !filter.values.contains(text))
        return false;
    return filter.contains.isEmpty() || text.contains(filter.contains, Qt::CaseInsensitive);
}

const QVariant &GridRowIndex::cell(int row, int column) const
{
    const DataRow &values = m_dataSet->rows().at(row);
    // A short row (a server that sent fewer cells) holds missing values.
    return column < values.size() ? values.at(column) : missingValue;
}

void GridRowIndex::rebuild()
{
    m_rows.clear();
    m_groups.clear();
    m_shown.clear();
    if (!m_dataSet)
        return;
    const int fieldCount = m_dataSet->fieldCount();
    const int total = m_dataSet->recordCount();

    QList<QPair<int, const GridColumnFilter *>> filters;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() >= 0 && it.key() < fieldCount)
            filters.append({it.key(), &it.value()});
    }
    m_rows.reserve(size_t(total));
    for (int row = 0; row < total; ++row) {
        const bool shown = std::all_of(filters.cbegin(), filters.cend(), [&](const auto &f) {
            return passes(*f.second, cell(row, f.first));
        });
        if (shown)
            m_rows.push_back(row);
    }

    // Group columns sort first, in the order a sort key of theirs asks for.
    struct Key
    {
        int column;
        FieldType type;
        bool descending;
    };
    std::vector<Key> keys;
    const auto inRange = [fieldCount](int column) { return column >= 0 && column < fieldCount; };
    for (int column : std::as_const(m_groupColumns)) {
        if (!inRange(column))
            continue;
        const auto own = std::find_if(m_sortKeys.cbegin(), m_sortKeys.cend(),
                                      [column](const GridSortKey &k) { return k.column == column; });
        const bool descending = own != m_sortKeys.cend() && own->order == Qt::DescendingOrder;
        keys.push_back({column, m_dataSet->fields().at(column).type, descending});
    }
    for (const GridSortKey &key : std::as_const(m_sortKeys)) {
        if (inRange(key.column) && !m_groupColumns.contains(key.column))
            keys.push_back({key.column, m_dataSet->fields().at(key.column).type,
                            key.order == Qt::DescendingOrder});
    }
    if (!keys.empty()) {
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
            for (const Key &key : keys) {
                const int order = compareValues(key.type, cell(a, key.column), cell(b, key.column));
                if (order != 0)
                    return key.descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    buildGroups(0, 0, int(m_rows.size()));
    flatten();
}

void GridRowIndex::buildGroups(int level, int begin, int end)
{
    QList<int> columns;
    for (int column : std::as_const(m_groupColumns)) {
        if (column >= 0 && column < m_dataSet->fieldCount())
            columns.append(column);
    }
    if (level >= columns.size())
        return;
    const int column = columns.at(level);
    const FieldType type = m_dataSet->fields().at(column).type;
    int runStart = begin;
    while (runStart < end) {
        const QVariant &value = cell(m_rows[size_t(runStart)], column);
        int runEnd = runStart + 1;
        while (runEnd < end && compareValues(type, value, cell(m_rows[size_t(runEnd)], column)) == 0)
            ++runEnd;
        const size_t index = m_groups.size();
        m_groups.push_back({level, column, runStart, runEnd - runStart, 0, false});
        buildGroups(level + 1, runStart, runEnd);
        m_groups[index].end = int(m_groups.size());
        runStart = runEnd;
    }
}

void GridRowIndex::emitGroup(int index)
{
    const Group &g = m_groups[size_t(index)];
    m_shown.push_back(-(index + 1));
    if (!g.expanded)
        return;
    if (index + 1 == g.end) {
        m_shown.insert(m_shown.end(), m_rows.begin() + g.firstRow,
                       m_rows.begin() + g.firstRow + g.rowCount);
        return;
    }
    for (int child = index + 1; child < g.end; child = m_groups[size_t(child)].end)
        emitGroup(child);
}

void GridRowIndex::flatten()
{
    m_shown.clear();
    for (int g = 0; g < groupCount(); g = m_groups[size_t(g)].end)
        emitGroup(g);
}

int GridRowIndex::rowCount() const
{
    return int(m_groups.empty() ? m_rows.size() : m_shown.size());
}

bool GridRowIndex::isGroupRow(int row) const
{
    return !m_groups.empty() && m_shown.at(size_t(row)) < 0;
}

int GridRowIndex::dataRow(int row) const
{
    if (m_groups.empty())
        return m_rows.at(size_t(row));
    const int entry = m_shown.at(size_t(row));
    return entry < 0 ? -1 : entry;
}

int GridRowIndex::groupIndex(int row) const
{
    if (m_groups.empty())
        return -1;
    const int entry = m_shown.at(size_t(row));
    return entry < 0 ? -entry - 1 : -1;
}

int GridRowIndex::level(int row) const
{
    const int g = groupIndex(row);
    if (g >= 0)
        return m_groups[size_t(g)].level;
    return m_groups.empty() ? 0 : m_groups.back().level + 1;
}

QVariant GridRowIndex::groupValue(int index) const
{
    const Group &g = m_groups.at(size_t(index));
    return cell(m_rows.at(size_t(g.firstRow)), g.column);
}

void GridRowIndex::setExpanded(int index, bool expanded)
{
    Group &g = m_groups.at(size_t(index));
    if (g.expanded == expanded)
        return;
    g.expanded = expanded;
    flatten();
}

void GridRowIndex::expandAll()
{
    for (Group &g : m_groups)
        g.expanded = true;
    flatten();
}

void GridRowIndex::collapseAll()
{
    for (Group &g : m_groups)
        g.expanded = false;
    flatten();
}

} // namespace vrn
