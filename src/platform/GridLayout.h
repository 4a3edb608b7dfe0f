#pragma once

#include "vrnplatform_export.h"

#include "GridRowIndex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vrn {

// What a data grid keeps of its user's arrangement, by column name so that a
// layout outlives columns being added to or dropped from the grid. Its stream
// form is a JSON document with a "version".
class VRNPLATFORM_EXPORT GridLayout
{
public:
    static constexpr int CurrentVersion = 1;

    struct Column
    {
        QString name;
        // -1 leaves the grid's width.
        int width = -1;
        bool visible = true;

        bool operator==(const Column &other) const = default;
    };
    struct SortKey
    {
        QString column;
        Qt::SortOrder order = Qt::AscendingOrder;

        bool operator==(const SortKey &other) const = default;
    };
    struct Filter
    {
        QString column;
        GridColumnFilter filter;

        bool operator==(const Filter &other) const = default;
    };

    // In shown order.
    QList<Column> columns;
    QList<SortKey> sorting;
    QStringList grouping;
    QList<Filter> filters;
    bool groupByBoxShown = false;

    bool operator==(const GridLayout &other) const = default;

    QByteArray toJson() const;
    // Raises vrn::Exception for anything but a layout document of a version
    // this grid reads.
    static GridLayout fromJson(const QByteArray &json);

    // Shown order of the design's columns (as indexes into it): the columns
    // the layout names, in its order, and those it does not know at their
    // design place. Names compare without regard to case.
    QList<int> shownOrder(const QStringList &designColumns) const;
};

} // namespace vrn
