/*
 * Builds a small frameless window that lives for one notice. The constructor lays out a heading
 * and three hidden lines on a panel; the creator then sets captions, hooks up handlers with
 * SetOnClick and shows the lines it needs. Mouse releases on the labels arrive in eventFilter,
 * which looks up the handler by label. The window paints its own border and closes as soon as it
 * is deactivated.
 */
#include "UPopup.h"

#include "LiteLabel.h"
#include "LitePanel.h"
#include "LiteUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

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
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint)
    , FOwner(AOwner)
{
    setObjectName(QStringLiteral("FPopup"));
    // Closing deletes the object, so whoever keeps a pointer beyond that needs a guarded one such
    // as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont design(QStringLiteral("Arial"));
    design.setPixelSize(12);
    setFont(design);
    resize(kDesignClient + QSize(2, 2));

    auto *frame = new QVBoxLayout(this);
    // The one-pixel margin keeps the panel off the border that paintEvent draws.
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
    // Takes up the spare height, so the shown lines stay packed at the top; hidden labels take no
    // room in the layout.
    lines->addStretch(1);
    // Hidden explicitly, because showing the popup would otherwise show its child labels as well.
    for (TLiteLabel *label : {LblMsg, LblAlm, LblAnn})
        label->hide();
}

TFPopup::~TFPopup() = default;

// Needs PnlPopup to exist already. The name matters beyond this class, since the click handler
// tells the labels apart by it.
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
    label->installEventFilter(this);
    return label;
}

void TFPopup::SetOnClick(TLiteLabel *ALabel, std::function<void(QObject *)> AHandler)
{
    // A second handler for the same label replaces the first.
    FOnClick.insert(ALabel, std::move(AHandler));
    ALabel->setCursor(Qt::PointingHandCursor);
}

bool TFPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    auto *label = qobject_cast<QWidget *>(watched);
    const auto handler = FOnClick.constFind(watched);
    // The release must fall inside the label, so a press that is dragged off before letting go
    // does not count as a click.
    if (mouse->button() != Qt::LeftButton || !label || !label->rect().contains(mouse->position().toPoint())
        || handler == FOnClick.constEnd())
        return false;
    // The handler may take the activation away, which frees the popup once
    // this event is done; the copy outlives that.
    const std::function<void(QObject *)> run = handler.value();
    run(watched);
    // Keeps the release from the label itself, which may be about to go.
    return true;
}

// The main window draws its own frame the same whether or not it is
// active, so it needs no word of the popup's activation. Losing the
// activation ends the popup.
bool TFPopup::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate)
        close();
    return handled;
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
