#pragma once

#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QImage>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

// The container of header bars, title strips, button bars and status bars:
// gradient or flat fill, rounded corners, a frame per edge, a glyph beside the
// caption, a transparent mode, and an explicit child order that can drive a
// flowing layout with wrapping.
class CALYX23_EXPORT TLitePanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BorderRadius READ BorderRadius WRITE SetBorderRadius)
    Q_PROPERTY(LiteUtils::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(LiteUtils::TColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(LiteUtils::TColor ColorFrame READ ColorFrame WRITE SetColorFrame)
    Q_PROPERTY(LiteUtils::TColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool Ctl3D READ Ctl3D)
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(LiteUtils::TLiteGlyphAlign GlyphAlign READ GlyphAlign WRITE SetGlyphAlign)
    Q_PROPERTY(LiteUtils::TLiteGradientMode GradientMode READ GradientMode WRITE SetGradientMode)
    Q_PROPERTY(quint8 Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool GlyphStretch READ GlyphStretch WRITE SetGlyphStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QString Usage READ Usage WRITE SetUsage)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool FlowPanelStyle READ FlowPanelStyle WRITE SetFlowPanelStyle)
    Q_PROPERTY(bool AutoWrap READ AutoWrap WRITE SetAutoWrap)
    Q_PROPERTY(TFlowStyle FlowStyle READ FlowStyle WRITE SetFlowStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(LiteUtils::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(LiteUtils::TVerticalAlignment VerticalAlignment READ VerticalAlignment WRITE SetVerticalAlignment)
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(LiteUtils::TBevelEdges BevelEdges READ BevelEdges WRITE SetBevelEdges)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(LiteUtils::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AlignWithMargins READ AlignWithMargins WRITE SetAlignWithMargins)
    Q_PROPERTY(QMargins Margins READ Margins WRITE SetMargins)

public:
    enum TBevelCut : quint8 { bvNone, bvLowered, bvRaised, bvSpace };
    Q_ENUM(TBevelCut)

    enum TFlowStyle : quint8 {
        fsLeftRightTopBottom,
        fsRightLeftTopBottom,
        fsLeftRightBottomTop,
        fsRightLeftBottomTop,
        fsTopBottomLeftRight,
        fsBottomTopLeftRight,
        fsTopBottomRightLeft,
        fsBottomTopRightLeft
    };
    Q_ENUM(TFlowStyle)

    explicit TLitePanel(QWidget *owner = nullptr);
    ~TLitePanel() override;

    // Top-left corners of the outer boxes of children of the given outer
    // sizes flowed through the layout rectangle, in order.
    static QList<QPoint> FlowLayout(const LiteUtils::TRect &layoutRect, TFlowStyle style, bool autoWrap,
                                    const QList<QSize> &outerSizes);

    // Position of a child in the panel's order, -1 for a control that is not
    // a child.
    int GetControlIndex(const QWidget *control) const;
    // Moves a child; an index at or beyond the count or a non-child changes
    // nothing, a negative index raises the list's index error.
    void SetControlIndex(QWidget *control, int index);
    // The children in the panel's order, the order in which they are stored.
    const QList<QWidget *> &ControlList() const { return FControlList; }
    // Re-arranges the children by the flow layout or by their Align.
    void Realign();

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BorderRadius() const { return FBorderRadius; }
    void SetBorderRadius(int value);
    LiteUtils::TColor Color() const;
    void SetColor(LiteUtils::TColor value);
    LiteUtils::TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(LiteUtils::TColor value);
    LiteUtils::TColor ColorFrame() const { return FColorFrame; }
    void SetColorFrame(LiteUtils::TColor value);
    LiteUtils::TColor FontColor() const { return FFontColor; }
    void SetFontColor(LiteUtils::TColor value);
    bool Ctl3D() const { return FCtl3D; }
    const QImage &Glyph() const { return FImage; }
    void SetGlyph(const QImage &value);
    LiteUtils::TLiteGlyphAlign GlyphAlign() const { return FGlyphAlign; }
    void SetGlyphAlign(LiteUtils::TLiteGlyphAlign value);
    LiteUtils::TLiteGradientMode GradientMode() const { return FGradientMode; }
    void SetGradientMode(LiteUtils::TLiteGradientMode value);
    quint8 Opacity() const { return FOpacity; }
    void SetOpacity(quint8 value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool GlyphStretch() const { return FGlyphStretch; }
    void SetGlyphStretch(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    const QString &Usage() const { return FUsage; }
    void SetUsage(const QString &value) { FUsage = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool FlowPanelStyle() const { return FFlowPanelStyle; }
    void SetFlowPanelStyle(bool value);
    bool AutoWrap() const { return FAutoWrap; }
    void SetAutoWrap(bool value);
    TFlowStyle FlowStyle() const { return FFlowStyle; }
    void SetFlowStyle(TFlowStyle value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    LiteUtils::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(LiteUtils::TAlignment value);
    LiteUtils::TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(LiteUtils::TVerticalAlignment value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    LiteUtils::TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(LiteUtils::TBevelEdges value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    LiteUtils::TAlign Align() const { return FAlign; }
    void SetAlign(LiteUtils::TAlign value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    QMargins Margins() const { return FMargins; }
    void SetMargins(const QMargins &value);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The client rectangle less the border, the bevels that are cut and the
    // inner margins.
    LiteUtils::TRect AdjustedClientRect() const;
    void AlignControls();
    void AlignByAlign(const LiteUtils::TRect &layoutRect);
    void FlowControls(LiteUtils::TRect layoutRect);
    void AdjustSize();
    void ControlListChanging(QObject *control, bool inserting);
    void RealignParent();

    // The initialisers are the published defaults.
    int FBorderRadius = 0;
    LiteUtils::TColor FColorEnd = LiteUtils::clBtnFace;
    LiteUtils::TColor FColorFrame = LiteUtils::clFrameDefault;
    bool FCtl3D = false;
    LiteUtils::TLiteGradientMode FGradientMode = LiteUtils::gmHorizontal;
    QImage FImage;
    quint8 FOpacity = 255;
    bool FParentCtl3D = false;
    bool FGlyphStretch = false;
    bool FTransparent = false;
    QString FUsage;
    LiteUtils::TLiteGlyphAlign FGlyphAlign = LiteUtils::blGlyphLeft;
    int FSpacing = 1;
    bool FWordWrap = false;
    QList<QWidget *> FControlList;
    bool FFlowPanelStyle = false;
    bool FAutoWrap = true;
    TFlowStyle FFlowStyle = fsLeftRightTopBottom;

    TBevelCut FBevelOuter = bvNone;
    TBevelCut FBevelInner = bvNone;
    LiteUtils::TColor FColor = LiteUtils::clBtnFace;
    bool FParentColor = false;
    LiteUtils::TColor FFontColor = LiteUtils::clWindowText;
    QString FCaption;
    LiteUtils::TAlignment FAlignment = LiteUtils::taCenter;
    LiteUtils::TVerticalAlignment FVerticalAlignment = LiteUtils::taVerticalCenter;
    bool FShowCaption = true;
    int FBevelWidth = 1;
    LiteUtils::TBevelEdges FBevelEdges = LiteUtils::AllBevelEdges;
    int FBorderWidth = 0;
    bool FAutoSize = false;
    LiteUtils::TAlign FAlign = LiteUtils::alNone;
    bool FAlignWithMargins = false;
    QMargins FMargins{3, 3, 3, 3};
    // The size last set from outside, which the flow wraps within while the
    // panel sizes itself to its children.
    QSize FExplicitSize;
    bool FAligning = false;
    bool FAutoSizing = false;
};
