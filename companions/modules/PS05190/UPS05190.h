#pragma once

#include "ModuleForm.h"

class TModuleDataSet;
class TModuleGrid;

namespace vrn {
class TextEdit;
}

// 재고 현황: the shop's stock by goods, found by a part of the goods name,
// and the entry of one goods row below the list.
class TFPS05190 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFPS05190(ICommon *common, QWidget *parent = nullptr);
    ~TFPS05190() override;

    // "Init" opens the list when the program opens on its own; a ParamInt of
    // 1 searches the goods whose name holds the text.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

    Q_INVOKABLE void BtnOpenClick(QObject *sender);
    Q_INVOKABLE void BtnNewClick(QObject *sender);
    Q_INVOKABLE void BtnSaveClick(QObject *sender);
    Q_INVOKABLE void BtnDeleteClick(QObject *sender);
    Q_INVOKABLE void BtnExcelClick(QObject *sender);

private:
    void openStock();
    void showRecord(int record);
    void clearEntry();
    bool entryAccepted();

    TLitePanel *PnlSearch;
    vrn::TextEdit *EdtSearchGoodsNm;
    TModuleDataSet *CDSMain;
    TModuleGrid *GridMain;
    TLitePanel *PnlEdit;
    vrn::TextEdit *EdtGoodsCd;
    vrn::TextEdit *EdtGoodsNm;
    vrn::TextEdit *EdtStockQty;
    vrn::TextEdit *EdtSafeQty;
    vrn::TextEdit *EdtPrice;
};
