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
class TextEdit;
}

// The forced password change: the user types the current password and the
// new one twice, and the server checks and stores it. It always ends with
// Rejected, as its close button does; the sign-in is never completed here.
class TFChgPass : public QDialog
{
    Q_OBJECT
public:
    TFChgPass(TFMain *mainWindow, QWidget *owner);
    ~TFChgPass() override;

    // Saves the new password. A refusal of the server escapes and leaves
    // the window open with its entries.
    void BtnSaveClick();

    // The company of the sign-in.
    QString FCompCD;

    TLitePanel *PnlHeader = nullptr;
    TImageBox *ImgHeaderIcon = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlBody = nullptr;
    TLitePanel *PnlTitle = nullptr;
    TLiteButton *BtnSave = nullptr;
    TLitePanel *PnlTitle1 = nullptr;
    TLiteLabel *LblUSERID1 = nullptr;
    TLiteLabel *LblUSERID = nullptr;
    TLiteLabel *LblUSERNM = nullptr;
    TLitePanel *PnlTitle2 = nullptr;
    TLiteLabel *LblCURRPWD = nullptr;
    vrn::TextEdit *EdtCURRPWD = nullptr;
    TLiteLabel *LblNEWPWD = nullptr;
    vrn::TextEdit *EdtNEWPWD = nullptr;
    TLiteLabel *LblNEWPWDCFM = nullptr;
    vrn::TextEdit *EdtNEWPWDCFM = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the procedure through ExecProc, opening the main window's
    // connection when it is closed and closing it again only then.
    void ExecServerProc(const QString &ProcName, const QString &ParamValue);
    void EdtCURRPWDKeyPress(QObject *Sender, QChar &Key);

    TFMain *FMain;
};
