#include "LiteButton.h"

#include "LitePanel.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>
#include <QTimer>

#include <algorithm>
#include <climits>

using namespace LiteUtils;

namespace {

template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Room the drop-down mark keeps free at the right of a right-pinned glyph.
constexpr int DropDownWidth = 8;

// A small downward triangle at the right, drawn aliased so that its nine
// pixels come out exactly: five on the row above the middle, three on the
// middle row, one below.
void paintDropDownMark(QPainter &canvas, const TRect &cr, TColor color)
{
    const int midY = cr.Top + (cr.Bottom - cr.Top) / 2;
    const QColor c = ToQColor(color);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(c, 0));
    canvas.setBrush(c);
    const QPoint points[3] = {{cr.Right - 8, midY - 1}, {cr.Right - 4, midY - 1}, {cr.Right - 6, midY + 1}};
    canvas.drawPolygon(points, 3);
    canvas.restore();
}

// An image list entry as a picture. An entry without alpha is a bitmap marked
// transparent: the colour of its bottom-left pixel becomes see-through.
QImage imageListPicture(const QVariant &value)
{
    QImage image;
    switch (value.typeId()) {
    case QMetaType::QImage:
        image = value.value<QImage>();
        break;
    case QMetaType::QPixmap:
        image = value.value<QPixmap>().toImage();
        break;
    case QMetaType::QIcon: {
        const QIcon icon = value.value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes();
        image = icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first()).toImage();
        break;
    }
    default:
        break;
    }
    if (image.isNull() || image.hasAlphaChannel())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = 0;
        }
    }
    return image;
}

} // namespace

TLiteButton::TLiteButton(QWidget *owner)
    : QWidget(owner)
    , FColors{clBtnFace, clBtnFace, clFrameDefault, clBtnFace, clBtnFace, clFrameDefault, clBtnFace,
              clBtnFace, clFrameDefault, clBtnFace, clBtnFace, clFrameDefault, clWindowText, clWindowText}
    , FTimer(new QTimer(this))
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 75, 25);
    FTimer->setInterval(int(FBlinkInterval));
    connect(FTimer, &QTimer::timeout, this, [this] { emit OnBlink(this); });
}

TLiteButton::~TLiteButton()
{
    FTimer->stop();
}

TLiteButton::TButtonState TLiteButton::PaintState(TButtonState state, bool enabled, bool down, int groupIndex)
{
    if (!enabled)
        return bsDisabled;
    if (state == bsDisabled)
        return down && groupIndex != 0 ? bsExclusive : bsUp;
    return state;
}

QRect TLiteButton::AutoSizeBounds(const QRect &bounds, QSize textSize, QSize glyphSize, int spacing, int bevelWidth,
                                  TAlignment effectiveAlignment)
{
    const int inset = 2 * (bevelWidth + spacing);
    const int width = textSize.width() + glyphSize.width() + spacing + inset;
    const int height = std::max(textSize.height(), glyphSize.height()) + inset;
    int x = bounds.x();
    if (effectiveAlignment == taRightJustify)
        x = bounds.x() + bounds.width() - width;
    return {x, bounds.y(), width, height};
}

TLiteButtonLook TLiteButton::Look(TButtonState state) const
{
    TLiteButtonLook look;
    int first = ciColor;
    switch (state) {
    case bsUp:
        if (FMouseInControl) {
            first = ciOverColor;
            look.TextColor = FColors[ciFontOverColor];
            look.Glyph = giGlyphOver;
        } else {
            look.TextColor = FFontColor;
            look.Glyph = giGlyph;
        }
        break;
    case bsDown:
    case bsExclusive:
        first = ciDownColor;
        look.TextColor = FColors[ciFontDownColor];
        look.Glyph = giGlyphDown;
        break;
    case bsDisabled:
        first = ciDisabledColor;
        look.TextColor = clBtnShadow;
        look.Glyph = giGlyphDisabled;
        break;
    }

    const bool hoverFill = FMouseInControl && FTransparent == tmNotFocused;
    const bool flat = FTransparent == tmAlways || hoverFill || FParentColor;
    TBackgroundPass &bg = look.Background;
    bg.StartColor = FColors[first];
    bg.EndColor = flat ? FColors[first] : FColors[first + 1];
    bg.FrameColor = FColors[first + 2];
    bg.Opacity = FOpacity;
    bg.GradientMode = FGradientMode;
    bg.BorderRadius = FBorderRadius;
    bg.Edges = FBevelEdges;
    bg.BevelWidth = FBevelWidth;
    bg.Fill = FTransparent == tmNone || hoverFill;
    switch (FFrameVisible) {
    case lfvAlways:
        bg.Frame = true;
        break;
    case lfvFocused:
        bg.Frame = state == bsDown || state == bsExclusive || (state == bsUp && FMouseInControl);
        break;
    case lfvNone:
        bg.Frame = false;
        break;
    }

    // A button that stays down as bsExclusive is not offset; only the held one is.
    look.PressOffset = state == bsDown ? FClickOffset : 0;
    return look;
}

