/*
 * Converts a pivot arrangement to and from compact JSON and trims it to the fields a dataset
 * offers. Two name tables tie the enum values to their stored words; writing goes through nameOf()
 * and reading through valueOf(), so both directions share one vocabulary. Reading opens the
 * document against the current version and checks its kind, then builds the lists in document
 * order, handing what it cannot accept to the shared reader's malformed(). restrictedTo() is a
 * separate step on a copy, because fromJson() checks the form only and knows nothing of a
 * dataset's fields.
 */
#include "PivotLayout.h"

#include "LayoutReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace vrn {

namespace {

struct Name
{
    const char16_t *text;
    int value;
};

// The first entry of each table is also the default: nameOf() falls back to it for a value without
// an entry, valueOf() for a document entry without the key. Reordering a table therefore changes
// what such documents mean, and renaming a word makes saved documents that use it unreadable.
constexpr Name intervalNames[] = {{u"value", int(PivotInterval::Value)},
                                  {u"year", int(PivotInterval::Year)},
                                  {u"month", int(PivotInterval::Month)},
                                  {u"day", int(PivotInterval::Day)}};
constexpr Name aggregateNames[] = {{u"sum", int(PivotAggregate::Sum)},
                                   {u"count", int(PivotAggregate::Count)},
                                   {u"average", int(PivotAggregate::Average)},
                                   {u"min", int(PivotAggregate::Min)},
                                   {u"max", int(PivotAggregate::Max)}};

const LayoutReader reader(QStringLiteral("pivot layout"));

template<size_t N>
QString nameOf(const Name (&names)[N], int value)
{
    for (const Name &n : names) {
        if (n.value == value)
            return QString::fromUtf16(n.text);
    }
    return QString::fromUtf16(names[0].text);
}

template<size_t N>
int valueOf(const Name (&names)[N], const QJsonObject &entry, const QString &key)
{
    // A missing key and a wrong one are treated differently. No "aggregate" gives Sum, while "Sum"
    // with a capital, a null or a number (toString() makes the last two empty) matches no name and
    // reaches malformed(). That call must not return, since no value follows it.
    const QJsonValue value = entry.value(key);
    if (value.isUndefined())
        return names[0].value;
    for (const Name &n : names) {
        if (value.toString() == QStringView(n.text))
            return n.value;
    }
    reader.malformed(QStringLiteral("\"%1\" is not known: %2").arg(key, value.toString()));
}

// Axis, data and filter entries pass through here first, so the callers can take "name" as a
// non-empty string without a test of their own.
QJsonObject entryOf(const QJsonValue &value, const QString &key)
{
    const QJsonObject entry = reader.objectAt(value, key);
    if (!entry.value(QStringLiteral("name")).isString() || entry.value(QStringLiteral("name")).toString().isEmpty())
        reader.malformed(QStringLiteral("an entry of \"%1\" has no name").arg(key));
    return entry;
}

QJsonArray axisArray(const QList<PivotLayout::AxisField> &fields)
{
    QJsonArray list;
    for (const PivotLayout::AxisField &f : fields) {
        list.append(QJsonObject{{QStringLiteral("name"), f.name},
                                {QStringLiteral("interval"), nameOf(intervalNames, int(f.interval))},
                                {QStringLiteral("width"), f.width}});
    }
    return list;
}

QList<PivotLayout::AxisField> axisFields(const QJsonObject &root, const QString &key)
{
    QList<PivotLayout::AxisField> fields;
    for (const QJsonValue &value : reader.arrayOf(root, key)) {
        const QJsonObject entry = entryOf(value, key);
        fields.append({entry.value(QStringLiteral("name")).toString(),
                       PivotInterval(valueOf(intervalNames, entry, QStringLiteral("interval"))),
                       reader.wholeNumberOf(entry, QStringLiteral("width"), -1)});
    }
    return fields;
}

} // namespace

