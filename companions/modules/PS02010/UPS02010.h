#pragma once

#include "ModuleForm.h"

class TModuleDataSet;
class TModuleGrid;

namespace vrn {
class DateEdit;
class TextEdit;
} // namespace vrn

// 매출 조회: the shop's sales of a date range, and the entry of one sale line
// below the list.
class TFPS02010 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFPS02010(ICommon *common, QWidget *parent = nullptr);
    ~TFPS02010() override;

    // "Init" sets the range to the business date's month and opens it when
    // the program opens on its own; a ParamInt of 1 with a "yyyy-MM-dd" date
    // opens that day.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

    Q_INVOKABLE void BtnOpenClick(QObject *sender);
    Q_INVOKABLE void BtnNewClick(QObject *sender);
    Q_INVOKABLE void BtnSaveClick(QObject *sender);
    Q_INVOKABLE void BtnDeleteClick(QObject *sender);
    Q_INVOKABLE void BtnExcelClick(QObject *sender);

private:
    void openSales();
    void showRecord(int record);
    void clearEntry();
    bool entryAccepted();

    TLitePanel *PnlSearch;
    vrn::DateEdit *EdtFromDt;
    vrn::DateEdit *EdtToDt;
    TModuleDataSet *CDSMain;
    TModuleGrid *GridMain;
    TLitePanel *PnlEdit;
    vrn::DateEdit *EdtSaleDt;
    vrn::TextEdit *EdtReceiptNo;
    vrn::TextEdit *EdtGoodsCd;
    vrn::TextEdit *EdtGoodsNm;
    vrn::TextEdit *EdtQty;
    vrn::TextEdit *EdtAmount;
};
