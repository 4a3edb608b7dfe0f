/*
 * Drives the signed-in shell for the end-to-end tests. PublishModules() fills the server's file
 * store first, then SignIn() goes through the login dialog and waits for the main window; the
 * other methods read the tabs, menus and loaded modules of that window. Dialogs run modally in
 * between arrive at AnswerModal(), which records or answers them, so a test sets Answers and
 * OnPopup before the action that raises the dialog and reads Messages after it.
 */
#include "ProgramBench.h"

#include "AppServerProcess.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "UChild.h"
#include "ULogin.h"
#include "UMain.h"
#include "UModuleLoader.h"

#include "DynamicLibrary.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <dlfcn.h>

namespace {

// Walks the menu tree depth first and returns the first leaf whose tooltip equals the program id.
// An entry with a submenu is only descended into, so a folder is not returned even if its own
// tooltip matches.
QAction *FindEntry(const QList<QAction *> &entries, const QString &pgmId)
{
    for (QAction *entry : entries) {
        if (QMenu *menu = entry->menu()) {
            if (QAction *found = FindEntry(menu->actions(), pgmId))
                return found;
        } else if (!entry->isSeparator() && entry->toolTip() == pgmId) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

void TProgramBench::PublishModules(const vrn::test::AppServerProcess &server)
{
    const QDir modules(qEnvironmentVariable("VRN_BIN_DIR") + QStringLiteral("/modules"));
    const QString store = server.fileStoreDir() + QStringLiteral("/pos/");
    QDir().mkpath(store);
    const QStringList files = modules.entryList({QStringLiteral("*.dll")}, QDir::Files);
    if (files.isEmpty())
        qFatal("no modules in %s", qPrintable(modules.path()));
    // Each module goes with the signature that the build made.
    for (const QString &file : files) {
        // QFile::copy() does not overwrite, so a copy left in the store is removed first. For
        // "A.dll" the loop publishes "A.dll" and "A.dll.sig"; if either cannot be copied, qFatal()
        // ends the run.
        for (const QString &name : {file, file + QStringLiteral(".sig")}) {
            QFile::remove(store + name);
            if (!QFile::copy(modules.filePath(name), store + name))
                qFatal("cannot publish %s", qPrintable(name));
        }
    }
}

TProgramBench::TProgramBench(const QString &title)
    : FSignIn(title)
{
    // The handler captures this, so the bench has to stay at one address while FSignIn can call
    // it. A test may wrap OnModal and pass on the dialogs it does not handle itself.
    FSignIn.OnModal = [this](QDialog *dialog) { return AnswerModal(dialog); };
}

TProgramBench::~TProgramBench() = default;

bool TProgramBench::SignIn(const vrn::test::AppServerProcess &server, const QString &userID, const QString &password)
{
    FSignIn.PointAt(server);
    FSignIn.InstallCommon();
    TFLogin *login = FSignIn.Open();
    FSignIn.TypeUserID(userID);
    FSignIn.TypePassword(password);
    FSignIn.ClickLogin();
    // Anything but Accepted ends here, before Main() is asked for.
    if (login->result() != QDialog::Accepted)
        return false;
    TFMain *main = FSignIn.Main();
    main->show();
    main->activateWindow();
    return QTest::qWaitForWindowExposed(main);
}

TFMain *TProgramBench::Main() const
{
    return FSignIn.Main();
}

QList<QMdiSubWindow *> TProgramBench::Tabs() const
{
    QList<QMdiSubWindow *> tabs;
    for (QMdiSubWindow *tab : Main()->MDIManager->subWindowList(QMdiArea::CreationOrder)) {
        // Hidden subwindows are left out, so tab numbers count visible tabs only: with the second
        // of three hidden, index 1 is the third one created.
        if (!tab->isHidden())
            tabs.append(tab);
    }
    return tabs;
}

QStringList TProgramBench::TabPrograms() const
{
    QStringList programs;
    // A tab whose widget is not a TFChild still takes its place, as "?", so positions here match
    // those of Tabs().
    for (int i = 0; i < Tabs().size(); ++i)
        programs.append(Child(i) ? Child(i)->PgmID() : QStringLiteral("?"));
    return programs;
}

TFChild *TProgramBench::Child(int tab) const
{
    const QList<QMdiSubWindow *> tabs = Tabs();
    // Null stands both for an index past the last visible tab and for a widget of another type.
    return tab < tabs.size() ? qobject_cast<TFChild *>(tabs.at(tab)->widget()) : nullptr;
}

TFChild *TProgramBench::ActiveChild() const
{
    return Main()->Loader()->ActiveChild();
}

QString TProgramBench::ActiveProgram() const
{
    const TFChild *child = ActiveChild();
    return child ? child->PgmID() : QString();
}

QAction *TProgramBench::MenuEntry(const QString &pgmId) const
{
    QList<QAction *> entries = Main()->TBXToolbar->actions();
    // The recent submenu is the last; its entries are not the menu's own.
    if (Main()->FRecentMenuItem)
        entries.removeAll(Main()->FRecentMenuItem->menuAction());
    return FindEntry(entries, pgmId);
}

QStringList TProgramBench::RecentPrograms() const
{
    QStringList programs;
    if (const QMenu *recent = Main()->FRecentMenuItem) {
        for (const QAction *entry : recent->actions())
            programs.append(entry->toolTip());
    }
    return programs;
}

QStringList TProgramBench::TakeModuleLog(TFChild *child) const
{
    if (!child || !child->FDLLHandle)
        return {};
    using TCallLog = const char *(*)();
    using TClearLog = void (*)();
    // The two functions are looked up by name in the module itself; a module that lacks either one
    // gives an empty list, the same as an empty log.
    const auto log = reinterpret_cast<TCallLog>(child->FDLLHandle->resolve("TestModuleCallLog"));
    const auto clear = reinterpret_cast<TClearLog>(child->FDLLHandle->resolve("TestModuleClearLog"));
    if (!log || !clear)
        return {};
    // The text is copied into the list before clear() runs, as the returned pointer belongs to the
    // module.
    const QStringList lines = QString::fromUtf8(log()).split(u'\n', Qt::SkipEmptyParts);
    clear();
    return lines;
}

bool TProgramBench::LibraryLoaded(const QString &pgmId) const
{
    const QByteArray path = QFile::encodeName(Paths().LibPath + pgmId + QStringLiteral(".dll"));
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it. A handle obtained this way adds a reference, which dlclose() gives back;
    // otherwise the query itself would keep the library loaded.
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

int TProgramBench::AnswerModal(QDialog *dialog)
{
    // A child window is closed with the result of OnPopup, or Rejected when none is set, and
    // leaves no entry in Messages.
    if (auto *popup = qobject_cast<TFChild *>(dialog)) {
        const int result = OnPopup ? OnPopup(popup) : int(QDialog::Rejected);
        popup->done(result);
        return result;
    }
    const auto *header = dialog->findChild<TLitePanel *>(QStringLiteral("PnlHeader"));
    const auto *text = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText"));
    // A part that is not found becomes empty, but the bar stays, so a dialog without a header
    // gives "|text".
    Messages.append((header ? header->Caption().trimmed() : QString()) + u'|' + (text ? text->Caption() : QString()));
    return Answers.isEmpty() ? 1 : Answers.takeFirst();
}
