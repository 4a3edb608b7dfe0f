/*
 * Renders the sections for panels, buttons and labels into one PNG file named on the command line.
 * It exits with 0 on success, 1 if the file cannot be written and 2 on wrong usage.
 */
#include "ButtonSheet.h"
#include "FontSubstitutions.h"
#include "GallerySheet.h"
#include "LabelSheet.h"
#include "PanelSheet.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: calyx-gallery <file.png>\n";
        return 2;
    }
    vrn::installFontSubstitutions();
    // The font is set before the sheet creates its widgets, so they start out with it.
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 9));

    vrn::GallerySheet sheet;
    // One section a control.
    vrn::addPanelSection(sheet);
    vrn::addButtonSection(sheet);
    vrn::addLabelSection(sheet);

    const QImage image = sheet.render();
    if (!image.save(args.at(1), "PNG")) {
        QTextStream(stderr) << "cannot write " << args.at(1) << "\n";
        return 1;
    }
    return 0;
}
