/*
 * Implements a caption with an optional glyph that can size itself and pass the focus on to
 * another widget. Changes of caption, glyph, wrapping or font run through AdjustBounds, which does
 * nothing unless AutoSize is set, and painting lays the caption out afresh from the current size.
 * Caption and FocusControl together decide which shortcut is held, so both setters end in
 * UpdateMnemonic.
 */
#include "LiteLabel.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

using namespace LiteUtils;

TLiteLabel::TLiteLabel(QWidget *owner) : TLiteControl(owner)
{
    FAppearance.Alignment = taLeftJustify;
}

TLiteLabel::~TLiteLabel() = default;

QRect TLiteLabel::AutoSizeBounds(const QRect &bounds, QSize textSize, QSize glyphSize, int bevelWidth, int spacing,
                                 TAlignment effectiveAlignment)
{
    // Frame and spacing count on both sides: bevel 1 and spacing 4 give 10, so a 60x15 text beside
    // a 16x16 glyph needs 60+16+10 = 86 by 16+10 = 26.
    const int inset = 2 * (bevelWidth + spacing);
    const int nw = textSize.width() + glyphSize.width() + inset;
    const int nh = std::max(textSize.height(), glyphSize.height()) + inset;
    int x = bounds.x();
    // With x 100, width 120 and a new width of 86, x becomes 134 and the right edge stays at 220.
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
    // The rectangle starts at 0,0, which lets the measured Right and Bottom serve as width and
    // height below.
    const TRect measured = CalcTextLayout(font(), nullptr, TRect{0, 0, width(), height()}, text,
                                          DT_EXPANDTABS | WordWraps[FAppearance.WordWrap ? 1 : 0]);
    setGeometry(AutoSizeBounds(geometry(), QSize(measured.Right, measured.Bottom), glyphSize, FAppearance.BevelWidth,
                               FAppearance.Spacing,
                               EffectiveAlignment(FAppearance.Alignment, layoutDirection() == Qt::RightToLeft)));
}

void TLiteLabel::paintEvent(QPaintEvent *)
{
    TLitePaint paint;
    // A transparent label, or one that follows its parent, passes Color() as both start and end
    // colour, so FColorEnd has no influence until ParentColor is off.
    paint.Background = BackgroundPass(FAppearance, Color(), (FTransparent || FParentColor) ? Color() : FColorEnd,
                                      FColorFrame);
    // Has to follow the assignment above, which replaces the whole Background.
    paint.Background.Fill = !FTransparent;
    paint.TextColor = FontColor();
    const TCaptionLayout layout =
        LayoutCaption(font(), this, TRect{0, 0, width(), height()}, FCaption, FImage.size(), FAppearance, {}, 0);
    QPainter canvas(this);
    PaintControl(canvas, *this, paint, FImage, layout, FCaption, FAppearance.WordWrap);
}

bool TLiteLabel::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        // FFocusControl is a QPointer and turns null when its widget is destroyed; a shortcut
        // still held then falls through to the base class.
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
    // A font change alters the measured size. A new parent can alter the colour that Color() takes
    // from it, which needs only a repaint.
    if (e->type() == QEvent::FontChange)
        AdjustBounds();
    else if (e->type() == QEvent::ParentChange)
        update();
}

void TLiteLabel::UpdateMnemonic()
{
    // The old shortcut is released first, so the label holds at most one; an id of 0 means none. A
    // caption such as "&Name" yields Alt+N, and without a mnemonic or a FocusControl nothing is
    // grabbed.
    if (FShortcutId != 0) {
        releaseShortcut(FShortcutId);
        FShortcutId = 0;
    }
    const QKeySequence key = QKeySequence::mnemonic(FCaption);
    if (FFocusControl && !key.isEmpty())
        FShortcutId = grabShortcut(key);
}

void TLiteLabel::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    AdjustBounds();
}

void TLiteLabel::SetBevelWidth(int value)
{
    if (FAppearance.BevelWidth == value)
        return;
    FAppearance.BevelWidth = value;
    update();
}

void TLiteLabel::SetColorEnd(TColor value)
{
    if (FColorEnd == value)
        return;
    FColorEnd = value;
    // Leaves parent colouring, since painting would otherwise ignore the new end colour.
    // SetParentColor also copies the parent's colour into FColor, so the start colour stays as it
    // was shown.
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
    // Stored without a comparison, so even the same picture measures and repaints again.
    FImage = value;
    AdjustBounds();
    update();
}

void TLiteLabel::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    update();
}

void TLiteLabel::SetCaption(const QString &value)
{
    if (FCaption == value)
        return;
    // Stored before the calls below, because both read FCaption.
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
    // An equal FColor is not enough to return: while ParentColor is set the label shows its
    // parent's colour, and the call still has to end that.
    if (FColor == value && !FParentColor)
        return;
    FColor = value;
    // Cleared directly, because SetParentColor(false) would overwrite the colour just stored with
    // the parent's.
    FParentColor = false;
    update();
}

void TLiteLabel::SetParentColor(bool value)
{
    if (FParentColor == value)
        return;
    // Takes over the parent's colour on leaving, so the label looks the same but no longer follows
    // later changes of the parent.
    if (!value)
        FColor = ParentColorOf(this);
    FParentColor = value;
    update();
}

void TLiteLabel::SetWordWrap(bool value)
{
    if (FAppearance.WordWrap == value)
        return;
    FAppearance.WordWrap = value;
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

