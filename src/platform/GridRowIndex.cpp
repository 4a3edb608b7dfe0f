/*
 * Turns a dataset into the list of rows a grid shows: filtered, sorted, grouped, with closed
 * groups folded away. rebuild() does the whole job in a fixed order, because filtering picks the
 * rows, sorting brings equal group values together, buildGroups() cuts the sorted rows into runs,
 * and flatten() lists what is open. Opening or closing a group repeats only the last step. Setting
 * a filter changes nothing shown until rebuild() runs. Sorting goes through integer ranks, except
 * that a single ungrouped numeric key whose cells all hold one type sorts on the plain numbers.
 */
#include "GridRowIndex.h"

#include "DataSetModel.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <utility>

namespace vrn {

namespace {

template<typename T>
int threeWay(const T &a, const T &b)
{
    // Uses only operator<, so a type needs no other comparison to be ordered here.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reads the value inside the variant without a type check or conversion. The caller must have
// matched typeId() to T first, and the reference lasts no longer than the variant's own value.
template<typename T>
const T &held(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

// A missing value and empty text show alike, and the value filter lists them
// as one entry, so they sort and group as one value too.
bool isBlank(const QVariant &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && held<QString>(value).isEmpty());
}

// Cells of one type compare in place: a conversion through the meta type
// system costs more than the comparison itself.
std::optional<int> compareHeld(FieldType type, const QVariant &a, const QVariant &b)
{
    const int typeId = a.typeId();
    // No result means the caller must take the converting path. An int beside a qlonglong ends
    // here, as does an empty text beside an invalid variant.
    if (typeId != b.typeId())
        return std::nullopt;
    // The held type alone does not decide: text in an Integer column must compare as a number, so
    // that "9" comes before "10". Only a held type that fits the column's type is compared in
    // place.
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

// One key over cells that all hold T, read once a row: the comparison
// inlines into the sort.
template<typename T>
void sortByHeld(std::vector<int> &order, const DataSet &data, int column, bool descending)
{
    // Indexed by dataset row, not by position in the order, so it is sized for the whole dataset
    // even when a filter left few rows.
    std::vector<T> keys(size_t(data.recordCount()));
    for (int row : order)
        keys[size_t(row)] = held<T>(data.cell(row, column));
    std::sort(order.begin(), order.end(), [&keys, descending](int a, int b) {
        const T &x = keys[size_t(a)];
        const T &y = keys[size_t(b)];
        if (x < y)
            return !descending;
        if (y < x)
            return descending;
        // Ties go by ascending row number in both directions: equal rows 2 and 5 stay 2, 5 in a
        // descending sort as well. This also makes the result of std::sort, which is not stable,
        // well defined.
        return a < b;
    });
}

// The number type every cell of the rows holds in a numeric column, or none
// when they differ or the column is not numeric.
int heldNumberType(const DataSet &data, const std::vector<int> &rows, int column, FieldType type)
{
    if (rows.empty() || (type != FieldType::Integer && type != FieldType::Float))
        return QMetaType::UnknownType;
    const int held = data.cell(rows.front(), column).typeId();
    if (held != QMetaType::Int && held != QMetaType::LongLong && held != QMetaType::Double)
        return QMetaType::UnknownType;
    // Each cell has to be checked because sortByHeld() reads them all unchecked. A single invalid
    // variant among the numbers has another type id and sends the column to rankColumn().
    for (int row : rows) {
        if (data.cell(row, column).typeId() != held)
            return QMetaType::UnknownType;
    }
    return held;
}

// One sort key as small integers: rows whose cells compare equal share a
// rank, and ranks follow the key's order.
struct Ranking
{
    // Indexed by position in the rows that were ranked.
    std::vector<quint32> rank;
    quint32 count = 0;
};

// Cells that hold the very same value compare alike with every other, so only
// one of each goes through the comparison: a million rows of a few thousand
// texts fold case a few thousand times, not tens of millions. A cell of a kind
// not told apart here stands for itself.
Ranking rankColumn(const DataSet &data, const std::vector<int> &rows, int column, FieldType type,
                   bool descending)
{
    // Works in two stages: each row gets the slot of its distinct value, then the slots are sorted
    // and numbered. Ascending texts "b", "B", "a", "b" take slots 0, 1, 2, 0; "b" and "B" compare
    // equal, so the ranks are 1, 1, 0, 1 and count is 2.
    Ranking ranking;
    ranking.rank.resize(rows.size());
    // A dataset row holding each distinct value.
    std::vector<int> holders;
    // A slot is an index into holders, so a new value's slot is the size before the push. The two
    // must stay in step for valueOf() to find the right cell.
    const auto slotOf = [&holders](auto &seen, const auto &value, int row) {
        const auto found = seen.constFind(value);
        if (found != seen.cend())
            return found.value();
        const quint32 slot = quint32(holders.size());
        holders.push_back(row);
        seen.insert(value, slot);
        return slot;
    };
    QHash<QString, quint32> texts;
    QHash<int, quint32> ints;
    QHash<qlonglong, quint32> longs;
    QHash<quint64, quint32> doubles;
    QHash<QDateTime, quint32> moments;
    std::optional<quint32> missing;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        const QVariant &value = data.cell(row, column);
        // Presets the next free slot. The branches that only push a holder rely on this value; the
        // others overwrite it.
        quint32 slot = quint32(holders.size());
        switch (value.typeId()) {
        case QMetaType::QString:
            if (!held<QString>(value).isEmpty()) {
                slot = slotOf(texts, held<QString>(value), row);
                break;
            }
            [[fallthrough]];
        case QMetaType::UnknownType:
            // Invalid variants and empty texts share this one slot, matching isBlank(), so they
            // end up with one rank and in one group.
            if (!missing) {
                missing = slot;
                holders.push_back(row);
            }
            slot = *missing;
            break;
        case QMetaType::Int:
            slot = slotOf(ints, held<int>(value), row);
            break;
        case QMetaType::LongLong:
            slot = slotOf(longs, held<qlonglong>(value), row);
            break;
        case QMetaType::Double:
            // Keyed by bit pattern, which is finer than the comparison: in a numeric column 0.0
            // and -0.0 take two slots, and the numbering below gives both the same rank.
            slot = slotOf(doubles, std::bit_cast<quint64>(held<double>(value)), row);
            break;
        case QMetaType::QDateTime:
            // Equal moments in different zones show as different texts, so
            // only a date column may take them for one value.
            if (type == FieldType::DateTime) {
                slot = slotOf(moments, held<QDateTime>(value), row);
                break;
            }
            holders.push_back(row);
            break;
        default:
            holders.push_back(row);
            break;
        }
        ranking.rank[i] = slot;
    }

    const auto valueOf = [&](quint32 slot) { return data.cell(holders[slot], column); };
    std::vector<quint32> byValue(holders.size());
    std::iota(byValue.begin(), byValue.end(), 0u);
    std::sort(byValue.begin(), byValue.end(), [&](quint32 a, quint32 b) {
        return GridRowIndex::compareValues(type, valueOf(a), valueOf(b)) < 0;
    });
    std::vector<quint32> rankOfSlot(holders.size());
    quint32 rank = 0;
    for (size_t i = 0; i < byValue.size(); ++i) {
        // The rank rises only where neighbours differ, so slots that compare equal, such as two
        // spellings differing in case, share one. That is also why their order after the unstable
        // sort does not matter.
        if (i > 0 && GridRowIndex::compareValues(type, valueOf(byValue[i - 1]), valueOf(byValue[i])) != 0)
            ++rank;
        rankOfSlot[byValue[i]] = rank;
    }
    ranking.count = holders.empty() ? 0 : rank + 1;
    // Replaces each slot by its rank. Descending mirrors the ranks, with count 3 turning 0, 1, 2
    // into 2, 1, 0, and leaves ties equal, so they are still broken by ascending position.
    for (quint32 &r : ranking.rank)
        r = descending ? ranking.count - 1 - rankOfSlot[r] : rankOfSlot[r];
    return ranking;
}

// Sorts by the lowest digit first, 11 bits a pass. Each pass keeps the order of equal digits,
// which is what preserves the work of the passes before it. The bits argument must cover the
// highest bit set in any key; higher ones are ignored.
void radixSort(std::vector<quint64> &keys, int bits)
{
    constexpr int digitBits = 11;
    constexpr quint64 digitMask = (quint64(1) << digitBits) - 1;
    std::vector<quint64> buffer(keys.size());
    for (int shift = 0; shift < bits; shift += digitBits) {
        std::vector<size_t> starts(size_t(1) << digitBits);
        for (quint64 key : keys)
            ++starts[(key >> shift) & digitMask];
        size_t sum = 0;
        // Turns counts into start offsets: counts 3, 0, 2 become 0, 3, 3. Each start then moves on
        // by one as a key is placed.
        for (size_t &start : starts)
            sum += std::exchange(start, sum);
        for (quint64 key : keys)
            buffer[starts[(key >> shift) & digitMask]++] = key;
        keys.swap(buffer);
    }
}

// Positions 0..count-1 ordered by their ranks, ties by position.
std::vector<quint32> sortByRanks(const std::vector<Ranking> &rankings, quint32 count)
{
    std::vector<quint32> order(count);
    if (count == 0)
        return order;
    // Bits needed for the numbers 0 to n-1: 3 for n = 5, and none for n = 1, so a column with a
    // single rank takes no room in the key.
    const auto bitsFor = [](quint32 n) { return n == 0 ? 0 : int(std::bit_width(n - 1)); };
    const int positionBits = bitsFor(count);
    int bits = positionBits;
    for (const Ranking &ranking : rankings)
        bits += bitsFor(ranking.count);
    // For 1000 rows with keys of 5 and 200 ranks this is 10 + 3 + 8 = 21 bits, sorted in two
    // passes. Keys that together need more than a word go to the comparison sort below, which
    // gives the same order.
    if (bits <= 64) {
        // Ranks and position packed into one word: a few counting passes
        // instead of comparisons.
        std::vector<quint64> packed(count);
        for (quint32 i = 0; i < count; ++i) {
            quint64 key = 0;
            // The first ranking ends up in the highest bits and so decides first. The position
            // fills the lowest bits, where it breaks ties and can be read back after the sort.
            for (const Ranking &ranking : rankings)
                key = (key << bitsFor(ranking.count)) | ranking.rank[i];
            packed[i] = (key << positionBits) | i;
        }
        radixSort(packed, bits);
        const quint64 positionMask = (quint64(1) << positionBits) - 1;
        for (quint32 i = 0; i < count; ++i)
            order[i] = quint32(packed[i] & positionMask);
        return order;
    }
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&rankings](quint32 a, quint32 b) {
        for (const Ranking &ranking : rankings) {
            if (ranking.rank[a] != ranking.rank[b])
                return ranking.rank[a] < ranking.rank[b];
        }
        return a < b;
    });
    return order;
}

int compareText(const QVariant &a, const QVariant &b)
{
    // Ignores case as the in-place text comparison does, so both paths agree on which texts are
    // equal.
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

QString shownText(const QVariant &value)
{
    // Filters and group paths both use the text the grid displays, so a value ticked in a filter
    // is matched by what the user sees, not by the raw cell.
    return DataSetModel::displayText(value).toString();
}

} // namespace

GridRowIndex::GridRowIndex(const DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

void GridRowIndex::setFilter(int column, const GridColumnFilter &filter)
{
    // An inactive filter is removed rather than stored, so m_filters holds just those that can
    // reject a row.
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
    const bool aNull = isBlank(a);
    const bool bNull = isBlank(b);
    // Two blanks are equal and a blank comes before any value. Descending order therefore puts
    // blanks last.
    if (aNull || bNull)
        return int(bNull) - int(aNull) == 0 ? 0 : (aNull ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
        // A qlonglong conversion would lose the fraction and make 2.4 equal to 2. Whole numbers
        // avoid double in turn, since it cannot hold every 64-bit integer exactly.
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
    // The value list needs the whole text to match and the contains text only a part, in any case;
    // a cell must satisfy both. A list in force with no values rejects every cell.
    if (filter.valuesInForce && !filter.values.contains(text))
        return false;
    return filter.contains.isEmpty() || text.contains(filter.contains, Qt::CaseInsensitive);
}

QVariant GridRowIndex::cell(int row, int column) const
{
    return m_dataSet->cell(row, column);
}

void GridRowIndex::rebuild()
{
    // Open groups are remembered by path because their indexes change with the rebuild. This must
    // happen before m_groups is cleared, as groupPath() walks it.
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
        // A filter on a column the dataset lacks is skipped but kept in m_filters, so it applies
        // again once a rebuild finds that column.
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
        // the same one; such a column, as the only key, sorts on its own path.
        int heldType = QMetaType::UnknownType;
    };
    std::vector<Key> keys;
    const auto inRange = [fieldCount](int column) { return column >= 0 && column < fieldCount; };
    for (int column : std::as_const(m_groupColumns)) {
        if (!inRange(column))
            continue;
        // Grouping by columns 3 and 1 with sort keys 5 ascending and 3 descending gives the keys 3
        // descending, 1 ascending, 5 ascending. The group columns must lead, or equal group values
        // would not lie next to each other.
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
    // Grouping needs the ranks to find its boundaries, and the direct numeric sort produces none,
    // so a grouped column never takes that path.
    const bool grouped = std::any_of(m_groupColumns.cbegin(), m_groupColumns.cend(), inRange);
    if (keys.size() == 1 && !grouped)
        keys.front().heldType = heldNumberType(*m_dataSet, m_rows, keys.front().column, keys.front().type);
    // The rows come in dataset order, so ties broken by row number or by
    // position keep the sort stable. Group columns come first among the keys,
    // so their ranks also mark where a group ends.
    std::vector<std::vector<quint32>> groupRanks;
    if (keys.size() == 1 && keys.front().heldType != QMetaType::UnknownType) {
        const Key &key = keys.front();
        if (key.heldType == QMetaType::Int)
            sortByHeld<int>(m_rows, *m_dataSet, key.column, key.descending);
        else if (key.heldType == QMetaType::LongLong)
            sortByHeld<qlonglong>(m_rows, *m_dataSet, key.column, key.descending);
        else
            sortByHeld<double>(m_rows, *m_dataSet, key.column, key.descending);
    } else if (!keys.empty()) {
        std::vector<Ranking> rankings;
        rankings.reserve(keys.size());
        for (const Key &key : keys)
            rankings.push_back(rankColumn(*m_dataSet, m_rows, key.column, key.type, key.descending));
        // The order holds positions in the filtered m_rows, not dataset rows, and is mapped back
        // through m_rows below.
        const std::vector<quint32> order = sortByRanks(rankings, quint32(m_rows.size()));
        std::vector<int> sorted(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            sorted[i] = m_rows[order[i]];
        m_rows = std::move(sorted);
        const size_t levels = std::min(rankings.size(), size_t(std::count_if(
            m_groupColumns.cbegin(), m_groupColumns.cend(), inRange)));
        for (size_t level = 0; level < levels; ++level) {
            std::vector<quint32> ranks(order.size());
            // Ranks are stored by position before the sort. Rearranging them to the sorted order
            // lets buildGroups() compare neighbours directly.
            for (size_t i = 0; i < order.size(); ++i)
                ranks[i] = rankings[level].rank[order[i]];
            groupRanks.push_back(std::move(ranks));
        }
    }
    buildGroups(0, 0, int(m_rows.size()), -1, wasExpanded, groupRanks);
    flatten();
}

QString GridRowIndex::groupPath(int index) const
{
    QString path;
    // Climbs from the group to its outermost parent, prepending, so the path reads from the
    // outside in. With the column numbers in it, a group reopens only under the same chain of
    // columns and values.
    for (int g = index; g >= 0; g = m_groups[size_t(g)].parent) {
        const Group &group = m_groups[size_t(g)];
        const QString value = shownText(group.value);
        // Separated by control characters: a text that holds them could at
        // worst open a look-alike group.
        path.prepend(QString::number(group.column) + u'\x1e' + value + u'\x1f');
    }
    return path;
}

void GridRowIndex::buildGroups(int level, int begin, int end, int parent, const QSet<QString> &wasExpanded,
                               const std::vector<std::vector<quint32>> &ranks)
{
    QList<int> columns;
    for (int column : std::as_const(m_groupColumns)) {
        if (column >= 0 && column < m_dataSet->fieldCount())
            columns.append(column);
    }
    // Ends the recursion below the innermost column. Without group columns it returns at once,
    // before the then empty ranks are touched.
    if (level >= columns.size())
        return;
    const int column = columns.at(level);
    const std::vector<quint32> &rank = ranks.at(size_t(level));
    int runStart = begin;
    while (runStart < end) {
        // The first row of the run names the group. With "b" and "B" in one group, the label is
        // the one that comes first in the sorted rows.
        const QVariant &value = cell(m_rows[size_t(runStart)], column);
        int runEnd = runStart + 1;
        // Runs stop at the end of the parent's range, so equal inner values under different
        // parents stay separate groups.
        while (runEnd < end && rank[size_t(runEnd)] == rank[size_t(runStart)])
            ++runEnd;
        // Kept as an index because the recursion below appends to m_groups, and a reference could
        // be left dangling.
        const size_t index = m_groups.size();
        m_groups.push_back({level, column, runStart, runEnd - runStart, 0, false, parent, value});
        // The group must already be in m_groups here, since groupPath() starts from its entry. A
        // group whose path was not open before stays closed.
        if (!wasExpanded.isEmpty())
            m_groups.back().expanded = wasExpanded.contains(groupPath(int(index)));
        buildGroups(level + 1, runStart, runEnd, int(index), wasExpanded, ranks);
        // Groups lie parent first, and end is the index just past the last descendant. Two outer
        // groups with two and one inner groups get the ends 3, 2, 3, 5, 5.
        m_groups[index].end = int(m_groups.size());
        runStart = runEnd;
    }
}

void GridRowIndex::emitGroup(int index)
{
    const Group &g = m_groups[size_t(index)];
    // Group rows are stored as negative numbers and data rows as their dataset row: group 0 is -1
    // and group 3 is -4. The extra 1 keeps group 0 apart from data row 0.
    m_shown.push_back(-(index + 1));
    if (!g.expanded)
        return;
    // No descendants means an innermost group, the only kind that lists data rows itself.
    if (index + 1 == g.end) {
        m_shown.insert(m_shown.end(), m_rows.begin() + g.firstRow,
                       m_rows.begin() + g.firstRow + g.rowCount);
        return;
    }
    // Jumping to each child's end visits direct children only; emitGroup() descends into the
    // deeper ones.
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
    // Without groups m_shown stays empty and m_rows is the shown list, which is why the lookups
    // below test m_groups first.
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
    // Undoes the encoding of emitGroup(): -4 gives group 3.
    return entry < 0 ? -entry - 1 : -1;
}

int GridRowIndex::level(int row) const
{
    const int g = groupIndex(row);
    if (g >= 0)
        return m_groups[size_t(g)].level;
    // A data row sits one level below the innermost groups. The last group is always an innermost
    // one, because every group's run is divided down to the last group column.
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
    // Only the shown list is made anew. Group indexes stay valid until the next rebuild(), but the
    // numbers of the shown rows below this group shift, and inner groups keep their own state
    // while it is closed.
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
    // Inner groups are closed too, so opening an outer group afterwards shows its direct children
    // closed.
    for (Group &g : m_groups)
        g.expanded = false;
    flatten();
}

} // namespace vrn
