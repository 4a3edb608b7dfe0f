#pragma once

#include "ModuleForm.h"

class QTabWidget;
class TModuleDataSet;
class TModuleGrid;
class TSalesSummary;

namespace vrn {
class TextEdit;
}

// 일별 매출 현황: up to a million sales rows of the company at once, on pages
// over the same rows; the first page lists them in a data grid.
class TFPS05165 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFPS05165(ICommon *common, QWidget *parent = nullptr);
    ~TFPS05165() override;

    // "Init" opens the rows when the program opens on its own.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

    Q_INVOKABLE void BtnOpenClick(QObject *sender);
    Q_INVOKABLE void BtnExcelClick(QObject *sender);
    Q_INVOKABLE void BtnPrintClick(QObject *sender);

private:
    void openRows();

    vrn::TextEdit *EdtRows;
    QTabWidget *PgcMain;
    TModuleDataSet *CDSMain;
    TModuleGrid *GridMain;
    TSalesSummary *PgSummary;
};
