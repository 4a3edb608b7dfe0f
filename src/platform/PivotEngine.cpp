/*
 * Turns the records of a DataSet into a cross table. rebuild() numbers the header values of each
 * field, walks every record that passes the filters down one tree per axis, and adds it to the
 * accumulators of the pair of leaf nodes it reaches. Totals are then merged from those leaf cells
 * without reading all records again. The finished trees, lines and accumulators replace the old
 * results in one step; value() and cell() read them, so a changed filter or totals switch shows
 * only after the next rebuild(). Minimum and maximum are kept as record numbers and looked up in
 * the dataset when asked for.
 */
#include "PivotEngine.h"

#include "DataSet.h"
#include "DataSetModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>

namespace vrn {

namespace {

// Reads the variant's storage without conversion. T must be exactly the type the variant holds, so
// callers check typeId() first; the reference lives no longer than the variant.
template<typename T>
const T &held(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

QString translated(const char *text)
{
    return QCoreApplication::translate("vrn::PivotEngine", text);
}

// Open addressing from a 64-bit key to a non-negative number: one probe for
// most rows, where a node-based map would chase a pointer.
class FlatIndex
{
public:
    // The number of slots must stay a power of two: the probe loops wrap with a mask and slotOf()
    // takes its logarithm.
    FlatIndex() { m_slots.resize(64); }

    // Probing ends at the first empty slot, marked by a negative value. insert() keeps at least
    // half of the slots empty, so the loop always ends; nothing is ever deleted, so no gap can
    // hide a key.
    int find(quint64 key) const
    {
        for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[i];
            if (slot.value < 0)
                return -1;
            if (slot.key == key)
                return slot.value;
        }
    }

    // The number stored under the key, or value after storing it.
    int insert(quint64 key, int value)
    {
        for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot &slot = m_slots[i];
            if (slot.value < 0) {
                slot = {key, value};
                // Doubles once more than half is used: with 64 slots, the 33rd key makes 66 > 64.
                // After grow() the reference slot is dangling, so the argument is returned
                // instead.
                if (++m_used * 2 > m_slots.size())
                    grow();
                return value;
            }
            if (slot.key == key)
                return slot.value;
        }
    }

private:
    struct Slot
    {
        quint64 key = 0;
        int value = -1;
    };

    size_t slotOf(quint64 key) const
    {
        // Takes the top bits of the product as the slot: 64 slots have 6 trailing zero bits, so
        // the shift is 58 and the result lies in 0 to 63.
        return size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(m_slots.size())));
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        // After the swap m_slots is the larger, empty table and old holds the entries. m_used
        // restarts at 0 because insert() counts each of them again.
        old.swap(m_slots);
        m_used = 0;
        for (const Slot &slot : old) {
            if (slot.value >= 0)
                insert(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// A value that can't be read as a date gives an invalid QDate, which Coder::code() files with the
// missing values.
QDate dateOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return held<QDateTime>(value).date();
    case QMetaType::QDate:
        return held<QDate>(value);
    default:
        return value.toDateTime().date();
    }
}

// Keys grow with time, so ranks() can sort by them directly. A month is counted as a running
// number: March 2024 gives 2024 * 12 + 3 - 1 = 24290.
qint64 intervalKey(const QDate &date, PivotInterval interval)
{
    switch (interval) {
    case PivotInterval::Year:
        return date.year();
    case PivotInterval::Month:
        return qint64(date.year()) * 12 + date.month() - 1;
    case PivotInterval::Day:
    case PivotInterval::Value:
        break;
    }
    return date.toJulianDay();
}

QString intervalKeyText(qint64 key, PivotInterval interval)
{
    switch (interval) {
    case PivotInterval::Year:
        return QString::number(key);
    case PivotInterval::Month: {
        // Rounds down for negative keys too, where plain division would round towards zero: key -1
        // gives year -1 and month -1 + 12 + 1 = 12. For 24290 it gives 2024 and month 3, hence
        // "2024-03".
        const qint64 year = key >= 0 ? key / 12 : (key - 11) / 12;
        return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(key - year * 12 + 1, 2, 10, QLatin1Char('0'));
    }
    case PivotInterval::Day:
    case PivotInterval::Value:
        break;
    }
    return QDate::fromJulianDay(key).toString(QStringLiteral("yyyy-MM-dd"));
}

double numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return held<int>(value);
    case QMetaType::LongLong:
        return double(held<qlonglong>(value));
    case QMetaType::Double:
        return held<double>(value);
    default:
        return value.toDouble();
    }
}

