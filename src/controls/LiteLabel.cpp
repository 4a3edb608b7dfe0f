#include "LiteLabel.h"

#include "LitePanel.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

using namespace LiteUtils;

TLiteLabel::TLiteLabel(QWidget *owner) : QWidget(owner)
{
}

TLiteLabel::~TLiteLabel() = default;

QRect TLiteLabel::AutoSizeBounds(const QRect &bounds, QSize textSize, QSize glyphSize, int bevelWidth, int spacing,
                                 TAlignment effectiveAlignment)
{
    const int inset = 2 * (bevelWidth + spacing);
    const int nw = textSize.width() + glyphSize.width() + inset;
    const int nh = std::max(textSize.height(), glyphSize.height()) + inset;
    int x = bounds.x();
    if (effectiveAlignment == taRightJustify)
        x = bounds.x() + bounds.width() - nw;
    return QRect(x, bounds.y(), nw, nh);
}

void TLiteLabel::AdjustBounds()
{
    const QSize glyphSize = FImage.isNull() ? QSize(0, 0) : FImage.size();
    if (!FAutoSize)
        return;
    // The label's own measuring keeps one line for an empty caption, so an
    // empty autosized label does not collapse.
    const QString text = FCaption.isEmpty() ? QStringLiteral(" ") : FCaption;
    const TRect measured = CalcTextLayout(font(), nullptr, TRect{0, 0, width(), height()}, text,
                                          DT_EXPANDTABS | WordWraps[FWordWrap ? 1 : 0]);
    setGeometry(AutoSizeBounds(geometry(), QSize(measured.Right, measured.Bottom), glyphSize, FBevelWidth, FSpacing,
                               EffectiveAlignment(FAlignment, layoutDirection() == Qt::RightToLeft)));
}

void TLiteLabel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    const TRect cr{0, 0, width(), height()};

    TBackgroundPass background;
    background.StartColor = Color();
    background.EndColor = (FTransparent || FParentColor) ? Color() : FColorEnd;
    background.FrameColor = FColorFrame;
    background.Opacity = FOpacity;
    background.GradientMode = FGradientMode;
    background.BorderRadius = FBorderRadius;
    background.Edges = FBevelEdges;
    background.BevelWidth = FBevelWidth;
    background.Fill = !FTransparent;
    background.Frame = true;
    PaintBackground(canvas, cr, background);

    canvas.setFont(font());
    const quint32 flags = CaptionFlags(FAlignment, FVerticalAlignment, FWordWrap);
    const TRect textSize = CalcTextLayout(canvas.font(), canvas.device(), cr, FCaption, flags);

    TGlyphPass glyph;
    glyph.ClientRect = cr;
    glyph.GlyphSize = FImage.size();
    glyph.TextSize = QSize(textSize.Right, textSize.Bottom);
    glyph.GlyphAlign = FGlyphAlign;
    glyph.GlyphStretch = FGlyphStretch;
    glyph.Spacing = FSpacing;
    glyph.BevelWidth = FBevelWidth;
    glyph.Alignment = FAlignment;
    glyph.VerticalAlignment = FVerticalAlignment;
    const TGlyphLayout layout = LayoutGlyph(glyph, CaptionRect(cr, FBevelWidth, FSpacing));
    PaintGlyph(canvas, FImage, glyph, layout);

    canvas.setPen(ToQColor(FFontColor));
    PaintCaption(canvas, FCaption, layout, isEnabled(), FWordWrap, layoutDirection() == Qt::RightToLeft);
}

bool TLiteLabel::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        if (FFocusControl && static_cast<QShortcutEvent *>(e)->shortcutId() == FShortcutId) {
            FFocusControl->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return QWidget::event(e);
}

void TLiteLabel::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        AdjustBounds();
    else if (e->type() == QEvent::ParentChange)
        update();
}

