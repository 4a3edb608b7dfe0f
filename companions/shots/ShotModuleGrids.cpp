/*
 * Pictures the sales list in two states, first grouped by sale date and goods name, then ungrouped
 * with a filter on the goods name and its popup open. Grouping is taken off before filtering is
 * turned on, so the second picture shows the filter alone. The filter is cleared at the end, while
 * the column filtering option stays on.
 */
#include "ShotSession.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "GridFilterPopup.h"
#include "LiteButton.h"
#include "UChild.h"
#include "UMDIManager.h"
#include "UMain.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

void TShotSession::RenderModuleGrids()
{
    TFMain *main = FMain.get();
    const auto [child, grid] = OpenSalesList();

    const int saleDate = grid->dataSet()->fieldIndex(QStringLiteral("SALEDT"));
    const int goodsName = grid->dataSet()->fieldIndex(QStringLiteral("GOODSNM"));
    grid->setOption(vrn::DataGrid::GroupByBox, true);
    grid->groupBy(saleDate);
    grid->groupBy(goodsName);
    grid->setGroupExpanded(0, true);
    grid->setGroupExpanded(1, true);
    grid->view()->setFocus(Qt::OtherFocusReason);
    Settle(main);
    Save(main, QStringLiteral("module-grid-grouped"));

    grid->setGroupColumns({});
    grid->setOption(vrn::DataGrid::GroupByBox, false);
    grid->setOption(vrn::DataGrid::ColumnFiltering, true);
    // The values are read before a filter is set and come from the column itself, so no goods name
    // is fixed here. Fewer than two values do no harm, as mid returns what there is.
    const QStringList names = grid->columnValues(goodsName);
    grid->setColumnFilter(goodsName, {true, names.mid(0, 2), QString()});
    Settle(main);
    vrn::GridFilterPopup *popup = grid->showFilterPopup(goodsName);
    Settle(popup);
    SaveWithPopups(main, {popup}, QStringLiteral("module-grid-filter"));
    popup->close();
    grid->clearFilters();
}
