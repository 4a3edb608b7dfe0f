/*
 * Holds the cells of one column in vectors that suit the field's type, and falls back to a vector
 * of QVariant once a value does not fit. DataColumn forwards to a DataColumnData that copies may
 * share: its non-const methods detach before they write, its const ones read the shared data. A
 * write turns its value into a Typed, for which texts, moments and byte arrays go into a pool and
 * leave only their slot, and put() then places it in the vectors of the current storage. The
 * vectors of one storage must stay equally long.
 */
#include "DataColumn.h"

#include "DataSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>
#include <vector>

namespace vrn {

namespace {

// Marks a missing value in a pooled column, so it must not occur as the slot of a real value.
constexpr quint32 nullSlot = std::numeric_limits<quint32>::max();
// A column of ever new values stops looking its values up once this many are
// known; longer values are never looked up, as hashing them costs more than
// holding them twice.
constexpr qsizetype maxLookedUp = 1 << 18;
// Counted in UTF-16 units for texts and in bytes for byte arrays; a length of exactly 256 is still
// shared.
constexpr qsizetype maxSharedLength = 256;
constexpr qint64 msecsPerDay = 86'400'000;

// The distinct values of a column, each once; a key of none (a value that
// is not shared) takes a slot of its own.
template<typename T, typename Key>
struct Pool
{
    // A slot is an index into this vector, so entries must not be erased or reordered while cells
    // refer to them.
    std::vector<T> values;
    QHash<Key, quint32> known;

    // The texts "a", "b", "a" take the slots 0, 1, 0. A value without a key takes a new slot each
    // time it comes.
    quint32 slotOf(const T &value, const std::optional<Key> &key)
    {
        if (key) {
            const auto found = known.constFind(*key);
            if (found != known.cend())
                return found.value();
        }
        const quint32 slot = quint32(values.size());
        values.push_back(value);
        // At the limit a new value is still stored but no longer remembered, so its next
        // occurrence takes a further slot. Values already known continue to be found.
        if (key && known.size() < maxLookedUp)
            known.insert(*key, slot);
        return slot;
    }
};

std::optional<QString> textKey(const QString &text)
{
    return text.size() <= maxSharedLength ? std::optional(text) : std::nullopt;
}

std::optional<QByteArray> bytesKey(const QByteArray &bytes)
{
    return bytes.size() <= maxSharedLength ? std::optional(bytes) : std::nullopt;
}

// Local moments that are equal hold the same date and time; a moment of
// another zone or an invalid one is never taken for another.
std::optional<qint64> momentKey(const QDateTime &moment)
{
    if (!moment.isValid() || moment.timeSpec() != Qt::LocalTime)
        return std::nullopt;
    // The time is always less than one whole day, so two different pairs of date and time cannot
    // meet in one key. One second into day 2 gives 2 * 86,400,000 + 1,000 = 172,801,000.
    return moment.date().toJulianDay() * msecsPerDay + moment.time().msecsSinceStartOfDay();
}

// Pooled serves three field types, so code that needs one particular pool has to test the type as
// well. Plain takes any value and is what the other four turn into.
enum class Storage { Integer, Float, Boolean, Pooled, Plain };

// Append ignores the row it is given.
enum class Place { Append, Assign, Insert };

Storage storageOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return Storage::Integer;
    case FieldType::Float:
        return Storage::Float;
    case FieldType::Boolean:
        return Storage::Boolean;
    case FieldType::String:
    case FieldType::DateTime:
    case FieldType::Bytes:
        return Storage::Pooled;
    }
    // Reached by a field type without a case above; its cells are held as plain values from the
    // start.
    return Storage::Plain;
}

// Goes by the variant's own type and not by what it could be converted to: the double 3.0, a
// Boolean or the text "3" gives none.
std::optional<qint64> integralOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // A value above 9,223,372,036,854,775,807 would turn negative as a qint64, so it counts as
        // not fitting.
        if (v <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(v);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The container is a template parameter because std::vector<bool> packs its elements and offers no
// bool & to write through. Insert also takes a row equal to the size, which adds the value at the
// end.
template<typename V, typename T>
void place(V &values, qsizetype row, T value, Place where)
{
    switch (where) {
    case Place::Append:
        values.push_back(value);
        break;
    case Place::Assign:
        values[size_t(row)] = value;
        break;
    case Place::Insert:
        values.insert(values.begin() + row, value);
        break;
    }
}

// A cell as the column's storage holds it.
struct Typed
{
    // The defaults together describe a missing value in each typed storage. The integer member
    // also carries a Boolean, as 0 or 1.
    bool null = true;
    qint64 integer = 0;
    double real = 0;
    quint32 slot = nullSlot;
};

} // namespace

