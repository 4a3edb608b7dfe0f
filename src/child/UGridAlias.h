#pragma once

#include <QDialog>

class QChar;
class QLabel;
class QObject;
class TLiteButton;
class TLiteLabel;
class TLitePanel;
class TFMain;

namespace vrn {
class TextEdit;
}

// Asks for the alias under which a grid layout is saved. Ends with 1 (OK)
// once the alias is not empty, spaces counting as text, or with 2 (cancel)
// from its close button.
class TFGridAlias : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancel = 2;

    // Centred on the main window, whose common services show its message.
    TFGridAlias(QWidget *owner, TFMain *mainWindow);
    ~TFGridAlias() override;

    void BtnOKClick();
    void BtnCloseClick();
    void EdtGridAliasKeyPress(QObject *Sender, QChar &Key);

    TLitePanel *PnlHeader = nullptr;
    QLabel *ImgHeaderIcon = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlLock = nullptr;
    TLiteLabel *LblMessage = nullptr;
    TLiteLabel *LblGridAlias = nullptr;
    vrn::TextEdit *EdtGridAlias = nullptr;
    TLiteButton *BtnOK = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFMain *FMain;
};
