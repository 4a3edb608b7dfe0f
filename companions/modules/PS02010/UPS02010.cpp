#include "UPS02010.h"

#include "DateEdit.h"
#include "EntryRules.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "UICommon.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <limits>

using vrn::modules::checkRequired;
using vrn::modules::checkWholeNumber;

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

vrn::DateEdit *newDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new vrn::DateEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(120);
    return edit;
}

vrn::TextEdit *newTextEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new vrn::TextEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TFPS02010::TFPS02010(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FPS02010"));

    PnlSearch = newPanel(QStringLiteral("PnlSearch"));
    EdtFromDt = newDateEdit(QStringLiteral("EdtFromDt"), PnlSearch);
    EdtToDt = newDateEdit(QStringLiteral("EdtToDt"), PnlSearch);
    auto *searchRow = new QHBoxLayout(PnlSearch);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("SALEDT"), EdtFromDt, PnlSearch));
    searchRow->addWidget(EdtFromDt);
    searchRow->addWidget(new QLabel(QStringLiteral("~"), PnlSearch));
    searchRow->addWidget(EdtToDt);
    searchRow->addStretch();

    CDSMain = new TModuleDataSet(QStringLiteral("CDSMain"), this);
    GridMain = new TModuleGrid(QStringLiteral("GridMain"), CDSMain, common, this);
    GridMain->setStretchField(QStringLiteral("GOODSNM"));

    PnlEdit = newPanel(QStringLiteral("PnlEdit"));
    EdtSaleDt = newDateEdit(QStringLiteral("EdtSaleDt"), PnlEdit);
    EdtReceiptNo = newTextEdit(QStringLiteral("EdtReceiptNo"), 20, PnlEdit);
    EdtReceiptNo->setCharCase(vrn::CharCase::Upper);
    EdtGoodsCd = newTextEdit(QStringLiteral("EdtGoodsCd"), 20, PnlEdit);
    EdtGoodsCd->setCharCase(vrn::CharCase::Upper);
    // The name comes with the goods code from the server; it is shown only.
    EdtGoodsNm = newTextEdit(QStringLiteral("EdtGoodsNm"), 100, PnlEdit);
    EdtGoodsNm->setReadOnly(true);
    EdtGoodsNm->setFocusPolicy(Qt::ClickFocus);
    QPalette shownOnly = EdtGoodsNm->palette();
    shownOnly.setColor(QPalette::Base, shownOnly.color(QPalette::Window));
    EdtGoodsNm->setPalette(shownOnly);
    EdtQty = newTextEdit(QStringLiteral("EdtQty"), 9, PnlEdit);
    EdtQty->setAlignment(Qt::AlignRight);
    EdtAmount = newTextEdit(QStringLiteral("EdtAmount"), 15, PnlEdit);
    EdtAmount->setAlignment(Qt::AlignRight);
    auto *entry = new QGridLayout(PnlEdit);
    entry->setContentsMargins(12, 8, 12, 8);
    entry->setHorizontalSpacing(8);
    const auto place = [&](int row, int column, const QString &captionKey, QWidget *editor) {
        entry->addWidget(newCaption(captionKey, editor, PnlEdit), row, column * 2);
        entry->addWidget(editor, row, column * 2 + 1);
    };
    place(0, 0, QStringLiteral("SALEDT"), EdtSaleDt);
    place(0, 1, QStringLiteral("RECEIPTNO"), EdtReceiptNo);
    place(0, 2, QStringLiteral("GOODSCD"), EdtGoodsCd);
    place(1, 0, QStringLiteral("GOODSNM"), EdtGoodsNm);
    place(1, 1, QStringLiteral("QTY"), EdtQty);
    place(1, 2, QStringLiteral("AMOUNT"), EdtAmount);
    for (int column : {1, 3, 5})
        entry->setColumnStretch(column, 1);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(PnlSearch);
    form->addWidget(GridMain, 1);
    form->addWidget(PnlEdit);

    connect(GridMain, &TModuleGrid::currentRecordChanged, this, &TFPS02010::showRecord);

    const QDate businessDate = QDate::fromString(sysParam(QStringLiteral("LOGINDT")), DateFormat);
    const QDate today = businessDate.isValid() ? businessDate : QDate::currentDate();
    EdtFromDt->setDate(QDate(today.year(), today.month(), 1));
    EdtToDt->setDate(today);
    clearEntry();
}

TFPS02010::~TFPS02010() = default;

