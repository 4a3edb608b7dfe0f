/*
 * Opens the message screen with no other child window around, selects the first unread message and
 * pictures the main window. The grid and its rows are looked up in the loaded form by object name,
 * and a form without them or without messages raises an exception. The child windows are closed
 * again at the end.
 */
#include "ShotSession.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Exception.h"
#include "UChild.h"
#include "UMDIManager.h"
#include "UMain.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

void TShotSession::RenderNotices()
{
    TFMain *main = FMain.get();
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    // As the menu opens it: the last days, older messages and read ones too.
    main->LoadLib(QStringLiteral("SY03070"), 0, QString(), true, false, true);
    Settle(main);
    QMdiSubWindow *tab = main->MDIManager->activeSubWindow();
    // Each step passes a null on to the next, so the one check below covers a missing tab, a
    // different widget and a form that lacks its parts.
    auto *child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
    QWidget *form = child ? child->FDLLForm : nullptr;
    auto *grid = form ? form->findChild<vrn::DataGrid *>(QStringLiteral("GridMain")) : nullptr;
    auto *rows = form ? dynamic_cast<vrn::ClientDataSet *>(form->findChild<QObject *>(QStringLiteral("CDSMain"))) : nullptr;
    if (!grid || !rows || rows->isEmpty())
        throw vrn::Exception(QStringLiteral("the message list did not open with messages"));
    const int readCnt = rows->fieldIndex(QStringLiteral("READCNT"));
    int unread = 0;
    // A READCNT of 0 means unread: with 1, 1, 0 the loop stops at row 2. When all are read it
    // stops at the record count, and row 0 is selected instead. The bound is tested first, so no
    // row past the end is read.
    while (unread < rows->recordCount() && rows->rows().at(unread).at(readCnt).toInt() != 0)
        ++unread;
    grid->view()->selectRow(unread < rows->recordCount() ? unread : 0);
    grid->view()->setFocus(Qt::OtherFocusReason);
    Settle(main);
    Save(main, QStringLiteral("notice-messages"));
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
}
