#pragma once

#include "ShopForm.h"

class QComboBox;

namespace vrn {
class DateEdit;
class TextEdit;
} // namespace vrn

// 매출 조회: the shop's sales of a date range, and the entry of one sale line
// below the list. A user without a shop (the head office) chooses the shop
// of the list, every shop by default, and the shop of the line.
class TFPS02010 : public TShopForm
{
    Q_OBJECT
public:
    explicit TFPS02010(ICommon *common, QWidget *parent = nullptr);
    ~TFPS02010() override;

    // "Init" loads the head office's shops, sets the range to the business
    // date's month and opens it when the program opens on its own; a
    // ParamInt of 1 with a "yyyy-MM-dd" date opens that day.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

private:
    bool searchAccepted() override;
    void addSearch(vrn::NameValueList *params) const override;
    void addEntry(vrn::NameValueList *params) const override;
    bool entryAccepted() override;
    void showRecord(int record) override;
    void clearEntry() override;
    QWidget *firstEntry() const override;
    // Fills the shop choices with PROC_OPEN_SHOP.
    void loadShops();

    vrn::DateEdit *EdtFromDt;
    vrn::DateEdit *EdtToDt;
    vrn::DateEdit *EdtSaleDt;
    vrn::TextEdit *EdtReceiptNo;
    vrn::TextEdit *EdtGoodsCd;
    vrn::TextEdit *EdtGoodsNm;
    vrn::TextEdit *EdtQty;
    vrn::TextEdit *EdtAmount;
    // The head office's only.
    QComboBox *CmbSearchShopCd = nullptr;
    QComboBox *CmbShopCd = nullptr;
};
