#pragma once

#include "vrnplatform_export.h"

#include "PivotEngine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vrn {

// A pivot grid's arrangement by field name: the row, column and data fields
// in their order with their intervals, aggregates and widths, the filters and
// the totals. Its stream form is a JSON document with a "version" and
// "kind": "pivot".
class VRNPLATFORM_EXPORT PivotLayout
{
public:
    static constexpr int CurrentVersion = 1;

    struct AxisField
    {
        QString name;
        PivotInterval interval = PivotInterval::Value;
        // Of a row field's header column; -1 leaves the grid's width.
        int width = -1;

        bool operator==(const AxisField &other) const = default;
    };
    struct DataField
    {
        QString name;
        PivotAggregate aggregate = PivotAggregate::Sum;
        // Of each of its value columns; -1 leaves the grid's width.
        int width = -1;

        bool operator==(const DataField &other) const = default;
    };
    struct Filter
    {
        QString name;
        GridColumnFilter filter;

        bool operator==(const Filter &other) const = default;
    };

    QList<AxisField> rows;
    QList<AxisField> columns;
    QList<DataField> data;
    QList<Filter> filters;
    bool rowTotals = true;
    bool columnTotals = true;

    bool operator==(const PivotLayout &other) const = default;

    QByteArray toJson() const;
    // Raises vrn::Exception for anything but a pivot layout document of a
    // version this grid reads.
    static PivotLayout fromJson(const QByteArray &json);
    // Without the fields the dataset does not have (names compared without
    // regard to case) and with each field once in the rows and columns.
    PivotLayout restrictedTo(const QStringList &fieldNames) const;
};

} // namespace vrn
