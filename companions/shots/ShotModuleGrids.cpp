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

namespace {

void SettleGrid(QWidget *window)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    window->repaint();
}

} // namespace

void TShotSession::RenderModuleGrids()
{
    TFMain *main = FMain.get();
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    main->LoadLib(QStringLiteral("PS02010"), 0, QString(), true, false, true);
    SettleGrid(main);
    QMdiSubWindow *tab = main->MDIManager->activeSubWindow();
    auto *child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
    auto *grid = child && child->FDLLForm ? child->FDLLForm->findChild<vrn::DataGrid *>(QStringLiteral("GridMain"))
                                          : nullptr;
    if (!grid)
        throw vrn::Exception(QStringLiteral("the sales list did not open"));
    QTest::mouseClick(child->BtnOpen, Qt::LeftButton);
    SettleGrid(main);
    if (grid->dataSet()->isEmpty())
        throw vrn::Exception(QStringLiteral("the sales list holds no rows"));

    const int saleDate = grid->dataSet()->fieldIndex(QStringLiteral("SALEDT"));
    const int goodsName = grid->dataSet()->fieldIndex(QStringLiteral("GOODSNM"));
    grid->setOption(vrn::DataGrid::GroupByBox, true);
    grid->groupBy(saleDate);
    grid->groupBy(goodsName);
    grid->setGroupExpanded(0, true);
    grid->setGroupExpanded(1, true);
    grid->view()->setFocus(Qt::OtherFocusReason);
    SettleGrid(main);
    Save(main, QStringLiteral("module-grid-grouped"));

    grid->setGroupColumns({});
    grid->setOption(vrn::DataGrid::GroupByBox, false);
    grid->setOption(vrn::DataGrid::ColumnFiltering, true);
    const QStringList names = grid->columnValues(goodsName);
    grid->setColumnFilter(goodsName, {true, names.mid(0, 2), QString()});
    SettleGrid(main);
    vrn::GridFilterPopup *popup = grid->showFilterPopup(goodsName);
    SettleGrid(popup);
    SaveWithPopups(main, {popup}, QStringLiteral("module-grid-filter"));
    popup->close();
    grid->clearFilters();
}
