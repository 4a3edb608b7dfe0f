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
    // The value selected in the box; the value given to Init while the box
    // shows none (an empty list, or a code that is not in it), so that OK
    // never writes a choice the user did not see.
    QString CompCD() const;
    QString LangCD() const;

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

private:
    QString FInitCompCD = QStringLiteral("10");
    QString FInitLangCD = QStringLiteral("1");
};
