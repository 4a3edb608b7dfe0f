#include "UPopup.h"

#include "LiteLabel.h"
#include "LitePanel.h"
#include "LiteUtils.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

using namespace LiteUtils;

namespace {

// The size inside the border; one pixel on each side makes the window 240 by 120.
constexpr QSize kDesignClient(238, 118);
constexpr int kLabelHeight = 21;
constexpr int kLabelMargin = 5;
// RGB #FFFFE1 as $00BBGGRR.
constexpr TColor kPopupColor = 0x00E1FFFF;
// Carries no alpha part, but a QColor made from a QRgb ignores alpha and is opaque.
constexpr QRgb kBorderColor = 0xA0A0A0;

} // namespace

TFPopup::TFPopup(QWidget *AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , FOwner(AOwner)
    , FHandBack(QGuiApplication::focusWindow())
{
    setObjectName(QStringLiteral("FPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Presses on any window, a modal one's included: the popup has no
    // activation to lose that would tell it of them.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TFPopup::FocusWindowChanged);
    QFont design(QStringLiteral("Arial"));
    design.setPixelSize(12);
    setFont(design);
    resize(kDesignClient + QSize(2, 2));

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->setSpacing(0);
    PnlPopup = new TLitePanel(this);
    PnlPopup->setObjectName(QStringLiteral("PnlPopup"));
    PnlPopup->SetShowCaption(false);
    PnlPopup->SetBevelEdges({});
    PnlPopup->SetColor(kPopupColor);
    PnlPopup->SetColorEnd(kPopupColor);
    frame->addWidget(PnlPopup);

    auto *lines = new QVBoxLayout(PnlPopup);
    lines->setContentsMargins(kLabelMargin, 0, kLabelMargin, 0);
    lines->setSpacing(0);
    LblNotice = NewLabel("LblNotice", "Notice");
    LblMsg = NewLabel("LblMsg", "Message");
    LblAlm = NewLabel("LblAlm", "Alarm");
    LblAnn = NewLabel("LblAnn", "Announce");
    for (TLiteLabel *label : {LblNotice, LblMsg, LblAlm, LblAnn})
        lines->addWidget(label);
    lines->addStretch(1);
    for (TLiteLabel *label : {LblMsg, LblAlm, LblAnn})
        label->hide();
}

TFPopup::~TFPopup() = default;

TLiteLabel *TFPopup::NewLabel(const char *name, const char *caption)
{
    auto *label = new TLiteLabel(PnlPopup);
    label->setObjectName(QLatin1String(name));
    label->SetAutoSize(false);
    label->SetTransparent(true);
    label->SetBevelEdges({});
    label->SetAlignment(taLeftJustify);
    label->SetCaption(QLatin1String(caption));
    label->setFixedHeight(kLabelHeight);
    return label;
}

void TFPopup::SetOnClick(TLiteLabel *ALabel, std::function<void(QObject *)> AHandler)
{
    // A second handler for the same label replaces the first.
    FOnClick.insert(ALabel, std::move(AHandler));
    ALabel->setCursor(Qt::PointingHandCursor);
}

// A window system that activates every window shown (or ignores the
// hints) gets the activation handed back at once.
bool TFPopup::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && FHandBack)
        FHandBack->requestActivate();
    return QWidget::event(event);
}

bool TFPopup::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Each press reaches the window first, then the widget under it.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() != this)
            close();
        return false;
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    auto *label = qobject_cast<QWidget *>(watched);
    const auto handler = FOnClick.constFind(watched);
    if (mouse->button() != Qt::LeftButton || !label || !label->rect().contains(mouse->position().toPoint())
        || handler == FOnClick.constEnd())
        return false;
    // Closed first: the handler may open a program and let events in
    // meanwhile; the popup is freed only once this event is done, and the
    // copy of the handler outlives it all the same.
    const std::function<void(QObject *)> run = handler.value();
    close();
    run(watched);
    return true;
}

// The owner or the window that had the activation taking it (back) leaves
// the popup; any other window of the program taking it, a dialog say, ends
// it. None (the program left for another) leaves it too.
void TFPopup::FocusWindowChanged(QWindow *window)
{
    if (!window || window == windowHandle() || window == FHandBack)
        return;
    if (FOwner && window == FOwner->window()->windowHandle())
        return;
    close();
}

void TFPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(kBorderColor));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size. For
    // a 240 by 120 window the rectangle is therefore 239 by 119, which puts those edges on the
    // last visible column and row.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
