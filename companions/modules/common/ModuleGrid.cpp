/*
 * Keeps a read-only table in step with a TModuleDataSet and reports the selection as dataset rows,
 * whatever order the table shows. Each contentsChanged runs followDataSet, which refreshes the
 * rows or, when the fields differ, sets up the columns anew, and then reports that no record is
 * selected. A model reset from elsewhere, such as a new sort order, is bridged by FKeptRecord: the
 * record is noted before the reset and selected again after it. FFollowing tells the two kinds of
 * reset apart.
 */
#include "ModuleGrid.h"

#include "DataGridModel.h"
#include "ModuleDataSet.h"
#include "UICommon.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <utility>

namespace {

// Room for a short head and a few digits, however narrow the contents.
constexpr int MinimumColumnWidth = 72;

} // namespace

TModuleGrid::TModuleGrid(const QString &name, TModuleDataSet *dataSet, ICommon *common, QWidget *parent)
    : vrn::DataGrid(parent)
    , FDataSet(dataSet)
    , FCommon(common)
{
    setObjectName(name);
    view()->setObjectName(name);
    view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view()->horizontalHeader()->setStretchLastSection(true);

    connect(FDataSet, &TModuleDataSet::contentsChanged, this, &TModuleGrid::followDataSet);
    // One move can raise both signals below, so listeners may be told the same record twice and
    // must bear it.
    const auto announce = [this] { emit currentRecordChanged(currentRecord()); };
    connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, announce);
    connect(view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, announce);
    connect(view(), &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        // Grid rows are mapped to dataset rows; a row that stands for no record gives a negative
        // number and is ignored.
        const int record = index.isValid() ? model()->rowIndex().dataRow(index.row()) : -1;
        if (record >= 0)
            emit recordActivated(record);
    });
    // A new order of the same rows keeps the selected record; new rows drop it.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { FKeptRecord = FFollowing ? -1 : currentRecord(); });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        if (FKeptRecord >= 0)
            selectRecord(std::exchange(FKeptRecord, -1));
    });
    followDataSet();
}

TModuleGrid::~TModuleGrid() = default;

void TModuleGrid::hideField(const QString &fieldName)
{
    // Remembered even when the field is not there yet; followDataSet applies the names whenever it
    // sets up columns.
    FHiddenFields.append(fieldName);
    const int column = FDataSet->fieldIndex(fieldName);
    if (column >= 0)
        setColumnVisible(column, false);
}

void TModuleGrid::setStretchField(const QString &fieldName)
{
    FStretchField = fieldName;
    applyColumnModes();
}

int TModuleGrid::currentRecord() const
{
    // The selection changes before the current row follows it.
    const QItemSelectionModel *selection = view()->selectionModel();
    const QModelIndex current = view()->currentIndex();
    // When the selection moves from row 2 to row 5, selectionChanged comes while row 2 is still
    // current. Row 2 is no longer selected then, so the selected rows are asked and the answer is
    // already row 5.
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return model()->rowIndex().dataRow(current.row());
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : model()->rowIndex().dataRow(rows.first().row());
}

void TModuleGrid::selectRecord(int record)
{
    if (record < 0 || record >= FDataSet->recordCount())
        return;
    const vrn::GridRowIndex &rows = model()->rowIndex();
    // The dataset row is searched for among the rows shown, because sorting or grouping can put it
    // at another place.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.dataRow(row) != record)
            continue;
        const QModelIndex current = view()->currentIndex();
        // Staying in the current column keeps the view from jumping sideways.
        const int column = current.isValid() ? current.column() : shownColumns().value(0);
        view()->selectionModel()->setCurrentIndex(model()->index(row, column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
}

void TModuleGrid::clearSelection()
{
    view()->clearSelection();
}

void TModuleGrid::followDataSet()
{
    FFollowing = true;
    const bool hadRows = dataSet() && model()->rowCount() > 0;
    // With the same fields the column setup stays, and so do widths the user has changed; they are
    // fitted only if the grid had no rows before.
    if (dataSet() && FDataSet->fields() == FShownFields) {
        refresh();
        if (!hadRows)
            fitColumns();
    } else {
        FShownFields = FDataSet->fields();
        for (const vrn::FieldDef &field : FShownFields)
            setColumnCaption(field.name, FCommon->GetText(field.name));
        setDataSet(FDataSet);
        // New columns know nothing of earlier hideField calls, so visibility is set for each one
        // again.
        for (int column = 0; column < FDataSet->fieldCount(); ++column)
            setColumnVisible(column, !FHiddenFields.contains(FShownFields.at(column).name, Qt::CaseInsensitive));
        fitColumns();
    }
    FFollowing = false;
    // Sent even when nothing was selected before, so listeners drop what they show of the old
    // rows; whoever wants the record back calls selectRecord afterwards.
    emit currentRecordChanged(-1);
}

void TModuleGrid::fitColumns()
{
    // A stretched section takes no width of its own, and the last one gets
    // back the width it had before it stretched.
    QHeaderView *header = view()->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    bestFit();
    const int stretchColumn = FStretchField.isEmpty() ? -1 : FDataSet->fieldIndex(FStretchField);
    for (int column = 0; column < FDataSet->fieldCount(); ++column) {
        // A column fitted to 40 pixels is widened to 72, while the stretch column is left out
        // because its width comes from the space left over.
        if (column != stretchColumn && columnWidth(column) < MinimumColumnWidth)
            setColumnWidth(column, MinimumColumnWidth);
    }
    applyColumnModes();
}

void TModuleGrid::applyColumnModes()
{
    QHeaderView *header = view()->horizontalHeader();
    // -1 both without a stretch field and when the dataset lacks it; the last column then takes
    // the leftover width.
    const int stretchColumn = FStretchField.isEmpty() ? -1 : FDataSet->fieldIndex(FStretchField);
    header->setStretchLastSection(stretchColumn < 0);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, column == stretchColumn ? QHeaderView::Stretch : QHeaderView::Interactive);
}
