#include "ShotSession.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "LiteButton.h"
#include "UChild.h"
#include "UMDIManager.h"
#include "UMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

void TShotSession::RenderPrintPreview()
{
    TFMain *main = FMain.get();
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    main->LoadLib(QStringLiteral("PS02010"), 0, QString(), true, false, true);
    QCoreApplication::processEvents();
    QMdiSubWindow *tab = main->MDIManager->activeSubWindow();
    auto *child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
    auto *grid = child && child->FDLLForm ? child->FDLLForm->findChild<vrn::DataGrid *>(QStringLiteral("GridMain"))
                                          : nullptr;
    if (!grid)
        throw vrn::Exception(QStringLiteral("the sales list did not open"));
    QTest::mouseClick(child->BtnOpen, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (!grid->dataSet() || grid->dataSet()->isEmpty())
        throw vrn::Exception(QStringLiteral("the sales list holds no rows"));

    // Grouped by sale date with the first day open, as the grid shows it.
    grid->groupBy(grid->dataSet()->fieldIndex(QStringLiteral("SALEDT")));
    grid->setGroupExpanded(0, true);
    grid->view()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // The menu sets its items as it opens.
    child->ChildPopupPopup();
    if (!child->MenuPrint->isEnabled())
        throw vrn::Exception(QStringLiteral("Print is not enabled for the sales list"));
    ExpectModal(QStringLiteral("print-preview"), QDialog::Rejected);
    child->MenuPrint->trigger();
    if (!FExpectedNames.isEmpty())
        throw vrn::Exception(QStringLiteral("the print preview did not open"));
    grid->setGroupColumns({});
}