TLiteButtonLayout TLiteButton::LayoutCaption(QSize glyphSize, int pressOffset) const
{
    const TRect cr = TRect::fromQRect(rect());
    const TRect text = CalcTextLayout(font(), this, cr, FCaption, CaptionFlags(FAlignment, FVerticalAlignment, FWordWrap));

    TLiteButtonLayout layout;
    TGlyphPass &pass = layout.Pass;
    pass.ClientRect = cr;
    pass.GlyphSize = glyphSize;
    pass.TextSize = QSize(text.Right, text.Bottom);
    pass.GlyphAlign = FGlyphAlign;
    pass.GlyphStretch = FGlyphStretch;
    pass.Spacing = FSpacing;
    pass.BevelWidth = FBevelWidth;
    pass.Alignment = FAlignment;
    pass.VerticalAlignment = FVerticalAlignment;
    pass.PressOffset = pressOffset;
    // The right- and bottom-pinned rows keep clear of the press offset and
    // of the drop-down mark, whatever the state.
    pass.Rules.ExtraRight = FClickOffset + (FDropDownButton ? DropDownWidth : 0);
    pass.Rules.ExtraBottom = FClickOffset;

    layout.Glyph = LayoutGlyph(pass, CaptionRect(cr, FBevelWidth, FSpacing));
    TRect &tr = layout.Glyph.CaptionRect;
    tr = {tr.Left + pressOffset, tr.Top + pressOffset, tr.Right + pressOffset, tr.Bottom + pressOffset};
    return layout;
}

void TLiteButton::SetColor(int index, TColor value)
{
    if (index >= 0 && index < ColorCount)
        FColors[index] = value;
    update();
}

void TLiteButton::SetGlyph(int index, const QImage &value)
{
    if (index >= 0 && index < GlyphCount)
        FGlyphs[index] = value;
    AdjustBounds();
    update();
}

void TLiteButton::Click()
{
    // A zero result is handed over too: it keeps a modal dialog open.
    if (auto *dialog = qobject_cast<QDialog *>(window())) {
        if (FModalResult != 0)
            dialog->done(FModalResult);
        else
            dialog->setResult(0);
    }
    emit OnClick(this);
}

void TLiteButton::AdjustBounds()
{
    if (!FAutoSize)
        return;
    const TRect text =
        CalcTextLayout(font(), nullptr, TRect::fromQRect(rect()), FCaption, CaptionFlags(FAlignment, FVerticalAlignment, FWordWrap));
    const TAlignment alignment = EffectiveAlignment(FAlignment, layoutDirection() == Qt::RightToLeft);
    setGeometry(AutoSizeBounds(geometry(), QSize(text.Right, text.Bottom), Glyph().size(), FSpacing, FBevelWidth,
                               alignment));
}

void TLiteButton::SetCaption(const QString &value)
{
    if (!assign(FCaption, value))
        return;
    UpdateMnemonic();
    AdjustBounds();
    update();
}

void TLiteButton::SetDown(bool value)
{
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown)
        return;
    if (FDown && !FAllowAllUp)
        return;
    FDown = value;
    FState = value ? bsExclusive : bsUp;
    update();
    if (value)
        UpdateExclusive();
}