// Numbers the distinct header values of one field as rows bring them; a
// value is found by what the cell holds, so a row costs one hash probe.
class Coder
{
public:
    Coder(const DataSet &data, int field, PivotInterval interval)
        : m_data(data)
        , m_field(field)
        , m_type(data.fields().at(field).type)
        , m_interval(interval)
    {
    }

    int field() const { return m_field; }
    PivotInterval interval() const { return m_interval; }
    int count() const { return int(m_firstRows.size()); }

    // Gives the code of the row's value, adding a new one at first sight. Codes run from 0 in
    // order of appearance. Missing values and, when grouping by date, invalid dates share the
    // single m_nullCode.
    int code(int row)
    {
        const QVariant &value = m_data.cell(row, m_field);
        if (value.isNull())
            return m_nullCode >= 0 ? m_nullCode : (m_nullCode = add(row, 0));
        if (m_interval != PivotInterval::Value) {
            const QDate date = dateOf(value);
            if (!date.isValid())
                return m_nullCode >= 0 ? m_nullCode : (m_nullCode = add(row, 0));
            const qint64 key = intervalKey(date, m_interval);
            const int known = m_numbers.find(quint64(key));
            // add() runs only when the key is unknown, so each code stands for one key.
            return known >= 0 ? known : m_numbers.insert(quint64(key), add(row, key));
        }
        switch (value.typeId()) {
        case QMetaType::QString: {
            // Texts are told apart exactly, so "a" and "A" get different codes.
            const auto known = m_texts.constFind(held<QString>(value));
            return known != m_texts.cend() ? *known : *m_texts.insert(held<QString>(value), add(row, 0));
        }
        case QMetaType::Int:
            // Widened with its sign, so an int and a qlonglong of the same value, -1 for instance,
            // meet at one key. Booleans share this index as 0 and 1.
            return number(m_numbers, quint64(qint64(held<int>(value))), row);
        case QMetaType::LongLong:
            return number(m_numbers, quint64(held<qlonglong>(value)), row);
        case QMetaType::Bool:
            return number(m_numbers, held<bool>(value) ? 1 : 0, row);
        case QMetaType::Double: {
            // 0.0 and -0.0 show alike.
            const double d = held<double>(value) == 0 ? 0.0 : held<double>(value);
            // Kept apart from m_numbers, as the bit pattern of a double could equal the key of
            // some integer.
            return number(m_doubles, std::bit_cast<quint64>(d), row);
        }
        case QMetaType::QDateTime:
            // Keyed by the instant, so equal moments written in different time zones share a code.
            return number(m_moments, quint64(held<QDateTime>(value).toMSecsSinceEpoch()), row);
        default: {
            // Types without an index of their own are told apart only by the text they show.
            const QString text = DataSetModel::displayText(value).toString();
            const auto known = m_other.constFind(text);
            return known != m_other.cend() ? *known : *m_other.insert(text, add(row, 0));
        }
        }
    }

    QString text(int code) const
    {
        const int row = m_firstRows[size_t(code)];
        // The dataset may have been reloaded since the table was made; a row
        // that is gone reads as empty until the next rebuild.
        if (code == m_nullCode || row >= m_data.recordCount())
            return QString();
        if (m_interval != PivotInterval::Value)
            return intervalKeyText(m_keys[size_t(code)], m_interval);
        return DataSetModel::displayText(m_data.cell(row, m_field)).toString();
    }

