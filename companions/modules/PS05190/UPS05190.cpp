/*
 * Fills in the goods-specific parts of TShopForm: the search field, the five entry fields and the
 * overrides that read, check, show and clear them. The same fields run through all of these, tied
 * to the list by column names such as GOODSCD and to the procedures by the same names with P_ in
 * front. A new entry field therefore has to be added to the constructor, addEntry, entryAccepted,
 * showRecord and clearEntry together.
 */
#include "UPS05190.h"

#include "EntryRules.h"
#include "LitePanel.h"
#include "NameValueList.h"
#include "TextEdit.h"

#include <QHBoxLayout>
#include <QLabel>

#include <limits>

using vrn::modules::checkRequired;
using vrn::modules::checkWholeNumber;

TFPS05190::TFPS05190(ICommon *common, QWidget *parent)
    : TShopForm(common, QStringLiteral("PKG_FPS05190"), QStringLiteral("GOODSCD"), parent)
{
    setObjectName(QStringLiteral("FPS05190"));

    TLitePanel *search = searchPanel();
    EdtSearchGoodsNm = newTextEdit(QStringLiteral("EdtSearchGoodsNm"), 100, search);
    EdtSearchGoodsNm->setFixedWidth(240);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("GOODSNM"), EdtSearchGoodsNm, search));
    searchRow->addWidget(EdtSearchGoodsNm);
    searchRow->addStretch();

    addListAndEntry(QStringLiteral("GOODSNM"));

    TLitePanel *edit = entryPanel();
    EdtGoodsCd = newTextEdit(QStringLiteral("EdtGoodsCd"), 20, edit);
    EdtGoodsCd->setCharCase(vrn::CharCase::Upper);
    EdtGoodsNm = newTextEdit(QStringLiteral("EdtGoodsNm"), 100, edit);
    EdtStockQty = newTextEdit(QStringLiteral("EdtStockQty"), 15, edit);
    EdtSafeQty = newTextEdit(QStringLiteral("EdtSafeQty"), 15, edit);
    EdtPrice = newTextEdit(QStringLiteral("EdtPrice"), 15, edit);
    // The three amounts line up at the right like figures in a column; code and name keep the
    // default alignment.
    for (vrn::TextEdit *number : {EdtStockQty, EdtSafeQty, EdtPrice})
        number->setAlignment(Qt::AlignRight);
    placeEntries({
        {0, 0, QStringLiteral("GOODSCD"), EdtGoodsCd},
        {0, 1, QStringLiteral("GOODSNM"), EdtGoodsNm},
        {1, 0, QStringLiteral("STOCKQTY"), EdtStockQty},
        {1, 1, QStringLiteral("SAFEQTY"), EdtSafeQty},
        {1, 2, QStringLiteral("PRICE"), EdtPrice},
    });
}

TFPS05190::~TFPS05190() = default;

void TFPS05190::ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    // With 0 the list opens only if autoOpen is set. Values other than 0 and 1 are ignored.
    if (paramInt == 0) {
        if (autoOpen)
            openList();
        return;
    }
    if (paramInt == 1) {
        // The text goes into the field before the list opens, because addSearch takes the search
        // value from there.
        EdtSearchGoodsNm->setText(paramStr);
        openList();
    }
}

// An empty search field is sent as empty text, not left out.
void TFPS05190::addSearch(vrn::NameValueList *params) const
{
    params->setValue(QStringLiteral("P_GOODSNM"), EdtSearchGoodsNm->text().trimmed());
}

// Amounts are passed on as trimmed text without conversion, so an empty field travels as an empty
// string and not as 0.
void TFPS05190::addEntry(vrn::NameValueList *params) const
{
    params->setValue(QStringLiteral("P_GOODSCD"), EdtGoodsCd->text().trimmed());
    params->setValue(QStringLiteral("P_GOODSNM"), EdtGoodsNm->text().trimmed());
    params->setValue(QStringLiteral("P_STOCKQTY"), EdtStockQty->text().trimmed());
    params->setValue(QStringLiteral("P_SAFEQTY"), EdtSafeQty->text().trimmed());
    params->setValue(QStringLiteral("P_PRICE"), EdtPrice->text().trimmed());
}

// The && chain stops at the first refused field, so at most one problem is reported at a time, in
// the order of the chain. The lowest qint64 as minimum leaves stock without a practical floor: -5
// is in range for stock but below the 0 set for safety quantity and price.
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

// Takes every value from the list's own record, so no further server call is made here.
void TFPS05190::showRecord(int record)
{
    EdtGoodsCd->setText(listText(record, QStringLiteral("GOODSCD")));
    EdtGoodsNm->setText(listText(record, QStringLiteral("GOODSNM")));
    EdtStockQty->setText(listText(record, QStringLiteral("STOCKQTY")));
    EdtSafeQty->setText(listText(record, QStringLiteral("SAFEQTY")));
    EdtPrice->setText(listText(record, QStringLiteral("PRICE")));
}

// The search field is left out on purpose of this loop's list, so clearing the entry keeps the
// current search text.
void TFPS05190::clearEntry()
{
    for (vrn::TextEdit *edit : {EdtGoodsCd, EdtGoodsNm, EdtStockQty, EdtSafeQty, EdtPrice})
        edit->clear();
}

// The goods code is also the first field that entryAccepted checks.
QWidget *TFPS05190::firstEntry() const
{
    return EdtGoodsCd;
}
