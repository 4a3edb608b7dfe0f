/*
 * Draws and runs a push button that by default takes no keyboard focus and can also be one of a
 * group in which one stays down. Mouse press, move and release drive FState, and a release inside
 * the button ends in Click, which the caption's shortcut reaches too. Painting first settles
 * FState, derives colours and frame from it and the hover flag, then hands them with glyph and
 * caption layout to PaintControl. Buttons under one parent with the same non-zero group index keep
 * in step through UpdateExclusive and ButtonPressed.
 */
#include "LiteButton.h"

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

// Reports whether the value really changed, which lets the setters skip the repaint, resize or
// group update otherwise.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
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
        // An icon that lists no sizes, as a scalable one may, is drawn at 16 by 16; otherwise its
        // first listed size is taken.
        image = icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first()).toImage();
        break;
    }
    // Other types, an empty value among them, leave the image null, and it is returned so.
    default:
        break;
    }
    if (image.isNull() || image.hasAlphaChannel())
        return image;
    // In this format each pixel is one QRgb, which the loop relies on, and 0 is fully transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Read after the conversion so that it compares exactly. With a white corner, 0xFFFFFFFF,
    // every pure white pixel is cleared, also inside the picture, while an almost white one stays.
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

// The colour table is four groups of three (fill, second fill, frame) followed by two font
// colours, 14 in all. Look reads a group as first, first + 1 and first + 2, so the order here has
// to match the ci indexes.
TLiteButton::TLiteButton(QWidget *owner)
    : TLiteControl(owner)
    , FColors{clBtnFace, clBtnFace, clFrameDefault, clBtnFace, clBtnFace, clFrameDefault, clBtnFace,
              clBtnFace, clFrameDefault, clBtnFace, clBtnFace, clFrameDefault, clWindowText, clWindowText}
    , FTimer(new QTimer(this))
{
    FAppearance.Spacing = 4;
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 75, 25);
    FTimer->setInterval(int(FBlinkInterval));
    // A tick is only reported; the button does not change its own look.
    connect(FTimer, &QTimer::timeout, this, [this] { emit OnBlink(this); });
}

TLiteButton::~TLiteButton()
{
    FTimer->stop();
}

// FDown outlives the disabled state and tells what to return to: a grouped button that was down
// comes back as bsExclusive, any other as bsUp.
TLiteButton::TButtonState TLiteButton::PaintState(TButtonState state, bool enabled, bool down, int groupIndex)
{
    if (!enabled)
        return bsDisabled;
    if (state == bsDisabled)
        return down && groupIndex != 0 ? bsExclusive : bsUp;
    return state;
}

// Text 40 by 13, glyph 16 by 16, spacing 4 and bevel 1 give an inset of 10, a width of 40 + 16 + 4
// + 10 = 70 and a height of 16 + 10 = 26. Right-justified, the right edge stays put: x 100 with
// width 75 becomes 100 + 75 - 70 = 105. The spacing is counted even without a glyph.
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
            look.TextColor = FontColor();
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
    // A flat button uses its first colour for both ends of the fill, so no gradient shows.
    const bool flat = FTransparent == tmAlways || hoverFill || FParentColor;
    look.Background = BackgroundPass(FAppearance, FColors[first], flat ? FColors[first] : FColors[first + 1],
                                     FColors[first + 2]);
    TBackgroundPass &bg = look.Background;
    // tmNone fills at all times, tmNotFocused only under the mouse, and any other mode leaves the
    // background unpainted.
    bg.Fill = FTransparent == tmNone || hoverFill;
    switch (FFrameVisible) {
    case lfvAlways:
        bg.Frame = true;
        break;
    case lfvFocused:
        // Here the frame shows while the button is pressed or stays down, or when it is up under
        // the mouse; a disabled button has none.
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
    // The right- and bottom-pinned rows keep clear of the press offset and
    // of the drop-down mark, whatever the state.
    TGlyphRules rules;
    rules.ExtraRight = FClickOffset + (FDropDownButton ? DropDownWidth : 0);
    rules.ExtraBottom = FClickOffset;
    return LiteUtils::LayoutCaption(font(), this, TRect::fromQRect(rect()), FCaption, glyphSize, FAppearance, rules,
                                    pressOffset);
}

void TLiteButton::SetColor(int index, TColor value)
{
    // An index outside the table is ignored rather than written past its end.
    if (index >= 0 && index < ColorCount)
        FColors[index] = value;
    update();
}

void TLiteButton::SetGlyph(int index, const QImage &value)
{
    if (index >= 0 && index < GlyphCount)
        FGlyphs[index] = value;
    // The glyph's size is part of the automatic size, so the bounds may have to follow.
    AdjustBounds();
    update();
}

void TLiteButton::Click()
{
    // A zero result is handed over too: it keeps a modal dialog open. Only a
    // modal run ends on a result; a dialog shown without one keeps showing.
    if (auto *dialog = qobject_cast<QDialog *>(window())) {
        if (FModalResult != 0 && dialog->isModal())
            dialog->done(FModalResult);
        else
            dialog->setResult(FModalResult);
    }
    // The result is set before the handlers run, so one that calls done or setResult itself has
    // the last word.
    emit OnClick(this);
}