    // The place of every code in the field's order: missing values first.
    const std::vector<int> &ranks()
    {
        // Codes are only ever added, so equal sizes mean the ranks are up to date; a new code
        // makes the next call sort again.
        if (m_ranks.size() == m_firstRows.size())
            return m_ranks;
        std::vector<int> order(m_firstRows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            // Two missing values compare as not less, which std::sort needs for a consistent
            // order.
            if (a == m_nullCode || b == m_nullCode)
                return a == m_nullCode && b != m_nullCode;
            if (m_interval != PivotInterval::Value)
                return m_keys[size_t(a)] < m_keys[size_t(b)];
            const int order = GridRowIndex::compareValues(m_type, m_data.cell(m_firstRows[size_t(a)], m_field),
                                                          m_data.cell(m_firstRows[size_t(b)], m_field));
            // Values that compare equal keep the order in which they first appeared.
            return order != 0 ? order < 0 : a < b;
        });
        m_ranks.assign(order.size(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            m_ranks[size_t(order[i])] = int(i);
        return m_ranks;
    }

    // Whether the rows of a code pass the field's filter, decided once a code.
    bool passes(int code, const GridColumnFilter &filter)
    {
        // -1 means undecided, 0 fails, 1 passes. The answer is stored per code and not per filter,
        // so one Coder must be given the same filter throughout; rebuild() holds to this with one
        // filter per field.
        while (m_passes.size() <= size_t(code))
            m_passes.push_back(-1);
        signed char &known = m_passes[size_t(code)];
        // The filter sees the header text and not the raw cell: a date grouped by month is tested
        // as "2024-03", a missing value as an empty string.
        if (known < 0)
            known = GridRowIndex::passes(filter, QVariant(text(code))) ? 1 : 0;
        return known == 1;
    }

private:
    int number(FlatIndex &index, quint64 key, int row)
    {
        const int known = index.find(key);
        return known >= 0 ? known : index.insert(key, add(row, 0));
    }

    // The two vectors grow together, and the code is the index into both.
    int add(int row, qint64 key)
    {
        m_firstRows.push_back(row);
        m_keys.push_back(key);
        return int(m_firstRows.size()) - 1;
    }

    const DataSet &m_data;
    int m_field;
    FieldType m_type;
    PivotInterval m_interval;
    QHash<QString, int> m_texts;
    QHash<QString, int> m_other;
    FlatIndex m_numbers;
    FlatIndex m_doubles;
    FlatIndex m_moments;
    // Code shared by missing values and invalid dates, or -1 until one turns up.
    int m_nullCode = -1;
    // Code -> first row that had it. The value itself is read from the dataset again whenever its
    // text or order is needed.
    std::vector<int> m_firstRows;
    // Code -> interval key; 0 and without meaning when values aren't grouped by date.
    std::vector<qint64> m_keys;
    std::vector<int> m_ranks;
    std::vector<signed char> m_passes;
};

// Running result of one data field in one cell. count covers non-null values only. Minimum and
// maximum are kept as row numbers, -1 for none, so the value keeps its own type.
struct Accumulator
{
    double sum = 0;
    qint64 count = 0;
    int minRow = -1;
    int maxRow = -1;
};

quint64 pairKey(int a, int b)
{
    // The first number fills the upper 32 bits: (1, 2) gives 4294967298. Going through quint32
    // keeps the sign of b from spilling into the upper half.
    return (quint64(quint32(a)) << 32) | quint32(b);
}

} // namespace

// One axis as a tree of header values. Node 0 is the root at level -1 and stands for the grand
// total; a node at level n holds a code of coders[n]. Parents are always created before their
// children.
struct PivotEngine::Axis
{
    struct Node
    {
        int parent = -1;
        int level = -1;
        int code = 0;
        int firstLine = 0;
        std::vector<int> children;
    };

    // Not owned; Results::coders holds them by unique_ptr, so these pointers stay valid while that
    // vector grows.
    std::vector<Coder *> coders;
    std::vector<Node> nodes{Node()};
    // (parent node, code) -> child node. It serves the look-ups while rows are read; the children
    // lists stay empty until order().
    FlatIndex childOf;
    std::vector<Line> lines;

    // Finds or creates the node for a code below a parent. The same code under two parents gives
    // two nodes, as with one month under two regions.
    int child(int parent, int code)
    {
        const quint64 key = pairKey(parent, code);
        const int known = childOf.find(key);
        if (known >= 0)
            return known;
        const int node = int(nodes.size());
        nodes.push_back({parent, nodes[size_t(parent)].level + 1, code, 0, {}});
        return childOf.insert(key, node);
    }

    // The node itself or the one above it at the given level; -1 when the node already lies higher
    // than that level.
    int ancestor(int node, int level) const
    {
        while (node > 0 && nodes[size_t(node)].level > level)
            node = nodes[size_t(node)].parent;
        return nodes[size_t(node)].level == level ? node : -1;
    }

