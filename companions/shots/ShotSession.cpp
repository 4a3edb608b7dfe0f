/*
 * Runs the shell inside this process, signs in against the test server and saves its windows as
 * PNG files. Each installation replaces the folder of the same title, and each OpenLogin replaces
 * the previous login and main window. Dialogs are scripted: ExpectModal queues a name and an
 * answer, the action runs, and the hook set in the constructor hands the dialog to AnswerModal,
 * which takes the oldest pair. Save and SaveWithPopups add to the list that RenderAll returns, and
 * a picture that cannot be written throws and so ends the run.
 */
#include "ShotSession.h"

#include "AppServerProcess.h"
#include "UChild.h"
#include "ULogin.h"
#include "UMain.h"
#include "UWorking.h"

#include "LiteButton.h"
#include "LitePanel.h"
#include "UICommon.h"
#include "UShellMessages.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "IniFile.h"
#include "DateEdit.h"
#include "ModalRun.h"
#include "TextEdit.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

#include <cstdio>

TShotSession::TShotSession(const QString &outDir, vrn::test::AppServerProcess &server)
    : FOut(outDir)
    , FServer(server)
    , FDriveC(qEnvironmentVariable("VRN_DRIVE_C"))
{
    // The hook captures this, so the destructor has to take it out again.
    vrn::setModalRunHook([this](QDialog *dialog) { return AnswerModal(dialog); });
    // The loader fetches the business modules from the server's file store.
    const QDir modules(QCoreApplication::applicationDirPath() + QStringLiteral("/modules"));
    const QString store = FServer.fileStoreDir() + QStringLiteral("/pos/");
    QDir().mkpath(store);
    for (const QString &file : modules.entryList({QStringLiteral("*.dll")}, QDir::Files)) {
        for (const QString &name : {file, file + QStringLiteral(".sig")}) {
            // QFile::copy refuses to overwrite, so a file from an earlier run is removed first. A
            // module without its .sig file ends in the exception below.
            QFile::remove(store + name);
            if (!QFile::copy(modules.filePath(name), store + name))
                throw vrn::Exception(QStringLiteral("cannot publish %1").arg(name));
        }
    }
}

TShotSession::~TShotSession()
{
    // The windows go while the hook is still set, so a dialog raised during their teardown would
    // still reach AnswerModal.
    CloseLogin();
    vrn::setModalRunHook({});
}

