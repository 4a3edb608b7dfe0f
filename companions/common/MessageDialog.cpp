/*
 * Builds and runs a frameless modal message box from lite controls and answers with one of the mr
 * results. The constructor normalises the text, creates the controls, and only then sizes and
 * centres the dialog. Geometry comes from layoutMessage, which measures the text through a
 * callback; applyLayout hands its rectangles to the controls, both at the start and whenever the
 * detail toggle changes m_detailShown. Enter and Esc end the dialog with results that depend on
 * the kind, and the header stands in for a title bar when the window is dragged.
 */
#include "MessageDialog.h"

#include "Glyphs.h"
#include "MessageLayout.h"

// LiteButton.h keeps its image list in a QPointer, which needs the full type.
#include <QAbstractItemModel>

#include <LiteButton.h>
#include <LiteLabel.h>
#include <LitePanel.h>
#include <MessageBox.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

namespace vrn::common {

namespace {

// A TColor holds its bytes as blue, green, red, so each value reads backwards against the usual
// notation beside it.
constexpr LiteUtils::TColor headerColor = 0x9A572B;  // #2B579A
constexpr LiteUtils::TColor buttonFrame = 0xD0D0D0;  // #D0D0D0
constexpr LiteUtils::TColor pressedFace = 0xE7E7F9;  // #F9E7E7
constexpr LiteUtils::TColor pressedFrame = 0x5B55E4; // #E4555B

// Server texts separate their lines with CR; Qt breaks lines at LF only.
QString withLineFeeds(QString text)
{
    // The pairs must go first: with single CRs replaced before them, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// A caption shows "&" as a mnemonic mark; message text shows it as it is.
QString plainCaption(QString text)
{
    return text.replace(u'&', QLatin1String("&&"));
}

// Flags for measuring the text in applyLayout; they have to wrap as the label does, or the
// measured height no longer fits what is painted.
constexpr int textFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

// The detail scrolls in its own box, so it may say more than the text.
constexpr qsizetype detailLimit = 10 * vrn::messageTextLimit;

} // namespace

MessageDialog::MessageDialog(const QString &text, int kind, const QString &detail, const Texts &texts,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_kind(kind)
    , m_text(withLineFeeds(vrn::cutMessageText(text)))
{
    setObjectName(QStringLiteral("FMessage"));
    setWindowTitle(texts.caption);
    setModal(true);
    QFont dialogFont(QStringLiteral("맑은 고딕"));
    dialogFont.setPixelSize(13);
    setFont(dialogFont);

    m_header = new TLitePanel(this);
    m_header->setObjectName(QStringLiteral("PnlHeader"));
    m_header->SetColor(headerColor);
    m_header->SetColorEnd(headerColor);
    m_header->SetColorFrame(headerColor);
    m_header->SetBevelEdges({});
    m_header->SetFontColor(LiteUtils::clWhite);
    m_header->SetAlignment(LiteUtils::taLeftJustify);
    m_header->SetCaption(QStringLiteral("  ") + plainCaption(texts.caption));
    QFont headerFont = dialogFont;
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    // The window has no frame of its own, so eventFilter turns a press on this panel into a window
    // move.
    m_header->installEventFilter(this);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ImgIcon"));
    m_icon->setPixmap(QPixmap::fromImage(messageIcon(kind, MessageLayout::IconSize)));

    m_textArea = new QScrollArea(this);
    m_textArea->setObjectName(QStringLiteral("ScrText"));
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // applyLayout sizes the label itself, so the scroll area must not resize it.
    m_textArea->setWidgetResizable(false);
    m_textArea->viewport()->setAutoFillBackground(false);
    m_textLabel = new TLiteLabel;
    m_textLabel->setObjectName(QStringLiteral("LblText"));
    m_textLabel->SetTransparent(true);
    m_textLabel->SetBevelEdges({});
    // No inset around the caption, so the label wraps where the dialog measured.
    m_textLabel->SetBevelWidth(0);
    m_textLabel->SetSpacing(0);
    m_textLabel->SetVerticalAlignment(LiteUtils::taAlignTop);
    m_textLabel->SetWordWrap(true);
    m_textLabel->SetFontColor(LiteUtils::clBlack);
    // Only the caption gets doubled ampersands. m_text keeps single ones, because applyLayout
    // measures it as it will be seen: "A & B" is five characters wide, not six.
    m_textLabel->SetCaption(plainCaption(m_text));
    m_textArea->setWidget(m_textLabel);
    // The scroll area paints its widget's background; the dialog's white shows.
    m_textLabel->setAutoFillBackground(false);

    // Every kind other than mkQuestion gets the single OK button. The default answer comes first
    // in the list, which the frame colour set below relies on.
    if (kind == mkQuestion) {
        m_buttons = {addButton(QStringLiteral("BtnYes"), texts.yes, mrYes),
                     addButton(QStringLiteral("BtnNo"), texts.no, mrNo)};
    } else {
        m_buttons = {addButton(QStringLiteral("BtnOK"), texts.ok, mrOk)};
    }
    m_buttons.first()->SetColorFrame(headerColor);

    const QString detailText = withLineFeeds(vrn::cutMessageText(detail, detailLimit));
    // A detail that is blank or differs from the text only in outer white space gets no toggle:
    // "Saved\r\n" beside "Saved" adds nothing. m_detailButton and m_detail then both stay null,
    // which setDetailShown and applyLayout allow for.
    if (!detailText.trimmed().isEmpty() && detailText.trimmed() != m_text.trimmed()) {
        m_detailButton = addButton(QStringLiteral("BtnDetail"), texts.detail, 0);
        // A toggle: it stays down while the detail is unfolded.
        m_detailButton->SetGroupIndex(1);
        m_detailButton->SetAllowAllUp(true);
        connect(m_detailButton, &TLiteButton::OnClick, this, [this] { setDetailShown(!m_detailShown); });
        m_detail = new QPlainTextEdit(this);
        m_detail->setObjectName(QStringLiteral("MemDetail"));
        m_detail->setReadOnly(true);
        m_detail->setPlainText(detailText);
        m_detail->hide();
    }

    // Needs all controls in place, since it counts the buttons and checks for a detail; centring
    // in turn needs the final size.
    applyLayout();
    centre();
}

MessageDialog::~MessageDialog() = default;

TLiteButton *MessageDialog::addButton(const QString &name, const QString &caption, int result)
{
    auto *button = new TLiteButton(this);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->SetModalResult(result);
    button->SetColor(LiteUtils::clWhite);
    button->SetColorEnd(LiteUtils::clWhite);
    button->SetColorFrame(buttonFrame);
    button->SetOverColor(LiteUtils::clWhite);
    button->SetOverColorEnd(LiteUtils::clWhite);
    button->SetOverColorFrame(pressedFrame);
    button->SetDownColor(pressedFace);
    button->SetDownColorEnd(pressedFace);
    button->SetDownColorFrame(pressedFrame);
    button->SetFontColor(LiteUtils::clBlack);
    button->SetFontDownColor(LiteUtils::clBlack);
    button->SetFontOverColor(LiteUtils::clBlack);
    button->SetAlignment(LiteUtils::taCenter);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Tests the kind just as the constructor does when it picks the buttons, so the result belongs to
// a button on show.
int MessageDialog::defaultResult() const
{
    return m_kind == mkQuestion ? mrYes : mrOk;
}

int MessageDialog::escapeResult() const
{
    return m_kind == mkQuestion ? mrNo : mrOk;
}

// The flag has to change before the layout runs, which reads it. The dialog is not centred again,
// so it unfolds from where the user has moved it.
void MessageDialog::setDetailShown(bool shown)
{
    if (!m_detail || shown == m_detailShown)
        return;
    m_detailShown = shown;
    m_detailButton->SetDown(shown);
    applyLayout();
}

void MessageDialog::applyLayout()
{
    const QFontMetrics metrics(m_textLabel->font());
    const QString &text = m_text;
    // Falls back to the primary screen, and with no screen at all the height is left unlimited.
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const MessageLayout layout = layoutMessage(
        [&metrics, &text](int width) {
            // The huge height leaves only the width as a limit, so the text reports its full
            // wrapped height.
            return metrics.boundingRect(QRect(0, 0, width, 1 << 20), textFlags, text).size();
        },
        int(m_buttons.size()), m_detail != nullptr, m_detailShown,
        shownOn ? shownOn->availableGeometry().height() : std::numeric_limits<int>::max());

    setFixedSize(layout.size);
    m_header->setGeometry(layout.header);
    m_icon->setGeometry(layout.icon);
    m_textArea->setGeometry(layout.text);
    m_textArea->setVerticalScrollBarPolicy(layout.textContent.height() > layout.text.height() ? Qt::ScrollBarAsNeeded
                                                                                              : Qt::ScrollBarAlwaysOff);
    // The label is at least as tall as its area: content of 900 in an area of 600 gives 900 and
    // scrolls, content of 40 in an area of 60 gives 60.
    m_textLabel->resize(layout.text.width(), std::max(layout.textContent.height(), layout.text.height()));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setGeometry(layout.buttons.at(i));
    if (m_detail) {
        m_detailButton->setGeometry(layout.detailButton);
        m_detail->setGeometry(layout.detail);
        m_detail->setVisible(m_detailShown);
    }
}

void MessageDialog::centre()
{
    QRect area;
    if (QWidget *owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Lines up the two centres: an owner frame of 1000 x 800 at 0,0 has its centre at 499,399, a
    // dialog of 400 x 200 at 199,99, so it moves to 300,300.
    if (area.isValid())
        move(area.center() - rect().center());
}

bool MessageDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The window handle is null until the native window exists. A press that starts a move is
    // consumed here.
    if (watched == m_header && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is handled here because QDialog would reject with 0, which is none of the mr results.
    switch (event->key()) {
    case Qt::Key_Escape:
        done(escapeResult());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(defaultResult());
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void MessageDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(LiteUtils::ToQColor(headerColor));
    // The outline pen paints one pixel beyond the rectangle's width and height, so without the
    // shrink the right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vrn::common
