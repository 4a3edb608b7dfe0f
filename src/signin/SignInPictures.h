#pragma once

#include <QColor>
#include <QImage>

// The pictures of the sign-in windows, painted in code so that they stay
// sharp and need no resource files.
namespace SignInPictures {

// The background of the login window, 480 by 265: the POS picture for the
// POS variant, the ERP picture for ERP and for the local variant, which
// signs in as ERP does.
QImage LoginPicture(int appNameIdx);
// Starts drawing the login picture of a variant on a worker thread, for the
// next LoginPicture() of that variant to take: drawing its lettering takes
// about as long as making the windows it is shown in, and needs none of them.
void PrepareLoginPicture(int appNameIdx);
// The emblem at the left of a window header, 32 by 28.
QImage HeaderIcon();
// Header button glyphs, square, in the given colour.
QImage GearGlyph(int size, const QColor &color);
QImage CloseGlyph(int size, const QColor &color);
// The accent before a section caption, 8 by 14.
QImage SectionMark();
// The remember button: an empty or a ticked box, 18 by 18.
QImage CheckBoxGlyph(bool checked, bool enabled);

} // namespace SignInPictures
