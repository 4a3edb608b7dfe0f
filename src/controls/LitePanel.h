#pragma once

#include "LiteControl.h"
#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

// The container of header bars, title strips, button bars and status bars:
// gradient or flat fill, rounded corners, a frame per edge, a glyph beside the
// caption, a transparent mode, and an explicit child order that can drive a
// flowing layout with wrapping.
class CALYX23_EXPORT TLitePanel : public TLiteControl
{
    Q_OBJECT
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(LiteUtils::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(LiteUtils::TColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(LiteUtils::TColor ColorFrame READ ColorFrame WRITE SetColorFrame)
    Q_PROPERTY(bool Ctl3D READ Ctl3D)
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool FlowPanelStyle READ FlowPanelStyle WRITE SetFlowPanelStyle)
    Q_PROPERTY(bool AutoWrap READ AutoWrap WRITE SetAutoWrap)
    Q_PROPERTY(TFlowStyle FlowStyle READ FlowStyle WRITE SetFlowStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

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
    LiteUtils::TColor Color() const;
    void SetColor(LiteUtils::TColor value);
    LiteUtils::TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(LiteUtils::TColor value);
    LiteUtils::TColor ColorFrame() const { return FColorFrame; }
    void SetColorFrame(LiteUtils::TColor value);
    bool Ctl3D() const { return FCtl3D; }
    const QImage &Glyph() const { return FImage; }
    void SetGlyph(const QImage &value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    void SetWordWrap(bool value);
    bool FlowPanelStyle() const { return FFlowPanelStyle; }
    void SetFlowPanelStyle(bool value);
    bool AutoWrap() const { return FAutoWrap; }
    void SetAutoWrap(bool value);
    TFlowStyle FlowStyle() const { return FFlowStyle; }
    void SetFlowStyle(TFlowStyle value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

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

    // The initialisers are the published defaults.
    LiteUtils::TColor FColorEnd = LiteUtils::clBtnFace;
    LiteUtils::TColor FColorFrame = LiteUtils::clFrameDefault;
    bool FCtl3D = false;
    QImage FImage;
    bool FParentCtl3D = false;
    bool FTransparent = false;
    QList<QWidget *> FControlList;
    bool FFlowPanelStyle = false;
    bool FAutoWrap = true;
    TFlowStyle FFlowStyle = fsLeftRightTopBottom;

    TBevelCut FBevelOuter = bvNone;
    TBevelCut FBevelInner = bvNone;
    LiteUtils::TColor FColor = LiteUtils::clBtnFace;
    bool FParentColor = false;
    QString FCaption;
    bool FShowCaption = true;
    int FBorderWidth = 0;
    bool FAutoSize = false;
    // The size last set from outside, which the flow wraps within while the
    // panel sizes itself to its children.
    QSize FExplicitSize;
    bool FAligning = false;
    bool FAutoSizing = false;
};