    // Fills and sorts the children lists. It must run once, after the last child() and before
    // buildLines(): a second run would append every child again.
    void order()
    {
        for (size_t n = 1; n < nodes.size(); ++n)
            nodes[size_t(nodes[n].parent)].children.push_back(int(n));
        for (Node &node : nodes) {
            if (node.children.size() < 2)
                continue;
            // Children of a node at level n carry codes of the next field; for the root at -1 that
            // is coders[0]. Siblings have distinct codes, so their ranks never tie.
            const std::vector<int> &ranks = coders[size_t(node.level + 1)]->ranks();
            std::sort(node.children.begin(), node.children.end(), [&](int a, int b) {
                return ranks[size_t(nodes[size_t(a)].code)] < ranks[size_t(nodes[size_t(b)].code)];
            });
        }
    }

    // Goes depth first and puts a subtotal after the lines it sums: a node with leaves A and B
    // gives A, B, then its own total. Only nodes of the last level make value lines.
    void addLines(int node, bool totals)
    {
        Node &n = nodes[size_t(node)];
        n.firstLine = int(lines.size());
        if (n.level == int(coders.size()) - 1) {
            lines.push_back({node, LineKind::Value});
            return;
        }
        for (int child : std::vector<int>(n.children))
            addLines(child, totals);
        // The root is left out here; buildLines() adds its line as the grand total.
        if (totals && node > 0)
            lines.push_back({node, LineKind::Subtotal});
    }

    void buildLines(bool totals)
    {
        lines.clear();
        // Without fields the axis still needs one line to hold the figures, so the grand total
        // stands there even when totals are switched off.
        if (coders.empty()) {
            lines.push_back({0, LineKind::GrandTotal});
            return;
        }
        addLines(0, totals);
        if (totals)
            lines.push_back({0, LineKind::GrandTotal});
    }
};

struct PivotEngine::Results
{
    std::vector<std::unique_ptr<Coder>> coders;
    Axis rows;
    Axis columns;
    // pairKey(row node, column node) -> cell number, for leaf cells and totals alike.
    FlatIndex cellOf;
    // Holds one run of accumulators per cell, one for each data field, starting at cell number *
    // width.
    std::vector<Accumulator> accumulators;

    // Shares one Coder among all uses of the same field and interval, so a filter and an axis work
    // on the same codes.
    Coder *coder(const DataSet &data, int field, PivotInterval interval)
    {
        for (const auto &c : coders) {
            if (c->field() == field && c->interval() == interval)
                return c.get();
        }
        coders.push_back(std::make_unique<Coder>(data, field, interval));
        return coders.back().get();
    }
};

PivotEngine::PivotEngine(const DataSet *dataSet)
    : m_dataSet(dataSet)
    , m_results(std::make_unique<Results>())
{
    // Gives each axis its grand total line, so the table has a shape before the first rebuild().
    m_results->rows.buildLines(true);
    m_results->columns.buildLines(true);
}

PivotEngine::~PivotEngine() = default;

void PivotEngine::setDataSet(const DataSet *dataSet)
{
    m_dataSet = dataSet;
    // The coders hold a reference to the previous dataset, so the results must go together with
    // it.
    m_results = std::make_unique<Results>();
    m_results->rows.buildLines(true);
    m_results->columns.buildLines(true);
}

void PivotEngine::setFilter(int field, const GridColumnFilter &filter)
{
    if (filter.isActive())
        m_filters.insert(field, filter);
    else
        m_filters.remove(field);
}

void PivotEngine::setTotalsShown(PivotAxis axis, bool shown)
{
    (axis == PivotAxis::Rows ? m_rowTotals : m_columnTotals) = shown;
}

void PivotEngine::setFieldCaption(const QString &fieldName, const QString &caption)
{
    m_captions.insert(fieldName.toCaseFolded(), caption);
}

QString PivotEngine::fieldCaption(int field) const
{
    if (!m_dataSet || field < 0 || field >= m_dataSet->fieldCount())
        return QString();
    const QString &name = m_dataSet->fields().at(field).name;
    // Captions are stored under the case-folded name; an empty one falls back to the field's own
    // name.
    const QString own = m_captions.value(name.toCaseFolded());
    return own.isEmpty() ? name : own;
}

