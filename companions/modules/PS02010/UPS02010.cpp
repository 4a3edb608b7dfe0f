/*
 * Screen for listing a date range of sales and entering one sale line below the list. The
 * constructor builds the search row and the entry fields and gives both their starting values. The
 * overrides then check those fields, turn them into procedure parameters, and copy a listed record
 * back into the entry fields. An empty SHOPCD system parameter decides whether the two shop
 * choices exist; otherwise both pointers stay null, and the code that uses them tests for that. A
 * new entry takes its date and shop from the search fields, so those have to be set first.
 */
#include "UPS02010.h"

#include "DateEdit.h"
#include "EntryRules.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "NameValueList.h"
#include "TextEdit.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <limits>

using vrn::modules::checkRequired;
using vrn::modules::checkWholeNumber;

namespace {

// Used in both directions: dates from ExecuteParam, LOGINDT and the list are parsed with it, and
// the date parameters are written with it.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

vrn::DateEdit *newDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new vrn::DateEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(120);
    return edit;
}

QComboBox *newShopChoice(const QString &name, QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(name);
    choice->setMinimumWidth(160);
    return choice;
}

// The shop code of the choice; empty for every shop, or none chosen.
QString chosenShop(const QComboBox *choice)
{
    return choice ? choice->currentData().toString() : QString();
}

// findData gives -1 for a code that is not in the list, and max turns that into 0, so an unknown
// shop selects the first item: all shops in the search row, the blank one in the entry. A null
// choice is skipped, which lets callers pass CmbShopCd unchecked.
void chooseShop(QComboBox *choice, const QString &shopCd)
{
    if (choice)
        choice->setCurrentIndex(std::max(0, choice->findData(shopCd)));
}

} // namespace

TFPS02010::TFPS02010(ICommon *common, QWidget *parent)
    : TShopForm(common, QStringLiteral("PKG_FPS02010"), QStringLiteral("RECEIPTNO"), parent)
{
    setObjectName(QStringLiteral("FPS02010"));

    TLitePanel *search = searchPanel();
    EdtFromDt = newDateEdit(QStringLiteral("EdtFromDt"), search);
    EdtToDt = newDateEdit(QStringLiteral("EdtToDt"), search);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("SALEDT"), EdtFromDt, search));
    searchRow->addWidget(EdtFromDt);
    searchRow->addWidget(new QLabel(QStringLiteral("~"), search));
    searchRow->addWidget(EdtToDt);
    // Decided once, here. Both shop choices are created under this flag, so one is null exactly
    // when the other is.
    const bool headOffice = sysParam(QStringLiteral("SHOPCD")).isEmpty();
    if (headOffice) {
        CmbSearchShopCd = newShopChoice(QStringLiteral("CmbSearchShopCd"), search);
        // The item's data is an empty code, so addSearch sends an empty P_SHOPCD while it is
        // selected.
        CmbSearchShopCd->addItem(text(QStringLiteral("ALLSHOPS")), QString());
        searchRow->addSpacing(16);
        searchRow->addWidget(newCaption(QStringLiteral("SHOPCD"), CmbSearchShopCd, search));
        searchRow->addWidget(CmbSearchShopCd);
    }
    searchRow->addStretch();

    addListAndEntry(QStringLiteral("GOODSNM"));

    TLitePanel *edit = entryPanel();
    EdtSaleDt = newDateEdit(QStringLiteral("EdtSaleDt"), edit);
    EdtReceiptNo = newTextEdit(QStringLiteral("EdtReceiptNo"), 20, edit);
    EdtReceiptNo->setCharCase(vrn::CharCase::Upper);
    EdtGoodsCd = newTextEdit(QStringLiteral("EdtGoodsCd"), 20, edit);
    EdtGoodsCd->setCharCase(vrn::CharCase::Upper);
    // The name comes with the goods code from the server; it is shown only.
    EdtGoodsNm = newTextEdit(QStringLiteral("EdtGoodsNm"), 100, edit);
    EdtGoodsNm->setReadOnly(true);
    // Takes the field out of the Tab order, while a click can still focus it to select and copy
    // the name.
    EdtGoodsNm->setFocusPolicy(Qt::ClickFocus);
    QPalette shownOnly = EdtGoodsNm->palette();
    // The background takes the window colour, so the field does not look like one that accepts
    // typing.
    shownOnly.setColor(QPalette::Base, shownOnly.color(QPalette::Window));
    EdtGoodsNm->setPalette(shownOnly);
    EdtQty = newTextEdit(QStringLiteral("EdtQty"), 9, edit);
    EdtQty->setAlignment(Qt::AlignRight);
    EdtAmount = newTextEdit(QStringLiteral("EdtAmount"), 15, edit);
    EdtAmount->setAlignment(Qt::AlignRight);
    QList<EntryCell> cells{
        {0, 0, QStringLiteral("SALEDT"), EdtSaleDt},
        {0, 1, QStringLiteral("RECEIPTNO"), EdtReceiptNo},
        {0, 2, QStringLiteral("GOODSCD"), EdtGoodsCd},
        {1, 0, QStringLiteral("GOODSNM"), EdtGoodsNm},
        {1, 1, QStringLiteral("QTY"), EdtQty},
        {1, 2, QStringLiteral("AMOUNT"), EdtAmount},
    };
    if (headOffice) {
        // A receipt number is a shop's own, so a line is saved in a shop
        // that the user names.
        CmbShopCd = newShopChoice(QStringLiteral("CmbShopCd"), edit);
        // The blank first item keeps a shop from being preselected: until the user picks one,
        // chosenShop returns an empty code, which entryAccepted hands to checkRequired.
        CmbShopCd->addItem(QString(), QString());
        cells.append({2, 0, QStringLiteral("SHOPCD"), CmbShopCd});
    }
    placeEntries(cells);

    // The business date of the login comes first, and the computer's date stands in when LOGINDT
    // does not parse. With 2024-03-15 the range becomes 2024-03-01 to 2024-03-15.
    const QDate businessDate = QDate::fromString(sysParam(QStringLiteral("LOGINDT")), DateFormat);
    const QDate today = businessDate.isValid() ? businessDate : QDate::currentDate();
    EdtFromDt->setDate(QDate(today.year(), today.month(), 1));
    EdtToDt->setDate(today);
    // Has to follow the date settings above, because it copies EdtToDt into EdtSaleDt.
    clearEntry();
}

