#pragma once

#include "vrnplatform_export.h"

#include "GridRowIndex.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class QMimeData;
class QTableView;

namespace vrn {

class DataGridModel;
class DataSet;
class GridFilterPopup;
class GridGroupByBox;

// A grid over a dataset: sorting on several columns (a header click sorts by
// that column, shift-click adds it as a further key), grouping through the
// group-by box, a value list and text filter per column, best fit, copying,
// check box and read-only columns, and a layout it saves and restores. The
// view is virtual and the cells come from the dataset through the row index.
class VRNPLATFORM_EXPORT DataGrid : public QWidget
{
    Q_OBJECT
public:
    enum Option {
        ColumnFiltering = 0x1,
        GroupByBox = 0x2,
        QuickColumnCustomization = 0x4,
        CellSelection = 0x8,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    DataSet *dataSet() const;
    // Not owned. Columns come in field order at their default width.
    void setDataSet(DataSet *dataSet);
    // Applies the grid's settings again after the dataset's rows changed.
    void refresh();

    Options options() const { return m_options; }
    void setOptions(Options options);
    void setOption(Option option, bool on);

    // By field name; kept across datasets.
    void setColumnCaption(const QString &fieldName, const QString &caption);
    void setColumnReadOnly(const QString &fieldName, bool readOnly);
    void setColumnCheckBox(const QString &fieldName, bool checkBox);
    // An unsortable column's header click only announces itself.
    void setColumnSortable(const QString &fieldName, bool sortable);
    // Ticks or clears a check box column in every row that passes the
    // filters; false for any other or a read-only column.
    bool setColumnChecked(int column, bool checked);

    QList<GridSortKey> sortKeys() const;
    void setSortKeys(const QList<GridSortKey> &keys);
    // What a header click does: without adding, the column becomes the only
    // key (its order flips when it already was); adding appends it as a
    // further key or flips its order among the keys.
    void sortByColumn(int column, bool add);

    QList<int> groupColumns() const;
    void setGroupColumns(const QList<int> &columns);
    void groupBy(int column);
    void ungroup(int column);

    GridColumnFilter columnFilter(int column) const;
    void setColumnFilter(int column, const GridColumnFilter &filter);
    void clearFilters();
    // The texts the column's cells show, each once, in the column's order.
    QStringList columnValues(int column) const;
    // Opens the column's value list under its header; null without column
    // filtering.
    GridFilterPopup *showFilterPopup(int column);

    void expandAll();
    void collapseAll();
    // Opens or closes the group of a shown group row.
    void setGroupExpanded(int row, bool expanded);

    // Sizes every shown column to its header and the rows in sight.
    void bestFit();

    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // Shown position of a column, and the columns in shown order.
    void moveColumn(int column, int position);
    QList<int> shownColumns() const;

    // The focused cell's column; -1 when there is none.
    int focusedColumn() const;
    QString focusedCellText() const;
    // Tab-separated text and an HTML table, both headed by the captions of
    // the shown columns in their order: the selected data rows, or all rows
    // that pass the filters.
    QMimeData *copyData(bool allRows) const;
    void copyFocusedCellToClipboard() const;
    void copyToClipboard(bool allRows) const;

    // The layout as a JSON document; see GridLayout.
    QByteArray saveLayout() const;
    // Raises vrn::Exception for a layout it cannot read, and then leaves the
    // grid as it was. Columns the layout does not know keep their design
    // place, width and visibility; columns it names that are gone are ignored.
    // Without a dataset the columns wait for the next one.
    void restoreLayout(const QByteArray &layout);

    QTableView *view() const { return m_view; }
    DataGridModel *model() const { return m_model; }
    GridGroupByBox *groupByBox() const { return m_groupByBox; }

signals:
    // Every click on a column header, before any sorting it causes.
    void columnHeaderClicked(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyIndexSettings();
    void applyOptions();
    void updateGroupByBox();
    void updateGroupTextColumn();
    void headerClicked(int column);
    void headerMenu(const QPoint &position);
    // Ends the header's own move of the pressed section, which a drag to
    // the group-by box takes over.
    void endHeaderMove(Qt::KeyboardModifiers modifiers);
    void itemClicked(const QModelIndex &index);
    QList<int> selectedDataRows() const;

    DataGridModel *m_model;
    GridGroupByBox *m_groupByBox;
    QTableView *m_view;
    Options m_options;
    QByteArray m_pendingLayout;
    int m_pressedSection = -1;
    QPoint m_pressPosition;
};

} // namespace vrn

Q_DECLARE_OPERATORS_FOR_FLAGS(vrn::DataGrid::Options)
