#include "ModuleGrid.h"

#include "DataSetModel.h"
#include "ModuleDataSet.h"
#include "UICommon.h"

#include <QHeaderView>

namespace {

// Room for a short head and a few digits, however narrow the contents.
constexpr int MinimumColumnWidth = 72;

} // namespace

TModuleGrid::TModuleGrid(const QString &name, TModuleDataSet *dataSet, ICommon *common, QWidget *parent)
    : QTableView(parent)
    , FDataSet(dataSet)
    , FCommon(common)
    , FModel(new vrn::DataSetModel(this))
{
    setObjectName(name);
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);

    connect(FDataSet, &TModuleDataSet::contentsChanged, this, &TModuleGrid::followDataSet);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit currentRecordChanged(currentRecord()); });
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit recordActivated(index.row());
    });
    followDataSet();
}

TModuleGrid::~TModuleGrid() = default;

void TModuleGrid::hideField(const QString &fieldName)
{
    FHiddenFields.append(fieldName);
    const int column = FDataSet->fieldIndex(fieldName);
    if (column >= 0)
        setColumnHidden(column, true);
}

void TModuleGrid::setStretchField(const QString &fieldName)
{
    FStretchField = fieldName;
    followDataSet();
}

int TModuleGrid::currentRecord() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TModuleGrid::selectRecord(int record)
{
    if (record < 0 || record >= FModel->rowCount())
        return;
    selectRow(record);
    setCurrentIndex(FModel->index(record, currentIndex().isValid() ? currentIndex().column() : 0));
}

void TModuleGrid::followDataSet()
{
    for (const vrn::FieldDef &field : FDataSet->fields())
        FModel->setHeaderCaption(field.name, FCommon->GetText(field.name));
    FModel->setDataSet(FDataSet);
    const int stretchColumn = FStretchField.isEmpty() ? -1 : FDataSet->fieldIndex(FStretchField);
    horizontalHeader()->setStretchLastSection(stretchColumn < 0);
    for (int column = 0; column < FDataSet->fieldCount(); ++column) {
        setColumnHidden(column, FHiddenFields.contains(FDataSet->fields().at(column).name, Qt::CaseInsensitive));
        horizontalHeader()->setSectionResizeMode(column, column == stretchColumn ? QHeaderView::Stretch
                                                                                : QHeaderView::Interactive);
    }
    resizeColumnsToContents();
    for (int column = 0; column < FDataSet->fieldCount(); ++column) {
        if (column != stretchColumn && columnWidth(column) < MinimumColumnWidth)
            setColumnWidth(column, MinimumColumnWidth);
    }
    emit currentRecordChanged(-1);
}
