#include "LitePanel.h"

#include "Exception.h"

#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMargins>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

using namespace LiteUtils;

namespace {

constexpr int XSign[8] = {1, -1, 1, -1, 1, 1, -1, -1};
constexpr int YSign[8] = {1, 1, -1, -1, 1, -1, 1, -1};
constexpr int YOff[8] = {0, 0, -1, -1, 0, 0, 0, 0};
constexpr int XOff[8] = {0, 0, 0, 0, 0, 0, -1, -1};

// Align and margins are read by name so that any widget, ours or not, can
// take part through declared or dynamic properties.
TAlign childAlign(const QWidget *child)
{
    const QVariant value = child->property("Align");
    return value.isValid() ? TAlign(value.toInt()) : alNone;
}

QMargins childMargins(const QWidget *child)
{
    if (!child->property("AlignWithMargins").toBool())
        return {};
    const QVariant value = child->property("Margins");
    return value.canConvert<QMargins>() ? value.value<QMargins>() : QMargins();
}

QRect outerBox(const QWidget *child)
{
    return child->geometry().marginsAdded(childMargins(child));
}

void placeOuter(QWidget *child, const QRect &outer)
{
    child->setGeometry(outer.marginsRemoved(childMargins(child)));
}

bool isLayoutProperty(const QByteArray &name)
{
    return name == "Align" || name == "AlignWithMargins" || name == "Margins";
}

struct Guard
{
    bool &flag;
    const bool previous;
    explicit Guard(bool &f) : flag(f), previous(f) { flag = true; }
    ~Guard() { flag = previous; }
};

} // namespace

TLitePanel::TLitePanel(QWidget *owner) : TLiteControl(owner)
{
    FExplicitSize = size();
}

TLitePanel::~TLitePanel() = default;

QList<QPoint> TLitePanel::FlowLayout(const TRect &l, TFlowStyle style, bool autoWrap, const QList<QSize> &outerSizes)
{
    const int s = style;
    QPoint p;
    switch (style) {
    case fsLeftRightTopBottom:
    case fsTopBottomLeftRight:
        p = {l.Left, l.Top};
        break;
    case fsRightLeftTopBottom:
    case fsTopBottomRightLeft:
        p = {l.Right, l.Top};
        break;
    case fsLeftRightBottomTop:
    case fsBottomTopLeftRight:
        p = {l.Left, l.Bottom};
        break;
    case fsRightLeftBottomTop:
    case fsBottomTopRightLeft:
        p = {l.Right, l.Bottom};
        break;
    }

    QList<QPoint> positions;
    int maxH = 0;
    int maxW = 0;
    for (const QSize &size : outerSizes) {
        const int w = size.width();
        const int h = size.height();
        switch (s) {
        case 0:
        case 2:
            if (maxH > 0 && p.x() + w >= l.Right && autoWrap) {
                p.ry() += YSign[s] * maxH;
                maxH = 0;
                p.rx() = l.Left;
            }
            break;
        case 1:
        case 3:
            p.rx() -= w;
            if (maxH > 0 && p.x() <= 0 && autoWrap) {
                p.ry() += YSign[s] * maxH;
                maxH = 0;
                p.rx() = l.Right - w;
            }
            break;
        case 4:
        case 6:
            if (maxW > 0 && p.y() + h >= l.Bottom && autoWrap) {
                p.rx() += XSign[s] * maxW;
                maxW = 0;
                p.ry() = l.Top;
            }
            break;
        default:
            p.ry() -= h;
            if (maxW > 0 && p.y() <= 0 && autoWrap) {
                p.rx() += XSign[s] * maxW;
                maxW = 0;
                p.ry() = l.Bottom - h;
            }
            break;
        }
        maxH = std::max(maxH, h);
        maxW = std::max(maxW, w);
        positions.append({p.x() + XOff[s] * w, p.y() + YOff[s] * h});
        if (s == 0 || s == 2)
            p.rx() += XSign[s] * w;
        else if (s == 4 || s == 6)
            p.ry() += YSign[s] * h;
    }
    return positions;
}

int TLitePanel::GetControlIndex(const QWidget *control) const
{
    return int(FControlList.indexOf(const_cast<QWidget *>(control)));
}

void TLitePanel::SetControlIndex(QWidget *control, int index)
{
    const int cur = GetControlIndex(control);
    if (cur < 0 || index == cur || index >= FControlList.size())
        return;
    if (index < 0)
        throw vrn::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    FControlList.move(cur, index);
    Realign();
}

