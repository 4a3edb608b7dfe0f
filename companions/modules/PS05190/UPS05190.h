#pragma once

#include "ShopForm.h"

namespace vrn {
class TextEdit;
}

// 재고 현황: the shop's stock by goods, found by a part of the goods name,
// and the entry of one goods row below the list.
class TFPS05190 : public TShopForm
{
    Q_OBJECT
public:
    explicit TFPS05190(ICommon *common, QWidget *parent = nullptr);
    ~TFPS05190() override;

    // "Init" opens the list when the program opens on its own; a ParamInt of
    // 1 searches the goods whose name holds the text.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

private:
    void addSearch(vrn::NameValueList *params) const override;
    void addEntry(vrn::NameValueList *params) const override;
    bool entryAccepted() override;
    void showRecord(int record) override;
    void clearEntry() override;
    QWidget *firstEntry() const override;

    vrn::TextEdit *EdtSearchGoodsNm;
    vrn::TextEdit *EdtGoodsCd;
    vrn::TextEdit *EdtGoodsNm;
    vrn::TextEdit *EdtStockQty;
    vrn::TextEdit *EdtSafeQty;
    vrn::TextEdit *EdtPrice;
};
