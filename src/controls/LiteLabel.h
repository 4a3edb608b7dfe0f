#pragma once

#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

// The caption control of field captions, dialog messages and status fields:
// painted like the panel (fill, rounded corners, frame per edge, glyph beside
// the caption) with vertical alignment and a size that can follow its caption
// and glyph.
class CALYX23_EXPORT TLiteLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(LiteUtils::TBevelEdges BevelEdges READ BevelEdges WRITE SetBevelEdges)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderRadius READ BorderRadius WRITE SetBorderRadius)
    Q_PROPERTY(LiteUtils::TColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(LiteUtils::TColor ColorFrame READ ColorFrame WRITE SetColorFrame)
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(LiteUtils::TLiteGlyphAlign GlyphAlign READ GlyphAlign WRITE SetGlyphAlign)
    Q_PROPERTY(bool GlyphStretch READ GlyphStretch WRITE SetGlyphStretch)
    Q_PROPERTY(LiteUtils::TLiteGradientMode GradientMode READ GradientMode WRITE SetGradientMode)
    Q_PROPERTY(quint8 Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QString Usage READ Usage WRITE SetUsage)
    Q_PROPERTY(LiteUtils::TVerticalAlignment VerticalAlignment READ VerticalAlignment WRITE SetVerticalAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(LiteUtils::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(LiteUtils::TColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(LiteUtils::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QWidget *FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(LiteUtils::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AlignWithMargins READ AlignWithMargins WRITE SetAlignWithMargins)
    Q_PROPERTY(QMargins Margins READ Margins WRITE SetMargins)

public:
    explicit TLiteLabel(QWidget *owner = nullptr);
    ~TLiteLabel() override;

    // Bounds that fit a caption of textSize and a glyph of glyphSize inside
    // the frame and spacing; a right-justified label keeps its right edge.
    static QRect AutoSizeBounds(const QRect &bounds, QSize textSize, QSize glyphSize, int bevelWidth, int spacing,
                                LiteUtils::TAlignment effectiveAlignment);
    // Resizes to the caption and glyph when AutoSize is set.
    void AdjustBounds();

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    LiteUtils::TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(LiteUtils::TBevelEdges value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderRadius() const { return FBorderRadius; }
    void SetBorderRadius(int value);
    LiteUtils::TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(LiteUtils::TColor value);
    LiteUtils::TColor ColorFrame() const { return FColorFrame; }
    void SetColorFrame(LiteUtils::TColor value);
    const QImage &Glyph() const { return FImage; }
    void SetGlyph(const QImage &value);
    LiteUtils::TLiteGlyphAlign GlyphAlign() const { return FGlyphAlign; }
    void SetGlyphAlign(LiteUtils::TLiteGlyphAlign value);
    bool GlyphStretch() const { return FGlyphStretch; }
    void SetGlyphStretch(bool value);
    LiteUtils::TLiteGradientMode GradientMode() const { return FGradientMode; }
    void SetGradientMode(LiteUtils::TLiteGradientMode value);
    quint8 Opacity() const { return FOpacity; }
    void SetOpacity(quint8 value);
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    const QString &Usage() const { return FUsage; }
    void SetUsage(const QString &value) { FUsage = value; }
    LiteUtils::TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(LiteUtils::TVerticalAlignment value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    LiteUtils::TColor Color() const;
    void SetColor(LiteUtils::TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    LiteUtils::TColor FontColor() const { return FFontColor; }
    void SetFontColor(LiteUtils::TColor value);
    LiteUtils::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(LiteUtils::TAlignment value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    QWidget *FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget *value);
    LiteUtils::TAlign Align() const { return FAlign; }
    void SetAlign(LiteUtils::TAlign value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    QMargins Margins() const { return FMargins; }
    void SetMargins(const QMargins &value);

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void UpdateMnemonic();
    void RealignParent();

    // The initialisers are the published defaults.
    int FBevelWidth = 1;
    LiteUtils::TBevelEdges FBevelEdges = LiteUtils::AllBevelEdges;
    int FBorderRadius = 0;
    LiteUtils::TColor FColorEnd = LiteUtils::clBtnFace;
    LiteUtils::TColor FColorFrame = LiteUtils::clFrameDefault;
    LiteUtils::TLiteGlyphAlign FGlyphAlign = LiteUtils::blGlyphLeft;
    LiteUtils::TLiteGradientMode FGradientMode = LiteUtils::gmHorizontal;
    QImage FImage;
    quint8 FOpacity = 255;
    int FSpacing = 1;
    QString FUsage;
    LiteUtils::TVerticalAlignment FVerticalAlignment = LiteUtils::taVerticalCenter;
    bool FRequired = false;
    bool FGlyphStretch = false;

    bool FAutoSize = false;
    bool FTransparent = false;
    QString FCaption;
    LiteUtils::TColor FColor = LiteUtils::clBtnFace;
    bool FParentColor = true;
    LiteUtils::TColor FFontColor = LiteUtils::clWindowText;
    LiteUtils::TAlignment FAlignment = LiteUtils::taLeftJustify;
    bool FWordWrap = false;
    QPointer<QWidget> FFocusControl;
    int FShortcutId = 0;
    LiteUtils::TAlign FAlign = LiteUtils::alNone;
    bool FAlignWithMargins = false;
    QMargins FMargins{3, 3, 3, 3};
};
