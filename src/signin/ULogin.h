#pragma once

#include <QDialog>
#include <QString>

class QChar;
class TFMain;
class TImageBox;
class TLiteButton;
class TLiteLabel;
class TLitePanel;

namespace vrn {
enum class FileSync;
class ClientDataSet;
class DateEdit;
class ImageComboBox;
class ProgressBar;
class TextEdit;
} // namespace vrn

// The login window: the user ID, the password and, in the POS variant, the
// business date are checked with the application server; a complete
// sign-in fills the main window's system parameters, remembers the user in
// Config.ini, loads the company environment and initialises the main
// window, and only then ends with Accepted. It closes with Rejected by its
// close button or when the library folder cannot be created.
class TFLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFLogin(TFMain *mainWindow, QWidget *parent = nullptr);
    ~TFLogin() override;

    // The sign-in. A refused attempt leaves the window open for the next;
    // a server or connection error escapes after the clean-up. Nothing
    // happens while an attempt is in progress.
    void BtnLoginClick();
    // The company and language settings. A failed language list escapes
    // before the settings window shows. Nothing happens while a sign-in is
    // in progress.
    void BtnSettingClick();
    // The forced password change of the user.
    void ChngPassWD(const QString &USERID, const QString &USERNM);
    // Runs the server procedure and copies its rows into the dataset, which
    // stands on its first row. Opens the main window's connection when it is
    // closed, and closes it again only then.
    void OpenServerData(vrn::ClientDataSet *DataSet, const QString &ProcName,
                        const QString &ParamValue);

    // Fetches the source from the server's store and writes it over the
    // destination once its publisher's signature is verified. Any failure
    // escapes with its text and leaves an existing destination as it was;
    // a missing folder fails.
    // With vrn::FileSync::Later the bytes reach the disk only with a later
    // flush of the file system, which the update step makes once for all
    // its files before it records their versions.
    void DownloadServerFile(const QString &source, const QString &destination, vrn::FileSync sync);
    void DownloadServerFile(const QString &source, const QString &destination);
    // The update step of the sign-in: brings the files of the download list
    // up to date, then fetches the missing run-time packages; the list is
    // closed at the end. Public for the benchmark that times it alone.
    void UpdateProgramFiles();
    // The Windows directory (code 10) or the system directory (11) under
    // drive C, without a trailing separator.
    QString GetWinSysDirectory(int code) const;

    TFMain *MainWindow() const { return FMain; }

    // Company and language in use, the header colour map, and the server
    // override of Config.ini.
    QString FCompCD;
    QString FLangCD;
    QString FHeaderColor;
    QString FHost;
    QString FPort;

    TLitePanel *PnlHeader = nullptr;
    TImageBox *ImgHeaderIcon = nullptr;
    TLiteButton *BtnSetting = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlLogin = nullptr;
    TImageBox *LoginImage = nullptr;
    TLiteLabel *LblTestPgm = nullptr;
    vrn::DateEdit *EdtLoginDT = nullptr;
    vrn::ImageComboBox *CmbCompCD = nullptr;
    vrn::TextEdit *EdtUserID = nullptr;
    vrn::TextEdit *EdtPassword = nullptr;
    TLiteButton *BtnLogin = nullptr;
    TLiteButton *BtnSave = nullptr;
    TLiteLabel *LblSaveID = nullptr;
    TLitePanel *PnlStatusBar = nullptr;
    TLiteLabel *LblDownloadFile = nullptr;
    vrn::ProgressBar *ProgressBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateControls();
    void FormCreate();
    void LoadCompanyList();
    void EdtUserIDKeyPress(QObject *Sender, QChar &Key);
    void BtnCloseClick();
    void BtnSaveClick();
    // PnlLogin is disabled exactly while a sign-in runs; the header buttons
    // and a second click do nothing then.
    bool SignInInProgress() const;
    bool StagedExecutableExists() const;

    TFMain *FMain;
    // Set when the remembered user ID is filled in, so that the first
    // showing puts the focus on the password.
    bool FFocusPassword = false;
};
