#pragma once

#include "vrnplatform_export.h"

#include "PivotEngine.h"
#include "PivotLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QMimeData;
class QMenu;

namespace vrn {

class DataSet;
class GridFilterPopup;
class PivotView;

// A pivot grid over a dataset: row and column fields, nested outermost
// first, against data fields with their aggregates, with subtotals and grand
// totals, a value filter per field, best fit, copying with headers and a
// layout it saves and restores. The fields are arranged by name and kept
// across datasets; a strip above the table offers them to rearrange. The view
// is virtual: it paints the cells the engine computes.
class VRNPLATFORM_EXPORT PivotGrid : public QWidget
{
    Q_OBJECT
public:
    enum Option {
        Filtering = 0x1,
    };
    Q_DECLARE_FLAGS(Options, Option)

    static constexpr int defaultHeaderWidth = 120;
    static constexpr int defaultValueWidth = 90;

    explicit PivotGrid(QWidget *parent = nullptr);
    ~PivotGrid() override;

    DataSet *dataSet() const { return m_dataSet; }
    // Not owned.
    void setDataSet(DataSet *dataSet);
    // Computes the table again after the dataset's rows changed.
    void refresh();

    Options options() const { return m_options; }
    void setOptions(Options options);
    void setOption(Option option, bool on);

    // A field is in the rows or the columns, not both; adding it to one
    // takes it out of the other.
    void addRowField(const QString &name, PivotInterval interval = PivotInterval::Value);
    void addColumnField(const QString &name, PivotInterval interval = PivotInterval::Value);
    void addDataField(const QString &name, PivotAggregate aggregate = PivotAggregate::Sum);
    // Out of the rows, the columns and the data.
    void removeField(const QString &name);
    void clearFields();
    void setTotalsShown(PivotAxis axis, bool shown);
    void setFieldCaption(const QString &name, const QString &caption);
    // The arrangement as it stands, including fields the dataset lacks.
    const PivotLayout &arrangement() const { return m_layout; }

    GridColumnFilter fieldFilter(const QString &name) const;
    void setFieldFilter(const QString &name, const GridColumnFilter &filter);
    void clearFilters();
    // The texts the field's headers can show, in the field's order.
    QStringList fieldValues(const QString &name) const;
    // Opens the field's value list below the strip; null without filtering
    // or for an unknown field.
    GridFilterPopup *showFilterPopup(const QString &name);

    // Widths of the table's columns: a row field's header column, or a value
    // column, which shares its width with the other columns of its data field.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // Sizes every column to its header and the cells of the table.
    void bestFit();

    // Tab-separated text and an HTML table of the whole table with its
    // column and row headers.
    QMimeData *copyData() const;
    void copyToClipboard() const;

    // See PivotLayout. Fields the layout names that the dataset lacks are
    // ignored; without a dataset the layout waits for the next one.
    QByteArray saveLayout() const;
    // Raises vrn::Exception for a layout it cannot read, and then leaves the
    // grid as it was.
    void restoreLayout(const QByteArray &layout);

    const PivotEngine &engine() const { return m_engine; }
    PivotView *view() const { return m_view; }

signals:
    // After every rebuild of the table.
    void tableChanged();

private:
    void rebuild();
    void updateStrip();
    QMenu *fieldMenu(QWidget *owner, const QString &name, bool dataField, int position);
    QString buttonText(const QString &name) const;
    int fieldIndex(const QString &name) const;

    DataSet *m_dataSet = nullptr;
    PivotEngine m_engine;
    PivotLayout m_layout;
    QByteArray m_pendingLayout;
    // The arrangement's entry of each of the engine's data fields.
    QList<int> m_dataEntries;
    QHash<QString, QString> m_captions;
    Options m_options;
    QWidget *m_strip;
    QHBoxLayout *m_stripLayout;
    PivotView *m_view;
};

} // namespace vrn

Q_DECLARE_OPERATORS_FOR_FLAGS(vrn::PivotGrid::Options)
