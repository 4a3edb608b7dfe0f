/*
 * Converts a grid's layout to compact JSON and back, and fits a saved layout to the columns a grid
 * has now. Reading goes through one shared LayoutReader, which opens the document, fetches the
 * fields and is told of malformed entries. Columns are matched by name, not by number, so a layout
 * still applies after the design's columns were added, removed or moved.
 */
#include "GridLayout.h"

#include "LayoutReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vrn {

namespace {

const LayoutReader reader(QStringLiteral("grid layout"));

} // namespace

QByteArray GridLayout::toJson() const
{
    QJsonArray columnList;
    // The list position is the shown order and is written out as a number, which fromJson() sorts
    // by.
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
        // The key's presence stands for valuesInForce: an empty array means a value filter with no
        // values, a missing key means no value filter.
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
    const QJsonObject root = reader.open(json, CurrentVersion);

    GridLayout layout;
    QList<QPair<int, Column>> ordered;
    for (const QJsonValue &value : reader.arrayOf(root, QStringLiteral("columns"))) {
        const QJsonObject entry = reader.objectAt(value, QStringLiteral("columns"));
        Column column;
        column.name = reader.textOf(entry, QStringLiteral("name"), true);
        column.width = reader.wholeNumberOf(entry, QStringLiteral("width"), -1);
        column.visible = reader.flagOf(entry, QStringLiteral("visible"), true);
        ordered.append({reader.wholeNumberOf(entry, QStringLiteral("order"), int(ordered.size())), column});
    }
    // The numbers need not be gapless, and entries with equal numbers keep their array order:
    // orders 5, 2, 5 give second, first, third.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : std::as_const(ordered))
        layout.columns.append(entry.second);

    for (const QJsonValue &value : reader.arrayOf(root, QStringLiteral("sorting"))) {
        const QJsonObject entry = reader.objectAt(value, QStringLiteral("sorting"));
        layout.sorting.append({reader.textOf(entry, QStringLiteral("column"), true),
                               reader.flagOf(entry, QStringLiteral("descending"), false) ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder});
    }
    for (const QJsonValue &value : reader.arrayOf(root, QStringLiteral("grouping"))) {
        // An empty name counts as malformed here, whereas an empty filter value below is kept, as
        // it stands for blank cells.
        if (!value.isString() || value.toString().isEmpty())
            reader.malformed(QStringLiteral("a grouping column is not a name"));
        layout.grouping.append(value.toString());
    }
    for (const QJsonValue &value : reader.arrayOf(root, QStringLiteral("filters"))) {
        const QJsonObject entry = reader.objectAt(value, QStringLiteral("filters"));
        Filter f;
        f.column = reader.textOf(entry, QStringLiteral("column"), true);
        f.filter.contains = reader.textOf(entry, QStringLiteral("contains"), false);
        const QJsonValue values = entry.value(QStringLiteral("values"));
        if (!values.isUndefined()) {
            if (!values.isArray())
                reader.malformed(QStringLiteral("filter values are not a list"));
            f.filter.valuesInForce = true;
            for (const QJsonValue &v : values.toArray()) {
                if (!v.isString())
                    reader.malformed(QStringLiteral("a filter value is not a text"));
                f.filter.values.append(v.toString());
            }
        }
        layout.filters.append(f);
    }
    layout.groupByBoxShown = reader.flagOf(root, QStringLiteral("groupByBox"), false);
    return layout;
}

// Returns each design column's index once, hidden ones included. Saved columns come first in saved
// order, then the rest are slotted in near their design position. With design A, B, C, D and saved
// C, A the first pass gives 2, 0; B goes in at position 1 and D at the end: 2, 1, 0, 3.
QList<int> GridLayout::shownOrder(const QStringList &designColumns) const
{
    QList<int> order;
    QList<bool> placed(designColumns.size(), false);
    for (const Column &column : columns) {
        for (int i = 0; i < designColumns.size(); ++i) {
            // Skipping placed columns lets two saved entries of the same name take two design
            // columns; a saved name with no free match is ignored.
            if (!placed.at(i) && designColumns.at(i).compare(column.name, Qt::CaseInsensitive) == 0) {
                order.append(i);
                placed[i] = true;
                break;
            }
        }
    }
    for (int i = 0; i < designColumns.size(); ++i) {
        // qMin keeps the position within a list still shorter than i; with no saved columns the
        // result is the design order.
        if (!placed.at(i))
            order.insert(qMin(i, int(order.size())), i);
    }
    return order;
}

} // namespace vrn
