#include "ProgramEntry.h"

#include "Application.h"
#include "ConfigIni.h"
#include "Exception.h"
#include "Files.h"
#include "FontSubstitutions.h"
#include "MessageBox.h"
#include "Process.h"
#include "SkinPackage.h"
#include "StartupWindows.h"
#include "UpdateIni.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace {

// Ends the message loop once the main window has really closed: a close
// that the window refuses leaves it visible, and the loop runs on. A main
// window that releases itself when closed ends it by going away.
class TMainWindowWatch : public QObject
{
public:
    explicit TMainWindowWatch(QWidget *window)
        : FWindow(window)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow && event->type() == QEvent::Close) {
            QTimer::singleShot(0, this, [this] {
                if (!FWindow || !FWindow->isVisible())
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Shown before the sign-in, while no translations are loaded yet: the
// language is the one that Config.ini remembers.
QString ReplacementFailureText(const QString &langCD, const QString &reason)
{
    QString text;
    if (langCD == u"2")
        text = QStringLiteral("The new version of the program could not be installed. "
                              "The current version starts.");
    else if (langCD == u"3")
        text = QStringLiteral("无法安装新版本的程序。将启动当前版本。");
    else if (langCD == u"4")
        text = QStringLiteral("新しいバージョンのプログラムをインストールできませんでした。現在のバージョンで起動します。");
    else
        text = QStringLiteral("새 버전의 프로그램을 설치하지 못했습니다. 현재 버전으로 시작합니다.");
    return reason.isEmpty() ? text : text + QStringLiteral("\r\r") + reason;
}

} // namespace

TEntryHooks TEntryHooks::Platform()
{
    TEntryHooks hooks;
    hooks.StartProgram = [](const QString &program, const QStringList &arguments) {
        vrn::startDetached(program, arguments);
    };
    hooks.Terminate = [](int exitCode) { vrn::terminateCurrentProcess(exitCode); };
    return hooks;
}

TProgramEntry::TProgramEntry(IStartupWindows &windows, TEntryHooks hooks)
    : FWindows(windows)
    , FHooks(std::move(hooks))
    , FPaths(TAppPaths::ForApplication(QString::fromLatin1(kAppName)))
{
}

TProgramEntry::~TProgramEntry()
{
    delete FGridInfoWindow.data();
    delete FGridAliasWindow.data();
    delete FMainWindow.data();
}

int TProgramEntry::Run(int &argc, char **argv)
{
    FPaths = TAppPaths::ForApplication(
        AppNameOfExecutable(argc > 0 && argv[0] ? QString::fromLocal8Bit(argv[0]) : QString()));
    const QStringList arguments = argumentsOf(argc, argv);
    if (arguments.size() == 1) {
        CleanUp(arguments.first());
    } else if (arguments.size() == 3 && ReplaceExecutable(arguments)) {
        return 0;
    }
    return NormalStart(argc, argv);
}

// The start after a replacement deletes the staged copy that a copy between
// volumes, or a failed move, leaves behind.
void TProgramEntry::CleanUp(const QString &argument)
{
    if (vrn::fileExists(FPaths.StagedExe))
        vrn::removeFile(FPaths.StagedExe);
    const QLatin1String failed(kReplacementFailedArgument);
    FReplacementFailed = argument.startsWith(failed);
    if (FReplacementFailed)
        FReplacementFailure = argument.mid(failed.size());
    // Handed over again, a copy that has just failed, or one that stays,
    // would end in this start once more after every sign-in.
    if (FReplacementFailed || vrn::fileExists(FPaths.StagedExe))
        FPaths.StagedExe.clear();
}

// The staged shell: waits for the old one to end, moves itself onto the
// installed executable and starts that. No window, no application object.
bool TProgramEntry::ReplaceExecutable(const QStringList &arguments)
{
    bool isNumber = false;
    qint64 pid = arguments.at(0).toLongLong(&isNumber);
    if (!isNumber)
        pid = 0;
    const QString &target = arguments.at(1);
    const QString &source = arguments.at(2);
    if (pid == 0 || !vrn::fileExists(target) || !vrn::fileExists(source))
        return false;

    vrn::waitForProcess(pid);
    QString outcome = QStringLiteral("1");
    try {
        vrn::moveFileReplacing(source, target);
        try {
            TUpdateIni(FPaths.AppPath).InstallStagedVersion(QFileInfo(source).fileName());
        } catch (const vrn::Exception &) {
            // Left unrecorded, the same version is fetched and handed over
            // once more.
        }
    } catch (const vrn::Exception &e) {
        // The old executable tells the user; its version stays the recorded
        // one, so the new one is fetched again at a later start.
        outcome = QLatin1String(kReplacementFailedArgument) + e.message();
    }
    try {
        FHooks.StartProgram(target, {outcome});
    } catch (const std::exception &) {
    }
    FHooks.Terminate(0);
    return true;
}

int TProgramEntry::NormalStart(int &argc, char **argv)
{
    // The shell's own application object catches what escapes an event and
    // tells the main window when modal windows open and close.
    if (!QCoreApplication::instance())
        FApplication = std::make_unique<vrn::Application>(argc, argv);
    vrn::installFontSubstitutions();
    QCoreApplication::setApplicationName(FPaths.AppName);
    QGuiApplication::setApplicationDisplayName(FPaths.AppName);
    // The login window closes before the main window is shown; only the
    // main window's close ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Registered for every window of the run; the main window selects it.
    const SkinPackage skin;
    if (FReplacementFailed)
        ReportFailedReplacement();

    int result = QDialog::Rejected;
    try {
        FMainWindow = FWindows.CreateMainWindow(FPaths);
        result = SignIn();
    } catch (const std::exception &error) {
        // Nothing above the entry could show it.
        DestroyMainWindow();
        vrn::showMessageBox(QString::fromUtf8(error.what()), QStringLiteral("Application Error"),
                            vrn::MsgIcon::Error);
        return 1;
    }

    if (result != QDialog::Accepted) {
        DestroyMainWindow();
        return 0;
    }
    if (vrn::fileExists(FPaths.StagedExe)) {
        DestroyMainWindow();
        const QStringList handOff{QString::number(vrn::currentProcessId()), FPaths.InstalledExe,
                                  FPaths.StagedExe};
        // Not reported: this shell ends all the same.
        try {
            FHooks.StartProgram(FPaths.StagedExe, handOff);
        } catch (const std::exception &) {
        }
        return 0;
    }
    return RunMessageLoop();
}

void TProgramEntry::ReportFailedReplacement() const
{
    vrn::showMessageBox(ReplacementFailureText(TConfigIni(FPaths.AppPath).Read().LangCD, FReplacementFailure),
                        QStringLiteral("Application Error"), vrn::MsgIcon::Error);
}

// Creates the login window and the grid layout windows, shows the login
// window modally and destroys it, also when an error escapes from it.
int TProgramEntry::SignIn()
{
    QPointer<QDialog> login = FWindows.CreateLoginWindow(FMainWindow, FPaths);
    // A login window that releases itself when closed is gone already.
    const auto destroyLogin = qScopeGuard([&login] { delete login.data(); });
    FGridAliasWindow = FWindows.CreateGridAliasWindow(FMainWindow);
    FGridInfoWindow = FWindows.CreateGridInfoWindow(FMainWindow);

    if (!login)
        return QDialog::Rejected;
    return login->exec();
}

void TProgramEntry::DestroyMainWindow()
{
    delete FMainWindow.data();
}

int TProgramEntry::RunMessageLoop()
{
    if (!FMainWindow)
        return 0;
    TMainWindowWatch watch(FMainWindow);
    FMainWindow->show();
    QCoreApplication::exec();
    return 0;
}
