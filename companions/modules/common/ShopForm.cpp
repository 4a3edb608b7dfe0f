/*
 * Runs the commands of a list-and-entry screen against the stored procedures of one package. Each
 * server command fills the shared parameter list with the company and shop, adds the search, entry
 * or key values, and runs a procedure; saving and deleting then open the list again, which also
 * empties the entry unless the search is refused. The derived form must call addListAndEntry
 * before placeEntries or a command, since the list, its dataset and the entry panel are null until
 * then.
 */
#include "ShopForm.h"

#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "NameValueList.h"
#include "UICommon.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString ShopField = QStringLiteral("SHOPCD");

} // namespace

TShopForm::TShopForm(ICommon *common, const QString &package, const QString &keyField, QWidget *parent)
    : TModuleForm(common, parent)
    , FPackage(package)
    , FKeyField(keyField)
    , PnlSearch(newPanel(QStringLiteral("PnlSearch")))
{
}

TShopForm::~TShopForm() = default;

void TShopForm::BtnOpenClick(QObject *)
{
    openList();
}

void TShopForm::BtnNewClick(QObject *)
{
    GridMain->clearSelection();
    clearEntry();
    firstEntry()->setFocus();
}

void TShopForm::BtnSaveClick(QObject *)
{
    if (!entryAccepted() || !confirm(QStringLiteral("MSG_M04")))
        return;
    vrn::NameValueList *params = shopParams();
    addEntry(params);
    runProc(QStringLiteral(".PROC_SAVE"), params, QStringLiteral("MSG_S03"));
}

void TShopForm::BtnDeleteClick(QObject *)
{
    const int record = GridMain->currentRecord();
    if (record < 0) {
        inform(QStringLiteral("MSG_D01"));
        return;
    }
    if (!confirm(QStringLiteral("MSG_D02")))
        return;
    vrn::NameValueList *params = shopParams();
    // For a user without a shop, shopParams leaves P_SHOPCD empty, so the row's own shop replaces
    // it. textAt gives an empty text when the list has no such field, and then the user's value
    // stays.
    const QString rowShop = CDSMain->textAt(record, ShopField);
    if (!rowShop.isEmpty())
        params->setValue(QStringLiteral("P_SHOPCD"), rowShop);
    params->setValue(QStringLiteral("P_") + FKeyField, CDSMain->textAt(record, FKeyField));
    runProc(QStringLiteral(".PROC_DELETE"), params, QStringLiteral("MSG_D03"));
}

void TShopForm::BtnExcelClick(QObject *)
{
    common()->ExportGridToExcel(GridMain, 0, 0);
}

QString TShopForm::listText(int record, const QString &field) const
{
    return CDSMain->textAt(record, field);
}

void TShopForm::addListAndEntry(const QString &stretchField)
{
    CDSMain = new TModuleDataSet(QStringLiteral("CDSMain"), this);
    GridMain = new TModuleGrid(QStringLiteral("GridMain"), CDSMain, common(), this);
    GridMain->setStretchField(stretchField);
    // A shop's user sees the rows of that shop alone.
    if (!sysParam(QStringLiteral("SHOPCD")).isEmpty())
        GridMain->hideField(ShopField);
    PnlEdit = newPanel(QStringLiteral("PnlEdit"));

    layOutScreen(PnlSearch, GridMain, PnlEdit);

    // A negative record, meaning no selection, leaves the entry as it is, which is why BtnNewClick
    // empties it itself.
    connect(GridMain, &TModuleGrid::currentRecordChanged, this, [this](int record) {
        if (record >= 0)
            showRecord(record);
    });
}

void TShopForm::placeEntries(const QList<EntryCell> &cells)
{
    auto *entry = new QGridLayout(PnlEdit);
    entry->setContentsMargins(12, 8, 12, 8);
    entry->setHorizontalSpacing(8);
    for (const EntryCell &cell : cells) {
        // Each entry column takes two grid columns: column 1 puts its caption in 2 and its editor
        // in 3, so the odd ones stretch.
        entry->addWidget(newCaption(cell.captionKey, cell.editor, PnlEdit), cell.row, cell.column * 2);
        entry->addWidget(cell.editor, cell.row, cell.column * 2 + 1);
    }
    for (int column : {1, 3, 5})
        entry->setColumnStretch(column, 1);
}

void TShopForm::openList()
{
    if (!searchAccepted())
        return;
    vrn::NameValueList *params = shopParams();
    addSearch(params);
    openProc(CDSMain, FPackage + QStringLiteral(".PROC_OPEN"), params);
    clearEntry();
}

bool TShopForm::searchAccepted()
{
    return true;
}

vrn::NameValueList *TShopForm::shopParams() const
{
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    return params;
}

void TShopForm::runProc(const QString &proc, vrn::NameValueList *params, const QString &doneKey)
{
    // params is the shared list that openList clears for its own search, so its text has to go to
    // RunProc first.
    addWriter(params);
    common()->RunProc(FPackage + proc, params->commaText());
    inform(doneKey);
    openList();
}
