#pragma once

#include "ModuleForm.h"

class QLabel;
class TModuleDataSet;
class TModuleGrid;

// 시작 화면: the start program with the user's messages, alarms and the
// shop's announcements. The notice display of the shell finds the datasets
// CDS4, CDS5 and CDS2 by name and feeds them with new rows.
class TFSY01010 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFSY01010(ICommon *common, QWidget *parent = nullptr);
    ~TFSY01010() override;

    // "Init" loads the three lists.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

    Q_INVOKABLE void BtnRefreshClick(QObject *sender);

private:
    void refresh();

    QLabel *LblWelcome;
    QLabel *LblLoginDt;
    TModuleDataSet *CDS4;
    TModuleDataSet *CDS5;
    TModuleDataSet *CDS2;
    TModuleGrid *GridMessage;
    TModuleGrid *GridAlarm;
    TModuleGrid *GridBoard;
};
