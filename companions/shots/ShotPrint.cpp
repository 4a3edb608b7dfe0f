/*
 * Drives the print command of two screens and has each preview captured as a picture: first the
 * sales list grouped by date, then the daily sales summary. Both halves take the same path: open
 * the screen through LoadLib, fill it, focus its view, refresh the menu state, queue the expected
 * dialog and trigger the print item. A name still queued afterwards means that no dialog ran, and
 * ends the run with an exception.
 */
#include "ShotSession.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "LiteButton.h"
#include "PivotGrid.h"
#include "PivotView.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UMDIManager.h"
#include "UMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

void TShotSession::RenderPrintPreview()
{
    TFMain *main = FMain.get();
    auto [child, grid] = OpenSalesList();

    // Grouped by sale date with the first day open, as the grid shows it.
    grid->groupBy(grid->dataSet()->fieldIndex(QStringLiteral("SALEDT")));
    grid->setGroupExpanded(0, true);
    grid->view()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // The menu sets its items as it opens.
    child->ChildPopupPopup();
    if (!child->MenuPrint->isEnabled())
        throw vrn::Exception(QStringLiteral("Print is not enabled for the sales list"));
    // Queued before the trigger, because the modal hook takes the name while trigger() is still
    // running.
    ExpectModal(QStringLiteral("print-preview"), QDialog::Rejected);
    child->MenuPrint->trigger();
    if (!FExpectedNames.isEmpty())
        throw vrn::Exception(QStringLiteral("the print preview did not open"));
    grid->setGroupColumns({});

    // The daily sales screen's summary by shop and month.
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    main->LoadLib(QStringLiteral("PS05165"), 0, QString(), true, false, true);
    QCoreApplication::processEvents();
    // Each look-up yields null when the one before it failed, so the single test below covers a
    // missing tab, child, form or control. A pivot that was found also proves that child can be
    // used.
    QMdiSubWindow *tab = main->MDIManager->activeSubWindow();
    child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
    QWidget *form = child ? child->FDLLForm : nullptr;
    auto *pivot = form ? form->findChild<vrn::PivotGrid *>(QStringLiteral("PvtSummary")) : nullptr;
    auto *pages = form ? form->findChild<QTabWidget *>(QStringLiteral("PgcMain")) : nullptr;
    auto *rows = form ? form->findChild<vrn::TextEdit *>(QStringLiteral("EdtRows")) : nullptr;
    if (!pivot || !pages || !rows)
        throw vrn::Exception(QStringLiteral("the daily sales screen did not open with its summary"));
    rows->setText(QStringLiteral("2000"));
    QTest::mouseClick(child->BtnOpen, Qt::LeftButton);
    // The summary's page comes to the front first, since a widget on a hidden page does not get
    // the focus until it is shown.
    pages->setCurrentWidget(pivot->parentWidget());
    pivot->view()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    child->ChildPopupPopup();
    if (!child->MenuPrint->isEnabled())
        throw vrn::Exception(QStringLiteral("Print is not enabled for the summary"));
    ExpectModal(QStringLiteral("print-preview-pivot"), QDialog::Rejected);
    child->MenuPrint->trigger();
    if (!FExpectedNames.isEmpty())
        throw vrn::Exception(QStringLiteral("the summary's print preview did not open"));
}