QString PivotEngine::dataCaption(int data) const
{
    if (data < 0 || data >= m_dataFields.size())
        return QString();
    const PivotDataField &d = m_dataFields.at(data);
    const char *format = "Sum of %1";
    switch (d.aggregate) {
    case PivotAggregate::Sum:
        break;
    case PivotAggregate::Count:
        format = "Count of %1";
        break;
    case PivotAggregate::Average:
        format = "Average of %1";
        break;
    case PivotAggregate::Min:
        format = "Min of %1";
        break;
    case PivotAggregate::Max:
        format = "Max of %1";
        break;
    }
    return translated(format).arg(fieldCaption(d.field));
}

// Lets a filter test the same texts the headers show. A field on both axes takes the interval of
// the row axis; one on neither is filtered by its plain values.
PivotInterval PivotEngine::intervalOf(int field) const
{
    for (const QList<PivotAxisField> *fields : {&m_rowFields, &m_columnFields}) {
        for (const PivotAxisField &f : *fields) {
            if (f.field == field)
                return f.interval;
        }
    }
    return PivotInterval::Value;
}

// Works on a separate Results and swaps it in at the end, so the old table stays whole until then.
// Without a dataset the field count and record count are 0, which leaves only the total lines.
void PivotEngine::rebuild()
{
    auto results = std::make_unique<Results>();
    const DataSet *data = m_dataSet;
    const int fieldCount = data ? data->fieldCount() : 0;
    const auto inRange = [fieldCount](int field) { return field >= 0 && field < fieldCount; };
    for (const auto &[fields, axis] : {std::pair(&m_rowFields, &results->rows), std::pair(&m_columnFields, &results->columns)}) {
        for (const PivotAxisField &f : *fields) {
            // Fields out of range are skipped, so levels count only the fields that are really
            // there.
            if (inRange(f.field))
                axis->coders.push_back(results->coder(*data, f.field, f.interval));
        }
    }
    struct Measure
    {
        int field;
        PivotAggregate aggregate;
        FieldType type;
    };
    std::vector<Measure> measures;
    for (const PivotDataField &d : m_dataFields) {
        // An out-of-range data field keeps its column, empty, so columns
        // stay in step with dataFields().
        measures.push_back({inRange(d.field) ? d.field : -1, d.aggregate,
                            inRange(d.field) ? data->fields().at(d.field).type : FieldType::String});
    }
    std::vector<std::pair<Coder *, const GridColumnFilter *>> filters;
    for (auto it = m_filters.cbegin(); data && it != m_filters.cend(); ++it) {
        if (inRange(it.key()))
            filters.emplace_back(results->coder(*data, it.key(), intervalOf(it.key())), &it.value());
    }

    // At least 1, so cells can be numbered and stored even when there is no data field.
    const size_t width = std::max<size_t>(measures.size(), 1);
    std::vector<std::pair<int, int>> leafCells;
    Axis &rows = results->rows;
    Axis &columns = results->columns;
    const int total = data ? data->recordCount() : 0;
    for (int row = 0; row < total; ++row) {
        bool shown = true;
        for (const auto &[coder, filter] : filters) {
            if (!coder->passes(coder->code(row), *filter)) {
                shown = false;
                break;
            }
        }
        if (!shown)
            continue;
        // Starts at the root. With no field on an axis the node stays 0, and all rows meet in that
        // one line.
        int r = 0;
        for (Coder *coder : rows.coders)
            r = rows.child(r, coder->code(row));
        int c = 0;
        for (Coder *coder : columns.coders)
            c = columns.child(c, coder->code(row));
        // The next free number comes back only if the pair is new. Cell numbers, leafCells and the
        // accumulators must grow in step, since the number indexes both.
        const int next = int(leafCells.size());
        const int cell = results->cellOf.insert(pairKey(r, c), next);
        if (cell == next) {
            leafCells.emplace_back(r, c);
            results->accumulators.resize(results->accumulators.size() + width);
        }
        // Taken after the resize above, which may move the storage.
        Accumulator *acc = &results->accumulators[size_t(cell) * width];
        for (size_t m = 0; m < measures.size(); ++m) {
            const Measure &measure = measures[m];
            if (measure.field < 0)
                continue;
            const QVariant &value = data->cell(row, measure.field);
            // Missing values don't take part: Count counts filled cells, and Average divides by
            // that number.
            if (value.isNull())
                continue;
            Accumulator &a = acc[m];
            ++a.count;
            switch (measure.aggregate) {
            case PivotAggregate::Sum:
            case PivotAggregate::Average:
                a.sum += numberOf(value);
                break;
            case PivotAggregate::Count:
                break;
            case PivotAggregate::Min:
                // The strict comparison keeps the earliest row among equal values, here and for
                // the maximum.
                if (a.minRow < 0 || GridRowIndex::compareValues(measure.type, value, data->cell(a.minRow, measure.field)) < 0)
                    a.minRow = row;
                break;
            case PivotAggregate::Max:
                if (a.maxRow < 0 || GridRowIndex::compareValues(measure.type, value, data->cell(a.maxRow, measure.field)) > 0)
                    a.maxRow = row;
                break;
            }
        }
    }

    // Totals: every leaf cell adds into each pair of its own and its
    // ancestors' nodes.
    const auto merge = [&](size_t into, size_t from) {
        for (size_t m = 0; m < measures.size(); ++m) {
            Accumulator &a = results->accumulators[into * width + m];
            const Accumulator &b = results->accumulators[from * width + m];
            a.sum += b.sum;
            a.count += b.count;
            const int field = measures[m].field;
            // sign turns both searches into "greater wins": for the minimum, a candidate that
            // compares lower gives a negative number, and times -1 it is above 0. A candidate of
            // -1 stops before any cell is read, which also covers data fields out of range.
            const auto better = [&](int candidate, int current, int sign) {
                return candidate >= 0
                       && (current < 0
                           || sign * GridRowIndex::compareValues(measures[m].type, data->cell(candidate, field),
                                                                 data->cell(current, field)) > 0);
            };
            if (better(b.minRow, a.minRow, -1))
                a.minRow = b.minRow;
            if (better(b.maxRow, a.maxRow, 1))
                a.maxRow = b.maxRow;
        }
    };
    // Fixed before the loop, because total cells are appended to leafCells as well. Merging those
    // again would count their rows twice.
    const size_t leafCount = leafCells.size();
    for (size_t leaf = 0; leaf < leafCount; ++leaf) {
        // Copied, not referenced: emplace_back() below may move the vector.
        const auto [r0, c0] = leafCells[leaf];
        // The root's parent of -1 ends both loops. A leaf two row levels and one column level deep
        // has 3 * 2 = 6 pairs; its own is skipped, so it is merged into 5 totals.
        for (int r = r0; r >= 0; r = rows.nodes[size_t(r)].parent) {
            for (int c = c0; c >= 0; c = columns.nodes[size_t(c)].parent) {
                if (r == r0 && c == c0)
                    continue;
                const int next = int(leafCells.size());
                const int cell = results->cellOf.insert(pairKey(r, c), next);
                if (cell == next) {
                    leafCells.emplace_back(r, c);
                    results->accumulators.resize(results->accumulators.size() + width);
                }
                merge(size_t(cell), leaf);
            }
        }
    }
    // Sorting comes first because the lines follow the order of the children. The totals switches
    // affect only the lines; the total cells are there either way.
    rows.order();
    columns.order();
    rows.buildLines(m_rowTotals);
    columns.buildLines(m_columnTotals);
    m_results = std::move(results);
}

