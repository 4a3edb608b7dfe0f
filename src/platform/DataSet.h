#pragma once

#include "vrnplatform_export.h"

#include "DataColumn.h"
#include "DataSetRows.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class QByteArray;
class QDateTime;

namespace vrn {

enum class FieldType { String, Integer, Float, Boolean, DateTime, Bytes };

enum class RowChange : quint8 { None, Modified, Inserted };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;

    bool operator==(const FieldDef &other) const = default;
};

// A table as a server call returns it: typed fields, rows in the server's
// order and a cursor. Field names are compared without regard to case. The
// cells are held a column at a time in the field's type (see DataColumn), so
// that a cell costs its value's size and a repeated text is held once; a
// copy shares the columns until one side writes.
class VRNPLATFORM_EXPORT DataSet
{
public:
    DataSet();
    // An empty table of the fields, to be filled with appendRow().
    explicit DataSet(QList<FieldDef> fields);
    // Rows with fewer cells than fields are filled up with missing values;
    // cells beyond the fields are dropped.
    DataSet(QList<FieldDef> fields, const QList<DataRow> &rows);
    virtual ~DataSet();

    DataSet(const DataSet &other);
    DataSet &operator=(const DataSet &other);
    DataSet(DataSet &&other) noexcept;
    DataSet &operator=(DataSet &&other) noexcept;

    // Opening puts the cursor on the first row.
    void open();
    void close();
    bool active() const { return m_active; }

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // -1 when there is no such field.
    int fieldIndex(const QString &name) const;
    // The rows as lists of values, each made as it is read: for small tables.
    DataSetRows rows() const { return DataSetRows(this); }
    // One row's values, a value a field. The row must be in range.
    DataRow row(int row) const;
    // A cell; a field out of range reads as a missing value. The row must be
    // in range.
    QVariant cell(int row, int field) const;
    bool isNullCell(int row, int field) const;
    // The column of a field, for a reader that goes down one field.
    const DataColumn &column(int field) const { return m_columns.at(field); }

    int recordCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }

    // Loading rows: these add rows as loaded ones, not logged as changes,
    // and leave the cursor where it is. appendRow(cells) takes a row of
    // values as setValue() does (fewer cells than fields are missing values;
    // more raise). appendRow() adds a row of missing values at the end, which
    // the append* calls then fill field by field without a QVariant a cell;
    // each writes the last row, raising for a field out of range or when
    // there is no row; a value the field's type does not hold is kept as it
    // is (see DataColumn).
    void reserveRows(int rows);
    void appendRow(const DataRow &cells);
    void appendRow();
    void appendInteger(int field, qint64 value);
    void appendFloat(int field, double value);
    void appendBoolean(int field, bool value);
    void appendDateTime(int field, const QDateTime &value);
    void appendText(int field, const QString &value);
    void appendBytes(int field, const QByteArray &value);

    void first();
    void next();
    // True past the last row, and on an empty or closed dataset.
    bool eof() const;
    // Index of the current row, -1 when there is none.
    int recNo() const { return eof() ? -1 : m_cursor; }
    // Deletes the current row; the cursor then stands on the row after it.
    // Raises when there is no current row.
    void deleteRecord();
    // Writes one cell: an integral number written to a float field reads
    // back as a float, any integral number in an integer field as a 64-bit
    // one; a value of another type is kept as it is. Raises for a row or
    // field out of range.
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
    int currentRow() const;
    void markChange(int row, RowChange change);
    DataColumn &lastRowColumn(int field);

    QList<FieldDef> m_fields;
    QList<DataColumn> m_columns;
    int m_rowCount = 0;

    // A change a row, or empty while no row has changed, so that loading
    // costs nothing for it.
    std::vector<RowChange> m_changes;
    QList<DataRow> m_deletedRows;
    int m_cursor = 0;
    bool m_active = false;
};

} // namespace vrn
