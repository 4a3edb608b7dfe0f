#include "GridLayout.h"

#include "Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace vrn {

namespace {

[[noreturn]] void malformed(const QString &what)
{
    throw Exception(QStringLiteral("The grid layout is not valid: %1").arg(what));
}

QJsonArray arrayOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        malformed(QStringLiteral("\"%1\" is not a list").arg(key));
    return value.toArray();
}

QJsonObject objectAt(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        malformed(QStringLiteral("an entry of \"%1\" is not an object").arg(key));
    return value.toObject();
}

QString textOf(const QJsonObject &object, const QString &key, bool required)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() && !required)
        return {};
    if (!value.isString() || (required && value.toString().isEmpty()))
        malformed(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

bool flagOf(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        malformed(QStringLiteral("\"%1\" is not true or false").arg(key));
    return value.toBool();
}

int wholeNumberOf(const QJsonObject &object, const QString &key, int fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    const double number = value.toDouble(0.5);
    if (!value.isDouble() || number != double(int(number)))
        malformed(QStringLiteral("\"%1\" is not a whole number").arg(key));
    return int(number);
}

} // namespace

QByteArray GridLayout::toJson() const
{
    QJsonArray columnList;
    for (int order = 0; order < columns.size(); ++order) {
        const Column &c = columns.at(order);
        columnList.append(QJsonObject{{QStringLiteral("name"), c.name},
                                      {QStringLiteral("order"), order},
                                      {QStringLiteral("width"), c.width},
                                      {QStringLiteral("visible"), c.visible}});
    }
    QJsonArray sortList;
    for (const SortKey &key : sorting) {
        sortList.append(QJsonObject{{QStringLiteral("column"), key.column},
                                    {QStringLiteral("descending"), key.order == Qt::DescendingOrder}});
    }
    QJsonArray filterList;
    for (const Filter &f : filters) {
        QJsonObject entry{{QStringLiteral("column"), f.column}, {QStringLiteral("contains"), f.filter.contains}};
        if (f.filter.valuesInForce)
            entry.insert(QStringLiteral("values"), QJsonArray::fromStringList(f.filter.values));
        filterList.append(entry);
    }
    const QJsonObject document{{QStringLiteral("version"), CurrentVersion},
                               {QStringLiteral("columns"), columnList},
                               {QStringLiteral("sorting"), sortList},
                               {QStringLiteral("grouping"), QJsonArray::fromStringList(grouping)},
                               {QStringLiteral("filters"), filterList},
                               {QStringLiteral("groupByBox"), groupByBoxShown}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

GridLayout GridLayout::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        malformed(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("version")).isDouble())
        malformed(QStringLiteral("no \"version\""));
    const int version = wholeNumberOf(root, QStringLiteral("version"), 0);
    if (version < 1 || version > CurrentVersion)
        malformed(QStringLiteral("version %1 is not known").arg(version));

    GridLayout layout;
    QList<QPair<int, Column>> ordered;
    for (const QJsonValue &value : arrayOf(root, QStringLiteral("columns"))) {
        const QJsonObject entry = objectAt(value, QStringLiteral("columns"));
        Column column;
        column.name = textOf(entry, QStringLiteral("name"), true);
        column.width = wholeNumberOf(entry, QStringLiteral("width"), -1);
        column.visible = flagOf(entry, QStringLiteral("visible"), true);
        ordered.append({wholeNumberOf(entry, QStringLiteral("order"), int(ordered.size())), column});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : std::as_const(ordered))
        layout.columns.append(entry.second);

    for (const QJsonValue &value : arrayOf(root, QStringLiteral("sorting"))) {
        const QJsonObject entry = objectAt(value, QStringLiteral("sorting"));
        layout.sorting.append({textOf(entry, QStringLiteral("column"), true),
                               flagOf(entry, QStringLiteral("descending"), false) ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder});
    }
    for (const QJsonValue &value : arrayOf(root, QStringLiteral("grouping"))) {
        if (!value.isString() || value.toString().isEmpty())
            malformed(QStringLiteral("a grouping column is not a name"));
        layout.grouping.append(value.toString());
    }
    for (const QJsonValue &value : arrayOf(root, QStringLiteral("filters"))) {
        const QJsonObject entry = objectAt(value, QStringLiteral("filters"));
        Filter f;
        f.column = textOf(entry, QStringLiteral("column"), true);
        f.filter.contains = textOf(entry, QStringLiteral("contains"), false);
        const QJsonValue values = entry.value(QStringLiteral("values"));
        if (!values.isUndefined()) {
            if (!values.isArray())
                malformed(QStringLiteral("filter values are not a list"));
            f.filter.valuesInForce = true;
            for (const QJsonValue &v : values.toArray()) {
                if (!v.isString())
                    malformed(QStringLiteral("a filter value is not a text"));
                f.filter.values.append(v.toString());
            }
        }
        layout.filters.append(f);
    }
    layout.groupByBoxShown = flagOf(root, QStringLiteral("groupByBox"), false);
    return layout;
}

QList<int> GridLayout::shownOrder(const QStringList &designColumns) const
{
    QList<int> order;
    QList<bool> placed(designColumns.size(), false);
    for (const Column &column : columns) {
        for (int i = 0; i < designColumns.size(); ++i) {
            if (!placed.at(i) && designColumns.at(i).compare(column.name, Qt::CaseInsensitive) == 0) {
                order.append(i);
                placed[i] = true;
                break;
            }
        }
    }
    for (int i = 0; i < designColumns.size(); ++i) {
        if (!placed.at(i))
            order.insert(qMin(i, int(order.size())), i);
    }
    return order;
}

} // namespace vrn
