#pragma once

#include "vrnplatform_export.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace vrn {

enum class FieldType { String, Integer, Float, Boolean, DateTime, Bytes };

enum class RowChange : quint8 { None, Modified, Inserted };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;

    bool operator==(const FieldDef &other) const = default;
};

// One row: a value per field in field order; a null QVariant is a missing
// value. Rows are implicitly shared, so copying a table's rows is cheap.
using DataRow = QVariantList;

// A table as a server call returns it: typed fields, rows in the server's
// order and a cursor. Field names are compared without regard to case.
class VRNPLATFORM_EXPORT DataSet
{
public:
    DataSet() = default;
    DataSet(QList<FieldDef> fields, QList<DataRow> rows);
    virtual ~DataSet();

    DataSet(const DataSet &) = default;
    DataSet &operator=(const DataSet &) = default;
    DataSet(DataSet &&) noexcept = default;
    DataSet &operator=(DataSet &&) noexcept = default;

    // Opening puts the cursor on the first row.
    void open();
    void close();
    bool active() const { return m_active; }

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // -1 when there is no such field.
    int fieldIndex(const QString &name) const;
    const QList<DataRow> &rows() const { return m_rows; }
    // A cell in place; a short row's missing cells (a server that sent fewer
    // cells) read as a missing value. The row must be in range.
    const QVariant &cell(int row, int field) const
    {
        const DataRow &values = m_rows.at(row);
        return field >= 0 && field < values.size() ? values.at(field) : missingValue();
    }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void first();
    void next();
    // True past the last row, and on an empty or closed dataset.
    bool eof() const;
    // Index of the current row, -1 when there is none.
    int recNo() const { return eof() ? -1 : m_cursor; }
    // Deletes the current row; the cursor then stands on the row after it.
    // Raises when there is no current row.
    void deleteRecord();
    // Writes one cell; a short row is filled up with missing values first.
    // Raises for a row or field out of range.
    void setValue(int row, int field, const QVariant &value);
    // Puts a new row before position (recordCount() appends); the cursor
    // stays on the row it stood on. Raises for a position out of range or
    // more cells than fields.
    void insertRow(int position, DataRow cells);

    // The change log since the rows were loaded: a write to a loaded row
    // marks it modified, even one that puts back the value it had; a new
    // row stays inserted however often it is written. A deleted loaded row
    // moves to deletedRows() with its last values; a deleted new row leaves
    // no trace.
    RowChange rowChange(int row) const;
    bool hasChanges() const;
    const QList<DataRow> &deletedRows() const { return m_deletedRows; }
    // Takes the rows as they now are as the loaded ones: the log empties.
    void acceptChanges();

    // Value of a field in the current row; raises for an unknown field or
    // when there is no current row.
    QVariant value(const QString &fieldName) const;
    QVariant value(int field) const;
    // The value as text; a missing value reads as empty text.
    QString text(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const { return value(fieldName).isNull(); }

    // "string", "integer", "float", "boolean", "datetime", "bytes".
    static QString typeName(FieldType type);
    // Raises for a name that is none of those.
    static FieldType typeFromName(const QString &name);

private:
    static const QVariant &missingValue();
    const DataRow &currentRow() const;
    void markChange(int row, RowChange change);

    QList<FieldDef> m_fields;
    QList<DataRow> m_rows;
    // A change a row, or empty while no row has changed, so that loading
    // costs nothing for it.
    std::vector<RowChange> m_changes;
    QList<DataRow> m_deletedRows;
    int m_cursor = 0;
    bool m_active = false;
};

} // namespace vrn
