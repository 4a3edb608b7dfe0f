#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vrn::appserver {

class JsonWriter;
class Statement;

// The rows that a procedure returns, in the wire's table form: named,
// typed columns ("string", "integer", "float", "boolean", "datetime",
// "bytes") and rows of values in the server's order; a null value is missing.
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

    // Every row of an executed statement; column names in upper case
    // whatever the database folds them to.
    static Table fromQuery(Statement &statement);

    const QList<Column> &columns() const { return m_columns; }
    int rowCount() const { return m_rowCount; }
    int columnIndex(const QString &name) const;
    QVariant value(int row, const QString &column) const;

    // {"columns": [{"name": ..., "type": ...}, ...], "rows": [[...], ...]}
    void writeJson(JsonWriter &out) const;

private:
    QList<Column> m_columns;
    // The values row after row.
    QVariantList m_values;
    int m_rowCount = 0;
};

} // namespace vrn::appserver