QStringList TShotSession::RenderAll()
{
    RenderVariant(QStringLiteral("VRN_POS"), QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    RenderVariant(QStringLiteral("VRN_ERP"), QStringLiteral("ADMIN"), QStringLiteral("admin"));
    RenderVariant(QStringLiteral("VRN_LOCAL"), QStringLiteral("ADMIN"), QStringLiteral("admin"));
    RenderLoginBoxes();
    RenderPasswordChange();
    return FWritten;
}

TAppPaths TShotSession::Install(const QString &title, bool serverOverride)
{
    const TAppPaths paths = TAppPaths::ForApplication(title);
    // Starts from an empty folder, so that no setting of an earlier run shows in the pictures. The
    // same title can therefore be installed repeatedly, as RenderVariant does.
    QDir(paths.AppPath).removeRecursively();
    QDir().mkpath(paths.LibPath);
    // Without the override no Config.ini is written here, and the login opens on its own defaults.
    if (serverOverride) {
        vrn::IniFile config(paths.AppPath + QStringLiteral("Config.ini"));
        config.writeString(QStringLiteral("Connect"), QStringLiteral("Host"), FServer.host());
        config.writeString(QStringLiteral("Connect"), QStringLiteral("Port"), QString::number(FServer.port()));
    }
    const QString bin = QCoreApplication::applicationDirPath();
    const QString common = bin + QStringLiteral("/Common.dll");
    if (!QFile::copy(common, paths.LibPath + QStringLiteral("Common.dll")))
        throw vrn::Exception(QStringLiteral("cannot install %1").arg(common));
    // The publisher key that the build signed the modules with.
    QFile::copy(bin + QStringLiteral("/VRN_POS.keys"), paths.AppPath + QStringLiteral("VRN_POS.keys"));
    return paths;
}

void TShotSession::OpenLogin(const TAppPaths &paths, const QString &title)
{
    // Ends the previous pair first, so that there is one main window at a time.
    CloseLogin();
    QCoreApplication::setApplicationName(title);
    FMain = std::make_unique<TFMain>(paths, title);
    FLogin = new TFLogin(FMain.get());
    FLogin->show();
    Settle(FLogin);
}

void TShotSession::CloseLogin()
{
    // The login was built on the main window's pointer, so it goes first. Deleting null does
    // nothing, so a second call, or one after RenderVariant has let go of both windows, has no
    // effect.
    delete FLogin;
    FLogin = nullptr;
    FMain.reset();
}

// Types the credentials and clicks the real button. It returns no outcome: the caller reads
// FLogin->result(), and has to queue beforehand each box that the attempt will raise.
void TShotSession::SignIn(const QString &userID, const QString &password)
{
    FLogin->EdtUserID->setText(userID);
    FLogin->EdtPassword->setText(password);
    QTest::mouseClick(FLogin->BtnLogin, Qt::LeftButton);
    Settle(FLogin);
}

void TShotSession::RenderVariant(const QString &title, const QString &userID, const QString &password)
{
    // Drops the four characters of "VRN_": "VRN_POS" becomes "pos", and the first picture is named
    // "login-pos".
    const QString variant = title.mid(4).toLower();
    {
        const TAppPaths paths = Install(title, false);
        OpenLogin(paths, title);
        Save(FLogin, QStringLiteral("login-%1").arg(variant));
    }
    const TAppPaths paths = Install(title, true);
    OpenLogin(paths, title);
    Save(FLogin, QStringLiteral("login-%1-server-override").arg(variant));

    ExpectModal(QStringLiteral("settings-%1").arg(variant), QDialog::Rejected);
    FLogin->BtnSettingClick();

    SignIn(userID, password);
    if (FLogin->result() != QDialog::Accepted)
        throw vrn::Exception(QStringLiteral("the %1 sign-in of %2 did not complete").arg(variant, userID));
    // Only the login is deleted here, not through CloseLogin, because the signed-in main window is
    // still needed.
    delete FLogin;
    FLogin = nullptr;
    FMain->show();
    Settle(FMain.get());
    Save(FMain.get(), QStringLiteral("main-%1").arg(variant));
    if (title == QStringLiteral("VRN_POS")) {
        RenderNoticePopup();
        RenderWorking();
        RenderMessageKinds();
        RenderPrograms();
        RenderBookmarks();
        RenderNotices();
        RenderGridLayouts();
        RenderPrintPreview();
        RenderLookup();
        RenderPivotGrid();
        RenderModuleGrids();
        RenderLock();
    }
    // The pointer is given up after the close and not reset, since reset() would destroy the
    // window a second time. FMain is null from then on, so the next OpenLogin finds nothing to
    // destroy.
    FMain->close();
    // The window releases itself when it closes.
    FMain.release();
    QCoreApplication::processEvents();
}

// Each attempt fills in one thing more than the one before: nothing, a user, a wrong password,
// then the right one with a wrong date. One box is queued per attempt.
void TShotSession::RenderLoginBoxes()
{
    const TAppPaths paths = Install(QStringLiteral("VRN_POS"), true);
    OpenLogin(paths, QStringLiteral("VRN_POS"));
    ExpectModal(QStringLiteral("box-login-no-user-id"), QMessageBox::Ok);
    SignIn(QString(), QString());
    ExpectModal(QStringLiteral("box-login-no-password"), QMessageBox::Ok);
    SignIn(QStringLiteral("CASHIER1"), QString());
    ExpectModal(QStringLiteral("box-login-wrong-password"), QMessageBox::Ok);
    SignIn(QStringLiteral("CASHIER1"), QStringLiteral("wrong"));
    ExpectModal(QStringLiteral("box-login-date-error"), QMessageBox::Ok);
    // SignIn leaves the date field alone, so a date set any earlier would have carried over into
    // the other cases.
    FLogin->EdtLoginDT->setDate(QDate::currentDate().addDays(-3));
    SignIn(QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    CloseLogin();
}

void TShotSession::RenderPasswordChange()
{
    const TAppPaths paths = Install(QStringLiteral("VRN_POS"), true);
    OpenLogin(paths, QStringLiteral("VRN_POS"));
    // One sign-in raises both dialogs, the message box and then the password change. They must be
    // queued in that order, because AnswerModal matches by position and not by the kind of dialog.
    ExpectModal(QStringLiteral("box-login-old-password"), QMessageBox::Ok);
    ExpectModal(QStringLiteral("password-change"), QDialog::Rejected);
    SignIn(QStringLiteral("OLDPASS"), QStringLiteral("1234"));
    CloseLogin();
}

void TShotSession::RenderWorking()
{
    const vrn::WindowHandle main = FMain->Handle();
    vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::Show, 0);
    // WorkingWindow() is asked for again at each step instead of being kept. If it gave null,
    // Settle would skip the repaint and Save would throw.
    Settle(FMain->WorkingWindow());
    Save(FMain->WorkingWindow(), QStringLiteral("working"));
    vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::DownloadProgress, 40);
    Settle(FMain->WorkingWindow());
    Save(FMain->WorkingWindow(), QStringLiteral("working-download"));
    vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::UploadProgress, 75);
    Settle(FMain->WorkingWindow());
    Save(FMain->WorkingWindow(), QStringLiteral("working-upload"));
    vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::Destroy, 0);
}

