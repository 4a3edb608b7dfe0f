#include "MessageBox.h"

#include "ModalRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vrn {

namespace {

QMutex hookMutex;
MessageBoxHook &currentHook()
{
    static MessageBoxHook hook;
    return hook;
}

// The text box grows to this size, then wraps and scrolls.
constexpr int maxTextWidth = 560;
constexpr int minTextWidth = 200;
constexpr int maxTextHeight = 480;

QStyle::StandardPixmap toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return QStyle::SP_MessageBoxCritical;
    case MsgIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgIcon::Information: return QStyle::SP_MessageBoxInformation;
    case MsgIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MsgIcon::None: break;
    }
    return QStyle::SP_CustomBase;
}

QDialogButtonBox::StandardButtons toQt(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    case MsgButtons::YesNo: return QDialogButtonBox::Yes | QDialogButtonBox::No;
    case MsgButtons::YesNoCancel: return QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
    case MsgButtons::Ok: break;
    }
    return QDialogButtonBox::Ok;
}

// The answer of a box closed by Esc or by the window system.
MsgResult escapeResult(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgResult::Cancel;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::Ok: break;
    }
    return MsgResult::Ok;
}

MsgResult fromQt(int button, MsgButtons buttons)
{
    switch (button) {
    case QDialogButtonBox::Yes: return MsgResult::Yes;
    case QDialogButtonBox::No: return MsgResult::No;
    case QDialogButtonBox::Cancel: return MsgResult::Cancel;
    case QDialogButtonBox::Ok: return MsgResult::Ok;
    default: return escapeResult(buttons);
    }
}

// Server texts separate their lines with CR.
QString withLineFeeds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Sizes the text box to its text: as wide as its longest line up to
// maxTextWidth, as tall as the wrapped text up to what the screen leaves
// beside the rest of the box; a taller text scrolls.
void fitTextBox(QDialog &box, QPlainTextEdit &view)
{
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);

    QTextDocument measure;
    measure.setDefaultFont(view.font());
    measure.setDocumentMargin(view.document()->documentMargin());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure.setDefaultTextOption(wrap);
    measure.setPlainText(view.toPlainText());
    const int widest = std::max(minTextWidth, std::min(maxTextWidth, available.width() * 2 / 3));
    measure.setTextWidth(widest);
    const int width = std::clamp(int(std::ceil(measure.idealWidth())), minTextWidth, widest);
    measure.setTextWidth(width);
    // A pixel or two that the edit's own layout may need beyond the measure.
    const int height = int(std::ceil(measure.size().height())) + 2;

    view.setFixedSize(width, view.fontMetrics().lineSpacing());
    const QStyle *style = box.style();
    const int frame = style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int besideText = box.sizeHint().height() - view.height() + frame;
    const int tallest = std::max(3 * view.fontMetrics().lineSpacing(),
                                 std::min(maxTextHeight, available.height() - besideText));
    if (height <= tallest) {
        view.setFixedSize(width, height);
        return;
    }
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setFixedSize(width + view.verticalScrollBar()->sizeHint().width(), tallest);
}

} // namespace

QString cutMessageText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype end = std::max<qsizetype>(maxChars, 0);
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("\u2026\n")
        + QCoreApplication::translate("vrn::MessageBox", "(%1 more characters not shown)").arg(text.size() - end);
}

MsgResult showMessageBox(const QString &text, const QString &caption, MsgIcon icon,
                         MsgButtons buttons, QWidget *parent)
{
    MessageBoxHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = currentHook();
    }
    if (hook)
        return hook(MessageBoxRequest{text, caption, icon, buttons});

    QDialog box(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(caption);
    auto *body = new QHBoxLayout;
    body->setSpacing(box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) * 2);
    if (icon != MsgIcon::None) {
        auto *image = new QLabel(&box);
        image->setObjectName(QStringLiteral("ImgIcon"));
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        image->setPixmap(box.style()->standardIcon(toQt(icon), nullptr, &box).pixmap(size, size));
        body->addWidget(image, 0, Qt::AlignTop);
    }
    // Texts come from servers and proxies: a plain text view shows markup as
    // it is, so nothing in it becomes a link or loads an image.
    auto *view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("MemText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    view->setPalette(palette);
    view->setPlainText(withLineFeeds(cutMessageText(text)));
    body->addWidget(view, 1);

    auto *answers = new QDialogButtonBox(toQt(buttons), &box);
    QObject::connect(answers, &QDialogButtonBox::clicked, &box,
                     [&box, answers](QAbstractButton *button) { box.done(answers->standardButton(button)); });
    auto *layout = new QVBoxLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(body);
    layout->addWidget(answers);
    fitTextBox(box, *view);

    // Through the modal run, so that a screenshot can be taken of the real box.
    return fromQt(runModal(&box), buttons);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    QMutexLocker lock(&hookMutex);
    MessageBoxHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace vrn
