/*
 * Sets up a sign-in on disk and on screen for one test and records what the windows report. The
 * constructor empties a folder named after the running test, points VRN_DRIVE_C at it and installs
 * hooks that take over message boxes and modal dialogs. A test then writes Config.ini and places
 * Common.dll before Open() creates the windows, drives the login with typed keys and clicks, and
 * reads Boxes and ModalDialogs afterwards. Close() removes only the windows, so a second Open()
 * meets the files that the first left behind.
 */
#include "SignInBench.h"

#include "AppServerProcess.h"
#include "ULogin.h"

#include "LiteButton.h"
#include "UMain.h"

#include "IniFile.h"
#include "TextEdit.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

// The drive C that the test run was given; each bench takes a fresh folder
// of it, named after the test function and its row.
QString DriveCRoot()
{
    // Read once and kept, because each bench overwrites VRN_DRIVE_C with its own folder. Read
    // afresh, the root of a second bench would lie inside the folder of the first.
    static const QString root = qEnvironmentVariable("VRN_DRIVE_C", QDir::tempPath() + QStringLiteral("/signin"));
    return root;
}

// Joins function and row and turns each run of other characters into one underscore: "choice" with
// the row "ERP: OK with 11 and English" gives "choice-ERP_OK_with_11_and_English".
QString CaseFolder()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        name += u'-' + QString::fromUtf8(tag);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    name.replace(unsafe, QStringLiteral("_"));
    return DriveCRoot() + u'/' + name;
}

const char *IconName(vrn::MsgIcon icon)
{
    switch (icon) {
    case vrn::MsgIcon::None: return "none";
    case vrn::MsgIcon::Error: return "error";
    case vrn::MsgIcon::Warning: return "warning";
    case vrn::MsgIcon::Information: return "information";
    case vrn::MsgIcon::Question: return "question";
    }
    return "?";
}

} // namespace

TSignInBench::TSignInBench(const QString &title)
    : FTitle(title)
{
    const QString folder = CaseFolder();
    // Files of an earlier run would otherwise count as settings already stored.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    qputenv("VRN_DRIVE_C", folder.toUtf8());
    FPaths = TAppPaths::ForApplication(title);
    QDir().mkpath(FPaths.AppPath);
    // The publisher key that the build signed its files with, installed
    // with the shell as a shop has it.
    QFile::copy(QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("VRN_POS.keys")),
                FPaths.AppPath + QStringLiteral("VRN_POS.keys"));
    // The default error display is captioned with the application title.
    QGuiApplication::setApplicationDisplayName(title);

    // The hooks capture this bench, so they must not outlive it; the previous ones are kept for
    // the destructor to put back.
    FPreviousBoxHook = vrn::setMessageBoxHook([this](const vrn::MessageBoxRequest &request) {
        Boxes.append(request);
        return vrn::MsgResult::Ok;
    });
    FPreviousModalHook = vrn::setModalRunHook([this](QDialog *dialog) {
        ModalDialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
        // OnModal is looked up at each dialog, so a test may change it between two clicks. The
        // class name is noted first, even for a dialog that is then rejected.
        return OnModal ? OnModal(dialog) : int(QDialog::Rejected);
    });
}

TSignInBench::~TSignInBench()
{
    // The windows go while the hooks are still in place, so a box raised during their destruction
    // is still recorded here.
    Close();
    vrn::setModalRunHook(std::move(FPreviousModalHook));
    vrn::setMessageBoxHook(std::move(FPreviousBoxHook));
}

QString TSignInBench::ConfigFile() const
{
    return FPaths.AppPath + QStringLiteral("Config.ini");
}

QString TSignInBench::ReadConfig(const QString &section, const QString &key) const
{
    return vrn::IniFile(ConfigFile()).readString(section, key);
}

void TSignInBench::WriteConfig(const QString &section, const QString &key, const QString &value)
{
    vrn::IniFile(ConfigFile()).writeString(section, key, value);
}

void TSignInBench::PointAt(const vrn::test::AppServerProcess &server)
{
    PointAt(server.port());
}

void TSignInBench::PointAt(int port)
{
    WriteConfig(QStringLiteral("Connect"), QStringLiteral("Host"), vrn::test::AppServerProcess::host());
    WriteConfig(QStringLiteral("Connect"), QStringLiteral("Port"), QString::number(port));
}

void TSignInBench::InstallCommon(const QString &source)
{
    const QString from = source.isEmpty()
                             ? QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("Common.dll"))
                             : source;
    QDir().mkpath(FPaths.LibPath);
    const QString to = FPaths.LibPath + QStringLiteral("Common.dll");
    // QFile::copy does not overwrite, so an earlier Common.dll has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s to %s", qPrintable(from), qPrintable(to));
}

TFLogin *TSignInBench::Open()
{
    FMain = std::make_unique<TFMain>(FPaths, FTitle);
    FLogin = new TFLogin(FMain.get());
    FLogin->show();
    FLogin->activateWindow();
    if (!QTest::qWaitForWindowActive(FLogin))
        qWarning("the login window did not become active");
    return FLogin;
}

// Deletes the login before the main window it was given. The QPointer then turns null by itself,
// so a repeated call, or one before Open(), does nothing.
void TSignInBench::Close()
{
    delete FLogin.data();
    FMain.reset();
}

void TSignInBench::TypeUserID(const QString &text)
{
    // Typed keys add to the text already there, so the entry is emptied first.
    FLogin->EdtUserID->clear();
    QTest::keyClicks(FLogin->EdtUserID, text);
}

void TSignInBench::TypePassword(const QString &text)
{
    FLogin->EdtPassword->clear();
    QTest::keyClicks(FLogin->EdtPassword, text);
}

void TSignInBench::ClickLogin()
{
    QTest::mouseClick(FLogin->BtnLogin, Qt::LeftButton);
}

QString BoxText(const vrn::MessageBoxRequest &box)
{
    return BoxText(box.caption, box.icon, box.text);
}

QString BoxText(const QString &caption, vrn::MsgIcon icon, const QString &text)
{
    return caption + u'|' + QLatin1String(IconName(icon)) + u'|' + text;
}

QStringList BoxTexts(const QList<vrn::MessageBoxRequest> &boxes)
{
    QStringList texts;
    for (const vrn::MessageBoxRequest &box : boxes)
        texts.append(BoxText(box));
    return texts;
}

int DeadServerPort()
{
    // Found once per test program; 0 means not yet looked up.
    static int port = 0;
    if (port == 0) {
        vrn::test::AppServerProcess server;
        if (!server.start())
            qFatal("vrn-appserver: %s", qPrintable(server.errorString()));
        port = server.port();
        server.stop();
    }
    return port;
}
