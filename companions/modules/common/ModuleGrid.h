#pragma once

#include <QStringList>
#include <QTableView>

class ICommon;
class TModuleDataSet;

namespace vrn {
class DataSetModel;
}

// The list of a module form over one of its client datasets: read-only, a
// whole row selected at a time, each column headed by the translation of its
// field name. It follows the dataset whenever that announces new contents.
class TModuleGrid : public QTableView
{
    Q_OBJECT
public:
    TModuleGrid(const QString &name, TModuleDataSet *dataSet, ICommon *common, QWidget *parent);
    ~TModuleGrid() override;

    // Keeps the field's column out of sight, for this and later contents.
    void hideField(const QString &fieldName);
    // The field's column takes the width left over; without one the last
    // column does.
    void setStretchField(const QString &fieldName);

    // Row of the dataset that is selected; -1 when none is.
    int currentRecord() const;
    void selectRecord(int record);

signals:
    void currentRecordChanged(int record);
    // Double click or Enter on a row.
    void recordActivated(int record);

private:
    void followDataSet();

    TModuleDataSet *FDataSet;
    ICommon *FCommon;
    vrn::DataSetModel *FModel;
    QStringList FHiddenFields;
    QString FStretchField;
};
