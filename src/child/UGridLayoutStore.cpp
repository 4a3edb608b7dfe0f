/*
 * Saves, lists, applies and resets the layout of whichever grid holds the focus in a child window.
 * Each menu command first looks up that grid and ends silently without one. A layout travels as
 * text: saving turns the grid's bytes into text for a server procedure, while applying and
 * resetting end in RestoreLayout, which turns text back into bytes. The modal windows are held by
 * unique_ptr, so they are freed on cancel and when a server call throws.
 */
#include "UGridLayoutStore.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "GridLayoutRules.h"
#include "ModalRun.h"
#include "PivotGrid.h"
#include "PivotView.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UGridAlias.h"
#include "UICommon.h"
#include "UMain.h"
#include "USetGridInfo.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QTableView>

#include <exception>
#include <memory>

namespace {

// The form's name is part of the key, so grids with the same object name in two forms get
// different keys. Renaming a grid object or its form changes the key too, and layouts stored under
// the old one no longer match.
GridLayoutRules::TGridKey KeyOf(ICommon *common, const TFChild *child, const QWidget *grid)
{
    return {common->GetSysParam(QStringLiteral("COMPCD")), common->GetSysParam(QStringLiteral("USERID")),
            child->FChildInfo.DllFormNm, grid->objectName()};
}

QByteArray LayoutOf(const QWidget *grid)
{
    if (const auto *pivot = qobject_cast<const vrn::PivotGrid *>(grid))
        return pivot->saveLayout();
    // The static cast holds only because FocusedControl returns nothing but the two grid kinds. A
    // third kind would have to be tested before this line.
    return static_cast<const vrn::DataGrid *>(grid)->saveLayout();
}

} // namespace

TGridLayoutStore::TGridLayoutStore(TFChild *child, TFMain *mainWindow)
    : FChild(child)
    , FMain(mainWindow)
{
}

// The focus sits on the inner view, not on the grid, so the grid is looked for one parent up. The
// last comparison rejects any other direct child of a grid.
vrn::DataGrid *TGridLayoutStore::FocusedGrid(QWidget *window)
{
    QWidget *focused = window ? window->focusWidget() : nullptr;
    if (!focused)
        return nullptr;
    auto *grid = qobject_cast<vrn::DataGrid *>(focused->parentWidget());
    return grid && grid->view() == focused ? grid : nullptr;
}

vrn::PivotGrid *TGridLayoutStore::FocusedPivotGrid(QWidget *window)
{
    // qobject_cast passes null through, so a missing window, no focused widget and a widget of
    // another kind all end as null.
    auto *view = qobject_cast<vrn::PivotView *>(window ? window->focusWidget() : nullptr);
    auto *grid = view ? qobject_cast<vrn::PivotGrid *>(view->parentWidget()) : nullptr;
    return grid && grid->view() == view ? grid : nullptr;
}

QWidget *TGridLayoutStore::FocusedControl(QWidget *window)
{
    if (vrn::DataGrid *grid = FocusedGrid(window))
        return grid;
    return FocusedPivotGrid(window);
}

void TGridLayoutStore::MenuSaveSetGridClick()
{
    QWidget *grid = FocusedControl(FChild);
    if (!grid)
        return;
    ICommon *common = FMain->Common;
    QString content;
    {
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        stream.write(LayoutOf(grid));
        // Writing leaves the position at the end, so without this StreamToText would start where
        // there is nothing left to read.
        stream.seek(0);
        content = common->StreamToText(&stream);
    }
    auto alias = std::make_unique<TFGridAlias>(FChild, FMain);
    common->PrepareControls(alias.get(), false, true);
    if (vrn::runModal(alias.get()) != TFGridAlias::ResultOK)
        return;
    // Copied out first, because the next line destroys the window together with its edit field.
    const QString gridAlias = alias->EdtGridAlias->text();
    alias.reset();
    vrn::NameValueList &params = *common->Params();
    GridLayoutRules::SaveParams(params, KeyOf(common, FChild, grid), gridAlias, content,
                                common->GetSysParam(QStringLiteral("USERID")),
                                common->GetSysParam(QStringLiteral("USERIP")));
    common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_GRIDINFO"), params.commaText());
    common->ShowMsg(common->GetText(QStringLiteral("MSG_S03")), 0, QString());
}

void TGridLayoutStore::MenuOpenSetGridClick()
{
    QWidget *grid = FocusedControl(FChild);
    if (!grid)
        return;
    ICommon *common = FMain->Common;
    auto list = std::make_unique<TFSetGridInfo>(FChild, FMain);
    // OpenList calls the server through this pointer, so it has to be set before that.
    list->Common = common;
    common->PrepareControls(list.get(), false, true);
    vrn::NameValueList &params = *common->Params();
    GridLayoutRules::ListParams(params, KeyOf(common, FChild, grid));
    // Kept as a copy because the list window's save and delete fill the list from Common->Params()
    // with their own parameters while it runs.
    const QString listParams = params.commaText();
    list->OpenList(listParams);
    if (vrn::runModal(list.get()) != TFSetGridInfo::ResultOK)
        return;
    params.setCommaText(listParams);
    params.setValue(QStringLiteral("P_SEQNO"), list->ChosenSeqNo());
    vrn::ClientDataSet *layout = FMain->CDSList;
    // The dataset belongs to the main window. The guard closes it on every way out, also when the
    // server call or the restore throws.
    const auto closeLayout = qScopeGuard([layout] { layout->close(); });
    common->OpenProcToDataSet(layout, QStringLiteral("PKG_FMAIN.PROC_OPEN_GRIDINFO"), params.commaText());
    QString content;
    layout->first();
    // At the end right after first() means no row came back. The content then stays empty and
    // RestoreLayout leaves the grid alone.
    if (!layout->eof() && layout->fieldIndex(QStringLiteral("GRIDCONTENT")) >= 0)
        content = layout->text(QStringLiteral("GRIDCONTENT"));
    RestoreLayout(grid, content);
}

void TGridLayoutStore::MenuInitSetGridClick()
{
    QWidget *grid = FocusedControl(FChild);
    if (!grid)
        return;
    ICommon *common = FMain->Common;
    RestoreLayout(grid, common->GetInitialLayout(FChild->FChildInfo.DllFormNm, grid->objectName()));
    common->ShowMsg(common->GetText(QStringLiteral("MSG_INIT")), 0, QString());
}

void TGridLayoutStore::RestoreLayout(QWidget *grid, const QString &text) const
{
    if (text.isEmpty())
        return;
    // Covers both the decoding of the text and the restore itself, so a damaged layout does not
    // end the menu command with an exception.
    try {
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        FMain->Common->TextToStream(text, &stream);
        stream.seek(0);
        if (auto *pivot = qobject_cast<vrn::PivotGrid *>(grid))
            pivot->restoreLayout(stream.readAll());
        else
            static_cast<vrn::DataGrid *>(grid)->restoreLayout(stream.readAll());
    } catch (const std::exception &) {
        // The grid keeps what the restore left; nothing is shown.
    }
}
