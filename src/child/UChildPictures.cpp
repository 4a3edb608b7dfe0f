/*
 * Draws the command bar's pictures as vectors on a 16 by 16 canvas, one helper per motif, with the
 * numbered tags sharing one. ToolbarImage picks the helper by index and gives it a fresh painter
 * on a transparent image, so pens, brushes and fonts set for one picture never reach the next.
 * CreateToolbarImages runs through the indices in order and stores each result in a model row.
 * Helpers paint back to front: later shapes cover earlier ones, so the order of the calls is part
 * of the picture.
 */
#include "UChildPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QtMath>

namespace ChildPictures {

namespace {

const QColor kBlue(0x2E, 0x6D, 0xB4);
const QColor kGreen(0x2E, 0x9E, 0x48);
const QColor kSheetGreen(0x1E, 0x71, 0x45);
const QColor kRed(0xD9, 0x44, 0x3B);
const QColor kSlate(0x5A, 0x67, 0x75);
// Indexed by tag number less one, so a further tag needs a further colour here.
const QColor kTagColors[] = {{0x2E, 0x6D, 0xB4}, {0x17, 0x8F, 0x87}, {0xE0, 0x7B, 0x1A}, {0x7E, 0x4F, 0xB0},
                             {0x9A, 0x5B, 0x35}};

// Round caps reach half the pen's width past the end points, so strokes near the edge must leave
// that room.
QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawSearch(QPainter &p)
{
    p.setPen(roundPen(kBlue, 1.6));
    p.setBrush(QColor(0xE8, 0xF0, 0xFA));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    // The handle starts about 5.2 from the lens centre, just inside the rim's outer edge at 4.5 +
    // 0.8 = 5.3, so the two join without a gap.
    p.setPen(roundPen(kSlate, 2.4));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14, 14));
}

void drawNew(QPainter &p)
{
    // Coordinates ending in .5 centre the 1 wide pen on a pixel, which keeps straight edges sharp
    // under antialiasing.
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(8.5, 1.5);
    page.lineTo(11.5, 4.5);
    page.lineTo(11.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(kSlate, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8.5, 1.5), QPointF(8.5, 4.5), QPointF(11.5, 4.5)}));
    // The badge is drawn last to cover the page's lower right corner; its radius of 4 around 11.5
    // ends at 15.5, still inside the canvas.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    p.setPen(roundPen(Qt::white, 1.4));
    p.drawLine(QPointF(11.5, 9.5), QPointF(11.5, 13.5));
    p.drawLine(QPointF(9.5, 11.5), QPointF(13.5, 11.5));
}

void drawSave(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(kBlue);
    p.drawRect(QRectF(9, 2.5, 1.5, 3));
    p.setBrush(QColor(0xDC, 0xE6, 0xF2));
    p.drawRect(QRectF(4, 9.5, 8, 5));
}

void drawDelete(QPainter &p)
{
    p.setPen(roundPen(kRed, 2.4));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void drawSheet(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kSheetGreen);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setPen(QPen(Qt::white, 1));
    // Two lines each way divide the sheet into nine cells.
    for (const qreal at : {5.5, 10.0}) {
        p.drawLine(QPointF(at, 2), QPointF(at, 14));
        p.drawLine(QPointF(2, at), QPointF(14, at));
    }
}

void drawPrinter(QPainter &p)
{
    p.setPen(QPen(kSlate, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    // The body overlaps the lower end of the paper behind it, and the front sheet is then drawn
    // over the body, so the paper seems to pass through.
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(1, 5.5, 14, 6.5), 1.5, 1.5);
    p.setPen(QPen(kSlate, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.setPen(QPen(QColor(0xB0, 0xB8, 0xC0), 1));
    p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7E, 0xD3, 0x21));
    p.drawEllipse(QPointF(12.5, 7.7), 0.9, 0.9);
}

void drawConfirm(QPainter &p)
{
    p.setPen(roundPen(kGreen, 2.4));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4.5)}));
}

