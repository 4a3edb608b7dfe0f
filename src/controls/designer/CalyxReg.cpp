/*
 * Builds one TCalyxWidget descriptor per control and hands the designer the same list at each
 * request.
 */
#include "CalyxReg.h"

#include "CalyxWidget.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"

TCalyxReg::TCalyxReg(QObject *parent)
    : QObject(parent)
{
    // Each descriptor is a child of this object, which deletes it, so the list holds plain
    // pointers. The flag is true just for TLitePanel, which takes other controls.
    FWidgets = {
        new TCalyxWidget(QStringLiteral("TLiteButton"), QStringLiteral("LiteButton.h"), false,
                         [](QWidget *parent) -> QWidget * { return new TLiteButton(parent); }, this),
        new TCalyxWidget(QStringLiteral("TLiteLabel"), QStringLiteral("LiteLabel.h"), false,
                         [](QWidget *parent) -> QWidget * { return new TLiteLabel(parent); }, this),
        new TCalyxWidget(QStringLiteral("TLitePanel"), QStringLiteral("LitePanel.h"), true,
                         [](QWidget *parent) -> QWidget * { return new TLitePanel(parent); }, this),
    };
}

TCalyxReg::~TCalyxReg() = default;

QList<QDesignerCustomWidgetInterface *> TCalyxReg::customWidgets() const
{
    return FWidgets;
}
