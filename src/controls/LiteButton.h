#pragma once

#include "LiteControl.h"
#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QAbstractItemModel;
class QTimer;
Q_MOC_INCLUDE(<QAbstractItemModel>)

struct TLiteButtonLook;

// The glyph pass as the button runs it, and the caption's place after it.
using TLiteButtonLayout = LiteUtils::TCaptionLayout;

// The button of every window: four colour schemes (normal, hover, pressed,
// disabled), a glyph per state, a press offset, a drop-down mark, three
// transparency modes, automatic sizing, a modal result handed to its dialog
// and a blink timer. It never takes the keyboard focus and paints nothing
// outside its own drawing, so the parent shows through.
class CALYX23_EXPORT TLiteButton : public TLiteControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)

    Q_PROPERTY(LiteUtils::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(LiteUtils::TColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(LiteUtils::TColor ColorFrame READ ColorFrame WRITE SetColorFrame)
    Q_PROPERTY(LiteUtils::TColor DownColor READ DownColor WRITE SetDownColor)
    Q_PROPERTY(LiteUtils::TColor DownColorEnd READ DownColorEnd WRITE SetDownColorEnd)
    Q_PROPERTY(LiteUtils::TColor DownColorFrame READ DownColorFrame WRITE SetDownColorFrame)
    Q_PROPERTY(LiteUtils::TColor OverColor READ OverColor WRITE SetOverColor)
    Q_PROPERTY(LiteUtils::TColor OverColorEnd READ OverColorEnd WRITE SetOverColorEnd)
    Q_PROPERTY(LiteUtils::TColor OverColorFrame READ OverColorFrame WRITE SetOverColorFrame)
    Q_PROPERTY(LiteUtils::TColor DisabledColor READ DisabledColor WRITE SetDisabledColor)
    Q_PROPERTY(LiteUtils::TColor DisabledColorEnd READ DisabledColorEnd WRITE SetDisabledColorEnd)
    Q_PROPERTY(LiteUtils::TColor DisabledColorFrame READ DisabledColorFrame WRITE SetDisabledColorFrame)
    Q_PROPERTY(LiteUtils::TColor FontDownColor READ FontDownColor WRITE SetFontDownColor)
    Q_PROPERTY(LiteUtils::TColor FontOverColor READ FontOverColor WRITE SetFontOverColor)

    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(QImage GlyphDown READ GlyphDown WRITE SetGlyphDown)
    Q_PROPERTY(QImage GlyphOver READ GlyphOver WRITE SetGlyphOver)
    Q_PROPERTY(QImage GlyphDisabled READ GlyphDisabled WRITE SetGlyphDisabled)

    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(quint8 ClickOffset READ ClickOffset WRITE SetClickOffset)
    Q_PROPERTY(bool DropDownButton READ DropDownButton WRITE SetDropDownButton)
    Q_PROPERTY(bool Flat READ Flat)
    Q_PROPERTY(TLiteFrameVisible FrameVisible READ FrameVisible WRITE SetFrameVisible)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QAbstractItemModel *Images READ Images WRITE SetImages)
    Q_PROPERTY(bool Layout READ Layout)
    Q_PROPERTY(int Margin READ Margin)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs)
    Q_PROPERTY(TTransparentMode Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Blink READ Blink WRITE SetBlink)
    Q_PROPERTY(uint BlinkInterval READ BlinkInterval WRITE SetInterval)
    Q_PROPERTY(bool MouseInControl READ MouseInControl WRITE SetMouseInControl)

