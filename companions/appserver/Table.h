#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vrn::appserver {

class JsonWriter;
class Statement;
class StatementScope;

// The rows that a procedure returns, in the wire's table form: named,
// typed columns ("string", "integer", "float", "boolean", "datetime",
// "bytes") and rows of values in the server's order; a null value is missing.
// A streamed table makes its rows as they are written and never holds them
// all; it is read once, and its copies share what is left of it.
class Table
{
public:
    enum class Kind { Text, Integer, Float, Boolean, DateTime, Bytes };
    // The kind a column type names; nothing for a name that is none of them.
    static std::optional<Kind> kindOf(const QString &type);

    struct Column
    {
        QString name;
        QString type;
    };

    void addColumn(const QString &name, const QString &type = QStringLiteral("string"));
    // One value per column, in column order.
    void addRow(const QVariantList &values);

    // Fills row (one value per column) with the next row; false after the
    // last. Throws vrn::Exception when the row cannot be made.
    using RowSource = std::function<bool(QVariantList &row)>;
    static Table streamed(const QList<Column> &columns, RowSource source);

    // Every row of an executed statement; column names in upper case
    // whatever the database folds them to.
    static Table fromQuery(Statement &statement);
    // The same, streamed: the statement is stepped as the rows are written,
    // on the thread that owns it, and finished when the table is done.
    static Table fromQuery(StatementScope statement);

    bool isStreamed() const { return bool(m_source); }
    // Reads what is left of a streamed table into memory, so that its rows
    // can be looked at.
    void readRows();

    const QList<Column> &columns() const { return m_columns; }
    // The rows in memory: none of a streamed table before readRows().
    int rowCount() const { return m_rowCount; }
    int columnIndex(const QString &name) const;
    QVariant value(int row, const QString &column) const;

    // {"columns": [{"name": ..., "type": ...}, ...], "rows": [[...], ...]}
    void writeJson(JsonWriter &out);
    // The same in pieces, for an answer sent as it is written: the columns
    // and the opening of the rows, then rows until out has at least
    // untilBytes; false once the last row and the table's end are written.
    void writeJsonHead(JsonWriter &out);
    bool writeJsonRows(JsonWriter &out, qsizetype untilBytes);

private:
    QList<Column> m_columns;
    // The values row after row.
    QVariantList m_values;
    int m_rowCount = 0;
    RowSource m_source;
    // Writing: the kind of each column, and the next row in memory.
    QList<Kind> m_kinds;
    int m_nextRow = 0;
    QVariantList m_row;
};

} // namespace vrn::appserver