void TLiteButton::AdjustBounds()
{
    if (!FAutoSize)
        return;
    const TLiteAppearance &a = FAppearance;
    const TRect text = CalcTextLayout(font(), nullptr, TRect::fromQRect(rect()), FCaption,
                                      CaptionFlags(a.Alignment, a.VerticalAlignment, a.WordWrap));
    // The alignment after mirroring for right-to-left decides which edge stays put when the width
    // changes.
    const TAlignment alignment = EffectiveAlignment(a.Alignment, layoutDirection() == Qt::RightToLeft);
    setGeometry(
        AutoSizeBounds(geometry(), QSize(text.Right, text.Bottom), Glyph().size(), a.Spacing, a.BevelWidth, alignment));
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
    // A button outside any group cannot stay down, so setting it down has no effect.
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown)
        return;
    // The button that is down cannot be raised through here unless the group allows all up. It
    // goes up when another one is pressed: with A down, B.SetDown(true) calls A.ButtonPressed(B),
    // which clears A directly.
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
    // A button that is already down when it joins a group raises the one that was down there.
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
    // Only direct children of the same parent count, so equal group indexes in two panels form two
    // separate groups.
    for (TLiteButton *sibling : parent->findChildren<TLiteButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling != this)
            sibling->ButtonPressed(this);
    }
}

void TLiteButton::ButtonPressed(const TLiteButton *sender)
{
    if (sender->FGroupIndex != FGroupIndex)
        return;
    // When both are down, the receiver gives way, so the button that changed last stays down.
    if (sender->FDown && FDown) {
        FDown = false;
        FState = bsUp;
        update();
    }
    // Written to the field directly: going through the setter would make each sibling notify the
    // whole group again.
    FAllowAllUp = sender->FAllowAllUp;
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

void TLiteButton::SetAutoSize(bool value)
{
    if (assign(FAutoSize, value))
        AdjustBounds();
}

void TLiteButton::SetBevelWidth(int value)
{
    if (assign(FAppearance.BevelWidth, value))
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

void TLiteButton::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    // Every negative index is stored as -1, which stands for no image.
    FImageIndex = value < 0 ? -1 : value;
    update();
}

QAbstractItemModel *TLiteButton::Images() const
{
    return FImages;
}

void TLiteButton::SetImages(QAbstractItemModel *value)
{
    if (FImages.data() == value)
        return;
    FImages = value;
    update();
}

void TLiteButton::SetTransparent(TTransparentMode value)
{
    if (assign(FTransparent, value))
        update();
}

void TLiteButton::SetWordWrap(bool value)
{
    if (!assign(FAppearance.WordWrap, value))
        return;
    // Wrapping changes the measured text size, so an automatically sized button is measured again.
    AdjustBounds();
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
    // QTimer takes an int, so a larger unsigned interval is capped instead of turning negative.
    FTimer->setInterval(int(std::min<uint>(FBlinkInterval, INT_MAX)));
    // Starting a running timer begins its interval anew, so a change of interval in mid-blink
    // waits one full new interval.
    if (FBlink && FBlinkInterval > 0)
        FTimer->start();
    else
        FTimer->stop();
}

// The caption's mnemonic clicks the button, since it never has the focus
// that a key press would otherwise need.
void TLiteButton::UpdateMnemonic()
{
    // The old shortcut has to be released first, or the key of the previous caption would go on
    // clicking the button.
    if (FMnemonicId != 0)
        releaseShortcut(FMnemonicId);
    FMnemonicId = 0;
    // A caption such as "&Save" gives Alt+S; one without a marked letter gives an empty sequence,
    // and the id stays 0.
    const QKeySequence mnemonic = QKeySequence::mnemonic(FCaption);
    if (!mnemonic.isEmpty())
        FMnemonicId = grabShortcut(mnemonic);
}

bool TLiteButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut && FMnemonicId != 0
        && static_cast<QShortcutEvent *>(e)->shortcutId() == FMnemonicId) {
        // The button's own shortcut is consumed even while it is disabled or hidden; it just does
        // not click.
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
    // A repaint is enough here, because paintEvent works out the disabled state itself.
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
    // A button that is already down keeps bsExclusive while held, so it is not drawn with the
    // press offset.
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
    // Dragging off the button shows it in its resting state and dragging back presses it again, so
    // the user sees whether a release would click.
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
    // A plain button springs back. A grouped one toggles on a release inside; if SetDown refuses
    // because the group must keep one down, FState is still bsExclusive, since the press did not
    // change it.
    if (FGroupIndex == 0)
        FState = bsUp;
    else if (doClick)
        SetDown(!FDown);
    else if (FDown)
        FState = bsExclusive;
    update();
    // Comes last, after the state is settled, because a handler may close the window or run
    // another one.
    if (doClick)
        Click();
}

const QImage &TLiteButton::StateGlyph(int stateGlyph)
{
    // The state's own glyph comes first, then the normal one, then the image list. With none of
    // them the result is a null image, whose size is empty.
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
    // Stored back, so FState holds bsDisabled until the first paint after the button is enabled
    // again.
    FState = PaintState(FState, isEnabled(), FDown, FGroupIndex);
    const TLiteButtonLook look = Look(FState);
    const QImage &glyph = StateGlyph(look.Glyph);

    TLitePaint paint;
    paint.Background = look.Background;
    paint.TextColor = look.TextColor;
    paint.DropDownMark = FDropDownButton;
    QPainter canvas(this);
    PaintControl(canvas, *this, paint, glyph, LayoutCaption(glyph.size(), look.PressOffset), FCaption,
                 FAppearance.WordWrap);
}
