#pragma once

#include "vrnplatform_export.h"

#include <QLineEdit>

#include <functional>

class QKeyEvent;
class QValidator;

namespace vrn {

enum class CharCase { Normal, Upper, Lower };

// The single-line text editor of the windows: maximum length (QLineEdit's
// own), letter case, password echo, centred text, input method on or off,
// and a key-press hook that sees each typed character first.
class VRNPLATFORM_EXPORT TextEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Called for every character key before the edit takes it; Enter comes
    // as '\r'. Setting the key to a null QChar swallows it.
    using KeyPressHandler = std::function<void(QObject *sender, QChar &key)>;

    explicit TextEdit(QWidget *parent = nullptr);
    ~TextEdit() override;

    CharCase charCase() const { return m_charCase; }
    // Typed and pasted letters are turned to this case.
    void setCharCase(CharCase value);
    bool passwordEcho() const;
    void setPasswordEcho(bool value);
    void setCentred(bool value);
    bool inputMethodEnabled() const;
    void setInputMethodEnabled(bool value);
    void setOnKeyPress(KeyPressHandler handler) { m_onKeyPress = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyInputMethod();

    CharCase m_charCase = CharCase::Normal;
    QValidator *m_caseValidator = nullptr;
    bool m_inputMethodEnabled = true;
    KeyPressHandler m_onKeyPress;
};

} // namespace vrn