void TLiteButton::SetGroupIndex(int value)
{
    if (assign(FGroupIndex, value))
        UpdateExclusive();
}

void TLiteButton::SetAllowAllUp(bool value)
{
    if (assign(FAllowAllUp, value))
        UpdateExclusive();
}

void TLiteButton::UpdateExclusive()
{
    QWidget *parent = parentWidget();
    if (FGroupIndex == 0 || !parent)
        return;
    for (TLiteButton *sibling : parent->findChildren<TLiteButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling != this)
            sibling->ButtonPressed(this);
    }
}

void TLiteButton::ButtonPressed(const TLiteButton *sender)
{
    if (sender->FGroupIndex != FGroupIndex)
        return;
    if (sender->FDown && FDown) {
        FDown = false;
        FState = bsUp;
        update();
    }
    FAllowAllUp = sender->FAllowAllUp;
}

void TLiteButton::SetSpacing(int value)
{
    if (assign(FSpacing, value))
        update();
}

void TLiteButton::SetHint(const QString &value)
{
    FHint = value;
    setToolTip(FShowHint ? FHint : QString());
}

void TLiteButton::SetShowHint(bool value)
{
    FShowHint = value;
    setToolTip(FShowHint ? FHint : QString());
}

void TLiteButton::SetParentColor(bool value)
{
    if (assign(FParentColor, value))
        update();
}

void TLiteButton::SetFontColor(TColor value)
{
    if (assign(FFontColor, value))
        update();
}

void TLiteButton::SetAlignment(TAlignment value)
{
    if (assign(FAlignment, value))
        update();
}

void TLiteButton::SetAutoSize(bool value)
{
    if (assign(FAutoSize, value))
        AdjustBounds();
}

void TLiteButton::SetBevelEdges(TBevelEdges value)
{
    if (assign(FBevelEdges, value))
        update();
}

void TLiteButton::SetBevelWidth(int value)
{
    if (assign(FBevelWidth, value))
        update();
}

void TLiteButton::SetBorderRadius(int value)
{
    if (value == FBorderRadius)
        return;
    FBorderRadius = std::max(value, 0);
    update();
}

void TLiteButton::SetClickOffset(quint8 value)
{
    if (assign(FClickOffset, value))
        update();
}

void TLiteButton::SetDropDownButton(bool value)
{
    if (assign(FDropDownButton, value))
        update();
}

void TLiteButton::SetFrameVisible(TLiteFrameVisible value)
{
    if (assign(FFrameVisible, value))
        update();
}

void TLiteButton::SetGlyphAlign(TLiteGlyphAlign value)
{
    if (assign(FGlyphAlign, value))
        update();
}

void TLiteButton::SetGradientMode(TLiteGradientMode value)
{
    if (assign(FGradientMode, value))
        update();
}

void TLiteButton::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value < 0 ? -1 : value;
    update();
}

void TLiteButton::SetImages(QAbstractItemModel *value)
{
    if (FImages.data() == value)
        return;
    FImages = value;
    update();
}

void TLiteButton::SetOpacity(quint8 value)
{
    if (assign(FOpacity, value))
        update();
}

void TLiteButton::SetGlyphStretch(bool value)
{
    if (assign(FGlyphStretch, value))
        update();
}

void TLiteButton::SetTransparent(TTransparentMode value)
{
    if (assign(FTransparent, value))
        update();
}

void TLiteButton::SetWordWrap(bool value)
{
    if (!assign(FWordWrap, value))
        return;
    AdjustBounds();
    update();
}

void TLiteButton::SetVerticalAlignment(TVerticalAlignment value)
{
    if (assign(FVerticalAlignment, value))
        update();
}

void TLiteButton::SetBlink(bool value)
{
    if (assign(FBlink, value))
        UpdateTimer();
}

void TLiteButton::SetInterval(uint value)
{
    if (assign(FBlinkInterval, value))
        UpdateTimer();
}

