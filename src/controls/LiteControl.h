/*
 * Holds the state that derived controls draw and are aligned with. Appearance settings sit
 * together in FAppearance, which a derived class hands to its measuring and painting, while the
 * font colour and the alignment fields are kept apart and read through their getters. The setters
 * are not virtual: a control that has to do more on a change, such as measure itself again,
 * declares its own setter and writes FAppearance itself.
 */
#pragma once

#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QMargins>
#include <QString>
#include <QWidget>

// The settings that the panel, the button and the label share and that
// change alike in all three: the appearance their passes read, the font
// colour, the usage note and the alignment and anchors inside a panel.
// Settings that resize or re-align a control stay with the control.
class CALYX23_EXPORT TLiteControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(LiteUtils::TBevelEdges BevelEdges READ BevelEdges WRITE SetBevelEdges)
    Q_PROPERTY(int BorderRadius READ BorderRadius WRITE SetBorderRadius)
    Q_PROPERTY(LiteUtils::TLiteGlyphAlign GlyphAlign READ GlyphAlign WRITE SetGlyphAlign)
    Q_PROPERTY(bool GlyphStretch READ GlyphStretch WRITE SetGlyphStretch)
    Q_PROPERTY(LiteUtils::TLiteGradientMode GradientMode READ GradientMode WRITE SetGradientMode)
    Q_PROPERTY(quint8 Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(LiteUtils::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(LiteUtils::TVerticalAlignment VerticalAlignment READ VerticalAlignment WRITE SetVerticalAlignment)
    Q_PROPERTY(LiteUtils::TColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QString Usage READ Usage WRITE SetUsage)
    Q_PROPERTY(LiteUtils::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AlignWithMargins READ AlignWithMargins WRITE SetAlignWithMargins)
    Q_PROPERTY(QMargins Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(LiteUtils::TAnchors Anchors READ Anchors WRITE SetAnchors)

public:
    ~TLiteControl() override;

    LiteUtils::TBevelEdges BevelEdges() const { return FAppearance.BevelEdges; }
    void SetBevelEdges(LiteUtils::TBevelEdges value);
    // Read-only here, like WordWrap below. The setters belong to the derived classes, because a
    // change there can involve more than a repaint; the label, for one, measures itself again when
    // WordWrap changes.
    int BevelWidth() const { return FAppearance.BevelWidth; }
    int BorderRadius() const { return FAppearance.BorderRadius; }
    void SetBorderRadius(int value);
    LiteUtils::TLiteGlyphAlign GlyphAlign() const { return FAppearance.GlyphAlign; }
    void SetGlyphAlign(LiteUtils::TLiteGlyphAlign value);
    bool GlyphStretch() const { return FAppearance.GlyphStretch; }
    void SetGlyphStretch(bool value);
    LiteUtils::TLiteGradientMode GradientMode() const { return FAppearance.GradientMode; }
    void SetGradientMode(LiteUtils::TLiteGradientMode value);
    quint8 Opacity() const { return FAppearance.Opacity; }
    void SetOpacity(quint8 value);
    int Spacing() const { return FAppearance.Spacing; }
    void SetSpacing(int value);
    LiteUtils::TAlignment Alignment() const { return FAppearance.Alignment; }
    void SetAlignment(LiteUtils::TAlignment value);
    LiteUtils::TVerticalAlignment VerticalAlignment() const { return FAppearance.VerticalAlignment; }
    void SetVerticalAlignment(LiteUtils::TVerticalAlignment value);
    bool WordWrap() const { return FAppearance.WordWrap; }
    LiteUtils::TColor FontColor() const { return FFontColor; }
    void SetFontColor(LiteUtils::TColor value);
    const QString &Usage() const { return FUsage; }
    // Only stores the text: nothing is repainted or re-aligned, so no comparison with the old
    // value is needed.
    void SetUsage(const QString &value) { FUsage = value; }
    LiteUtils::TAlign Align() const { return FAlign; }
    void SetAlign(LiteUtils::TAlign value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    QMargins Margins() const { return FMargins; }
    void SetMargins(const QMargins &value);
    LiteUtils::TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(LiteUtils::TAnchors value);

protected:
    // Protected, so only derived classes can be constructed. The owner becomes the Qt parent,
    // which deletes the control along with itself and is also the widget that RealignParent
    // examines.
    explicit TLiteControl(QWidget *owner);

    // Re-aligns the panel that holds the control, if one does.
    void RealignParent();

    // Open to derived classes, which also write it directly, as the label's constructor does to
    // replace the default Alignment. A direct write schedules no repaint, so code that changes a
    // field after construction has to call update() itself.
    LiteUtils::TLiteAppearance FAppearance;

private:
    LiteUtils::TColor FFontColor = LiteUtils::clWindowText;
    QString FUsage;
    LiteUtils::TAlign FAlign = LiteUtils::alNone;
    bool FAlignWithMargins = false;
    // Kept whether or not AlignWithMargins is set; a new value re-aligns the parent panel in both
    // cases.
    QMargins FMargins{3, 3, 3, 3};
    LiteUtils::TAnchors FAnchors = LiteUtils::DefaultAnchors;
};
