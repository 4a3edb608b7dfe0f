#pragma once

#include "vrnplatform_export.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vrn {

enum class FieldType { String, Integer, Float, Boolean, DateTime, Bytes };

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

    // Opening puts the cursor on the first row.
    void open();
    void close();
    bool active() const { return m_active; }

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // -1 when there is no such field.
    int fieldIndex(const QString &name) const;
    const QList<DataRow> &rows() const { return m_rows; }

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
    const DataRow &currentRow() const;

    QList<FieldDef> m_fields;
    QList<DataRow> m_rows;
    int m_cursor = 0;
    bool m_active = false;
};

} // namespace vrn
