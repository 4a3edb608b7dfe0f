/*
 * Holds a table in memory with a cursor for reading and a log of edits. m_rows and m_changes run
 * in parallel: the log is either empty or has an entry for every row, so code that adds or removes
 * a row has to do the same to the log. Reads by value() and text() go through currentRow() and
 * need open() first, while setValue() and insertRow() address rows by position and work on a
 * closed dataset too.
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

DataSet::DataSet(QList<FieldDef> fields, QList<DataRow> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{
}

DataSet::~DataSet() = default;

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

int DataSet::fieldIndex(const QString &name) const
{
    // With two fields of the same name the first one wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QVariant &DataSet::missingValue()
{
    // cell() hands out references, so the missing value needs an object that outlives the call.
    static const QVariant missing;
    return missing;
}

void DataSet::first()
{
    m_cursor = 0;
}

void DataSet::next()
{
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

void DataSet::deleteRecord()
{
    if (eof())
        throw Exception(QStringLiteral("No current row to delete"));
    // The row's state and values are read while m_cursor still points at it in both lists.
    if (rowChange(m_cursor) != RowChange::Inserted)
        m_deletedRows.append(m_rows.at(m_cursor));
    if (!m_changes.empty())
        m_changes.erase(m_changes.begin() + m_cursor);
    // The cursor number stays: with rows A, B, C and cursor 1, removing B leaves 1 on C, and
    // removing the last row leaves it at the end, where eof() is true.
    m_rows.removeAt(m_cursor);
}

void DataSet::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        throw Exception(QStringLiteral("Cell %1, %2 out of range").arg(row).arg(field));
    DataRow &cells = m_rows[row];
    // Writing field 4 of a row with 2 cells grows it to 5, with nulls in 2 and 3.
    while (cells.size() <= field)
        cells.append(QVariant());
    cells[field] = value;
    if (rowChange(row) == RowChange::None)
        markChange(row, RowChange::Modified);
}

void DataSet::insertRow(int position, DataRow cells)
{
    if (position < 0 || position > m_rows.size())
        throw Exception(QStringLiteral("Row position %1 out of range").arg(position));
    if (cells.size() > m_fields.size())
        throw Exception(QStringLiteral("A row of %1 cells for %2 fields").arg(cells.size()).arg(m_fields.size()));
    m_rows.insert(position, std::move(cells));
    if (!m_changes.empty())
        m_changes.insert(m_changes.begin() + position, RowChange::None);
    // Marked after the row is in m_rows: if the log was empty, markChange() sizes it from the new
    // row count.
    markChange(position, RowChange::Inserted);
    // Inserting at 1 with the cursor on 1 pushes that row to 2, so the cursor follows; a cursor
    // past the end stays past it.
    if (m_active && position <= m_cursor)
        ++m_cursor;
}

RowChange DataSet::rowChange(int row) const
{
    if (row < 0 || row >= m_rows.size())
        throw Exception(QStringLiteral("Row %1 out of range").arg(row));
    return m_changes.empty() ? RowChange::None : m_changes[size_t(row)];
}

bool DataSet::hasChanges() const
{
    return !m_deletedRows.isEmpty()
        || std::any_of(m_changes.begin(), m_changes.end(), [](RowChange c) { return c != RowChange::None; });
}

void DataSet::acceptChanges()
{
    m_changes.clear();
    m_deletedRows.clear();
}

void DataSet::markChange(int row, RowChange change)
{
    if (m_changes.empty())
        m_changes.assign(size_t(m_rows.size()), RowChange::None);
    m_changes[size_t(row)] = change;
}

bool DataSet::eof() const
{
    return !m_active || m_cursor >= m_rows.size();
}

const DataRow &DataSet::currentRow() const
{
    if (!m_active)
        throw Exception(QStringLiteral("Dataset is not open"));
    if (m_cursor >= m_rows.size())
        throw Exception(QStringLiteral("Dataset has no current record"));
    return m_rows.at(m_cursor);
}

QVariant DataSet::value(const QString &fieldName) const
{
    const int field = fieldIndex(fieldName);
    if (field < 0)
        throw Exception(QStringLiteral("Field '%1' not found").arg(fieldName));
    return value(field);
}

QVariant DataSet::value(int field) const
{
    const DataRow &row = currentRow();
    if (field < 0 || field >= m_fields.size())
        throw Exception(QStringLiteral("Field index %1 out of range").arg(field));
    // A short row (a server that sent fewer cells) reads as missing values.
    return field < row.size() ? row.at(field) : QVariant();
}

QString DataSet::text(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull())
        return QString();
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

FieldType DataSet::typeFromName(const QString &name)
{
    for (const TypeNameEntry &e : typeNames) {
        // Case counts here, unlike in field names: "String" throws.
        if (name == QStringView(e.name))
            return e.type;
    }
    throw Exception(QStringLiteral("Unknown field type '%1'").arg(name));
}

} // namespace vrn
