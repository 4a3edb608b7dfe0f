#include "TextEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QValidator>

namespace vrn {

namespace {

// Turns letters to one case as they enter the edit, typed, pasted or set;
// QLineEdit keeps the cursor where the validator leaves it.
class CaseValidator : public QValidator
{
public:
    CaseValidator(CharCase charCase, QObject *parent)
        : QValidator(parent)
        , m_charCase(charCase)
    {
    }

    State validate(QString &input, int &) const override
    {
        input = m_charCase == CharCase::Upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    CharCase m_charCase;
};

} // namespace

TextEdit::TextEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

TextEdit::~TextEdit() = default;

void TextEdit::setCharCase(CharCase value)
{
    if (value == m_charCase)
        return;
    m_charCase = value;
    setValidator(nullptr);
    delete m_caseValidator;
    m_caseValidator = nullptr;
    if (value == CharCase::Normal)
        return;
    m_caseValidator = new CaseValidator(value, this);
    setValidator(m_caseValidator);
    // The text already there follows the new case too; QLineEdit validates
    // only text that changes.
    const int cursor = cursorPosition();
    setText(value == CharCase::Upper ? text().toUpper() : text().toLower());
    setCursorPosition(cursor);
}

bool TextEdit::passwordEcho() const
{
    return echoMode() == QLineEdit::Password;
}

void TextEdit::setPasswordEcho(bool value)
{
    setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
    applyInputMethod();
}

void TextEdit::setCentred(bool value)
{
    setAlignment(value ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

bool TextEdit::inputMethodEnabled() const
{
    return m_inputMethodEnabled;
}

void TextEdit::setInputMethodEnabled(bool value)
{
    m_inputMethodEnabled = value;
    applyInputMethod();
}

// QLineEdit switches the input method back on itself when the echo mode or
// the read-only state changes; the setting made here wins.
void TextEdit::applyInputMethod()
{
    const bool enabled = m_inputMethodEnabled && !passwordEcho() && !isReadOnly();
    setAttribute(Qt::WA_InputMethodEnabled, enabled);
    Qt::InputMethodHints hints = inputMethodHints();
    hints.setFlag(Qt::ImhLatinOnly, !m_inputMethodEnabled);
    hints.setFlag(Qt::ImhNoPredictiveText, !m_inputMethodEnabled);
    setInputMethodHints(hints);
}

void TextEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        applyInputMethod();
}

void TextEdit::keyPressEvent(QKeyEvent *event)
{
    if (!m_onKeyPress || event->text().isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QChar typed = enter ? QChar(u'\r') : event->text().at(0);
    QChar key = typed;
    m_onKeyPress(this, key);
    if (key.isNull()) {
        event->accept();
        return;
    }
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!isReadOnly() && key.isPrint())
        insert(QString(key));
}

} // namespace vrn
