/*
 * Keeps a table as one column per field, with a row count, a cursor and a change log that have to
 * move in step. Rows come in as loaded data through the constructor or the append calls, while
 * setValue(), insertRow() and deleteRecord() also record what they did until acceptChanges()
 * empties the log. m_changes is either empty, meaning no row is marked, or holds one entry per
 * row, so code that adds or removes a row adjusts the columns, m_rowCount and the log together.
 * The value() readers go through currentRow() and so need open() and a cursor on a row; cell() and
 * row() take an index and ignore the cursor.
 */
#include "DataSet.h"

#include "Exception.h"

#include <QDateTime>

#include <algorithm>

namespace vrn {

namespace {

struct TypeNameEntry
{
    FieldType type;
    const char16_t *name;
};

constexpr TypeNameEntry typeNames[] = {
    {FieldType::String, u"string"},     {FieldType::Integer, u"integer"},
    {FieldType::Float, u"float"},       {FieldType::Boolean, u"boolean"},
    {FieldType::DateTime, u"datetime"}, {FieldType::Bytes, u"bytes"},
};

} // namespace

DataSet::DataSet() = default;

DataSet::DataSet(QList<FieldDef> fields)
    : m_fields(std::move(fields))
{
    m_columns.reserve(m_fields.size());
    // Walks m_fields, not the parameter, which has been moved from by now.
    for (const FieldDef &f : m_fields)
        m_columns.append(DataColumn(f.type));
}

DataSet::DataSet(QList<FieldDef> fields, const QList<DataRow> &rows)
    : DataSet(std::move(fields))
{
    reserveRows(int(rows.size()));
    for (const DataRow &cells : rows) {
        // Runs over the columns, not the cells, so each column grows by one per row and all stay
        // the same length.
        for (int field = 0; field < m_columns.size(); ++field)
            m_columns[field].append(field < cells.size() ? cells.at(field) : QVariant());
        ++m_rowCount;
    }
}

DataSet::~DataSet() = default;
DataSet::DataSet(const DataSet &other) = default;
DataSet &DataSet::operator=(const DataSet &other) = default;
DataSet::DataSet(DataSet &&other) noexcept = default;
DataSet &DataSet::operator=(DataSet &&other) noexcept = default;

void DataSet::open()
{
    m_active = true;
    m_cursor = 0;
}

void DataSet::close()
{
    m_active = false;
    m_cursor = 0;
}

// With duplicate names the first field wins.
int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

DataRow DataSet::row(int row) const
{
    DataRow cells;
    cells.reserve(m_columns.size());
    for (const DataColumn &column : m_columns)
        cells.append(column.value(row));
    return cells;
}

QVariant DataSet::cell(int row, int field) const
{
    return field >= 0 && field < m_columns.size() ? m_columns.at(field).value(row) : QVariant();
}

bool DataSet::isNullCell(int row, int field) const
{
    return field < 0 || field >= m_columns.size() || m_columns.at(field).isNull(row);
}

void DataSet::reserveRows(int rows)
{
    for (DataColumn &column : m_columns)
        column.reserve(rows);
}

// Checks the length before touching a column, so a refused row leaves the table as it was.
void DataSet::appendRow(const DataRow &cells)
{
    if (cells.size() > m_fields.size())
        throw Exception(QStringLiteral("A row of %1 cells for %2 fields").arg(cells.size()).arg(m_fields.size()));
    for (int field = 0; field < m_columns.size(); ++field)
        m_columns[field].append(field < cells.size() ? cells.at(field) : QVariant());
    ++m_rowCount;
    // An existing log needs an entry for the new row too; an empty one already stands for "no
    // changes".
    if (!m_changes.empty())
        m_changes.push_back(RowChange::None);
}

void DataSet::appendRow()
{
    for (DataColumn &column : m_columns)
        column.appendNull();
    ++m_rowCount;
    if (!m_changes.empty())
        m_changes.push_back(RowChange::None);
}

// Gives the append* calls their column, which they write at m_rowCount - 1: the cell appendRow()
// has already made. The column therefore does not grow, and the change log is not touched.
DataColumn &DataSet::lastRowColumn(int field)
{
    if (m_rowCount == 0 || field < 0 || field >= m_columns.size())
        throw Exception(QStringLiteral("Cell %1, %2 out of range").arg(m_rowCount - 1).arg(field));
    return m_columns[field];
}

void DataSet::appendInteger(int field, qint64 value)
{
    lastRowColumn(field).setInteger(m_rowCount - 1, value);
}

void DataSet::appendFloat(int field, double value)
{
    lastRowColumn(field).setFloat(m_rowCount - 1, value);
}

void DataSet::appendBoolean(int field, bool value)
{
    lastRowColumn(field).setBoolean(m_rowCount - 1, value);
}

void DataSet::appendDateTime(int field, const QDateTime &value)
{
    lastRowColumn(field).setDateTime(m_rowCount - 1, value);
}

void DataSet::appendText(int field, const QString &value)
{
    lastRowColumn(field).setText(m_rowCount - 1, value);
}

void DataSet::appendBytes(int field, const QByteArray &value)
{
    lastRowColumn(field).setBytes(m_rowCount - 1, value);
}

void DataSet::first()
{
    m_cursor = 0;
}

void DataSet::next()
{
    if (m_cursor < m_rowCount)
        ++m_cursor;
}

void DataSet::deleteRecord()
{
    if (eof())
        throw Exception(QStringLiteral("No current row to delete"));
    // Has to come before the removals below: both the row's mark and its last values are read at
    // m_cursor.
    if (rowChange(m_cursor) != RowChange::Inserted)
        m_deletedRows.append(row(m_cursor));
    if (!m_changes.empty())
        m_changes.erase(m_changes.begin() + m_cursor);
    for (DataColumn &column : m_columns)
        column.remove(m_cursor);
    // The cursor keeps its index, which now belongs to the following row: with 3 rows and the
    // cursor on 1, old row 2 becomes row 1. Deleting the last row leaves the cursor equal to the
    // count, so eof() turns true.
    --m_rowCount;
}

void DataSet::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= m_fields.size())
        throw Exception(QStringLiteral("Cell %1, %2 out of range").arg(row).arg(field));
    m_columns[field].setValue(row, value);
    // Only an unmarked row becomes Modified, so an Inserted one keeps its mark and deleteRecord()
    // can still drop it without a trace.
    if (rowChange(row) == RowChange::None)
        markChange(row, RowChange::Modified);
}

