#pragma once

#include "calyx23_export.h"

#include <QFlags>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

class QColor;
class QFont;
class QPainter;
class QPainterPath;
class QPaintDevice;
class QPalette;
class QRectF;
class QWidget;

// The drawing unit shared by the panel, the button and the label: colours in
// the platform encoding, the text layer, the rounded outline, the parent
// background copy and the three painting passes (background, glyph, caption).
// The arithmetic of the passes is kept in pure functions so that it can be
// checked without a window.
namespace LiteUtils {
Q_NAMESPACE_EXPORT(CALYX23_EXPORT)

// A colour: $00BBGGRR for an explicit colour, $FF0000nn for a system colour
// resolved from the application palette when it is drawn. The controls publish
// their font colour as a TColor property `FontColor` (default clWindowText).
using TColor = quint32;

inline constexpr TColor clSystemColor = 0xFF000000u;

inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Default frame colour of the three controls.
inline constexpr TColor clFrameDefault = 0x808080;

// $00BBGGRR of a colour, a system colour taken from the application palette.
CALYX23_EXPORT TColor ColorToRGB(TColor color);
CALYX23_EXPORT QColor ToQColor(TColor color, quint8 alpha = 255);
// alpha shl 24 or red shl 16 or green shl 8 or blue: the QRgb layout.
CALYX23_EXPORT quint32 ColorToARGB(TColor color, quint8 alpha);
// The colour's name ("clWhite", "clBtnFace") or "$00BBGGRR" (8 hex digits of
// the value) for a colour without a name.
CALYX23_EXPORT QString ColorToString(TColor color);
// Reads a name, "$" hex or decimal text; nothing for any other text.
CALYX23_EXPORT std::optional<TColor> StringToColor(const QString &text);
// The colour a control with ParentColor takes, so that it looks like what lies
// behind it: the nearest ancestor's `Color` property, or the background-role
// colour of the nearest ancestor without one that fills its background or is a
// window; clBtnFace without a parent.
CALYX23_EXPORT TColor ParentColorOf(const QWidget *control);

enum TLiteGradientMode : quint8 { gmHorizontal, gmModeVertical, gmForwardDiagonal, gmBackwardDiagonal };
Q_ENUM_NS(TLiteGradientMode)

enum TLiteGlyphAlign : quint8 {
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom,
    blGlyphCenter,
    blGlyphLeftMost,
    blGlyphRightMost,
    blGlyphTopMost,
    blGlyphBottomMost,
    blTile
};
Q_ENUM_NS(TLiteGlyphAlign)

enum TAlignment : quint8 { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum TVerticalAlignment : quint8 { taAlignTop, taAlignBottom, taVerticalCenter };
Q_ENUM_NS(TVerticalAlignment)

// How a child of a panel is aligned when the panel is not in flow mode; read
// from the child's `Align` property (declared or dynamic), its outer box
// grown by its `Margins` when `AlignWithMargins` is set.
enum TAlign : quint8 { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

// The edges of a panel to which a child with Align alNone keeps its distance
// when the panel is resized; read from the child's `Anchors` property.
// Left and right together stretch the child, neither keeps its centre in
// proportion; likewise top and bottom.
enum TAnchorKind : quint8 { akLeft = 0x1, akTop = 0x2, akRight = 0x4, akBottom = 0x8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)
inline constexpr TAnchors DefaultAnchors{akLeft | akTop};

enum TBevelEdge : quint8 { beLeft = 0x1, beTop = 0x2, beRight = 0x4, beBottom = 0x8 };
Q_DECLARE_FLAGS(TBevelEdges, TBevelEdge)
Q_FLAG_NS(TBevelEdges)
inline constexpr TBevelEdges AllBevelEdges{beLeft | beTop | beRight | beBottom};

inline constexpr quint32 DT_LEFT = 0x0;
inline constexpr quint32 DT_CENTER = 0x1;
inline constexpr quint32 DT_RIGHT = 0x2;
inline constexpr quint32 DT_TOP = 0x0;
inline constexpr quint32 DT_VCENTER = 0x4;
inline constexpr quint32 DT_BOTTOM = 0x8;
inline constexpr quint32 DT_WORDBREAK = 0x10;
inline constexpr quint32 DT_EXPANDTABS = 0x40;
inline constexpr quint32 DT_CALCRECT = 0x400;
inline constexpr quint32 DT_RTLREADING = 0x20000;

inline constexpr quint16 Alignments[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};
inline constexpr quint16 VAlignments[3] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
inline constexpr quint16 WordWraps[2] = {0, DT_WORDBREAK};
inline constexpr qint32 GradientModes[4] = {0, 1, 2, 3};

// Alignments[a] or DT_EXPANDTABS or VAlignments[v] or WordWraps[w], on 16 bits.
CALYX23_EXPORT quint32 CaptionFlags(TAlignment alignment, TVerticalAlignment verticalAlignment, bool wordWrap);
// The alignment as the reader sees it: left and right swap for right-to-left.
CALYX23_EXPORT TAlignment EffectiveAlignment(TAlignment alignment, bool rightToLeft);

// Left, Top, Right, Bottom in pixels, Right and Bottom exclusive.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const TRect &) const = default;
};

// Measures text in the font on the device (the screen when null) under the
// format flags plus DT_CALCRECT. The result is anchored at (0, 0): Right is
// the text width, Bottom its height; (0, 0, 0, 0) for an empty text.
CALYX23_EXPORT TRect CalcTextLayout(const QFont &font, const QPaintDevice *device, const TRect &rect,
                                    const QString &text, quint32 flags);
CALYX23_EXPORT void CalcTextLayout(QPainter &canvas, const TRect &rect, const QString &text, TRect &textRect,
                                   quint32 flags);

// The rectangle in which a text of textHeight is drawn: bottom-aligned text
// ends on rect.Bottom, centred text is inflated by (Top + height - Bottom) / 2
// truncated toward zero.
CALYX23_EXPORT TRect PlaceTextRect(const TRect &rect, int textHeight, TVerticalAlignment verticalAlignment);

// Draws the caption with the painter's pen colour as the font colour: mnemonic
// ampersands, tab expansion, word break by flag, clipped to rect. A disabled
// caption is embossed: clBtnHighlight one pixel right and down, then the text
// in clBtnShadow.
CALYX23_EXPORT void DoDrawText(QPainter &canvas, const QString &text, const TRect &rect, bool enabled,
                               TAlignment alignment, TVerticalAlignment verticalAlignment, bool wordWrap,
                               quint32 extraFlags);

// Size of the corner squares of the rounded outline: radius div 2.
CALYX23_EXPORT int RoundCornerSize(int radius);
// Four quarter arcs in (radius div 2) squares at the corners of (X, Y, Width,
// Height), joined by straight edges; odd-even fill.
CALYX23_EXPORT QPainterPath CreateRoundRectangle(const QRectF &rect, int radius);

// Renders the part of the control's parent that lies under the control into
// the canvas: the parent's background and its own painting, not its children,
// so the control never paints itself from inside its own paint.
CALYX23_EXPORT void DrawParentImage(QWidget *control, QPainter &canvas);

// dest := a copy of source whose alpha values are divided by 3; a palette
// image stays a plain copy.
CALYX23_EXPORT void MakeImageHalfTransparent(const QImage &source, QImage &dest);

struct TBackgroundPass
{
    TColor StartColor = clBtnFace;
    TColor EndColor = clBtnFace;
    TColor FrameColor = clFrameDefault;
    quint8 Opacity = 255;
    TLiteGradientMode GradientMode = gmHorizontal;
    int BorderRadius = 0;
    TBevelEdges Edges = AllBevelEdges;
    int BevelWidth = 1;
    bool Fill = true;
    bool Frame = true;
};

// One frame line of a square frame; both end points are drawn.
struct TFrameLine
{
    QPoint From;
    QPoint To;
    bool operator==(const TFrameLine &) const = default;
};

// The nested one-pixel lines of a square frame of the given width, edges in
// the order left, top, right, bottom for each ring.
CALYX23_EXPORT QList<TFrameLine> FrameLines(const TRect &clientRect, TBevelEdges edges, int width);
CALYX23_EXPORT void PaintBackground(QPainter &canvas, const TRect &clientRect, const TBackgroundPass &pass);

// The rows of the glyph position table where a control differs.
struct TGlyphRules
{
    // Subtracted from gx for blGlyphRight with taRightJustify and for
    // blGlyphRightMost (the button's click offset and drop-down mark).
    int ExtraRight = 0;
    // Subtracted from gy for blGlyphBottom with taAlignBottom and for
    // blGlyphBottomMost (the button's click offset).
    int ExtraBottom = 0;
    // The panel's formulas for blGlyphTop and blGlyphBottom with taAlignTop.
    bool PanelTopRows = false;
};

struct TGlyphPass
{
    TRect ClientRect;
    QSize GlyphSize;
    QSize TextSize;
    TLiteGlyphAlign GlyphAlign = blGlyphLeft;
    bool GlyphStretch = false;
    int Spacing = 1;
    int BevelWidth = 1;
    TAlignment Alignment = taCenter;
    TVerticalAlignment VerticalAlignment = taVerticalCenter;
    // Added to the position of an unscaled, untiled glyph before drawing.
    int PressOffset = 0;
    TGlyphRules Rules;
};

struct TGlyphLayout
{
    // Top-left corner of an unscaled glyph, press offset included.
    QPoint Position;
    // Where a stretched glyph is scaled into.
    TRect StretchRect;
    // The caption rectangle moved clear of the glyph and the alignments the
    // caption is drawn with in this paint.
    TRect CaptionRect;
    TAlignment Alignment = taCenter;
    TVerticalAlignment VerticalAlignment = taVerticalCenter;
};

// The client rectangle shrunk on every side by bevelWidth + spacing.
CALYX23_EXPORT TRect CaptionRect(const TRect &clientRect, int bevelWidth, int spacing);
// Glyph position table, before any press offset.
CALYX23_EXPORT QPoint GlyphPosition(const TGlyphPass &pass);
// Stretch table for the computed position.
CALYX23_EXPORT TRect GlyphStretchRect(const TGlyphPass &pass, QPoint position);
// Top-left corners of the tiles, columns outer, rows inner, both bounds inclusive.
CALYX23_EXPORT QList<QPoint> GlyphTiles(const TRect &clientRect, QSize glyphSize);
// The whole glyph pass without drawing, starting from the caption rectangle.
// An empty glyph size leaves the caption rectangle and alignments as given.
CALYX23_EXPORT TGlyphLayout LayoutGlyph(const TGlyphPass &pass, const TRect &captionRect);
// Draws the glyph as laid out; an empty glyph draws nothing.
CALYX23_EXPORT void PaintGlyph(QPainter &canvas, const QImage &glyph, const TGlyphPass &pass,
                               const TGlyphLayout &layout);

// The caption pass: DoDrawText with the alignments the glyph pass left and
// DT_RTLREADING for a right-to-left control.
CALYX23_EXPORT void PaintCaption(QPainter &canvas, const QString &caption, const TGlyphLayout &layout, bool enabled,
                                 bool wordWrap, bool rightToLeft);

// The settings that the three controls share and feed into the passes; the
// initialisers are the published defaults.
struct TLiteAppearance
{
    TBevelEdges BevelEdges = AllBevelEdges;
    int BevelWidth = 1;
    int BorderRadius = 0;
    TLiteGradientMode GradientMode = gmHorizontal;
    quint8 Opacity = 255;
    TLiteGlyphAlign GlyphAlign = blGlyphLeft;
    bool GlyphStretch = false;
    int Spacing = 1;
    TAlignment Alignment = taCenter;
    TVerticalAlignment VerticalAlignment = taVerticalCenter;
    bool WordWrap = false;
};

// The background pass of the appearance in the given colours, filled and framed.
CALYX23_EXPORT TBackgroundPass BackgroundPass(const TLiteAppearance &appearance, TColor startColor, TColor endColor,
                                              TColor frameColor);

// The glyph pass of one paint and the caption's place after it.
struct TCaptionLayout
{
    TGlyphPass Pass;
    TGlyphLayout Glyph;
};

// Measures the caption in the font on the device over clientRect, lays out a
// glyph of glyphSize under the control's rules and moves the caption
// rectangle by pressOffset, as the glyph pass moves the glyph.
CALYX23_EXPORT TCaptionLayout LayoutCaption(const QFont &font, const QPaintDevice *device, const TRect &clientRect,
                                            const QString &caption, QSize glyphSize,
                                            const TLiteAppearance &appearance, const TGlyphRules &rules,
                                            int pressOffset);

// Room the button's drop-down mark keeps free at the right of a right-pinned glyph.
inline constexpr int DropDownWidth = 8;

// What one paint of a control draws with beyond its layout.
struct TLitePaint
{
    TBackgroundPass Background;
    // The caption's colour, also the colour of the drop-down mark.
    TColor TextColor = clWindowText;
    // The part of the parent under the control is copied in before the background.
    bool ParentImage = false;
    bool DropDownMark = false;
    bool ShowCaption = true;
};

// The whole paint over the control's client rectangle: the parent copy when
// asked for, the background pass, the drop-down mark when asked for, the
// glyph and the caption pass.
CALYX23_EXPORT void PaintControl(QPainter &canvas, QWidget &control, const TLitePaint &paint, const QImage &glyph,
                                 const TCaptionLayout &layout, const QString &caption, bool wordWrap);

} // namespace LiteUtils

Q_DECLARE_OPERATORS_FOR_FLAGS(LiteUtils::TBevelEdges)
Q_DECLARE_OPERATORS_FOR_FLAGS(LiteUtils::TAnchors)