void TLitePanel::Realign()
{
    AlignControls();
}

TRect TLitePanel::AdjustedClientRect() const
{
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone)
        inset += FAppearance.BevelWidth;
    if (FBevelInner != bvNone)
        inset += FAppearance.BevelWidth;
    const QMargins padding = contentsMargins();
    return {inset + padding.left(), inset + padding.top(), width() - inset - padding.right(),
            height() - inset - padding.bottom()};
}

void TLitePanel::AlignControls()
{
    if (FAligning)
        return;
    const Guard guard(FAligning);
    const TRect l = AdjustedClientRect();
    if (!FFlowPanelStyle) {
        AlignByAlign(l);
        return;
    }
    if (!FControlList.isEmpty())
        FlowControls(l);
    AdjustSize();
}

void TLitePanel::AlignByAlign(const TRect &layoutRect)
{
    TRect l = layoutRect;
    for (const TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (QWidget *child : FControlList) {
            if (child->isHidden() || childAlign(child) != kind)
                continue;
            const QRect outer = outerBox(child);
            switch (kind) {
            case alTop:
                placeOuter(child, QRect(l.Left, l.Top, l.Width(), outer.height()));
                l.Top += outer.height();
                break;
            case alBottom:
                placeOuter(child, QRect(l.Left, l.Bottom - outer.height(), l.Width(), outer.height()));
                l.Bottom -= outer.height();
                break;
            case alLeft:
                placeOuter(child, QRect(l.Left, l.Top, outer.width(), l.Height()));
                l.Left += outer.width();
                break;
            case alRight:
                placeOuter(child, QRect(l.Right - outer.width(), l.Top, outer.width(), l.Height()));
                l.Right -= outer.width();
                break;
            default:
                placeOuter(child, l.toQRect());
                break;
            }
        }
    }
}

void TLitePanel::FlowControls(TRect l)
{
    if (FAutoSize) {
        // A hidden panel has not seen its latest resize yet, and it never
        // sizes itself while hidden, so its size is the explicit one.
        const QSize explicitSize = testAttribute(Qt::WA_PendingResizeEvent) ? size() : FExplicitSize;
        l.Right = l.Left + explicitSize.width() - (width() - l.Width());
        l.Bottom = l.Top + explicitSize.height() - (height() - l.Height());
    }
    QList<QWidget *> placed;
    QList<QSize> sizes;
    for (QWidget *child : FControlList) {
        if (child->isHidden())
            continue;
        placed.append(child);
        sizes.append(outerBox(child).size());
    }
    const QList<QPoint> positions = FlowLayout(l, FFlowStyle, FAutoWrap, sizes);
    for (qsizetype i = 0; i < placed.size(); ++i)
        placeOuter(placed[i], QRect(positions[i], sizes[i]));
}

void TLitePanel::AdjustSize()
{
    if (!FAutoSize || !isVisible())
        return;
    int right = -1;
    int bottom = -1;
    for (const QWidget *child : FControlList) {
        if (child->isHidden())
            continue;
        const QRect outer = outerBox(child);
        right = std::max(right, outer.x() + outer.width());
        bottom = std::max(bottom, outer.y() + outer.height());
    }
    if (right < 0)
        return;
    const TRect l = AdjustedClientRect();
    const Guard guard(FAutoSizing);
    resize(right + width() - l.Right, bottom + height() - l.Bottom);
}

void TLitePanel::ControlListChanging(QObject *control, bool inserting)
{
    if (inserting && control->isWidgetType() && control->parent() == this) {
        auto *widget = static_cast<QWidget *>(control);
        if (!FControlList.contains(widget)) {
            FControlList.append(widget);
            widget->installEventFilter(this);
        }
    } else {
        FControlList.removeIf([control](QWidget *w) { return static_cast<QObject *>(w) == control; });
    }
    Realign();
}

bool TLitePanel::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    switch (e->type()) {
    case QEvent::ChildAdded:
        ControlListChanging(static_cast<QChildEvent *>(e)->child(), true);
        break;
    case QEvent::ChildRemoved:
        ControlListChanging(static_cast<QChildEvent *>(e)->child(), false);
        break;
    case QEvent::Show:
        // Only a showing panel sizes itself, so showing re-evaluates it.
        Realign();
        break;
    default:
        break;
    }
    return result;
}

