#pragma once

#include "ModuleForm.h"

class TModuleDataSet;
class TModuleGrid;

namespace vrn {
class TextEdit;
}

// 테스트 모듈: a form with every command method, a search panel with a search
// field and ordinary fields, and a grid, that records each call the shell
// makes into it. Its ETC1 and ETC2 commands send the module messages.
class TFZZ00001 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFZZ00001(ICommon *common, QWidget *parent = nullptr);
    ~TFZZ00001() override;

    Q_INVOKABLE void BtnOpenClick(QObject *sender);
    Q_INVOKABLE void BtnNewClick(QObject *sender);
    Q_INVOKABLE void BtnSaveClick(QObject *sender);
    Q_INVOKABLE void BtnDeleteClick(QObject *sender);
    Q_INVOKABLE void BtnExcelClick(QObject *sender);
    Q_INVOKABLE void BtnPrintClick(QObject *sender);
    Q_INVOKABLE void BtnCfmClick(QObject *sender);
    Q_INVOKABLE void BtnCfmCClick(QObject *sender);
    Q_INVOKABLE void BtnInitClick(QObject *sender);
    // Asks the main window to open 재고 현황 with the goods text "재고 확인".
    Q_INVOKABLE void BtnETC1Click(QObject *sender);
    // Asks the main window to run the active window's Save without a sender.
    Q_INVOKABLE void BtnETC2Click(QObject *sender);
    Q_INVOKABLE void BtnETC3Click(QObject *sender);
    Q_INVOKABLE void BtnETC4Click(QObject *sender);
    Q_INVOKABLE void BtnETC5Click(QObject *sender);
    Q_INVOKABLE void BtnRefreshClick(QObject *sender);

private:
    TLitePanel *PnlSearch;
    vrn::TextEdit *EdtSearch;
    vrn::TextEdit *EdtCode;
    TLitePanel *PnlEdit;
    vrn::TextEdit *EdtName;
    vrn::TextEdit *EdtMemo;
    TModuleDataSet *CDSMain;
    TModuleGrid *GridMain;
};