public:
    enum TButtonState : quint8 { bsUp, bsDisabled, bsDown, bsExclusive };
    Q_ENUM(TButtonState)
    enum TLiteFrameVisible : quint8 { lfvAlways, lfvFocused, lfvNone };
    Q_ENUM(TLiteFrameVisible)
    enum TTransparentMode : quint8 { tmAlways, tmNotFocused, tmNone };
    Q_ENUM(TTransparentMode)

    // Indexes of the colour setter, as the shell passes them.
    enum TColorIndex : quint8 {
        ciColor,
        ciColorEnd,
        ciColorFrame,
        ciDownColor,
        ciDownColorEnd,
        ciDownColorFrame,
        ciOverColor,
        ciOverColorEnd,
        ciOverColorFrame,
        ciDisabledColor,
        ciDisabledColorEnd,
        ciDisabledColorFrame,
        ciFontDownColor,
        ciFontOverColor
    };
    static constexpr int ColorCount = 14;

    // Indexes of the glyph setter.
    enum TGlyphIndex : quint8 { giGlyph, giGlyphDown, giGlyphOver, giGlyphDisabled };
    static constexpr int GlyphCount = 4;

    explicit TLiteButton(QWidget *owner = nullptr);
    ~TLiteButton() override;

    // The state a paint starts from: disabled while the button is disabled;
    // an enabled button leaving bsDisabled goes to bsExclusive when it is a
    // grouped button that is down, else to bsUp.
    static TButtonState PaintState(TButtonState state, bool enabled, bool down, int groupIndex);
    // Bounds that AutoSize gives a button at `bounds` whose caption measures
    // textSize beside a normal glyph of glyphSize; a right-justified button
    // keeps its right edge.
    static QRect AutoSizeBounds(const QRect &bounds, QSize textSize, QSize glyphSize, int spacing, int bevelWidth,
                                LiteUtils::TAlignment effectiveAlignment);

    // Colours, flags and press offset a paint in `state` uses.
    TLiteButtonLook Look(TButtonState state) const;
    // Where a glyph of glyphSize and the caption go, with the glyph and the
    // caption moved by pressOffset.
    TLiteButtonLayout LayoutCaption(QSize glyphSize, int pressOffset) const;

    TButtonState State() const { return FState; }

    // Sets the state's colour ("ci" indexes); an index out of range stores
    // nothing. Repaints in any case.
    void SetColor(int index, LiteUtils::TColor value);
    // Copies the picture into the glyph of the index ("gi" indexes), resizes
    // and repaints.
    void SetGlyph(int index, const QImage &value);

    // Hands ModalResult to the dialog that holds the button, then raises OnClick.
    void Click();
    // The resize of AutoSize; also called on caption, font, glyph and WordWrap changes.
    void AdjustBounds();

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    LiteUtils::TColor Color() const { return FColors[ciColor]; }
    void SetColor(LiteUtils::TColor value) { SetColor(ciColor, value); }
    LiteUtils::TColor ColorEnd() const { return FColors[ciColorEnd]; }
    void SetColorEnd(LiteUtils::TColor value) { SetColor(ciColorEnd, value); }
    LiteUtils::TColor ColorFrame() const { return FColors[ciColorFrame]; }
    void SetColorFrame(LiteUtils::TColor value) { SetColor(ciColorFrame, value); }
    LiteUtils::TColor DownColor() const { return FColors[ciDownColor]; }
    void SetDownColor(LiteUtils::TColor value) { SetColor(ciDownColor, value); }
    LiteUtils::TColor DownColorEnd() const { return FColors[ciDownColorEnd]; }
    void SetDownColorEnd(LiteUtils::TColor value) { SetColor(ciDownColorEnd, value); }
    LiteUtils::TColor DownColorFrame() const { return FColors[ciDownColorFrame]; }
    void SetDownColorFrame(LiteUtils::TColor value) { SetColor(ciDownColorFrame, value); }
    LiteUtils::TColor OverColor() const { return FColors[ciOverColor]; }
    void SetOverColor(LiteUtils::TColor value) { SetColor(ciOverColor, value); }
    LiteUtils::TColor OverColorEnd() const { return FColors[ciOverColorEnd]; }
    void SetOverColorEnd(LiteUtils::TColor value) { SetColor(ciOverColorEnd, value); }
    LiteUtils::TColor OverColorFrame() const { return FColors[ciOverColorFrame]; }
    void SetOverColorFrame(LiteUtils::TColor value) { SetColor(ciOverColorFrame, value); }
    LiteUtils::TColor DisabledColor() const { return FColors[ciDisabledColor]; }
    void SetDisabledColor(LiteUtils::TColor value) { SetColor(ciDisabledColor, value); }
    LiteUtils::TColor DisabledColorEnd() const { return FColors[ciDisabledColorEnd]; }
    void SetDisabledColorEnd(LiteUtils::TColor value) { SetColor(ciDisabledColorEnd, value); }
    LiteUtils::TColor DisabledColorFrame() const { return FColors[ciDisabledColorFrame]; }
    void SetDisabledColorFrame(LiteUtils::TColor value) { SetColor(ciDisabledColorFrame, value); }
    LiteUtils::TColor FontDownColor() const { return FColors[ciFontDownColor]; }
    void SetFontDownColor(LiteUtils::TColor value) { SetColor(ciFontDownColor, value); }
    LiteUtils::TColor FontOverColor() const { return FColors[ciFontOverColor]; }
    void SetFontOverColor(LiteUtils::TColor value) { SetColor(ciFontOverColor, value); }

    const QImage &Glyph() const { return FGlyphs[giGlyph]; }
    void SetGlyph(const QImage &value) { SetGlyph(giGlyph, value); }
    const QImage &GlyphDown() const { return FGlyphs[giGlyphDown]; }
    void SetGlyphDown(const QImage &value) { SetGlyph(giGlyphDown, value); }
    const QImage &GlyphOver() const { return FGlyphs[giGlyphOver]; }
    void SetGlyphOver(const QImage &value) { SetGlyph(giGlyphOver, value); }
    const QImage &GlyphDisabled() const { return FGlyphs[giGlyphDisabled]; }
    void SetGlyphDisabled(const QImage &value) { SetGlyph(giGlyphDisabled, value); }

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    void SetBevelWidth(int value);
    quint8 ClickOffset() const { return FClickOffset; }
    void SetClickOffset(quint8 value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool value);
    bool Flat() const { return false; }
    TLiteFrameVisible FrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(TLiteFrameVisible value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // The image list: one picture a row in column 0 under Qt::DecorationRole.
    // Not owned; the button forgets a list that is destroyed.
    QAbstractItemModel *Images() const;
    void SetImages(QAbstractItemModel *value);
    bool Layout() const { return false; }
    int Margin() const { return 0; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    int NumGlyphs() const { return 0; }
    TTransparentMode Transparent() const { return FTransparent; }
    void SetTransparent(TTransparentMode value);
    void SetWordWrap(bool value);
    bool Blink() const { return FBlink; }
    void SetBlink(bool value);
    uint BlinkInterval() const { return FBlinkInterval; }
    void SetInterval(uint value);
    bool MouseInControl() const { return FMouseInControl; }
    void SetMouseInControl(bool value) { FMouseInControl = value; }

signals:
    void OnClick(QObject *Sender);
    // Every BlinkInterval milliseconds while Blink is set.
    void OnBlink(QObject *Sender);

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void UpdateExclusive();
    void ButtonPressed(const TLiteButton *sender);
    // The glyph a paint uses: the state's, else Glyph, else the image list
    // entry copied into the state's glyph.
    const QImage &StateGlyph(int stateGlyph);
    void UpdateTimer();
    void UpdateMnemonic();

    quint8 FClickOffset = 0;
    std::array<LiteUtils::TColor, ColorCount> FColors;
    bool FDropDownButton = false;
    TLiteFrameVisible FFrameVisible = lfvAlways;
    std::array<QImage, GlyphCount> FGlyphs;
    int FModalResult = 0;
    bool FMouseInControl = false;
    TTransparentMode FTransparent = tmNone;
    QTimer *FTimer = nullptr;
    bool FBlink = false;
    uint FBlinkInterval = 1000;
    bool FAutoSize = false;
    QPointer<QAbstractItemModel> FImages;
    int FImageIndex = -1;

    QString FCaption;
    TButtonState FState = bsUp;
    bool FDown = false;
    bool FDragging = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    QString FHint;
    bool FShowHint = true;
    bool FParentColor = false;
    int FMnemonicId = 0;
};

// What one paint of the button draws with.
struct TLiteButtonLook
{
    LiteUtils::TBackgroundPass Background;
    LiteUtils::TColor TextColor = LiteUtils::clWindowText;
    // The glyph tried first ("gi" index).
    int Glyph = TLiteButton::giGlyph;
    int PressOffset = 0;
};

