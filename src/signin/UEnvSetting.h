#pragma once

#include <QDialog>
#include <QString>

class TImageBox;
class TLiteButton;
class TLiteLabel;
class TLitePanel;

namespace vrn {
class ImageComboBox;
}

// The company and language settings, opened from the login window, which
// fills both lists before it shows the window. OK is Accepted, the close
// button Rejected.
class TFEnvSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TFEnvSetting(QWidget *owner = nullptr);
    ~TFEnvSetting() override;

    // Selects the company and the language of these values.
    void Init(const QString &CompCD, const QString &LangCD);

    TLitePanel *PnlHeader = nullptr;
    TImageBox *Image1 = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlBody = nullptr;
    TLiteLabel *LblCompCD = nullptr;
    vrn::ImageComboBox *CmbCompCD = nullptr;
    TLiteLabel *LblLangCD = nullptr;
    vrn::ImageComboBox *CmbLangCD = nullptr;
    TLiteButton *BtnLogin = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