void TShotSession::RenderMessageKinds()
{
    ICommon *common = FMain->Common;
    const struct
    {
        int kind;
        const char *name;
        const char *text;
        const char *detail;
    } kinds[] = {
        {0, "msg-notice", "새 공지사항이 등록되었습니다.", ""},
        {1, "msg-error", "저장할 수 없습니다.\r입력한 내용을 확인해 주십시오.",
         "ORA-20001: [MSG_C01] 상품코드\nORA-06512: at \"PKG_FPS02010\", line 120"},
        {2, "msg-question", "창이 이미 열려 있습니다.\r열려있는 창으로 이동하시겠습니까?", ""},
        {3, "msg-information", "변경되었습니다.", ""},
    };
    for (const auto &k : kinds) {
        // Kind 2 is the question and is answered with 7, the other kinds with 1. The names are
        // plain ASCII, while the texts need fromUtf8 for their Korean.
        ExpectModal(QString::fromLatin1(k.name), k.kind == 2 ? 7 : 1);
        common->ShowMsg(QString::fromUtf8(k.text), k.kind, QString::fromUtf8(k.detail));
    }
}

void TShotSession::RenderPrograms()
{
    TFMain *main = FMain.get();
    Save(main->PnlStatusBar, QStringLiteral("statusbar-pos"));

    // The first folder of the bar open, and its first folder in turn.
    QMenuBar *bar = main->TBXToolbar;
    // value(0) gives null for an empty bar, so that case ends in the same exception as an entry
    // without a menu.
    QAction *top = bar->actions().value(0);
    if (!top || !top->menu())
        throw vrn::Exception(QStringLiteral("the menu bar has no folder"));
    bar->setActiveAction(top);
    Settle(top->menu());
    // Ordered from the outer menu to the inner one: the picture paints them in this order, so the
    // submenu lies on top, and they are hidden in reverse.
    QList<QWidget *> popups{top->menu()};
    // Takes the first enabled entry that has a submenu. Without one, the picture shows the top
    // menu alone.
    for (QAction *entry : top->menu()->actions()) {
        if (entry->menu() && entry->isEnabled()) {
            top->menu()->setActiveAction(entry);
            Settle(entry->menu());
            popups.append(entry->menu());
            break;
        }
    }
    Settle(main);
    SaveWithPopups(main, popups, QStringLiteral("main-pos-menu"));
    for (qsizetype i = popups.size() - 1; i >= 0; --i)
        static_cast<QMenu *>(popups.at(i))->hide();
    // Clears the highlighted entry, which would otherwise show in the pictures that follow.
    bar->setActiveAction(nullptr);

    main->LoadLib(QStringLiteral("PS02010"), 0, QString(), true, false, true);
    main->LoadLib(QStringLiteral("PS05190"), 0, QString(), true, false, true);
    Settle(main);
    Save(main, QStringLiteral("main-pos-tabs"));

    main->EdtSearchPGM->setFocus();
    Settle(main);
    // Typed through the input method, which no key event carries.
    main->EdtSearchPGM->insert(QStringLiteral("재고"));
    QTest::keyClick(main->EdtSearchPGM, Qt::Key_Return);
    Settle(main);
    Save(main, QStringLiteral("main-pos-program-search"));

    // An open copy would be switched to instead.
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    ExpectModal(QStringLiteral("popup-program"), QDialog::Rejected);
    // The fourth and fifth arguments are the reverse of those in the calls above, which open tabs;
    // here the program has to come up as a modal dialog.
    main->LoadLib(QStringLiteral("PS05190"), 0, QString(), false, true, true);
    if (!FExpectedNames.isEmpty())
        throw vrn::Exception(QStringLiteral("the program did not open as a popup"));
}

