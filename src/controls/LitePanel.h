#pragma once

#include "LiteControl.h"
#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMargins>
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

    // One child as the alignment by Align sees it: its bounds, the margins
    // it keeps when it aligns with them, its Align and Anchors, and its
    // bounds and the panel's client size from when it was last placed from
    // outside, which its anchors keep distances to.
    struct TAlignItem
    {
        QRect Bounds;
        QMargins Margins;
        LiteUtils::TAlign Align = LiteUtils::alNone;
        LiteUtils::TAnchors Anchors = LiteUtils::DefaultAnchors;
        bool Visible = true;
        // False for a child never given a position, from outside or by the
        // panel: it has no place among its side yet and stacks after the rest.
        bool Positioned = true;
        QRect AnchorBounds;
        // An empty size leaves the child where it is.
        QSize AnchorClient;
    };

    // Bounds of the children aligned within the layout rectangle of a panel
    // whose client area now has clientSize: alTop, alBottom, alLeft, alRight
    // and alClient take space with their margins in that order, children of
    // one side stacked by their current position (ties and children without
    // a position in list order);
    // hidden aligned children keep their bounds and take no space; then
    // children with alNone, hidden ones too, follow their anchors.
    static QList<QRect> AlignLayout(const LiteUtils::TRect &layoutRect, QSize clientSize,
                                    const QList<TAlignItem> &items);
    // The size of layout rectangle that fits the visible children with their
    // margins: the stacked sides add up, the middle band takes its widest and
    // tallest children, children with alNone reach out from the rectangle's
    // top-left corner unless anchored to the far edge they follow. -1 on an
    // axis no child decides.
    static QSize AlignFitSize(const LiteUtils::TRect &layoutRect, const QList<TAlignItem> &items);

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
    // Takes the anchor distances of children placed from outside since the
    // panel last placed them, as they stood in a client area of clientSize.
    void RecordAnchors(QSize clientSize);
    QList<TAlignItem> AlignItems() const;
    void FlowControls(LiteUtils::TRect layoutRect);
    // Fits the panel around its children when AutoSize is set and it shows;
    // true when its size changed.
    bool AdjustSize();
    void ControlListChanging(QObject *control, bool inserting);
    // Windows parented to the panel (menus, dialogs) are no child controls:
    // they keep their own geometry.
    bool IsControl(const QObject *object) const;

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
    struct TAnchorRecord
    {
        // The bounds the panel last gave the child or found it in.
        QRect Placed;
        QRect Bounds;
        QSize Client;
        LiteUtils::TAnchors Anchors = LiteUtils::DefaultAnchors;
        LiteUtils::TAlign Align = LiteUtils::alNone;
        // The panel has given the child a place on a side.
        bool Aligned = false;
    };
    QHash<const QObject *, TAnchorRecord> FAnchorRecords;
    // The client size of the last alignment, the one a child placed from
    // outside before a resize was placed in.
    QSize FLastLayoutSize;
    bool FAligning = false;
    bool FAutoSizing = false;
};
