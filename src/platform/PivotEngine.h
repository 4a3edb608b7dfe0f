#pragma once

#include "vrnplatform_export.h"

#include "GridRowIndex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace vrn {

class DataSet;

enum class PivotAggregate { Sum, Count, Average, Min, Max };
// How a row or column field groups its values: by the value itself, or a
// date by its year, month or day.
enum class PivotInterval { Value, Year, Month, Day };
enum class PivotAxis { Rows, Columns };

struct PivotAxisField
{
    int field = 0;
    PivotInterval interval = PivotInterval::Value;

    bool operator==(const PivotAxisField &other) const = default;
};

struct PivotDataField
{
    int field = 0;
    PivotAggregate aggregate = PivotAggregate::Sum;

    bool operator==(const PivotDataField &other) const = default;
};

// The cross table of a dataset: rows grouped by the row fields, nested
// outermost first, against columns grouped by the column fields, each cell
// holding the data fields' aggregates over the rows that fall in it, with
// subtotals of every outer group and grand totals. Rows are read in place by
// their numbers; the dataset is never copied. Missing values take no part in
// an aggregate (an average is that of the values present; count counts them);
// a cell no row falls in is empty. A field's filter is a set of the texts its
// headers show, as the data grid's value filter is.
class VRNPLATFORM_EXPORT PivotEngine
{
public:
    enum class LineKind { Value, Subtotal, GrandTotal };
    struct Line
    {
        // Node of the axis: the innermost group for a value line, the group
        // a subtotal closes, the root for the grand total.
        int node = 0;
        LineKind kind = LineKind::Value;
    };
    // What a cell of the table (headers and values together) shows.
    struct Cell
    {
        enum Role { Corner, ColumnHeader, RowHeader, Value };
        Role role = Value;
        QString text;
        // The aggregate of a value cell; null when empty or for headers.
        QVariant value;
        // A total line's header or value.
        bool total = false;
        // Headers of one group share it, so a view can draw them as one.
        int group = -1;
        // The header before it along its axis is of the same group and
        // shows the same text.
        bool repeated = false;
    };

    explicit PivotEngine(const DataSet *dataSet = nullptr);
    ~PivotEngine();

    const DataSet *dataSet() const { return m_dataSet; }
    // Empties the table until the next rebuild.
    void setDataSet(const DataSet *dataSet);

    const QList<PivotAxisField> &rowFields() const { return m_rowFields; }
    void setRowFields(QList<PivotAxisField> fields) { m_rowFields = std::move(fields); }
    const QList<PivotAxisField> &columnFields() const { return m_columnFields; }
    void setColumnFields(QList<PivotAxisField> fields) { m_columnFields = std::move(fields); }
    const QList<PivotDataField> &dataFields() const { return m_dataFields; }
    void setDataFields(QList<PivotDataField> fields) { m_dataFields = std::move(fields); }
    // Only the value set of a filter counts here. An inactive filter removes it.
    const QHash<int, GridColumnFilter> &filters() const { return m_filters; }
    void setFilter(int field, const GridColumnFilter &filter);
    void clearFilters() { m_filters.clear(); }
    // Subtotals of the outer groups and the grand total of the axis.
    bool totalsShown(PivotAxis axis) const { return axis == PivotAxis::Rows ? m_rowTotals : m_columnTotals; }
    void setTotalsShown(PivotAxis axis, bool shown);
    // By field name, without regard to case; the field name when none.
    void setFieldCaption(const QString &fieldName, const QString &caption);
    QString fieldCaption(int field) const;
    // "Sum of AMOUNT" and the like.
    QString dataCaption(int data) const;

    // Computes the table from the dataset's current rows with the settings.
    void rebuild();

    const std::vector<Line> &lines(PivotAxis axis) const;
    int nodeLevel(PivotAxis axis, int node) const;
    int nodeParent(PivotAxis axis, int node) const;
    // The node's own value as its header shows it.
    QString nodeText(PivotAxis axis, int node) const;
    // The aggregate of a data field over the rows of a row node and a
    // column node; null when no row falls in both.
    QVariant value(int rowNode, int columnNode, int data) const;

    // The table: header rows for the column fields (and one for the data
    // fields' captions when there are several), header columns for the row
    // fields, then a row a row line and a column a column line and data field.
    int headerRowCount() const;
    int headerColumnCount() const;
    int tableRowCount() const;
    int tableColumnCount() const;
    Cell cell(int row, int column) const;
    // The data field of a value column; -1 for a header column.
    int dataOfColumn(int column) const;

    // Every text the field's headers can show, each once, in the field's
    // order, over all rows regardless of filters.
    QStringList fieldValues(int field, PivotInterval interval) const;
    // The interval a field has in the rows or columns; Value elsewhere.
    PivotInterval intervalOf(int field) const;

private:
    struct Axis;
    struct Results;

    Axis &axis(PivotAxis which) const;
    QString headerText(PivotAxis which, const Line &line, int level, int *group) const;

    const DataSet *m_dataSet = nullptr;
    QList<PivotAxisField> m_rowFields;
    QList<PivotAxisField> m_columnFields;
    QList<PivotDataField> m_dataFields;
    QHash<int, GridColumnFilter> m_filters;
    QHash<QString, QString> m_captions;
    bool m_rowTotals = true;
    bool m_columnTotals = true;
    std::unique_ptr<Results> m_results;
};

} // namespace vrn
