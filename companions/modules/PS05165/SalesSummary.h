#pragma once

#include <QWidget>

class ICommon;
class TModuleDataSet;

namespace vrn {
class PivotGrid;
}

// The "Summary" page of 일별 매출 현황: the same rows as the list, summed by
// shop down and month across in a pivot grid that follows them as they are
// opened again.
class TSalesSummary : public QWidget
{
    Q_OBJECT
public:
    TSalesSummary(TModuleDataSet *rows, ICommon *common, QWidget *parent = nullptr);
    ~TSalesSummary() override;

    vrn::PivotGrid *PvtSummary;

private:
    void showRows();

    TModuleDataSet *FRows;
    ICommon *FCommon;
    bool FFitted = false;
};
