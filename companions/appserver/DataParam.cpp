/*
 * Turns the text of one parameter into a typed table, or throws at the first thing that does not
 * fit. The text passes through base64, then JSON, then the checks of its outer shape and size;
 * after that the columns are read, and last the rows, whose cells are converted by the kinds the
 * columns declared. The table is built locally, so a failure midway hands the caller no partial
 * result.
 */
#include "DataParam.h"

#include <Exception.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace vrn::appserver {

namespace {

using Kind = Table::Kind;

Kind kindOf(const QString &type)
{
    if (const std::optional<Kind> kind = Table::kindOf(type))
        return *kind;
    throw Exception(QStringLiteral("Unknown column type \"%1\"").arg(type.left(20)));
}

// Converts one cell strictly, with no coercion between JSON types: the text "5" is refused in an
// integer column. Null is accepted for each kind and becomes an invalid QVariant. The row counts
// from 0 and is reported from 1.
QVariant valueOf(const QJsonValue &v, Kind kind, qsizetype row, const QString &column)
{
    if (v.isNull())
        return {};
    const auto wrong = [&] {
        return Exception(QStringLiteral("Row %1 holds a value of the wrong type in column %2").arg(row + 1).arg(column));
    };
    switch (kind) {
    case Kind::Text:
    case Kind::DateTime:
        // A date and time is only checked to be a string here and stays the text that was sent.
        if (!v.isString())
            throw wrong();
        return v.toString();
    case Kind::Integer: {
        // JSON has one number type, so 3.0 passes and 3.5 does not. The bound keeps the value
        // within 64 bits: 9223372036854775807 rounds up to 2^63 as a double and is refused.
        if (!v.isDouble() || std::trunc(v.toDouble()) != v.toDouble() || std::fabs(v.toDouble()) >= 0x1p63)
            throw wrong();
        return v.toInteger();
    }
    case Kind::Float:
        if (!v.isDouble())
            throw wrong();
        return v.toDouble();
    case Kind::Boolean:
        if (!v.isBool())
            throw wrong();
        return v.toBool();
    case Kind::Bytes: {
        if (!v.isString())
            throw wrong();
        QByteArray::FromBase64Result bytes =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throw wrong();
        return *bytes;
    }
    }
    throw wrong();
}

// Tells by the set's size whether the value was new, which saves a separate look-up before
// inserting.
bool insertNew(QSet<QString> &set, const QString &value)
{
    const qsizetype before = set.size();
    set.insert(value);
    return set.size() != before;
}

} // namespace

Table DataParam::decode(const QString &text, qsizetype maxRows)
{
    const QByteArray::FromBase64Result json =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1() turns what is not Latin-1 into "?", which base64 refuses.
    if (!json)
        throw Exception(QStringLiteral("The data is not base64 text"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*json, &error);
    if (error.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("The data is not JSON: %1 at %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        throw Exception(QStringLiteral("The data is not a table object"));
    const QJsonObject object = doc.object();
    const QJsonValue columns = object.value(QLatin1String("columns"));
    const QJsonValue rows = object.value(QLatin1String("rows"));
    // A missing key gives an undefined value, which is no array either, so it ends here too.
    if (!columns.isArray() || !rows.isArray())
        throw Exception(QStringLiteral("The data has no column and row lists"));

    const QJsonArray columnList = columns.toArray();
    const QJsonArray rowList = rows.toArray();
    if (columnList.size() > maxColumns)
        throw Exception(QStringLiteral("The data has more than %1 columns").arg(maxColumns));
    if (rowList.size() > maxRows)
        throw Exception(QStringLiteral("The data has more than %1 rows").arg(maxRows));

    Table table;
    QList<Kind> kinds;
    kinds.reserve(columnList.size());
    // Names compare without case, as Table::columnIndex finds them.
    QSet<QString> names;
    names.reserve(columnList.size());
    for (const QJsonValue &c : columnList) {
        const QJsonValue name = c.toObject().value(QLatin1String("name"));
        const QJsonValue type = c.toObject().value(QLatin1String("type"));
        // An entry that is no object converts to an empty one, so its name is undefined and it is
        // refused here as well.
        if (!name.isString() || name.toString().isEmpty() || !type.isString())
            throw Exception(QStringLiteral("A column of the data has no name or type"));
        // With "Id" already present, "ID" folds to the same text and is refused. The message
        // quotes at most 40 characters of the name.
        if (!insertNew(names, name.toString().toCaseFolded()))
            throw Exception(QStringLiteral("The data has column %1 twice").arg(name.toString().left(40)));
        // Kinds and table columns grow together, so one index serves both when the cells are read.
        kinds.append(kindOf(type.toString()));
        table.addColumn(name.toString(), type.toString());
    }
    for (qsizetype r = 0; r < rowList.size(); ++r) {
        const QJsonValue row = rowList.at(r);
        // The size must match before the cells are converted, as the loop below uses each cell's
        // index to reach into the kinds and columns.
        if (!row.isArray() || row.toArray().size() != kinds.size())
            throw Exception(QStringLiteral("Row %1 of the data does not hold one value a column").arg(r + 1));
        const QJsonArray cells = row.toArray();
        QVariantList values;
        values.reserve(cells.size());
        for (qsizetype i = 0; i < cells.size(); ++i)
            values.append(valueOf(cells.at(i), kinds.at(i), r, table.columns().at(i).name));
        table.addRow(values);
    }
    return table;
}

} // namespace vrn::appserver
