#include "GridRowIndex.h"

#include "DataSetModel.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <optional>

namespace vrn {

namespace {

template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template<typename T>
const T &held(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

// Cells of one type compare in place: a conversion through the meta type
// system costs more than the comparison itself.
std::optional<int> compareHeld(FieldType type, const QVariant &a, const QVariant &b)
{
    const int typeId = a.typeId();
    if (typeId != b.typeId())
        return std::nullopt;
    const bool numeric = type == FieldType::Integer || type == FieldType::Float;
    switch (typeId) {
    case QMetaType::QString:
        if (type == FieldType::String)
            return QString::compare(held<QString>(a), held<QString>(b), Qt::CaseInsensitive);
        return std::nullopt;
    case QMetaType::Int:
        return numeric ? std::optional(threeWay(held<int>(a), held<int>(b))) : std::nullopt;
    case QMetaType::LongLong:
        return numeric ? std::optional(threeWay(held<qlonglong>(a), held<qlonglong>(b))) : std::nullopt;
    case QMetaType::Double:
        return numeric ? std::optional(threeWay(held<double>(a), held<double>(b))) : std::nullopt;
    case QMetaType::QDateTime:
        if (type == FieldType::DateTime)
            return threeWay(held<QDateTime>(a), held<QDateTime>(b));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// One key over cells that all hold T: the comparison inlines into the sort.
template<typename T>
void sortByHeld(std::vector<int> &order, const QList<DataRow> &rows, int column, bool descending)
{
    std::sort(order.begin(), order.end(), [&rows, column, descending](int a, int b) {
        const T &x = held<T>(rows.at(a).at(column));
        const T &y = held<T>(rows.at(b).at(column));
        if (x < y)
            return !descending;
        if (y < x)
            return descending;
        return a < b;
    });
}

int compareText(const QVariant &a, const QVariant &b)
{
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
    // A value held in place is never missing, so the common case skips the
    // null test.
    if (const std::optional<int> order = compareHeld(type, a, b))
        return *order;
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
    return m_dataSet->cell(row, column);
}

void GridRowIndex::rebuild()
{
    QSet<QString> wasExpanded;
    for (int g = 0; m_dataSet && g < groupCount(); ++g) {
        if (m_groups[size_t(g)].expanded)
            wasExpanded.insert(groupPath(g));
    }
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
        // The type every cell of a numeric column holds, when they all hold
        // the same one; such a column compares without looking at types.
        int heldType = QMetaType::UnknownType;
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
    for (Key &key : keys) {
        if (key.type != FieldType::Integer && key.type != FieldType::Float)
            continue;
        int held = m_rows.empty() ? int(QMetaType::UnknownType) : cell(m_rows.front(), key.column).typeId();
        if (held != QMetaType::Int && held != QMetaType::LongLong && held != QMetaType::Double)
            continue;
        for (int row : m_rows) {
            if (cell(row, key.column).typeId() != held) {
                held = QMetaType::UnknownType;
                break;
            }
        }
        key.heldType = held;
    }
    const QList<DataRow> &rows = m_dataSet->rows();
    const auto compareKey = [&](const Key &key, int a, int b) {
        const DataRow &rowA = rows.at(a);
        const DataRow &rowB = rows.at(b);
        switch (key.heldType) {
        case QMetaType::Int:
            return threeWay(held<int>(rowA.at(key.column)), held<int>(rowB.at(key.column)));
        case QMetaType::LongLong:
            return threeWay(held<qlonglong>(rowA.at(key.column)), held<qlonglong>(rowB.at(key.column)));
        case QMetaType::Double:
            return threeWay(held<double>(rowA.at(key.column)), held<double>(rowB.at(key.column)));
        default:
            return compareValues(key.type, cell(a, key.column), cell(b, key.column));
        }
    };
    // The rows come in dataset order, so the row number as the last key makes
    // the sort stable; that is faster than a merge sort over scattered rows.
    if (keys.size() == 1 && keys.front().heldType != QMetaType::UnknownType) {
        const Key &key = keys.front();
        if (key.heldType == QMetaType::Int)
            sortByHeld<int>(m_rows, rows, key.column, key.descending);
        else if (key.heldType == QMetaType::LongLong)
            sortByHeld<qlonglong>(m_rows, rows, key.column, key.descending);
        else
            sortByHeld<double>(m_rows, rows, key.column, key.descending);
    } else if (!keys.empty()) {
        std::sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
            for (const Key &key : keys) {
                const int order = compareKey(key, a, b);
                if (order != 0)
                    return key.descending ? order > 0 : order < 0;
            }
            return a < b;
        });
    }
    buildGroups(0, 0, int(m_rows.size()), -1, wasExpanded);
    flatten();
}

QString GridRowIndex::groupPath(int index) const
{
    QString path;
    for (int g = index; g >= 0; g = m_groups[size_t(g)].parent) {
        const Group &group = m_groups[size_t(g)];
        const QString value = shownText(group.value);
        // Separated by control characters: a text that holds them could at
        // worst open a look-alike group.
        path.prepend(QString::number(group.column) + u'\x1e' + value + u'\x1f');
    }
    return path;
}

void GridRowIndex::buildGroups(int level, int begin, int end, int parent, const QSet<QString> &wasExpanded)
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
        m_groups.push_back({level, column, runStart, runEnd - runStart, 0, false, parent, value});
        if (!wasExpanded.isEmpty())
            m_groups.back().expanded = wasExpanded.contains(groupPath(int(index)));
        buildGroups(level + 1, runStart, runEnd, int(index), wasExpanded);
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
    return m_groups.at(size_t(index)).value;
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