bool TLitePanel::eventFilter(QObject *watched, QEvent *e)
{
    if (watched->parent() == this) {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Realign();
            break;
        case QEvent::DynamicPropertyChange:
            if (isLayoutProperty(static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName()))
                Realign();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TLitePanel::resizeEvent(QResizeEvent *e)
{
    if (!FAutoSizing)
        FExplicitSize = size();
    // A resize from outside wraps the flow within the new size, then the
    // panel fits itself around the result; its own fitting does not recurse.
    if (FAutoSize && FAutoWrap && !FAligning && !FAutoSizing) {
        FAutoSize = false;
        AlignControls();
        FAutoSize = true;
        AdjustSize();
    } else {
        AlignControls();
    }
    QWidget::resizeEvent(e);
}

void TLitePanel::paintEvent(QPaintEvent *)
{
    TLitePaint paint;
    paint.ParentImage = FTransparent;
    paint.Background = BackgroundPass(FAppearance, Color(), (FTransparent || FParentColor) ? Color() : FColorEnd,
                                      FColorFrame);
    paint.Background.Fill = !FTransparent;
    paint.TextColor = FontColor();
    paint.ShowCaption = FShowCaption;
    TGlyphRules rules;
    rules.PanelTopRows = true;
    const TCaptionLayout layout =
        LayoutCaption(font(), this, TRect{0, 0, width(), height()}, FCaption, FImage.size(), FAppearance, rules, 0);
    QPainter canvas(this);
    PaintControl(canvas, *this, paint, FImage, layout, FCaption, FAppearance.WordWrap);
}

void TLitePanel::SetBevelOuter(TBevelCut value)
{
    if (FBevelOuter == value)
        return;
    FBevelOuter = value;
    Realign();
    update();
}

void TLitePanel::SetBevelInner(TBevelCut value)
{
    if (FBevelInner == value)
        return;
    FBevelInner = value;
    Realign();
    update();
}

TColor TLitePanel::Color() const
{
    return FParentColor ? ParentColorOf(this) : FColor;
}

void TLitePanel::SetColor(TColor value)
{
    if (FColor == value && !FParentColor)
        return;
    FColor = value;
    FParentColor = false;
    for (QWidget *child : FControlList) {
        if (child->property("ParentColor").toBool())
            child->update();
    }
    update();
}

void TLitePanel::SetColorEnd(TColor value)
{
    const bool changed = FColorEnd != value || FParentColor;
    FColorEnd = value;
    SetParentColor(false);
    if (changed)
        update();
}

void TLitePanel::SetColorFrame(TColor value)
{
    if (FColorFrame == value)
        return;
    FColorFrame = value;
    update();
}

void TLitePanel::SetGlyph(const QImage &value)
{
    FImage = value;
    update();
}

void TLitePanel::SetParentColor(bool value)
{
    if (FParentColor == value)
        return;
    if (!value)
        FColor = ParentColorOf(this);
    FParentColor = value;
    update();
}

void TLitePanel::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    update();
}

void TLitePanel::SetWordWrap(bool value)
{
    if (FAppearance.WordWrap == value)
        return;
    FAppearance.WordWrap = value;
    update();
}

void TLitePanel::SetFlowPanelStyle(bool value)
{
    if (FFlowPanelStyle == value)
        return;
    FFlowPanelStyle = value;
    Realign();
}

void TLitePanel::SetAutoWrap(bool value)
{
    if (FAutoWrap == value)
        return;
    FAutoWrap = value;
    Realign();
}

void TLitePanel::SetFlowStyle(TFlowStyle value)
{
    if (FFlowStyle == value)
        return;
    FFlowStyle = value;
    Realign();
}

void TLitePanel::SetCaption(const QString &value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    update();
}

void TLitePanel::SetShowCaption(bool value)
{
    if (FShowCaption == value)
        return;
    FShowCaption = value;
    update();
}

void TLitePanel::SetBevelWidth(int value)
{
    if (FAppearance.BevelWidth == value)
        return;
    FAppearance.BevelWidth = value;
    Realign();
    update();
}

void TLitePanel::SetBorderWidth(int value)
{
    if (FBorderWidth == value)
        return;
    FBorderWidth = value;
    Realign();
    update();
}

void TLitePanel::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    Realign();
}