TFPS02010::~TFPS02010() = default;

// With paramInt 0, "Init" fills the shop choices before any opening, and autoOpen opens the list
// whatever the text is. With 1, the text must be a date, and autoOpen plays no part. A text that
// is not a valid date, or another number, changes nothing.
void TFPS02010::ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    if (paramInt == 0) {
        if (paramStr == u"Init")
            loadShops();
        if (autoOpen)
            openList();
        return;
    }
    const QDate day = QDate::fromString(paramStr.trimmed(), DateFormat);
    if (paramInt == 1 && day.isValid()) {
        EdtFromDt->setDate(day);
        EdtToDt->setDate(day);
        openList();
    }
}

bool TFPS02010::searchAccepted()
{
    // Equal dates pass, as a range of one day; ExecuteParam sets just such a range for a single
    // date.
    if (EdtFromDt->date() > EdtToDt->date()) {
        inform(QStringLiteral("MSG_M03"));
        EdtFromDt->setFocus();
        return false;
    }
    return true;
}

void TFPS02010::addSearch(vrn::NameValueList *params) const
{
    params->setValue(QStringLiteral("P_FROMDT"), EdtFromDt->date().toString(DateFormat));
    params->setValue(QStringLiteral("P_TODT"), EdtToDt->date().toString(DateFormat));
    // For a user with a shop of their own, no P_SHOPCD is set here.
    if (CmbSearchShopCd)
        params->setValue(QStringLiteral("P_SHOPCD"), chosenShop(CmbSearchShopCd));
}

// The goods name is left out, since it is for display only. Quantity and amount travel as trimmed
// text, so entryAccepted is where their form is checked.
void TFPS02010::addEntry(vrn::NameValueList *params) const
{
    if (CmbShopCd)
        params->setValue(QStringLiteral("P_SHOPCD"), chosenShop(CmbShopCd));
    params->setValue(QStringLiteral("P_SALEDT"), EdtSaleDt->date().toString(DateFormat));
    params->setValue(QStringLiteral("P_RECEIPTNO"), EdtReceiptNo->text().trimmed());
    params->setValue(QStringLiteral("P_GOODSCD"), EdtGoodsCd->text().trimmed());
    params->setValue(QStringLiteral("P_QTY"), EdtQty->text().trimmed());
    params->setValue(QStringLiteral("P_AMOUNT"), EdtAmount->text().trimmed());
}

