#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class TLiteButton;
class TLiteLabel;
class TLitePanel;

namespace vrn::common {

enum MessageKind { mkNotice = 0, mkError = 1, mkQuestion = 2, mkInformation = 3 };

// Results as the system's dialogs return them.
inline constexpr int mrOk = 1;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// The modal message of ShowMsg: a header captioned for the kind, the kind's
// icon, the text word-wrapped, OK (Yes and No for a question) and, when the
// detail says more than the text, a toggle that unfolds it read-only. Enter
// answers the default button (OK, Yes), Esc closes (OK, No).
class MessageDialog : public QDialog
{
    Q_OBJECT
public:
    // Texts in the user's language.
    struct Texts
    {
        QString caption;
        QString ok;
        QString yes;
        QString no;
        QString detail;
    };

    // Sized to the text and centred on the parent, or on the screen without
    // one.
    MessageDialog(const QString &text, int kind, const QString &detail, const Texts &texts,
                  QWidget *parent = nullptr);
    ~MessageDialog() override;

    int defaultResult() const;
    int escapeResult() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDetailShown(bool shown);
    TLiteButton *addButton(const QString &name, const QString &caption, int result);
    void applyLayout();
    void centre();

    int m_kind;
    QString m_text;
    TLitePanel *m_header = nullptr;
    QLabel *m_icon = nullptr;
    QScrollArea *m_textArea = nullptr;
    TLiteLabel *m_textLabel = nullptr;
    QList<TLiteButton *> m_buttons;
    TLiteButton *m_detailButton = nullptr;
    QPlainTextEdit *m_detail = nullptr;
    bool m_detailShown = false;
};

} // namespace vrn::common
