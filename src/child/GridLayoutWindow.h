#pragma once

#include "LiteUtils.h"

#include <QString>

class QDialog;
class QEvent;
class QLabel;
class QWidget;
class TLiteButton;
class TLitePanel;

// The look the two grid layout windows share: a borderless window with a
// one-pixel grey frame, the blue header with its icon and close button, and
// blue command buttons.
namespace GridLayoutWindow {

constexpr LiteUtils::TColor kFrameGrey = 0x808080;
constexpr LiteUtils::TColor kHeaderBlue = 0x9A572B;

// Fixed client size, Tahoma 11 pixels, the frame as the window's colour.
void SetUpFrame(QDialog *window, int clientWidth, int clientHeight);
// The header across the top inside the frame, its caption a translation key;
// the close button hands closeResult to the window.
TLitePanel *NewHeader(QDialog *window, int width, const QString &caption, QLabel *&icon, TLiteButton *&close,
                      int closeResult);
TLiteButton *NewButton(QWidget *parent, const char *name, const QString &caption);
void CentreOn(QWidget *window, const QWidget *on);
// A left press starts moving the window; true when it did.
bool StartsHeaderDrag(QWidget *window, QEvent *event);
// A message text with its "%s" filled in.
QString Format(const QString &text, const QString &argument);

} // namespace GridLayoutWindow
