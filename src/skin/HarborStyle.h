#pragma once

#include "harborstylers23_export.h"

#include <QProxyStyle>

// The application's skin: Fusion's geometry with the shell's blue-grey
// palette and its own faces for grid headers, selected rows, tabs, menus,
// line edit frames and the focus frame.
class HARBORSTYLERS23_EXPORT HarborStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The name under which the style factory knows the skin.
    static constexpr const char *Name = "HarborStyle";

    HarborStyle();

    // Makes the style factory create the skin by its name; safe to repeat.
    static void Register();
    // The factory creates no more skins; styles made before stay usable.
    static void Unregister();
    static bool IsRegistered();

    // The skin's colours for every widget of the application.
    static QPalette Palette();

    QPalette standardPalette() const override;
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

// The package's register and unregister routines, looked up by name by the
// shell when it loads the package.
extern "C" {
HARBORSTYLERS23_EXPORT void HarborStyleRegister();
HARBORSTYLERS23_EXPORT void HarborStyleUnregister();
}
