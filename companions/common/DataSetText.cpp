/*
 * Converts a dataset to base64 over JSON and back. Writing resolves the wanted columns first, then
 * turns each row to be sent into an array of cells in that column order; reading undoes the layers
 * in turn, builds the fields and then checks the cells against their types. The two sides mirror
 * each other, so a change to how cellToJson writes a type needs its match in cellFromJson. Refused
 * input ends in an exception, so no partly converted result is returned.
 */
#include "DataSetText.h"

#include "StreamText.h"

#include <DataSet.h>
#include <Exception.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace vrn::common {

namespace {

const QLatin1String columnsKey("columns");
const QLatin1String rowsKey("rows");
const QLatin1String nameKey("name");
const QLatin1String typeKey("type");

// Row indexes count from 0 in the code and from 1 in the message: index 0 is reported as row 1.
[[noreturn]] void refuseValue(const FieldDef &field, int row, const QVariant &value)
{
    throw Exception(QStringLiteral("Field '%1' of row %2 holds a value that is no %3: %4")
                        .arg(field.name)
                        .arg(row + 1)
                        .arg(DataSet::typeName(field.type), value.toString()));
}

// ok tells a real false from a value that cannot be read. An integer is true unless it is 0, so
// the number 2 is true while the text "2" is refused. "Y" and "N" must be capitals; "true" and
// "false" may be in either case.
bool booleanOf(const QVariant &value, bool *ok)
{
    *ok = true;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    default:
        break;
    }
    // Check box columns keep "Y" and "N".
    const QString text = value.toString().trimmed();
    if (text == u'Y' || text == u'1' || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == u'N' || text == u'0' || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    *ok = false;
    return false;
}

QJsonValue cellToJson(const FieldDef &field, int row, const QVariant &value)
{
    // Null is settled before the type, so that a missing number or date is not refused as a bad
    // one.
    if (value.isNull())
        return QJsonValue(QJsonValue::Null);
    bool ok = true;
    switch (field.type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Integer: {
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            refuseValue(field, row, value);
        return n;
    }
    case FieldType::Float: {
        const double d = value.toDouble(&ok);
        // JSON has no text for infinities and NaN.
        if (!ok || !std::isfinite(d))
            refuseValue(field, row, value);
        return d;
    }
    case FieldType::Boolean: {
        const bool b = booleanOf(value, &ok);
        if (!ok)
            refuseValue(field, row, value);
        return b;
    }
    case FieldType::DateTime: {
        const QDateTime dt = dateTimeOf(value);
        if (!dt.isValid())
            refuseValue(field, row, value);
        return dt.toString(Qt::ISODateWithMs);
    }
    case FieldType::Bytes:
        // JSON has no form for raw bytes. This base64 lies inside the one that dataSetToText puts
        // around the whole text, so bytes are encoded twice.
        return QString::fromLatin1(value.toByteArray().toBase64());
    }
    return QJsonValue(QJsonValue::Null);
}

// Gives field indexes in the order asked for: "B, A" yields the index of B, then that of A.
// Duplicates are found by index, not by spelling, so two entries that resolve to the same field
// are refused.
QList<int> selectedColumns(const DataSet &dataSet, const QString &fields)
{
    QList<int> columns;
    if (fields.trimmed().isEmpty()) {
        for (int i = 0; i < dataSet.fieldCount(); ++i)
            columns.append(i);
        return columns;
    }
    for (const QString &entry : fields.split(u',')) {
        const QString name = entry.trimmed();
        // An empty entry, as in "A,,B" or after a last comma, is passed over.
        if (name.isEmpty())
            continue;
        const int index = dataSet.fieldIndex(name);
        if (index < 0)
            throw Exception(QStringLiteral("Field '%1' not found").arg(name));
        // The server reads the columns by name, so a name twice is ambiguous.
        if (columns.contains(index))
            throw Exception(QStringLiteral("Field '%1' is given twice").arg(name));
        columns.append(index);
    }
    return columns;
}

// Never returns, which lets cellFromJson end with it without a value and lets dataSetFromText use
// *json after its check.
[[noreturn]] void refuseText(const QString &why)
{
    throw Exception(QStringLiteral("The text is not a dataset's text: %1").arg(why));
}

// A null cell fits every type. Otherwise a case returns only when the JSON kind fits, and leaving
// the switch means refusal: the text "5" in an integer column raises instead of being converted.
QVariant cellFromJson(const QJsonValue &cell, const FieldDef &field)
{
    if (cell.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::String:
        if (cell.isString())
            return cell.toString();
        break;
    case FieldType::Integer: {
        // toVariant() keeps a whole number that was written as one a qint64.
        const QVariant n = cell.toVariant();
        // A cell of 5 passes; 5.5 arrives as a double and is refused, not rounded.
        if (n.typeId() == QMetaType::LongLong)
            return n;
        break;
    }
    case FieldType::Float:
        // isDouble() holds for whole numbers too, so a float that was written as 5 is read back as
        // a double.
        if (cell.isDouble())
            return cell.toDouble();
        break;
    case FieldType::Boolean:
        if (cell.isBool())
            return cell.toBool();
        break;
    case FieldType::DateTime: {
        const QDateTime dt = QDateTime::fromString(cell.toString(), Qt::ISODateWithMs);
        if (cell.isString() && dt.isValid())
            return dt;
        break;
    }
    case FieldType::Bytes: {
        // toString() gives an empty text for a cell that is no string, so the isString() test is
        // what keeps a number from being taken for empty bytes.
        const std::optional<QByteArray> bytes = bytesOfBase64(cell.toString());
        if (cell.isString() && bytes)
            return *bytes;
        break;
    }
    }
    refuseText(QStringLiteral("a cell of column '%1' is no %2").arg(field.name, DataSet::typeName(field.type)));
}

} // namespace

