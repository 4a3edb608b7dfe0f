/*
 * Opens the daily sales screen, loads it and saves three pictures of its pivot summary: as it
 * stands, with the category added to the rows, and with the value list of the shop field open. The
 * steps build on each other, since the list is pictured over the nested summary. Missing parts, an
 * empty data set or a list that does not open raise an exception.
 */
#include "ShotSession.h"

#include "Exception.h"
#include "GridFilterPopup.h"
#include "LiteButton.h"
#include "PivotGrid.h"
#include "PivotView.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UMDIManager.h"
#include "UMain.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>

void TShotSession::RenderPivotGrid()
{
    TFMain *main = FMain.get();
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    main->LoadLib(QStringLiteral("PS05165"), 0, QString(), true, false, true);
    Settle(main);
    QMdiSubWindow *tab = main->MDIManager->activeSubWindow();
    auto *child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
    QWidget *form = child ? child->FDLLForm : nullptr;
    auto *pivot = form ? form->findChild<vrn::PivotGrid *>(QStringLiteral("PvtSummary")) : nullptr;
    auto *pages = form ? form->findChild<QTabWidget *>(QStringLiteral("PgcMain")) : nullptr;
    auto *rows = form ? form->findChild<vrn::TextEdit *>(QStringLiteral("EdtRows")) : nullptr;
    if (!pivot || !pages || !rows)
        throw vrn::Exception(QStringLiteral("the daily sales screen did not open with its summary"));
    // Entered before the click on Open, so that the value is in place when the screen loads.
    rows->setText(QStringLiteral("20000"));
    QTest::mouseClick(child->BtnOpen, Qt::LeftButton);
    // The pivot's page has to be in front before the focus is set and the window pictured, as a
    // widget on a hidden page is not visible.
    pages->setCurrentWidget(pivot->parentWidget());
    pivot->view()->setFocus(Qt::OtherFocusReason);
    Settle(main);
    if (pivot->dataSet()->isEmpty())
        throw vrn::Exception(QStringLiteral("the daily sales screen holds no rows"));
    Save(main, QStringLiteral("pivot-summary"));

    pivot->addRowField(QStringLiteral("CATEGORY"));
    // Fitted after the field is added, so that its texts count towards the widths.
    pivot->bestFit();
    Settle(main);
    Save(main, QStringLiteral("pivot-nested"));
    vrn::GridFilterPopup *popup = pivot->showFilterPopup(QStringLiteral("SHOPCD"));
    if (!popup)
        throw vrn::Exception(QStringLiteral("the summary's value list did not open"));
    Settle(popup);
    SaveWithPopups(main, {popup}, QStringLiteral("pivot-nested-filter"));
    popup->close();
    // Takes out the field added above, after the popup that was opened on the nested summary is
    // closed.
    pivot->removeField(QStringLiteral("CATEGORY"));
}
