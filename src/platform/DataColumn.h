#pragma once

#include "vrnplatform_export.h"

#include <QSharedDataPointer>
#include <QtGlobal>

class QByteArray;
class QDateTime;
class QString;
class QVariant;

namespace vrn {

enum class FieldType;
class DataColumnData;

// The cells of one field, held as the field's type: numbers and booleans as
// themselves, texts, dates and byte arrays as indices into a pool of the
// column's distinct values, so that a repeated value is held once; a missing
// value costs a bit. A value the type cannot hold as it is (a text in a number
// column) turns the column into one of plain values, so that nothing put into
// it is lost. Columns are implicitly shared: a copy costs nothing until one
// side writes.
class VRNPLATFORM_EXPORT DataColumn
{
public:
    explicit DataColumn(FieldType type);
    ~DataColumn();
    DataColumn(const DataColumn &other);
    DataColumn &operator=(const DataColumn &other);
    DataColumn(DataColumn &&other) noexcept;
    DataColumn &operator=(DataColumn &&other) noexcept;

    qsizetype size() const;
    void reserve(qsizetype rows);

    QVariant value(qsizetype row) const;
    bool isNull(qsizetype row) const;
    // An integral number for an integer field, any number for a float field,
    // is held as the field's type; another value keeps its own.
    void setValue(qsizetype row, const QVariant &value);
    void insert(qsizetype row, const QVariant &value);
    void remove(qsizetype row);

    void append(const QVariant &value);
    void appendNull();
    // Typed writes for a reader that knows the field's type; each falls back
    // to setValue() when the column holds another type.
    void setInteger(qsizetype row, qint64 value);
    void setFloat(qsizetype row, double value);
    void setBoolean(qsizetype row, bool value);
    void setDateTime(qsizetype row, const QDateTime &value);
    void setText(qsizetype row, const QString &value);
    void setBytes(qsizetype row, const QByteArray &value);

    // Distinct values the column's pool holds (0 for a number column): the
    // measure of how much the column shares.
    qsizetype pooledCount() const;

private:
    QSharedDataPointer<DataColumnData> d;
};

} // namespace vrn