QDateTime dateTimeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // A date without a time becomes the first moment of that day in local time.
        return value.toDate().startOfDay();
    default:
        return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    }
}

QString dataSetToText(const DataSet &dataSet, const QString &fields, bool changedOnly)
{
    const QList<int> columns = selectedColumns(dataSet, fields);
    QJsonArray columnArray;
    for (const int c : columns) {
        const FieldDef &field = dataSet.fields().at(c);
        columnArray.append(QJsonObject{{nameKey, field.name}, {typeKey, DataSet::typeName(field.type)}});
    }
    QJsonArray rowArray;
    const QList<DataRow> &rows = dataSet.rows();
    for (int r = 0; r < rows.size(); ++r) {
        // r stays the index in the whole dataset, so an error names the row there and not its
        // place among the rows sent.
        if (changedOnly && dataSet.rowChange(r) == RowChange::None)
            continue;
        const DataRow &row = rows.at(r);
        QJsonArray cells;
        // A row shorter than the field list is filled up with nulls, because the reader demands
        // exactly one cell per column.
        for (const int c : columns)
            cells.append(cellToJson(dataSet.fields().at(c), r, c < row.size() ? row.at(c) : QVariant()));
        rowArray.append(cells);
    }
    const QByteArray json =
        QJsonDocument(QJsonObject{{columnsKey, columnArray}, {rowsKey, rowArray}}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(json.toBase64());
}

DataSet dataSetFromText(const QString &text)
{
    const std::optional<QByteArray> json = bytesOfBase64(text);
    if (!json)
        refuseText(QStringLiteral("not base64"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &error);
    if (error.error != QJsonParseError::NoError)
        refuseText(error.errorString());
    if (!document.isObject() || !document.object().value(columnsKey).isArray() ||
        !document.object().value(rowsKey).isArray())
        refuseText(QStringLiteral("no table"));

    // The columns are read first, since each cell is checked by the type of the field at its
    // position.
    QList<FieldDef> fields;
    for (const QJsonValue &c : document.object().value(columnsKey).toArray()) {
        const QJsonObject column = c.toObject();
        if (!column.value(nameKey).isString() || !column.value(typeKey).isString())
            refuseText(QStringLiteral("a column without its name and type"));
        const QString type = column.value(typeKey).toString();
        FieldType fieldType;
        try {
            fieldType = DataSet::typeFromName(type);
        } catch (const Exception &) {
            refuseText(QStringLiteral("a column of the unknown type '%1'").arg(type));
        }
        fields.append({column.value(nameKey).toString(), fieldType});
    }
    QList<DataRow> rows;
    for (const QJsonValue &r : document.object().value(rowsKey).toArray()) {
        const QJsonArray cells = r.toArray();
        // toArray() gives an empty array for anything else, which would match a table without
        // columns; isArray() refuses it there too.
        if (!r.isArray() || cells.size() != fields.size())
            refuseText(QStringLiteral("row %1 does not have a cell a column").arg(rows.size() + 1));
        DataRow row;
        row.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i)
            row.append(cellFromJson(cells.at(i), fields.at(i)));
        rows.append(std::move(row));
    }
    return DataSet(std::move(fields), std::move(rows));
}

} // namespace vrn::common