PivotEngine::Axis &PivotEngine::axis(PivotAxis which) const
{
    return which == PivotAxis::Rows ? m_results->rows : m_results->columns;
}

const std::vector<PivotEngine::Line> &PivotEngine::lines(PivotAxis which) const
{
    return axis(which).lines;
}

int PivotEngine::nodeLevel(PivotAxis which, int node) const
{
    // at() throws std::out_of_range for a node number the axis doesn't have.
    return axis(which).nodes.at(size_t(node)).level;
}

int PivotEngine::nodeParent(PivotAxis which, int node) const
{
    return axis(which).nodes.at(size_t(node)).parent;
}

QString PivotEngine::nodeText(PivotAxis which, int node) const
{
    const Axis &a = axis(which);
    const Axis::Node &n = a.nodes.at(size_t(node));
    // The root belongs to no field and has no text.
    return n.level < 0 ? QString() : a.coders[size_t(n.level)]->text(n.code);
}

// An empty variant means that no row fell into this pair of nodes, or that the data field has
// nothing to show there.
QVariant PivotEngine::value(int rowNode, int columnNode, int data) const
{
    if (data < 0 || data >= m_dataFields.size() || !m_dataSet)
        return QVariant();
    const int cell = m_results->cellOf.find(pairKey(rowNode, columnNode));
    if (cell < 0)
        return QVariant();
    // Must match the width rebuild() laid the cells out with, so the number of data fields has to
    // be unchanged since then. With 3 fields, cell 4 and data 1 are found at 4 * 3 + 1 = 13.
    const size_t width = std::max<qsizetype>(m_dataFields.size(), 1);
    const Accumulator &a = m_results->accumulators.at(size_t(cell) * width + size_t(data));
    const PivotDataField &d = m_dataFields.at(data);
    if (d.field < 0 || d.field >= m_dataSet->fieldCount())
        return QVariant();
    const bool integer = m_dataSet->fields().at(d.field).type == FieldType::Integer;
    switch (d.aggregate) {
    case PivotAggregate::Sum:
        if (a.count == 0)
            return QVariant();
        // Summed as double, then rounded back so that integer fields show whole numbers.
        return integer ? QVariant(qlonglong(std::llround(a.sum))) : QVariant(a.sum);
    case PivotAggregate::Count:
        // A cell whose values are all missing gives 0 here, where the other aggregates give an
        // empty variant.
        return qlonglong(a.count);
    case PivotAggregate::Average:
        return a.count == 0 ? QVariant() : QVariant(a.sum / double(a.count));
    case PivotAggregate::Min:
        // Reads the dataset as it is now; a row beyond its present end gives an empty value.
        return a.minRow < 0 || a.minRow >= m_dataSet->recordCount() ? QVariant() : m_dataSet->cell(a.minRow, d.field);
    case PivotAggregate::Max:
        return a.maxRow < 0 || a.maxRow >= m_dataSet->recordCount() ? QVariant() : m_dataSet->cell(a.maxRow, d.field);
    }
    return QVariant();
}

