#pragma once

#include "DataGrid.h"
#include "DataSet.h"

#include <QList>
#include <QStringList>

class ICommon;
class TModuleDataSet;

// The list of a module form over one of its client datasets: a data grid,
// read-only, a whole row selected at a time, each column headed by the
// translation of its field name. It follows the dataset whenever that
// announces new contents. Records are rows of the dataset, whatever the
// grid's order; its view carries the grid's name too, so the form's lists
// are found as table views by the names they keep.
class TModuleGrid : public vrn::DataGrid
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
    // Selects the dataset's row where the grid shows it; nothing when it
    // does not (out of range, filtered out or in a closed group).
    void selectRecord(int record);
    void clearSelection();

signals:
    void currentRecordChanged(int record);
    // Double click or Enter on a row.
    void recordActivated(int record);

private:
    void followDataSet();
    void fitColumns();
    void applyColumnModes();

    TModuleDataSet *FDataSet;
    ICommon *FCommon;
    QStringList FHiddenFields;
    QString FStretchField;
    // The columns the grid was last set up for.
    QList<vrn::FieldDef> FShownFields;
    bool FFollowing = false;
    // The record selected as the rows are ordered anew.
    int FKeptRecord = -1;
};
