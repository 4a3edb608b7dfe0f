#pragma once

#include <QImage>

class QObject;
class QStandardItemModel;

// The command bar's pictures, drawn in code so that they stay crisp and need
// no resource files.
namespace ChildPictures {

inline constexpr int ToolbarImageCount = 15;
inline constexpr int ToolbarImageSize = 16;

// Picture of the image list index: 0 search, 1 new, 2 save, 3 delete,
// 4 spreadsheet, 5 printer, 6 confirm, 7 confirm cancelled, 8 to 12 tags
// numbered 1 to 5, 13 eraser, 14 refresh. A blank picture out of range.
QImage ToolbarImage(int index);
// ImgListToolbarSmall: one row a picture under Qt::DecorationRole.
QStandardItemModel *CreateToolbarImages(QObject *owner);

} // namespace ChildPictures
