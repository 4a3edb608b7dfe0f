#pragma once

#include "vrnplatform_export.h"

#include "GridRowIndex.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace vrn {

class DataSet;

// The cells of a data grid: one column a field, one row a shown row of its
// row index (group rows and data rows). It answers from the dataset in
// place. A group row shows "caption: value (count)" in the group text column.
// Check box columns hold "Y" when ticked and "N" when not. The dataset is not
// owned.
class VRNPLATFORM_EXPORT DataGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct ColumnOptions
    {
        QString caption;
        bool readOnly = false;
        bool checkBox = false;
        // A header click sorts by the column.
        bool sortable = true;
    };

    explicit DataGridModel(QObject *parent = nullptr);
    ~DataGridModel() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    GridRowIndex &rowIndex() { return m_index; }
    const GridRowIndex &rowIndex() const { return m_index; }
    // Rebuilds the row index and resets the model.
    void rebuild();

    // By field name, without regard to case; kept across datasets.
    void setColumnOptions(const QString &fieldName, const ColumnOptions &options);
    ColumnOptions columnOptions(int column) const;
    ColumnOptions columnOptions(const QString &fieldName) const;
    QString caption(int column) const;

    int groupTextColumn() const { return m_groupTextColumn; }
    void setGroupTextColumn(int column);

    // Opens or closes the group of a shown group row, moving the rows below.
    void setGroupExpanded(int row, bool expanded);
    void expandAll();
    void collapseAll();

    // Ticks or clears a check box column in every row that passes the
    // filters; false, changing nothing, for any other or a read-only column.
    bool setColumnChecked(int column, bool checked);

    // What a cell shows as text, check box cells as their "Y" or "N".
    QString cellText(int row, int column) const;
    // The text of a data row's cell for copying.
    QString dataCellText(int dataRow, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void resolveColumns();
    QVariant cell(int dataRow, int column) const;
    QString groupText(int group) const;

    DataSet *m_dataSet = nullptr;
    GridRowIndex m_index;
    QHash<QString, ColumnOptions> m_options;
    // m_options resolved per field, so a cell costs no lookup by name.
    QList<ColumnOptions> m_columns;
    int m_groupTextColumn = 0;
};

} // namespace vrn