// The storage member tells which vectors are in use, and the others stay empty. The type member
// keeps the field's type even after the storage has become Plain, so the type alone does not tell
// where the cells are.
class DataColumnData : public QSharedData
{
public:
    explicit DataColumnData(FieldType fieldType)
        : type(fieldType)
        , storage(storageOf(fieldType))
    {
    }

    qsizetype size() const
    {
        switch (storage) {
        case Storage::Integer:
            return qsizetype(integers.size());
        case Storage::Float:
            return qsizetype(reals.size());
        case Storage::Boolean:
            return qsizetype(booleans.size());
        case Storage::Pooled:
            return qsizetype(cells.size());
        case Storage::Plain:
            return qsizetype(plain.size());
        }
        return 0;
    }

    // A typed number comes back as qlonglong or double, whichever integral or floating type was
    // put in. The row is not checked and has to be below size().
    QVariant value(qsizetype row) const
    {
        const size_t r = size_t(row);
        switch (storage) {
        case Storage::Integer:
            return nulls[r] ? QVariant() : QVariant(qlonglong(integers[r]));
        case Storage::Float:
            return nulls[r] ? QVariant() : QVariant(reals[r]);
        case Storage::Boolean:
            return nulls[r] ? QVariant() : QVariant(bool(booleans[r]));
        case Storage::Pooled:
            return pooled(cells[r]);
        case Storage::Plain:
            return plain[r];
        }
        return QVariant();
    }

    QVariant pooled(quint32 slot) const
    {
        if (slot == nullSlot)
            return QVariant();
        switch (type) {
        case FieldType::String:
            return texts.values[slot];
        case FieldType::DateTime:
            return moments.values[slot];
        case FieldType::Bytes:
            return bytes.values[slot];
        // Not reached from a pooled column, since storageOf() pools only the three types above.
        default:
            return QVariant();
        }
    }

