/*
 * Holds a procedure's result as columns and rows and writes it as JSON. Rows are either stored in
 * m_values, one flat list with row after row, or drawn one at a time from a row source, which
 * reading uses up. Writing takes writeJsonHead() once and then writeJsonRows() until it returns
 * false, so a long answer can go out in pieces. value() sees stored rows only; readRows() first
 * moves a source's rows into the list.
 */
#include "Table.h"

#include "JsonWriter.h"
#include "Statement.h"
#include "StatementScope.h"

#include <Exception.h>

#include <QDateTime>

#include <limits>
#include <memory>

namespace vrn::appserver {

namespace {

// The names given here are those kindOf() reads back; a type not listed travels as a string.
QString wireType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QStringLiteral("integer");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("float");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return QStringLiteral("datetime");
    case QMetaType::QByteArray:
        return QStringLiteral("bytes");
    default:
        return QStringLiteral("string");
    }
}

using Kind = Table::Kind;

// The column's kind decides the form, not the value's own type: the text "12" in an integer column
// goes out as the number 12. NULL is written as null for every kind.
void writeValue(JsonWriter &out, const QVariant &value, Kind kind)
{
    if (!value.isValid() || value.isNull()) {
        out.null();
        return;
    }
    switch (kind) {
    case Kind::Integer:
        out.integer(value.toLongLong());
        return;
    case Kind::Float:
        out.number(value.toDouble());
        return;
    case Kind::Boolean:
        out.boolean(value.toBool());
        return;
    case Kind::DateTime:
        if (value.metaType().id() == QMetaType::QDate)
            out.string(value.toDate().toString(Qt::ISODate));
        else if (value.metaType().id() == QMetaType::QDateTime)
            out.string(value.toDateTime().toString(Qt::ISODate));
        else
            out.string(value.toString());
        return;
    case Kind::Bytes:
        // JSON has no type for bytes, so they travel as Base64 text.
        out.string(QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    case Kind::Text:
        out.string(value.toString());
        return;
    }
}

} // namespace

// Matches the exact lower-case names; any other gives nullopt, which writeJsonHead() treats as
// text.
std::optional<Table::Kind> Table::kindOf(const QString &type)
{
    if (type == QLatin1String("string"))
        return Kind::Text;
    if (type == QLatin1String("integer"))
        return Kind::Integer;
    if (type == QLatin1String("float"))
        return Kind::Float;
    if (type == QLatin1String("boolean"))
        return Kind::Boolean;
    if (type == QLatin1String("datetime"))
        return Kind::DateTime;
    if (type == QLatin1String("bytes"))
        return Kind::Bytes;
    return std::nullopt;
}

void Table::addColumn(const QString &name, const QString &type)
{
    m_columns.append(Column{name, type});
}

void Table::addRow(const QVariantList &values)
{
    // The flat list has no row marks, so a row one value short would shift every value after it
    // into the wrong column.
    if (values.size() != m_columns.size())
        throw Exception(QStringLiteral("A row of %1 values for %2 columns").arg(values.size()).arg(m_columns.size()));
    m_values.append(values);
    ++m_rowCount;
}

// The source's rows are not in m_rowCount until readRows() has stored them.
Table Table::streamed(const QList<Column> &columns, RowSource source)
{
    Table table;
    table.m_columns = columns;
    table.m_source = std::move(source);
    return table;
}

namespace {

// The statement must have been run, as its columns are known only after exec(). Names are put in
// upper case.
QList<Table::Column> queryColumns(const Statement &statement)
{
    QList<Table::Column> columns;
    const int count = statement.columnCount();
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns.append(Table::Column{statement.columnName(i).toUpper(), wireType(statement.columnType(i))});
    return columns;
}

} // namespace