void TFPS02010::ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    if (paramInt == 0) {
        if (autoOpen)
            openSales();
        return;
    }
    const QDate day = QDate::fromString(paramStr.trimmed(), DateFormat);
    if (paramInt == 1 && day.isValid()) {
        EdtFromDt->setDate(day);
        EdtToDt->setDate(day);
        openSales();
    }
}

void TFPS02010::BtnOpenClick(QObject *)
{
    openSales();
}

void TFPS02010::BtnNewClick(QObject *)
{
    GridMain->clearSelection();
    clearEntry();
    EdtReceiptNo->setFocus();
}

void TFPS02010::BtnSaveClick(QObject *)
{
    if (!entryAccepted() || !confirm(QStringLiteral("MSG_M04")))
        return;
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    params->setValue(QStringLiteral("P_SALEDT"), EdtSaleDt->date().toString(DateFormat));
    params->setValue(QStringLiteral("P_RECEIPTNO"), EdtReceiptNo->text().trimmed());
    params->setValue(QStringLiteral("P_GOODSCD"), EdtGoodsCd->text().trimmed());
    params->setValue(QStringLiteral("P_QTY"), EdtQty->text().trimmed());
    params->setValue(QStringLiteral("P_AMOUNT"), EdtAmount->text().trimmed());
    addWriter(params);
    common()->RunProc(QStringLiteral("PKG_FPS02010.PROC_SAVE"), params->commaText());
    inform(QStringLiteral("MSG_S03"));
    openSales();
}

void TFPS02010::BtnDeleteClick(QObject *)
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
    params->setValue(QStringLiteral("P_RECEIPTNO"), CDSMain->textAt(record, QStringLiteral("RECEIPTNO")));
    addWriter(params);
    common()->RunProc(QStringLiteral("PKG_FPS02010.PROC_DELETE"), params->commaText());
    inform(QStringLiteral("MSG_D03"));
    openSales();
}

void TFPS02010::BtnExcelClick(QObject *)
{
    inform(QStringLiteral("MSG_M05"));
}

void TFPS02010::openSales()
{
    if (EdtFromDt->date() > EdtToDt->date()) {
        inform(QStringLiteral("MSG_M03"));
        EdtFromDt->setFocus();
        return;
    }
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    params->setValue(QStringLiteral("P_FROMDT"), EdtFromDt->date().toString(DateFormat));
    params->setValue(QStringLiteral("P_TODT"), EdtToDt->date().toString(DateFormat));
    openProc(CDSMain, QStringLiteral("PKG_FPS02010.PROC_OPEN"), params);
    clearEntry();
}

void TFPS02010::showRecord(int record)
{
    if (record < 0)
        return;
    const QDate saleDate = QDate::fromString(CDSMain->textAt(record, QStringLiteral("SALEDT")).left(10), DateFormat);
    if (saleDate.isValid())
        EdtSaleDt->setDate(saleDate);
    EdtReceiptNo->setText(CDSMain->textAt(record, QStringLiteral("RECEIPTNO")));
    EdtGoodsCd->setText(CDSMain->textAt(record, QStringLiteral("GOODSCD")));
    EdtGoodsNm->setText(CDSMain->textAt(record, QStringLiteral("GOODSNM")));
    EdtQty->setText(CDSMain->textAt(record, QStringLiteral("QTY")));
    EdtAmount->setText(CDSMain->textAt(record, QStringLiteral("AMOUNT")));
}

void TFPS02010::clearEntry()
{
    EdtSaleDt->setDate(EdtToDt->date());
    for (vrn::TextEdit *edit : {EdtReceiptNo, EdtGoodsCd, EdtGoodsNm, EdtQty, EdtAmount})
        edit->clear();
}

bool TFPS02010::entryAccepted()
{
    // A return is a negative line, so only zero is refused.
    return acceptEntry(checkRequired(EdtReceiptNo->text()), QStringLiteral("RECEIPTNO"), EdtReceiptNo)
        && acceptEntry(checkRequired(EdtGoodsCd->text()), QStringLiteral("GOODSCD"), EdtGoodsCd)
        && acceptEntry(checkWholeNumber(EdtQty->text(), std::numeric_limits<qint64>::min(), false),
                       QStringLiteral("QTY"), EdtQty)
        && acceptEntry(checkWholeNumber(EdtAmount->text(), std::numeric_limits<qint64>::min(), true),
                       QStringLiteral("AMOUNT"), EdtAmount);
}