bool TFPS02010::entryAccepted()
{
    // A return is a negative line, so only zero is refused.
    if (CmbShopCd && !acceptEntry(checkRequired(chosenShop(CmbShopCd)), QStringLiteral("SHOPCD"), CmbShopCd))
        return false;
    // The chain stops at the first refused field, so the order of the terms is the order in which
    // problems come up.
    return acceptEntry(checkRequired(EdtReceiptNo->text()), QStringLiteral("RECEIPTNO"), EdtReceiptNo)
        && acceptEntry(checkRequired(EdtGoodsCd->text()), QStringLiteral("GOODSCD"), EdtGoodsCd)
        && acceptEntry(checkWholeNumber(EdtQty->text(), std::numeric_limits<qint64>::min(), false),
                       QStringLiteral("QTY"), EdtQty)
        && acceptEntry(checkWholeNumber(EdtAmount->text(), std::numeric_limits<qint64>::min(), true),
                       QStringLiteral("AMOUNT"), EdtAmount);
}

void TFPS02010::showRecord(int record)
{
    // Only the first ten characters are parsed, so a value with a time, such as "2024-03-15
    // 00:00:00", still gives 2024-03-15. If they form no date, EdtSaleDt keeps the one it has.
    const QDate saleDate = QDate::fromString(listText(record, QStringLiteral("SALEDT")).left(10), DateFormat);
    if (saleDate.isValid())
        EdtSaleDt->setDate(saleDate);
    chooseShop(CmbShopCd, listText(record, QStringLiteral("SHOPCD")));
    EdtReceiptNo->setText(listText(record, QStringLiteral("RECEIPTNO")));
    EdtGoodsCd->setText(listText(record, QStringLiteral("GOODSCD")));
    EdtGoodsNm->setText(listText(record, QStringLiteral("GOODSNM")));
    EdtQty->setText(listText(record, QStringLiteral("QTY")));
    EdtAmount->setText(listText(record, QStringLiteral("AMOUNT")));
}

// A new line starts on the last day of the searched range and in the searched shop. When the
// search covers all shops, the empty code leads to the blank item, so the user still has to name a
// shop.
void TFPS02010::clearEntry()
{
    EdtSaleDt->setDate(EdtToDt->date());
    chooseShop(CmbShopCd, chosenShop(CmbSearchShopCd));
    for (vrn::TextEdit *edit : {EdtReceiptNo, EdtGoodsCd, EdtGoodsNm, EdtQty, EdtAmount})
        edit->clear();
}

QWidget *TFPS02010::firstEntry() const
{
    // The date is already filled in by clearEntry, so typing begins at the receipt number.
    return EdtReceiptNo;
}

void TFPS02010::loadShops()
{
    // The constructor adds one item, so a count above 1 means the shops are already in and a
    // second "Init" must not append them again. If the server returned no shops, the count stays
    // at 1 and the next "Init" asks anew. The null test covers CmbSearchShopCd too.
    if (!CmbShopCd || CmbShopCd->count() > 1)
        return;
    // A local dataset is enough, because the loop copies what it needs into the choices before the
    // function returns.
    TModuleDataSet shops(QStringLiteral("CDSShop"), this);
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    openProc(&shops, QStringLiteral("PKG_FPS02010.PROC_OPEN_SHOP"), params);
    for (int record = 0; record < shops.recordCount(); ++record) {
        const QString shopCd = shops.textAt(record, QStringLiteral("SHOPCD"));
        // The caption joins code and name, as in "S01 Central", while the item data holds just
        // "S01". chosenShop and chooseShop work on the data, so the caption can change without
        // affecting them.
        const QString caption = shopCd + u' ' + shops.textAt(record, QStringLiteral("ORGANNM"));
        CmbSearchShopCd->addItem(caption, shopCd);
        CmbShopCd->addItem(caption, shopCd);
    }
}
