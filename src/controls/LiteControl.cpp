/*
 * Stores the shared settings and turns a real change into one of two reactions: a repaint for
 * appearance and font colour, or a new alignment pass of the parent panel for alignment, margins
 * and anchors. Storing a value that is already held does neither. The repaint goes through
 * QWidget::update, which only schedules it, so several settings changed in a row can end in one
 * paint event.
 */
#include "LiteControl.h"

#include "LitePanel.h"

#include <algorithm>

using namespace LiteUtils;

namespace {

// Returns true only when the field really changed; the setters hang their repaint or re-align on
// that result.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

TLiteControl::TLiteControl(QWidget *owner) : QWidget(owner)
{
}

TLiteControl::~TLiteControl() = default;

void TLiteControl::SetBevelEdges(TBevelEdges value)
{
    if (assign(FAppearance.BevelEdges, value))
        update();
}

void TLiteControl::SetBorderRadius(int value)
{
    // Clamps before comparing, so -5 on a radius of 0 counts as no change and repaints nothing.
    if (assign(FAppearance.BorderRadius, std::max(value, 0)))
        update();
}

void TLiteControl::SetGlyphAlign(TLiteGlyphAlign value)
{
    if (assign(FAppearance.GlyphAlign, value))
        update();
}

void TLiteControl::SetGlyphStretch(bool value)
{
    if (assign(FAppearance.GlyphStretch, value))
        update();
}

void TLiteControl::SetGradientMode(TLiteGradientMode value)
{
    if (assign(FAppearance.GradientMode, value))
        update();
}

void TLiteControl::SetOpacity(quint8 value)
{
    if (assign(FAppearance.Opacity, value))
        update();
}

void TLiteControl::SetSpacing(int value)
{
    if (assign(FAppearance.Spacing, value))
        update();
}

void TLiteControl::SetAlignment(TAlignment value)
{
    if (assign(FAppearance.Alignment, value))
        update();
}

void TLiteControl::SetVerticalAlignment(TVerticalAlignment value)
{
    if (assign(FAppearance.VerticalAlignment, value))
        update();
}

void TLiteControl::SetFontColor(TColor value)
{
    if (assign(FFontColor, value))
        update();
}

void TLiteControl::SetAlign(TAlign value)
{
    if (assign(FAlign, value))
        RealignParent();
}

void TLiteControl::SetAlignWithMargins(bool value)
{
    if (assign(FAlignWithMargins, value))
        RealignParent();
}

void TLiteControl::SetMargins(const QMargins &value)
{
    if (assign(FMargins, value))
        RealignParent();
}

void TLiteControl::SetAnchors(TAnchors value)
{
    if (assign(FAnchors, value))
        RealignParent();
}

void TLiteControl::RealignParent()
{
    // qobject_cast gives null for a missing parent and for one that is not a TLitePanel, so the
    // call does nothing there.
    if (auto *panel = qobject_cast<TLitePanel *>(parentWidget()))
        panel->Realign();
}