void TLiteLabel::UpdateMnemonic()
{
    if (FShortcutId != 0) {
        releaseShortcut(FShortcutId);
        FShortcutId = 0;
    }
    const QKeySequence key = QKeySequence::mnemonic(FCaption);
    if (FFocusControl && !key.isEmpty())
        FShortcutId = grabShortcut(key);
}

void TLiteLabel::RealignParent()
{
    if (auto *panel = qobject_cast<TLitePanel *>(parentWidget()))
        panel->Realign();
}

void TLiteLabel::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    AdjustBounds();
}

void TLiteLabel::SetBevelEdges(TBevelEdges value)
{
    if (FBevelEdges == value)
        return;
    FBevelEdges = value;
    update();
}

void TLiteLabel::SetBevelWidth(int value)
{
    if (FBevelWidth == value)
        return;
    FBevelWidth = value;
    update();
}

void TLiteLabel::SetBorderRadius(int value)
{
    value = std::max(value, 0);
    if (FBorderRadius == value)
        return;
    FBorderRadius = value;
    update();
}

void TLiteLabel::SetColorEnd(TColor value)
{
    if (FColorEnd == value)
        return;
    FColorEnd = value;
    SetParentColor(false);
    update();
}

void TLiteLabel::SetColorFrame(TColor value)
{
    if (FColorFrame == value)
        return;
    FColorFrame = value;
    update();
}

void TLiteLabel::SetGlyph(const QImage &value)
{
    FImage = value;
    AdjustBounds();
    update();
}

void TLiteLabel::SetGlyphAlign(TLiteGlyphAlign value)
{
    if (FGlyphAlign == value)
        return;
    FGlyphAlign = value;
    update();
}

void TLiteLabel::SetGlyphStretch(bool value)
{
    if (FGlyphStretch == value)
        return;
    FGlyphStretch = value;
    update();
}

void TLiteLabel::SetGradientMode(TLiteGradientMode value)
{
    if (FGradientMode == value)
        return;
    FGradientMode = value;
    update();
}

void TLiteLabel::SetOpacity(quint8 value)
{
    if (FOpacity == value)
        return;
    FOpacity = value;
    update();
}

void TLiteLabel::SetSpacing(int value)
{
    if (FSpacing == value)
        return;
    FSpacing = value;
    update();
}

void TLiteLabel::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    update();
}

void TLiteLabel::SetVerticalAlignment(TVerticalAlignment value)
{
    if (FVerticalAlignment == value)
        return;
    FVerticalAlignment = value;
    update();
}

void TLiteLabel::SetCaption(const QString &value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    UpdateMnemonic();
    AdjustBounds();
    update();
}

TColor TLiteLabel::Color() const
{
    return FParentColor ? ParentColorOf(this) : FColor;
}

void TLiteLabel::SetColor(TColor value)
{
    if (FColor == value && !FParentColor)
        return;
    FColor = value;
    FParentColor = false;
    update();
}

void TLiteLabel::SetParentColor(bool value)
{
    if (FParentColor == value)
        return;
    if (!value)
        FColor = ParentColorOf(this);
    FParentColor = value;
    update();
}

void TLiteLabel::SetFontColor(TColor value)
{
    if (FFontColor == value)
        return;
    FFontColor = value;
    update();
}

void TLiteLabel::SetAlignment(TAlignment value)
{
    if (FAlignment == value)
        return;
    FAlignment = value;
    update();
}

void TLiteLabel::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    AdjustBounds();
    update();
}

void TLiteLabel::SetFocusControl(QWidget *value)
{
    if (FFocusControl == value)
        return;
    FFocusControl = value;
    UpdateMnemonic();
}

void TLiteLabel::SetAlign(TAlign value)
{
    if (FAlign == value)
        return;
    FAlign = value;
    RealignParent();
}

void TLiteLabel::SetAlignWithMargins(bool value)
{
    if (FAlignWithMargins == value)
        return;
    FAlignWithMargins = value;
    RealignParent();
}

void TLiteLabel::SetMargins(const QMargins &value)
{
    if (FMargins == value)
        return;
    FMargins = value;
    RealignParent();
}