// A zero interval never ticks, as a desktop timer of interval 0 does; a Qt
// timer of interval 0 would fire on every pass of the event loop.
void TLiteButton::UpdateTimer()
{
    FTimer->setInterval(int(std::min<uint>(FBlinkInterval, INT_MAX)));
    if (FBlink && FBlinkInterval > 0)
        FTimer->start();
    else
        FTimer->stop();
}

void TLiteButton::SetAlign(TAlign value)
{
    if (assign(FAlign, value))
        RealignParent();
}

void TLiteButton::SetAlignWithMargins(bool value)
{
    if (assign(FAlignWithMargins, value))
        RealignParent();
}

void TLiteButton::SetMargins(const QMargins &value)
{
    if (assign(FMargins, value))
        RealignParent();
}

void TLiteButton::RealignParent()
{
    if (auto *panel = qobject_cast<TLitePanel *>(parentWidget()))
        panel->Realign();
}

// The caption's mnemonic clicks the button, since it never has the focus
// that a key press would otherwise need.
void TLiteButton::UpdateMnemonic()
{
    if (FMnemonicId != 0)
        releaseShortcut(FMnemonicId);
    FMnemonicId = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(FCaption);
    if (!mnemonic.isEmpty())
        FMnemonicId = grabShortcut(mnemonic);
}

bool TLiteButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut && FMnemonicId != 0
        && static_cast<QShortcutEvent *>(e)->shortcutId() == FMnemonicId) {
        if (isEnabled() && isVisible())
            Click();
        return true;
    }
    return QWidget::event(e);
}

void TLiteButton::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
        AdjustBounds();
        update();
        break;
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        update();
        break;
    default:
        break;
    }
}

void TLiteButton::enterEvent(QEnterEvent *e)
{
    FMouseInControl = true;
    update();
    QWidget::enterEvent(e);
}

void TLiteButton::leaveEvent(QEvent *e)
{
    FMouseInControl = false;
    update();
    QWidget::leaveEvent(e);
}

void TLiteButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    if (!FDown) {
        FState = bsDown;
        update();
    }
    FDragging = true;
}

void TLiteButton::mouseMoveEvent(QMouseEvent *e)
{
    if (!FDragging) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    const bool inside = rect().contains(e->position().toPoint());
    TButtonState state = FDown ? bsExclusive : bsUp;
    if (inside && !FDown)
        state = bsDown;
    if (assign(FState, state))
        update();
}

void TLiteButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (!FDragging || e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    FDragging = false;
    const bool doClick = rect().contains(e->position().toPoint());
    if (FGroupIndex == 0)
        FState = bsUp;
    else if (doClick)
        SetDown(!FDown);
    else if (FDown)
        FState = bsExclusive;
    update();
    if (doClick)
        Click();
}

const QImage &TLiteButton::StateGlyph(int stateGlyph)
{
    if (!FGlyphs[stateGlyph].isNull())
        return FGlyphs[stateGlyph];
    if (!FGlyphs[giGlyph].isNull())
        return FGlyphs[giGlyph];
    // The copied entry stays with the button, also when ImageIndex changes later.
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->rowCount())
        FGlyphs[stateGlyph] = imageListPicture(FImages->data(FImages->index(FImageIndex, 0), Qt::DecorationRole));
    return FGlyphs[stateGlyph];
}

void TLiteButton::paintEvent(QPaintEvent *)
{
    FState = PaintState(FState, isEnabled(), FDown, FGroupIndex);
    const TLiteButtonLook look = Look(FState);
    const TRect cr = TRect::fromQRect(rect());

    QPainter canvas(this);
    canvas.setFont(font());
    PaintBackground(canvas, cr, look.Background);
    if (FDropDownButton)
        paintDropDownMark(canvas, cr, look.TextColor);

    const QImage &glyph = StateGlyph(look.Glyph);
    const TLiteButtonLayout layout = LayoutCaption(glyph.size(), look.PressOffset);
    PaintGlyph(canvas, glyph, layout.Pass, layout.Glyph);

    canvas.setFont(font());
    canvas.setPen(ToQColor(look.TextColor));
    PaintCaption(canvas, FCaption, layout.Glyph, isEnabled(), FWordWrap, layoutDirection() == Qt::RightToLeft);
}