void drawConfirmCancelled(QPainter &p)
{
    p.setPen(roundPen(kRed, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    // The bar's ends lie about 5.4 from the centre, so they meet the ring of radius 5.5.
    p.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
}

// The number must be 1 to 5, as it indexes kTagColors unchecked; ToolbarImage passes index - 7, so
// 8 gives 1 and 12 gives 5.
void drawTag(QPainter &p, int number)
{
    QPainterPath tag;
    tag.moveTo(0.8, 8);
    tag.lineTo(4.8, 3);
    tag.lineTo(15, 3);
    tag.lineTo(15, 13);
    tag.lineTo(4.8, 13);
    tag.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kTagColors[number - 1]);
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(4.3, 8), 1.1, 1.1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text box starts at x = 6, right of the punched hole, which ends at 5.4.
    p.drawText(QRectF(6, 3, 9, 10), Qt::AlignCenter, QString::number(number));
}

void drawEraser(QPainter &p)
{
    // The eraser is drawn level around the origin, and the transform moves and tilts it, its pink
    // end to the lower left. Without the restore the ground line below would be tilted too.
    p.save();
    p.translate(8, 7.5);
    p.rotate(-45);
    p.setPen(QPen(QColor(0x7A, 0x7A, 0x7A), 1));
    p.setBrush(QColor(0xF2, 0xF2, 0xF2));
    p.drawRoundedRect(QRectF(-6, -3, 12, 6), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0x6A, 0x8A));
    p.drawRoundedRect(QRectF(-5.5, -2.5, 5, 5), 0.8, 0.8);
    p.restore();
    p.setPen(QPen(QColor(0x7A, 0x7A, 0x7A), 1));
    p.drawLine(QPointF(6, 14.5), QPointF(14, 14.5));
}

void drawRefresh(QPainter &p)
{
    const QPointF centre(8, 8.5);
    const qreal radius = 5;
    const qreal start = 110;
    const qreal span = 280;
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, counterclockwise from three o'clock: 110
    // becomes 1760 and the span 4480.
    p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), int(start * 16),
              int(span * 16));
    // The head sits on the arc's end, pointing on along it.
    const qreal end = qDegreesToRadians(start + span);
    // The sine is subtracted because y grows downwards. The arc ends at 110 + 280 = 390, that is
    // 30 degrees, which puts this point near (12.3, 6).
    const QPointF tip(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
    // Unit vector in the arc's direction of travel, at 30 degrees (-0.5, -0.87), up and to the
    // left; across is perpendicular to it and spreads the head's base.
    const QPointF along(-qSin(end), -qCos(end));
    const QPointF across(along.y(), -along.x());
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({tip + along * 3, tip + across * 2.8, tip - across * 2.8}));
}

} // namespace

QImage ToolbarImage(int index)
{
    QImage image(ToolbarImageSize, ToolbarImageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting; an index without a
    // case returns just this transparent picture.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (index) {
    case 0:
        drawSearch(p);
        break;
    case 1:
        drawNew(p);
        break;
    case 2:
        drawSave(p);
        break;
    case 3:
        drawDelete(p);
        break;
    case 4:
        drawSheet(p);
        break;
    case 5:
        drawPrinter(p);
        break;
    case 6:
        drawConfirm(p);
        break;
    case 7:
        drawConfirmCancelled(p);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        drawTag(p, index - 7);
        break;
    case 13:
        drawEraser(p);
        break;
    case 14:
        drawRefresh(p);
        break;
    default:
        break;
    }
    return image;
}

QStandardItemModel *CreateToolbarImages(QObject *owner)
{
    auto *images = new QStandardItemModel(owner);
    for (int index = 0; index < ToolbarImageCount; ++index) {
        auto *item = new QStandardItem;
        item->setData(ToolbarImage(index), Qt::DecorationRole);
        // The model takes ownership of the item, and the owner that of the model; with a null
        // owner the caller must delete the model. Appending in index order makes the row number
        // equal the picture index.
        images->appendRow(item);
    }
    return images;
}

} // namespace ChildPictures
