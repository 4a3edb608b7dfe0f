/*
 * Prepares a benchmark process and signs the shell in for it. RunOffscreenBenchmark is the
 * outermost step: it creates the application object and then calls the benchmark, which can build
 * a session on a temporary drive. The session's constructor fills the library folder, and SignIn
 * writes the server's address before it opens the main and login windows. TimedSignIn repeats the
 * window part alone on paths that are already set up. The steps share state through environment
 * variables, which hold for the whole process.
 */
#include "ShellSession.h"

#include "AppServerProcess.h"
#include "ULogin.h"
#include "UMain.h"

#include "Application.h"
#include "Exception.h"
#include "IniFile.h"
#include "TextEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

TShellSession::TShellSession(const QString &title)
    : FTitle(title)
{
    qputenv("VRN_DRIVE_C", FDrive.path().toLocal8Bit());
    FPaths = TAppPaths::ForApplication(title);
    QDir().mkpath(FPaths.LibPath);
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList files{bin + QStringLiteral("/Common.dll")};
    const QDir modules(bin + QStringLiteral("/modules"));
    for (const QString &module : modules.entryList({QStringLiteral("*.dll")}, QDir::Files))
        files.append(modules.filePath(module));
    // QFile::copy does not overwrite, so a file name that already exists in the library folder
    // raises here, as does a missing Common.dll.
    for (const QString &file : files) {
        if (!QFile::copy(file, FPaths.LibPath + QFileInfo(file).fileName()))
            throw vrn::Exception(QStringLiteral("cannot install %1").arg(file));
    }
}

TShellSession::~TShellSession()
{
    // The members are destroyed after this body, so the window closes while the temporary
    // directory still exists. Without a SignIn there is no window to close.
    if (FMain) {
        FMain->close();
        QCoreApplication::processEvents();
    }
}

TFMain *TShellSession::SignIn(const vrn::test::AppServerProcess &server, const QString &userID,
                              const QString &password)
{
    vrn::IniFile config(FPaths.AppPath + QStringLiteral("Config.ini"));
    config.writeString(QStringLiteral("Connect"), QStringLiteral("Host"), server.host());
    config.writeString(QStringLiteral("Connect"), QStringLiteral("Port"), QString::number(server.port()));
    config.writeString(QStringLiteral("Download"), QStringLiteral("Down"), QStringLiteral("0"));

    FMain = new TFMain(FPaths, FTitle);
    auto *login = new TFLogin(FMain);
    login->show();
    QCoreApplication::processEvents();
    login->EdtUserID->setText(userID);
    login->EdtPassword->setText(password);
    login->BtnLoginClick();
    // The result is read straight after the click, so the sign-in has to finish within that call.
    // The dialog is deleted before the throw; FMain stays set, and the destructor closes it.
    const bool signedIn = login->result() == QDialog::Accepted;
    delete login;
    if (!signedIn)
        throw vrn::Exception(QStringLiteral("the sign-in of %1 did not complete").arg(userID));
    FMain->show();
    QCoreApplication::processEvents();
    return FMain;
}

double TimedSignIn(const TAppPaths &paths, const QString &userID, const QString &password)
{
    auto *main = new TFMain(paths, paths.AppName);
    auto *login = new TFLogin(main);
    login->show();
    QCoreApplication::processEvents();
    login->EdtUserID->setText(userID);
    login->EdtPassword->setText(password);

    // Building the windows and filling the fields stay outside the measured time.
    QElapsedTimer clock;
    clock.start();
    login->BtnLoginClick();
    if (login->result() != QDialog::Accepted)
        throw vrn::Exception(QStringLiteral("the sign-in of %1 did not complete").arg(userID));
    // Hidden here and deleted after the clock is read, so the deletion is not counted.
    login->hide();
    main->show();
    QCoreApplication::processEvents();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;

    delete login;
    // The teardown releases Common and unloads Common.dll; the window frees
    // itself.
    main->close();
    QCoreApplication::processEvents();
    return elapsed;
}

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // A line "VmRSS:   5120 kB" loses its first six characters, is trimmed and split, and
        // yields 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void QuietPlatformNotes()
{
    // Being static, this is set on the first call alone, so a second call cannot make the filter
    // forward to itself. It also lets the lambda go without a capture, which a plain function
    // pointer requires.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
            return;
        previous(type, context, message);
    });
}

int RunOffscreenBenchmark(int &argc, char **argv, int (*run)())
{
    // Qt picks its platform while the application object is built, so this comes first;
    // applicationDirPath below needs that object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vrn::Application app(argc, argv);
    QuietPlatformNotes();
    if (qEnvironmentVariableIsEmpty("VRN_BIN_DIR"))
        qputenv("VRN_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    try {
        return run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