QByteArray PivotLayout::toJson() const
{
    QJsonArray dataList;
    for (const DataField &f : data) {
        dataList.append(QJsonObject{{QStringLiteral("name"), f.name},
                                    {QStringLiteral("aggregate"), nameOf(aggregateNames, int(f.aggregate))},
                                    {QStringLiteral("width"), f.width}});
    }
    QJsonArray filterList;
    for (const Filter &f : filters) {
        QJsonObject entry{{QStringLiteral("name"), f.name}, {QStringLiteral("contains"), f.filter.contains}};
        // The key's presence carries the flag: an empty "values" array is a value list in force
        // with nothing in it, no key is no list in force. Values held while the flag is off are
        // not written and do not survive a round trip.
        if (f.filter.valuesInForce)
            entry.insert(QStringLiteral("values"), QJsonArray::fromStringList(f.filter.values));
        filterList.append(entry);
    }
    const QJsonObject document{{QStringLiteral("version"), CurrentVersion},
                               {QStringLiteral("kind"), QStringLiteral("pivot")},
                               {QStringLiteral("rows"), axisArray(rows)},
                               {QStringLiteral("columns"), axisArray(columns)},
                               {QStringLiteral("data"), dataList},
                               {QStringLiteral("filters"), filterList},
                               {QStringLiteral("rowTotals"), rowTotals},
                               {QStringLiteral("columnTotals"), columnTotals}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

PivotLayout PivotLayout::fromJson(const QByteArray &json)
{
    const QJsonObject root = reader.open(json, CurrentVersion);
    if (root.value(QStringLiteral("kind")).toString() != QLatin1String("pivot"))
        reader.malformed(QStringLiteral("not of the kind \"pivot\""));

    PivotLayout layout;
    layout.rows = axisFields(root, QStringLiteral("rows"));
    layout.columns = axisFields(root, QStringLiteral("columns"));
    for (const QJsonValue &value : reader.arrayOf(root, QStringLiteral("data"))) {
        const QJsonObject entry = entryOf(value, QStringLiteral("data"));
        layout.data.append({entry.value(QStringLiteral("name")).toString(),
                            PivotAggregate(valueOf(aggregateNames, entry, QStringLiteral("aggregate"))),
                            reader.wholeNumberOf(entry, QStringLiteral("width"), -1)});
    }
    for (const QJsonValue &value : reader.arrayOf(root, QStringLiteral("filters"))) {
        const QJsonObject entry = entryOf(value, QStringLiteral("filters"));
        Filter filter{entry.value(QStringLiteral("name")).toString(), {}};
        filter.filter.contains = reader.textOf(entry, QStringLiteral("contains"), false);
        // Taken from the key and not from the list's length, so that an empty list in force stays
        // in force.
        filter.filter.valuesInForce = entry.contains(QStringLiteral("values"));
        for (const QJsonValue &v : reader.arrayOf(entry, QStringLiteral("values"))) {
            if (!v.isString())
                reader.malformed(QStringLiteral("a filter value is not a text"));
            filter.filter.values.append(v.toString());
        }
        layout.filters.append(filter);
    }
    layout.rowTotals = reader.flagOf(root, QStringLiteral("rowTotals"), true);
    layout.columnTotals = reader.flagOf(root, QStringLiteral("columnTotals"), true);
    return layout;
}

PivotLayout PivotLayout::restrictedTo(const QStringList &fieldNames) const
{
    const auto known = [&fieldNames](const QString &name) { return fieldNames.contains(name, Qt::CaseInsensitive); };
    PivotLayout result = *this;
    // Shared by both passes, and the rows go first, so a field on both axes stays in the rows.
    // With rows Region, Year and columns year, Month, all of them known, the columns end up as
    // Month alone.
    QStringList placed;
    for (QList<AxisField> *axis : {&result.rows, &result.columns}) {
        axis->removeIf([&](const AxisField &f) {
            if (!known(f.name) || placed.contains(f.name, Qt::CaseInsensitive))
                return true;
            placed.append(f.name);
            return false;
        });
    }
    // Data fields and filters are checked against the known names only. One field may stay several
    // times in the data, for instance once as Sum and once as Count.
    result.data.removeIf([&](const DataField &f) { return !known(f.name); });
    result.filters.removeIf([&](const Filter &f) { return !known(f.name); });
    return result;
}

} // namespace vrn
