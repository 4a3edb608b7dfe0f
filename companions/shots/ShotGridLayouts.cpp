/*
 * Saves three layouts of the sales list under different names through the child window's menu,
 * then opens the list of saved layouts; the alias window and the list are pictured once each. One
 * modal run hook answers the dialogs that come up meanwhile, told apart by their type. The
 * variable alias carries the name from the loop to the hook, so it has to be set before the save
 * command runs. Two flags record which windows were seen, and an unseen one raises an exception.
 */
#include "ShotSession.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "Exception.h"
#include "LiteButton.h"
#include "ModalRun.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UGridAlias.h"
#include "UMDIManager.h"
#include "UMain.h"
#include "USetGridInfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <utility>

namespace {

// A layout command of the child window's menu, as the menu enables it for
// the focused grid.
void RunCommand(TFChild *child, QAction *command)
{
    // The enabled state is read only after the menu has been popped up, since a menu can update
    // its commands just before it shows; hiding it again leaves that state in place.
    child->ChildPopup->popup(child->mapToGlobal(QPoint(20, 20)));
    child->ChildPopup->hide();
    if (!command->isEnabled())
        throw vrn::Exception(QStringLiteral("%1 is not enabled on the sales list").arg(command->objectName()));
    command->trigger();
}

} // namespace

void TShotSession::RenderGridLayouts()
{
    const auto [child, grid] = OpenSalesList();
    // The menu goes by the focused grid, so without the focus here the layout commands could be
    // found disabled.
    grid->view()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();

    // The alias typed before the window is pictured; the saved messages are
    // answered unseen.
    QString alias;
    bool aliasPictured = false;
    bool listPictured = false;
    const vrn::ModalRunHook session = vrn::setModalRunHook([&](QDialog *dialog) {
        if (auto *window = qobject_cast<TFGridAlias *>(dialog)) {
            window->EdtGridAlias->setText(alias);
            // The exchange returns the old value, false for the first alias only. The second and
            // third aliases are answered without a picture.
            if (!std::exchange(aliasPictured, true)) {
                window->show();
                Settle(window);
                Save(window, QStringLiteral("grid-alias"));
                window->hide();
            }
            return TFGridAlias::ResultOK;
        }
        if (auto *list = qobject_cast<TFSetGridInfo *>(dialog)) {
            // The second layout marked as the default, the first ticked.
            vrn::DataGridModel *model = list->DBGrid1->model();
            const int choice = list->CDS1->fieldIndex(QStringLiteral("CHOICE"));
            const int mark = list->CDS1->fieldIndex(QStringLiteral("DEFAULTYN"));
            // The marks need two rows and both fields. If one is lacking, the list is still
            // pictured, without marks.
            if (model->rowCount() > 1 && choice >= 0 && mark >= 0) {
                model->setData(model->index(0, choice), Qt::Checked, Qt::CheckStateRole);
                model->setData(model->index(1, mark), Qt::Checked, Qt::CheckStateRole);
            }
            list->show();
            Settle(list);
            Save(list, QStringLiteral("grid-layout-list"));
            listPictured = true;
            list->hide();
            return TFSetGridInfo::ResultCancel;
        }
        dialog->hide();
        // The value of QDialog::Accepted, so other dialogs count as confirmed.
        return 1;
    });
    // Runs on a throw as well; the hook must not outlive the local variables it refers to.
    const auto restore = qScopeGuard([&] { vrn::setModalRunHook(session); });

    for (const char *name : {"매장별 정렬 (기본)", "상품명 먼저", "주간 보고용 배치"}) {
        alias = QString::fromUtf8(name);
        RunCommand(child, child->MenuSaveSetGrid);
    }
    if (!aliasPictured)
        throw vrn::Exception(QStringLiteral("the alias window did not open"));
    RunCommand(child, child->MenuOpenSetGrid);
    if (!listPictured)
        throw vrn::Exception(QStringLiteral("the list of saved layouts did not open"));
}