void TShotSession::ExpectModal(const QString &name, int result)
{
    // The two lists are filled and emptied together, so entries at the same index belong together.
    FExpectedNames.append(name);
    FExpectedResults.append(result);
}

// Called through the hook when a dialog would run modally; the value returned is its answer. A
// dialog that nobody announced is reported on standard error and rejected without a picture, so
// the run goes on instead of waiting for a user.
int TShotSession::AnswerModal(QDialog *dialog)
{
    if (FExpectedNames.isEmpty()) {
        std::fprintf(stderr, "unexpected dialog %s: %s\n", dialog->metaObject()->className(),
                     qPrintable(dialog->windowTitle()));
        return QDialog::Rejected;
    }
    // Both are taken before the dialog is shown: Settle runs events, and a further dialog raised
    // by them must find the next entry, not this one.
    const QString name = FExpectedNames.takeFirst();
    const int result = FExpectedResults.takeFirst();
    dialog->show();
    Settle(dialog);
    Save(dialog, name);
    // A program's popup ends as its close button ends it, releasing its
    // module.
    if (auto *popup = qobject_cast<TFChild *>(dialog))
        popup->done(result);
    else
        dialog->hide();
    return result;
}

// Popups are windows of their own, so grabbing the main window leaves them out. Each is painted at
// its offset from the window: a popup at (110, 80) over a window at (100, 50) lands at (10, 30).
void TShotSession::SaveWithPopups(QWidget *window, const QList<QWidget *> &popups, const QString &name)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    for (QWidget *popup : popups)
        painter.drawPixmap(popup->geometry().topLeft() - window->geometry().topLeft(), popup->grab());
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString file = FOut.filePath(name + QStringLiteral(".png"));
    if (!image.save(file))
        throw vrn::Exception(QStringLiteral("cannot write %1").arg(file));
    FWritten.append(file);
}

void TShotSession::Save(QWidget *window, const QString &name)
{
    const QString file = FOut.filePath(name + QStringLiteral(".png"));
    // A null window ends in the same exception as a failed write. The file is listed only once it
    // is on disk.
    if (!window || !window->grab().save(file))
        throw vrn::Exception(QStringLiteral("cannot write %1").arg(file));
    FWritten.append(file);
}

void TShotSession::Settle(QWidget *window)
{
    // Five rounds of at least 10 ms each, about 50 ms in all, so that a timer started by an event
    // in one round can fire in a later one.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    // repaint() paints at once, where update() would only queue the painting.
    if (window)
        window->repaint();
}

std::pair<TFChild *, vrn::DataGrid *> TShotSession::OpenSalesList()
{
    TFMain *main = FMain.get();
    // With the other tabs gone, the active subwindow read below can only be the one that LoadLib
    // opens.
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    main->LoadLib(QStringLiteral("PS02010"), 0, QString(), true, false, true);
    Settle(main);
    QMdiSubWindow *tab = main->MDIManager->activeSubWindow();
    auto *child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
    auto *grid = child && child->FDLLForm ? child->FDLLForm->findChild<vrn::DataGrid *>(QStringLiteral("GridMain"))
                                          : nullptr;
    if (!grid)
        throw vrn::Exception(QStringLiteral("the sales list did not open"));
    QTest::mouseClick(child->BtnOpen, Qt::LeftButton);
    Settle(main);
    // An empty list counts as a failure, because callers work on its rows: RenderPrintPreview
    // expands the first group.
    if (!grid->dataSet() || grid->dataSet()->isEmpty())
        throw vrn::Exception(QStringLiteral("the sales list holds no rows"));
    return {child, grid};
}