int PivotEngine::headerRowCount() const
{
    // One row for each column field but at least one, plus a row of data captions when there are
    // several data fields: 2 column fields and 3 data fields give 3 rows.
    return int(std::max<qsizetype>(m_results->columns.coders.size(), 1)) + (m_dataFields.size() > 1 ? 1 : 0);
}

int PivotEngine::headerColumnCount() const
{
    return int(std::max<size_t>(m_results->rows.coders.size(), 1));
}

int PivotEngine::tableRowCount() const
{
    return headerRowCount() + int(m_results->rows.lines.size());
}

int PivotEngine::tableColumnCount() const
{
    // Each column line is as wide as the number of data fields: 1 header column, 4 lines and 3
    // data fields give 1 + 4 * 3 = 13 columns.
    return headerColumnCount() + int(m_results->columns.lines.size()) * int(std::max<qsizetype>(m_dataFields.size(), 1));
}

int PivotEngine::dataOfColumn(int column) const
{
    const int first = headerColumnCount();
    if (column < first || m_dataFields.isEmpty())
        return -1;
    // With 1 header column and 3 data fields, column 5 gives (5 - 1) % 3 = 1.
    return (column - first) % int(m_dataFields.size());
}

// Text of a line at one header level. group receives a number for the label, which cell() compares
// between neighbours; -1 stands for a blank. Nodes use their own number, subtotals nodeCount +
// node and the grand total 2 * nodeCount, so the ranges never meet: with 5 nodes, node 2 gives 2
// or 7, and the grand total 10.
QString PivotEngine::headerText(PivotAxis which, const Line &line, int level, int *group) const
{
    const Axis &a = axis(which);
    const int nodeCount = int(a.nodes.size());
    *group = -1;
    if (line.kind == LineKind::GrandTotal) {
        if (level != 0)
            return QString();
        *group = 2 * nodeCount;
        // With no column field and one data field, the single column is better named by what it
        // shows.
        if (which == PivotAxis::Columns && a.coders.empty() && m_dataFields.size() == 1)
            return dataCaption(0);
        return translated("Grand Total");
    }
    const int lineLevel = a.nodes[size_t(line.node)].level;
    if (line.kind == LineKind::Subtotal && level == lineLevel) {
        *group = nodeCount + line.node;
        return translated("%1 Total").arg(nodeText(which, line.node));
    }
    // A subtotal line ends at its own level; the deeper header cells stay blank.
    if (level > lineLevel)
        return QString();
    const int node = a.ancestor(line.node, level);
    *group = node;
    return nodeText(which, node);
}

