#include "UPS05190.h"

#include "EntryRules.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "UICommon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

using vrn::modules::checkRequired;
using vrn::modules::checkWholeNumber;

namespace {

vrn::TextEdit *newTextEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new vrn::TextEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

vrn::TextEdit *newNumberEdit(const QString &name, QWidget *parent)
{
    vrn::TextEdit *edit = newTextEdit(name, 15, parent);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

TFPS05190::TFPS05190(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FPS05190"));

    PnlSearch = newPanel(QStringLiteral("PnlSearch"));
    EdtSearchGoodsNm = newTextEdit(QStringLiteral("EdtSearchGoodsNm"), 100, PnlSearch);
    EdtSearchGoodsNm->setFixedWidth(240);
    auto *searchRow = new QHBoxLayout(PnlSearch);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("GOODSNM"), EdtSearchGoodsNm, PnlSearch));
    searchRow->addWidget(EdtSearchGoodsNm);
    searchRow->addStretch();

    CDSMain = new TModuleDataSet(QStringLiteral("CDSMain"), this);
    GridMain = new TModuleGrid(QStringLiteral("GridMain"), CDSMain, common, this);
    GridMain->setStretchField(QStringLiteral("GOODSNM"));

    PnlEdit = newPanel(QStringLiteral("PnlEdit"));
    EdtGoodsCd = newTextEdit(QStringLiteral("EdtGoodsCd"), 20, PnlEdit);
    EdtGoodsCd->setCharCase(vrn::CharCase::Upper);
    EdtGoodsNm = newTextEdit(QStringLiteral("EdtGoodsNm"), 100, PnlEdit);
    EdtStockQty = newNumberEdit(QStringLiteral("EdtStockQty"), PnlEdit);
    EdtSafeQty = newNumberEdit(QStringLiteral("EdtSafeQty"), PnlEdit);
    EdtPrice = newNumberEdit(QStringLiteral("EdtPrice"), PnlEdit);
    auto *entry = new QGridLayout(PnlEdit);
    entry->setContentsMargins(12, 8, 12, 8);
    entry->setHorizontalSpacing(8);
    const auto place = [&](int row, int column, const QString &captionKey, QWidget *editor) {
        entry->addWidget(newCaption(captionKey, editor, PnlEdit), row, column * 2);
        entry->addWidget(editor, row, column * 2 + 1);
    };
    place(0, 0, QStringLiteral("GOODSCD"), EdtGoodsCd);
    place(0, 1, QStringLiteral("GOODSNM"), EdtGoodsNm);
    place(1, 0, QStringLiteral("STOCKQTY"), EdtStockQty);
    place(1, 1, QStringLiteral("SAFEQTY"), EdtSafeQty);
    place(1, 2, QStringLiteral("PRICE"), EdtPrice);
    for (int column : {1, 3, 5})
        entry->setColumnStretch(column, 1);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(PnlSearch);
    form->addWidget(GridMain, 1);
    form->addWidget(PnlEdit);

    connect(GridMain, &TModuleGrid::currentRecordChanged, this, &TFPS05190::showRecord);
}

TFPS05190::~TFPS05190() = default;

void TFPS05190::ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    if (paramInt == 0) {
        if (autoOpen)
            openStock();
        return;
    }
    if (paramInt == 1) {
        EdtSearchGoodsNm->setText(paramStr);
        openStock();
    }
}

void TFPS05190::BtnOpenClick(QObject *)
{
    openStock();
}

void TFPS05190::BtnNewClick(QObject *)
{
    GridMain->clearSelection();
    clearEntry();
    EdtGoodsCd->setFocus();
}

void TFPS05190::BtnSaveClick(QObject *)
{
    if (!entryAccepted() || !confirm(QStringLiteral("MSG_M04")))
        return;
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    params->setValue(QStringLiteral("P_GOODSCD"), EdtGoodsCd->text().trimmed());
    params->setValue(QStringLiteral("P_GOODSNM"), EdtGoodsNm->text().trimmed());
    params->setValue(QStringLiteral("P_STOCKQTY"), EdtStockQty->text().trimmed());
    params->setValue(QStringLiteral("P_SAFEQTY"), EdtSafeQty->text().trimmed());
    params->setValue(QStringLiteral("P_PRICE"), EdtPrice->text().trimmed());
    addWriter(params);
    common()->RunProc(QStringLiteral("PKG_FPS05190.PROC_SAVE"), params->commaText());
    inform(QStringLiteral("MSG_S03"));
    openStock();
}

void TFPS05190::BtnDeleteClick(QObject *)
{
    const int record = GridMain->currentRecord();
    if (record < 0) {
        inform(QStringLiteral("MSG_D01"));
        return;
    }
    if (!confirm(QStringLiteral("MSG_D02")))
        return;
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    params->setValue(QStringLiteral("P_GOODSCD"), CDSMain->textAt(record, QStringLiteral("GOODSCD")));
    addWriter(params);
    common()->RunProc(QStringLiteral("PKG_FPS05190.PROC_DELETE"), params->commaText());
    inform(QStringLiteral("MSG_D03"));
    openStock();
}

void TFPS05190::BtnExcelClick(QObject *)
{
    inform(QStringLiteral("MSG_M05"));
}

void TFPS05190::openStock()
{
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    params->setValue(QStringLiteral("P_GOODSNM"), EdtSearchGoodsNm->text().trimmed());
    openProc(CDSMain, QStringLiteral("PKG_FPS05190.PROC_OPEN"), params);
    clearEntry();
}

void TFPS05190::showRecord(int record)
{
    if (record < 0)
        return;
    EdtGoodsCd->setText(CDSMain->textAt(record, QStringLiteral("GOODSCD")));
    EdtGoodsNm->setText(CDSMain->textAt(record, QStringLiteral("GOODSNM")));
    EdtStockQty->setText(CDSMain->textAt(record, QStringLiteral("STOCKQTY")));
    EdtSafeQty->setText(CDSMain->textAt(record, QStringLiteral("SAFEQTY")));
    EdtPrice->setText(CDSMain->textAt(record, QStringLiteral("PRICE")));
}

void TFPS05190::clearEntry()
{
    for (vrn::TextEdit *edit : {EdtGoodsCd, EdtGoodsNm, EdtStockQty, EdtSafeQty, EdtPrice})
        edit->clear();
}

bool TFPS05190::entryAccepted()
{
    // Stock may run below zero when sales are booked before the delivery.
    return acceptEntry(checkRequired(EdtGoodsCd->text()), QStringLiteral("GOODSCD"), EdtGoodsCd)
        && acceptEntry(checkRequired(EdtGoodsNm->text()), QStringLiteral("GOODSNM"), EdtGoodsNm)
        && acceptEntry(checkWholeNumber(EdtStockQty->text(), std::numeric_limits<qint64>::min(), true),
                       QStringLiteral("STOCKQTY"), EdtStockQty)
        && acceptEntry(checkWholeNumber(EdtSafeQty->text(), 0, true), QStringLiteral("SAFEQTY"), EdtSafeQty)
        && acceptEntry(checkWholeNumber(EdtPrice->text(), 0, true), QStringLiteral("PRICE"), EdtPrice);
}