// Reads to the last row; the caller still holds the statement and finishes it.
Table Table::fromQuery(Statement &statement)
{
    Table table;
    table.m_columns = queryColumns(statement);
    const qsizetype columns = table.m_columns.size();
    // Room for a small result in one allocation.
    table.m_values.reserve(columns * 8);
    while (statement.next()) {
        for (int i = 0; i < columns; ++i)
            table.m_values.append(statement.value(i));
        ++table.m_rowCount;
    }
    return table;
}

// Reads no row yet: the table takes over the scope, and the statement stays in use until the
// source and its copies are gone.
Table Table::fromQuery(StatementScope statement)
{
    // Must come before the move below, which leaves the parameter without its statement.
    const QList<Column> columns = queryColumns(*statement);
    // Shared: a row source is copied with its table.
    auto scope = std::make_shared<StatementScope>(std::move(statement));
    return streamed(columns, [scope](QVariantList &row) {
        Statement &q = **scope;
        if (!q.next())
            return false;
        // Fills as many values as the row already has, so whoever calls a source sizes the row to
        // the columns first.
        for (qsizetype i = 0; i < row.size(); ++i)
            row[i] = q.value(int(i));
        return true;
    });
}

// Stored rows stay in front and the source's rows follow them. Without a source this does nothing,
// so a second call is harmless.
void Table::readRows()
{
    if (!m_source)
        return;
    m_row.resize(m_columns.size());
    while (m_source(m_row)) {
        m_values.append(m_row);
        ++m_rowCount;
    }
    // Lets go of the source and of the statement scope it may share.
    m_source = nullptr;
}

// Ignores case; of several columns with the same name the first wins, and -1 means none.
int Table::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Table::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= m_rowCount)
        return {};
    // With 3 columns, row 2 and column 1 are found at 2 * 3 + 1 = 7.
    return m_values.at(qsizetype(row) * m_columns.size() + c);
}

void Table::writeJson(JsonWriter &out)
{
    writeJsonHead(out);
    // A limit that is never reached, so one call writes all the rows and closes the object.
    writeJsonRows(out, std::numeric_limits<qsizetype>::max());
}

// Leaves the object and its "rows" array open for writeJsonRows() to close. It also works out each
// column's kind once and sizes the row buffer, so it has to run first.
void Table::writeJsonHead(JsonWriter &out)
{
    out.beginObject();
    out.key("columns");
    out.beginArray();
    m_kinds.clear();
    for (const Column &c : m_columns) {
        m_kinds.append(Table::kindOf(c.type).value_or(Kind::Text));
        out.beginObject();
        out.key("name");
        out.string(c.name);
        out.key("type");
        out.string(c.type);
        out.endObject();
    }
    out.endArray();
    out.key("rows");
    out.beginArray();
    m_nextRow = 0;
    m_row.resize(m_columns.size());
}

// Returns true while there is more to write, and false once the array and object are closed;
// another call after that would close them twice. The limit is tested between rows only: at 990 of
// 1000 bytes a row of 50 is still written whole.
bool Table::writeJsonRows(JsonWriter &out, qsizetype untilBytes)
{
    const qsizetype columns = m_columns.size();
    for (; m_nextRow < m_rowCount && out.size() < untilBytes; ++m_nextRow) {
        out.beginArray();
        for (qsizetype i = 0; i < columns; ++i)
            writeValue(out, m_values.at(m_nextRow * columns + i), m_kinds.at(i));
        out.endArray();
    }
    // The limit came before the stored rows ended, so the source has to wait to keep the order.
    if (m_nextRow < m_rowCount)
        return true;
    while (m_source && out.size() < untilBytes) {
        if (!m_source(m_row)) {
            // Done: what the statement holds goes now, not with the answer.
            m_source = nullptr;
            break;
        }
        out.beginArray();
        for (qsizetype i = 0; i < columns; ++i)
            writeValue(out, m_row.at(i), m_kinds.at(i));
        out.endArray();
    }
    // The limit was reached with the source still set. Its last row may be out already; the next
    // call then finds the end and closes the object.
    if (m_source)
        return true;
    out.endArray();
    out.endObject();
    return false;
}

} // namespace vrn::appserver