// Splits the table into corner, column headers, row headers and body, tested in that order, so
// each later branch can rely on the earlier ones having returned.
PivotEngine::Cell PivotEngine::cell(int row, int column) const
{
    Cell result;
    const int headerRows = headerRowCount();
    const int headerColumns = headerColumnCount();
    const int perLine = int(std::max<qsizetype>(m_dataFields.size(), 1));
    const int levels = int(std::max<size_t>(m_results->columns.coders.size(), 1));
    if (row < headerRows && column < headerColumns) {
        result.role = Cell::Corner;
        // The last header row names the row fields, one above each header column. A single data
        // field is named at the top left, but only if that isn't the same row.
        if (row == headerRows - 1 && column < int(m_results->rows.coders.size()))
            result.text = fieldCaption(m_results->rows.coders[size_t(column)]->field());
        else if (row == 0 && column == 0 && headerRows > 1 && m_dataFields.size() == 1)
            result.text = dataCaption(0);
        return result;
    }
    if (row < headerRows) {
        result.role = Cell::ColumnHeader;
        const int data = (column - headerColumns) % perLine;
        const Line &line = m_results->columns.lines.at(size_t((column - headerColumns) / perLine));
        result.total = line.kind != LineKind::Value;
        // This row exists only with several data fields and names them below the header levels.
        if (row >= levels) {
            result.text = dataCaption(data);
            return result;
        }
        result.text = headerText(PivotAxis::Columns, line, row, &result.group);
        // A label is marked as repeated when the column to the left has the same group, which
        // includes the other data columns of the same line. The first data column has no neighbour
        // to compare with.
        if (result.group >= 0 && column > headerColumns) {
            int before = -1;
            const Line &previous = m_results->columns.lines.at(size_t((column - 1 - headerColumns) / perLine));
            headerText(PivotAxis::Columns, previous, row, &before);
            result.repeated = before == result.group;
        }
        return result;
    }
    const Line &rowLine = m_results->rows.lines.at(size_t(row - headerRows));
    if (column < headerColumns) {
        result.role = Cell::RowHeader;
        result.total = rowLine.kind != LineKind::Value;
        result.text = headerText(PivotAxis::Rows, rowLine, column, &result.group);
        // The same test against the line above; the first body row has none.
        if (result.group >= 0 && row > headerRows) {
            int before = -1;
            headerText(PivotAxis::Rows, m_results->rows.lines.at(size_t(row - 1 - headerRows)), column, &before);
            result.repeated = before == result.group;
        }
        return result;
    }
    const Line &columnLine = m_results->columns.lines.at(size_t((column - headerColumns) / perLine));
    result.total = rowLine.kind != LineKind::Value || columnLine.kind != LineKind::Value;
    // Without data fields the body has neither value nor text, only the mark for totals.
    if (m_dataFields.isEmpty())
        return result;
    const int data = (column - headerColumns) % perLine;
    result.value = value(rowLine.node, columnLine.node, data);
    // Averages are shown with at most two decimals and no trailing zeros: 2.3456 gives "2.35" and
    // 2.5 stays "2.5". The value itself keeps its full precision.
    if (result.value.typeId() == QMetaType::Double && m_dataFields.at(data).aggregate == PivotAggregate::Average)
        result.text = QString::number(std::round(result.value.toDouble() * 100) / 100, 'f', QLocale::FloatingPointShortest);
    else
        result.text = DataSetModel::displayText(result.value).toString();
    return result;
}

QStringList PivotEngine::fieldValues(int field, PivotInterval interval) const
{
    if (!m_dataSet || field < 0 || field >= m_dataSet->fieldCount())
        return {};
    // A Coder of its own makes the list independent of rebuild() and of the filters in force.
    Coder coder(*m_dataSet, field, interval);
    for (int row = 0; row < m_dataSet->recordCount(); ++row)
        coder.code(row);
    const std::vector<int> &ranks = coder.ranks();
    QStringList texts(coder.count());
    for (int code = 0; code < coder.count(); ++code)
        texts[ranks[size_t(code)]] = coder.text(code);
    // Different codes can show the same text; only the first of them stays.
    texts.removeDuplicates();
    return texts;
}

} // namespace vrn