    // None when the storage cannot hold the value as it is.
    std::optional<Typed> typed(const QVariant &value)
    {
        Typed t;
        // Tested before the type, so that a missing value fits any typed storage and does not turn
        // the column plain.
        if (value.isNull())
            return t;
        t.null = false;
        switch (storage) {
        case Storage::Integer:
            if (const std::optional<qint64> v = integralOf(value)) {
                t.integer = *v;
                return t;
            }
            return std::nullopt;
        case Storage::Float:
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                t.real = value.toDouble();
                return t;
            }
            // The integer 3 is held as 3.0 and reads back as a double.
            if (const std::optional<qint64> v = integralOf(value)) {
                t.real = double(*v);
                return t;
            }
            return std::nullopt;
        case Storage::Boolean:
            if (value.typeId() != QMetaType::Bool)
                return std::nullopt;
            t.integer = value.toBool();
            return t;
        case Storage::Pooled:
            return pooledSlot(value, t);
        case Storage::Plain:
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The value must be of exactly the field's type: a date given as text to a DateTime column
    // yields none and so stays a text. The cast reads the variant's content in place, which is
    // valid only because the type id has been compared first.
    std::optional<Typed> pooledSlot(const QVariant &value, Typed t)
    {
        const int id = value.typeId();
        if (type == FieldType::String && id == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(value.constData());
            t.slot = texts.slotOf(text, textKey(text));
        } else if (type == FieldType::DateTime && id == QMetaType::QDateTime) {
            const QDateTime &moment = *static_cast<const QDateTime *>(value.constData());
            t.slot = moments.slotOf(moment, momentKey(moment));
        } else if (type == FieldType::Bytes && id == QMetaType::QByteArray) {
            const QByteArray &data = *static_cast<const QByteArray *>(value.constData());
            t.slot = bytes.slotOf(data, bytesKey(data));
        } else {
            return std::nullopt;
        }
        return t;
    }

    // Writes the value and its null flag at the same row, so that nulls[row] keeps belonging to
    // that value; a missing number leaves a 0 as filler. A plain column is left unchanged, so
    // callers must not bring one here.
    void put(qsizetype row, const Typed &t, Place where)
    {
        switch (storage) {
        case Storage::Integer:
            place(integers, row, t.integer, where);
            place(nulls, row, t.null, where);
            break;
        case Storage::Float:
            place(reals, row, t.real, where);
            place(nulls, row, t.null, where);
            break;
        case Storage::Boolean:
            place(booleans, row, t.integer != 0, where);
            place(nulls, row, t.null, where);
            break;
        case Storage::Pooled:
            place(cells, row, t.slot, where);
            break;
        case Storage::Plain:
            break;
        }
    }

    void put(qsizetype row, const QVariant &value, Place where)
    {
        if (storage != Storage::Plain) {
            if (const std::optional<Typed> t = typed(value)) {
                put(row, *t, where);
                return;
            }
            // The value does not fit, so the cells present are carried over before it is placed as
            // it is: an integer column [7, missing] that gets "x" at row 1 becomes the plain
            // values [7, "x"].
            makePlain();
        }
        place(plain, row, value, where);
    }

    // Both size() and value() read by the current storage, so the cells are copied out before the
    // vectors are emptied and the storage changes. The step is one way: nothing turns a plain
    // column back.
    void makePlain()
    {
        std::vector<QVariant> values;
        values.reserve(size_t(size()));
        for (qsizetype row = 0; row < size(); ++row)
            values.push_back(value(row));
        integers = {};
        reals = {};
        booleans = {};
        nulls = {};
        cells = {};
        texts = {};
        moments = {};
        bytes = {};
        storage = Storage::Plain;
        plain = std::move(values);
    }

    // Only the cell goes. A pooled value stays in its pool even without a cell, as taking it out
    // would shift the slots that other cells hold.
    void remove(qsizetype row)
    {
        const auto at = [row](auto &values) { values.erase(values.begin() + row); };
        switch (storage) {
        case Storage::Integer:
            at(integers);
            at(nulls);
            break;
        case Storage::Float:
            at(reals);
            at(nulls);
            break;
        case Storage::Boolean:
            at(booleans);
            at(nulls);
            break;
        case Storage::Pooled:
            at(cells);
            break;
        case Storage::Plain:
            at(plain);
            break;
        }
    }

    FieldType type;
    Storage storage;
    std::vector<qint64> integers;
    std::vector<double> reals;
    std::vector<bool> booleans;
    // Missing values of the number and boolean storages.
    std::vector<bool> nulls;
    // The pooled storages' cells: a slot in the pool of the field's type.
    std::vector<quint32> cells;
    Pool<QString, QString> texts;
    Pool<QDateTime, qint64> moments;
    Pool<QByteArray, QByteArray> bytes;
    std::vector<QVariant> plain;
};

DataColumn::DataColumn(FieldType type)
    : d(new DataColumnData(type))
{
}

// These are defaulted here because the header only declares DataColumnData, and the shared pointer
// needs the whole type to copy or delete it. A column that was moved from has no data behind it
// and must be assigned before its cells are used.
DataColumn::~DataColumn() = default;
DataColumn::DataColumn(const DataColumn &other) = default;
DataColumn &DataColumn::operator=(const DataColumn &other) = default;
DataColumn::DataColumn(DataColumn &&other) noexcept = default;
DataColumn &DataColumn::operator=(DataColumn &&other) noexcept = default;

qsizetype DataColumn::size() const
{
    return d->size();
}

// The pools get no reservation, as the number of distinct values does not follow from the number
// of rows.
void DataColumn::reserve(qsizetype rows)
{
    switch (d->storage) {
    case Storage::Integer:
        d->integers.reserve(size_t(rows));
        d->nulls.reserve(size_t(rows));
        break;
    case Storage::Float:
        d->reals.reserve(size_t(rows));
        d->nulls.reserve(size_t(rows));
        break;
    case Storage::Boolean:
        d->booleans.reserve(size_t(rows));
        d->nulls.reserve(size_t(rows));
        break;
    case Storage::Pooled:
        d->cells.reserve(size_t(rows));
        break;
    case Storage::Plain:
        d->plain.reserve(size_t(rows));
        break;
    }
}

QVariant DataColumn::value(qsizetype row) const
{
    return d->value(row);
}

bool DataColumn::isNull(qsizetype row) const
{
    switch (d->storage) {
    case Storage::Integer:
    case Storage::Float:
    case Storage::Boolean:
        return d->nulls[size_t(row)];
    case Storage::Pooled:
        return d->cells[size_t(row)] == nullSlot;
    case Storage::Plain:
        return d->plain[size_t(row)].isNull();
    }
    return true;
}

void DataColumn::setValue(qsizetype row, const QVariant &value)
{
    d->put(row, value, Place::Assign);
}

void DataColumn::insert(qsizetype row, const QVariant &value)
{
    d->put(row, value, Place::Insert);
}

void DataColumn::remove(qsizetype row)
{
    d->remove(row);
}

void DataColumn::append(const QVariant &value)
{
    d->put(0, value, Place::Append);
}

void DataColumn::appendNull()
{
    // put() ignores a Typed for a plain column, so the empty variant is appended directly.
    if (d->storage == Storage::Plain)
        d->plain.emplace_back();
    else
        d->put(0, Typed(), Place::Append);
}

// Fills both number members, of which put() takes the one its storage uses, and builds no
// QVariant. On a Boolean or pooled column setValue() finds no fit and turns it plain.
void DataColumn::setInteger(qsizetype row, qint64 value)
{
    if (d->storage == Storage::Integer || d->storage == Storage::Float) {
        Typed t;
        t.null = false;
        t.integer = value;
        t.real = double(value);
        d->put(row, t, Place::Assign);
    } else {
        setValue(row, QVariant(qlonglong(value)));
    }
}

void DataColumn::setFloat(qsizetype row, double value)
{
    // An integer column is not served here: even 3.0 goes to setValue() and turns it plain.
    if (d->storage == Storage::Float) {
        Typed t;
        t.null = false;
        t.real = value;
        d->put(row, t, Place::Assign);
    } else {
        setValue(row, QVariant(value));
    }
}

void DataColumn::setBoolean(qsizetype row, bool value)
{
    if (d->storage == Storage::Boolean) {
        Typed t;
        t.null = false;
        t.integer = value;
        d->put(row, t, Place::Assign);
    } else {
        setValue(row, QVariant(value));
    }
}

void DataColumn::setDateTime(qsizetype row, const QDateTime &value)
{
    // The type stays DateTime after the column has turned plain, when its cells vector is empty,
    // so the storage has to be tested too.
    if (d->storage == Storage::Pooled && d->type == FieldType::DateTime) {
        Typed t;
        t.null = false;
        t.slot = d->moments.slotOf(value, momentKey(value));
        d->put(row, t, Place::Assign);
    } else {
        setValue(row, QVariant(value));
    }
}

// An empty text takes a slot as well, so the cell then holds a value and is not missing. The text
// that was there before keeps its place in the pool.
void DataColumn::setText(qsizetype row, const QString &value)
{
    if (d->storage == Storage::Pooled && d->type == FieldType::String) {
        Typed t;
        t.null = false;
        t.slot = d->texts.slotOf(value, textKey(value));
        d->put(row, t, Place::Assign);
    } else {
        setValue(row, QVariant(value));
    }
}

// An array of more than 256 bytes takes a new slot on each write, even when the same bytes are
// already in the pool.
void DataColumn::setBytes(qsizetype row, const QByteArray &value)
{
    if (d->storage == Storage::Pooled && d->type == FieldType::Bytes) {
        Typed t;
        t.null = false;
        t.slot = d->bytes.slotOf(value, bytesKey(value));
        d->put(row, t, Place::Assign);
    } else {
        setValue(row, QVariant(value));
    }
}

// At most one of the three pools is filled, as the type never changes, so the sum is that pool's
// size. It counts entries and not cells: long values count each time they were put in, and values
// no cell uses any more still count. A column turned plain gives 0.
qsizetype DataColumn::pooledCount() const
{
    return qsizetype(d->texts.values.size() + d->moments.values.size() + d->bytes.values.size());
}

} // namespace vrn
