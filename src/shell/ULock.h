#pragma once

#include "UUnlockSecret.h"

#include <QDialog>

class ICommon;
class QChar;
class QLabel;
class TLiteButton;
class TLiteLabel;
class TLitePanel;

namespace vrn {
class TextEdit;
}

// The lock window: asks for the signed-in user's password before the work
// behind it can go on. Only the right password closes it; every other way
// of closing is refused.
class TFLock : public QDialog
{
    Q_OBJECT
public:
    // Centred on the owner, the main window.
    TFLock(QWidget *owner, ICommon *common, const TUnlockSecret &secret);
    ~TFLock() override;

    // Unlocks on the right password; the wrong one is reported and the
    // window stays.
    void BtnOKClick();
    // Ends the lock without a password, for a program that is closing.
    void Release();

    // 1 once the window may close.
    int Tag = 0;

    TLitePanel *PnlHeader = nullptr;
    QLabel *ImgHeaderIcon = nullptr;
    TLitePanel *PnlLock = nullptr;
    QLabel *Image1 = nullptr;
    TLiteLabel *LblLock = nullptr;
    TLiteLabel *LblPASSWD = nullptr;
    vrn::TextEdit *EdtPASSWD = nullptr;
    TLiteButton *BtnOK = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void EdtPASSWDKeyPress(QChar &Key);

    ICommon *FCommon;
    const TUnlockSecret FSecret;
};