void DataSet::insertRow(int position, DataRow cells)
{
    if (position < 0 || position > m_rowCount)
        throw Exception(QStringLiteral("Row position %1 out of range").arg(position));
    if (cells.size() > m_fields.size())
        throw Exception(QStringLiteral("A row of %1 cells for %2 fields").arg(cells.size()).arg(m_fields.size()));
    for (int field = 0; field < m_columns.size(); ++field)
        m_columns[field].insert(position, field < cells.size() ? cells.at(field) : QVariant());
    // The count goes up before markChange(), which sizes a new log by it. Inserting at 1 into 3
    // unmarked rows gives a log of 4 entries with entry 1 Inserted; a log that already exists gets
    // its extra entry here instead.
    ++m_rowCount;
    if (!m_changes.empty())
        m_changes.insert(m_changes.begin() + position, RowChange::None);
    markChange(position, RowChange::Inserted);
    // A cursor on row 2 moves to 3 when a row goes in at 2, as its row has shifted down. A cursor
    // past the end stays past the end, also when the first row enters an open, empty table.
    if (m_active && position <= m_cursor)
        ++m_cursor;
}

RowChange DataSet::rowChange(int row) const
{
    if (row < 0 || row >= m_rowCount)
        throw Exception(QStringLiteral("Row %1 out of range").arg(row));
    return m_changes.empty() ? RowChange::None : m_changes[size_t(row)];
}

bool DataSet::hasChanges() const
{
    // A log that is not empty proves nothing by itself: inserting a row and deleting it again
    // leaves entries that are all None.
    return !m_deletedRows.isEmpty()
        || std::any_of(m_changes.begin(), m_changes.end(), [](RowChange c) { return c != RowChange::None; });
}

void DataSet::acceptChanges()
{
    m_changes.clear();
    m_deletedRows.clear();
}

// Creates the log on the first change. The row must already be counted in m_rowCount, or its entry
// would lie outside the new log.
void DataSet::markChange(int row, RowChange change)
{
    if (m_changes.empty())
        m_changes.assign(size_t(m_rowCount), RowChange::None);
    m_changes[size_t(row)] = change;
}

bool DataSet::eof() const
{
    return !m_active || m_cursor >= m_rowCount;
}

int DataSet::currentRow() const
{
    if (!m_active)
        throw Exception(QStringLiteral("Dataset is not open"));
    if (m_cursor >= m_rowCount)
        throw Exception(QStringLiteral("Dataset has no current record"));
    return m_cursor;
}

QVariant DataSet::value(const QString &fieldName) const
{
    // The name is resolved before the cursor is checked, so an unknown field is reported even on a
    // closed dataset.
    const int field = fieldIndex(fieldName);
    if (field < 0)
        throw Exception(QStringLiteral("Field '%1' not found").arg(fieldName));
    return value(field);
}

QVariant DataSet::value(int field) const
{
    const int row = currentRow();
    if (field < 0 || field >= m_fields.size())
        throw Exception(QStringLiteral("Field index %1 out of range").arg(field));
    return m_columns.at(field).value(row);
}

QString DataSet::text(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull())
        return QString();
    // Keeps the milliseconds, which DataSetModel::displayText() leaves out.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

QString DataSet::typeName(FieldType type)
{
    for (const TypeNameEntry &e : typeNames) {
        if (e.type == type)
            return QString::fromUtf16(e.name);
    }
    return QString();
}

// Matches the exact lower-case spelling, unlike field names: "Integer" raises.
FieldType DataSet::typeFromName(const QString &name)
{
    for (const TypeNameEntry &e : typeNames) {
        if (name == QStringView(e.name))
            return e.type;
    }
    throw Exception(QStringLiteral("Unknown field type '%1'").arg(name));
}

} // namespace vrn
