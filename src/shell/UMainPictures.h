#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class QStandardItemModel;
class QObject;

// The pictures of the main window, drawn in code so that they are crisp at
// any scale and need no resource files.
namespace MainPictures {

enum TFrameGlyph {
    fgClose,
    fgMaximize,
    fgRestore,
    fgMinimize,
    fgLock,
    fgAddBookmark,
    fgBookSetting,
    fgCloseTab,
    fgEllipsis
};

// The header logo of the ERP (0) or POS (1) variant, of VariantLogoSize().
QImage VariantLogo(int variant);
QSize VariantLogoSize();
// The image collection of the header logos: rows "VRNErp" and "VRNPos" with
// their pictures under Qt::DecorationRole.
QStandardItemModel *CreateImageCollection(QObject *owner);
// The header's font colour, in which its button glyphs are drawn.
QColor HeaderGlyphColor();
// A 16 by 16 glyph of the header buttons.
QImage FrameGlyph(TFrameGlyph glyph, const QColor &color = HeaderGlyphColor());

} // namespace MainPictures
