/*
 * Shows the rows of a data set as a pivot grid, with amounts by shop and by month of sale. The
 * constructor sets up the fields and subscribes to the data set's contentsChanged signal;
 * showRows() then renews the captions and the grid on each signal.
 */
#include "SalesSummary.h"

#include "ModuleDataSet.h"
#include "PivotGrid.h"
#include "UICommon.h"

#include <QVBoxLayout>

TSalesSummary::TSalesSummary(TModuleDataSet *rows, ICommon *common, QWidget *parent)
    : QWidget(parent)
    , PvtSummary(new vrn::PivotGrid(this))
    , FRows(rows)
    , FCommon(common)
{
    setObjectName(QStringLiteral("PgSummary"));
    PvtSummary->setObjectName(QStringLiteral("PvtSummary"));
    PvtSummary->setOption(vrn::PivotGrid::Filtering, true);
    PvtSummary->addRowField(QStringLiteral("SHOPCD"));
    PvtSummary->addColumnField(QStringLiteral("SALEDT"), vrn::PivotInterval::Month);
    PvtSummary->addDataField(QStringLiteral("AMOUNT"));
    PvtSummary->setDataSet(FRows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PvtSummary);
    connect(FRows, &TModuleDataSet::contentsChanged, this, &TSalesSummary::showRows);
}

TSalesSummary::~TSalesSummary() = default;

void TSalesSummary::showRows()
{
    // Every field under its translated caption, for whichever the user adds.
    for (const vrn::FieldDef &field : FRows->fields())
        PvtSummary->setFieldCaption(field.name, FCommon->GetText(field.name));
    // Follows the captions, so the grid is refreshed with the new ones in place.
    PvtSummary->refresh();
    // Fitted once to the first rows; a width the user sets stays.
    if (!FFitted && !FRows->isEmpty()) {
        PvtSummary->bestFit();
        // Set only once there are rows, so an empty first load does not use up the single fit.
        FFitted = true;
    }
}
