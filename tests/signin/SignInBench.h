#pragma once

#include "AppPaths.h"
#include "MessageBox.h"
#include "ModalRun.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class TFLogin;
class TFMain;

namespace vrn::test {
class AppServerProcess;
}

// One sign-in as a user meets it: a drive C of its own, Config.ini, the
// library folder, a hidden main window of the variant's title and its login
// window shown. Message boxes and modal dialogs are answered here: boxes
// are recorded and answered OK, each dialog goes to OnModal.
class TSignInBench
{
public:
    // "VRN_POS", "VRN_ERP" or "VRN_LOCAL"; the folders follow the title.
    explicit TSignInBench(const QString &title = QStringLiteral("VRN_POS"));
    ~TSignInBench();
    TSignInBench(const TSignInBench &) = delete;
    TSignInBench &operator=(const TSignInBench &) = delete;

    const TAppPaths &Paths() const { return FPaths; }
    QString ConfigFile() const;
    QString ReadConfig(const QString &section, const QString &key) const;
    void WriteConfig(const QString &section, const QString &key, const QString &value);
    // Connect/Host and Connect/Port at the server's address.
    void PointAt(const vrn::test::AppServerProcess &server);
    void PointAt(int port);
    // Copies the real Common.dll, or another file, into the library folder
    // under the name Common.dll.
    void InstallCommon(const QString &source = QString());

    // Creates the main window and the login window and shows the login.
    TFLogin *Open();
    // Destroys both windows; Open() makes new ones on the same drive C.
    void Close();
    TFLogin *Login() const { return FLogin; }
    TFMain *Main() const { return FMain.get(); }

    void TypeUserID(const QString &text);
    void TypePassword(const QString &text);
    void ClickLogin();

    // What the windows showed, in order.
    QList<vrn::MessageBoxRequest> Boxes;
    // Answers a modal dialog; by default it is rejected unseen.
    std::function<int(QDialog *dialog)> OnModal;
    // Class names of the dialogs run modally, in order.
    QStringList ModalDialogs;

private:
    QString FTitle;
    TAppPaths FPaths;
    std::unique_ptr<TFMain> FMain;
    QPointer<TFLogin> FLogin;
    vrn::MessageBoxHook FPreviousBoxHook;
    vrn::ModalRunHook FPreviousModalHook;
};

// A message box as a row of a check: "caption|icon|text".
QString BoxText(const vrn::MessageBoxRequest &box);
QString BoxText(const QString &caption, vrn::MsgIcon icon, const QString &text);
QStringList BoxTexts(const QList<vrn::MessageBoxRequest> &boxes);

// A port on which nothing listens: that of a server started and stopped.
int DeadServerPort();
