/*
 * Lays out controls on one off-screen canvas and grabs it as an image. A row opens with a caption,
 * controls are added left to right, and the row closes when the next row, section, space or render
 * begins. The cursor m_x, m_y and the row height carry the layout between calls, while m_width
 * keeps the widest extent for sizing the canvas at the end.
 */
#include "GallerySheet.h"

#include "LiteLabel.h"

#include <QFont>
#include <QWidget>

#include <algorithm>

using namespace LiteUtils;

namespace vrn {

namespace {

constexpr int margin = 16;
constexpr int captionWidth = 190;
constexpr int gap = 10;

} // namespace

GallerySheet::GallerySheet() : m_canvas(new QWidget)
{
    m_canvas->setAttribute(Qt::WA_DontShowOnScreen);
    m_canvas->setAutoFillBackground(true);
    QPalette palette = m_canvas->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF0));
    m_canvas->setPalette(palette);
    m_y = margin;
}

GallerySheet::~GallerySheet()
{
    // Deleting the canvas also deletes the labels and controls parented to it.
    delete m_canvas;
}

void GallerySheet::beginSection(const QString &title)
{
    finishRow();
    auto *label = new TLiteLabel(m_canvas);
    QFont font = label->font();
    font.setPointSize(13);
    font.setBold(true);
    label->setFont(font);
    label->SetCaption(title);
    label->SetTransparent(true);
    label->SetBevelEdges(beBottom);
    label->SetColorFrame(0x806040);
    label->SetFontColor(0x603000);
    label->setGeometry(margin, m_y + 8, 1000, 28);
    m_y += 8 + 28 + gap;
    // The title reaches 16 + 1000 = 1016, so the image is at least 1032 wide.
    m_width = std::max(m_width, margin + 1000);
}

void GallerySheet::beginRow(const QString &caption)
{
    finishRow();
    auto *label = new TLiteLabel(m_canvas);
    label->SetCaption(caption);
    label->SetTransparent(true);
    label->SetBevelEdges({});
    label->SetVerticalAlignment(taAlignTop);
    label->SetWordWrap(true);
    // The height of 40 is provisional; finishRow() sets the final one.
    label->setGeometry(margin, m_y, captionWidth - gap, 40);
    m_rowCaption = label;
    m_x = margin + captionWidth;
    m_rowHeight = 40;
}

void GallerySheet::add(QWidget *control)
{
    control->move(m_x, m_y);
    m_x += control->width() + gap;
    m_rowHeight = std::max(m_rowHeight, control->height());
    m_width = std::max(m_width, m_x);
}

void GallerySheet::addSpace(int height)
{
    finishRow();
    m_y += height;
}

void GallerySheet::finishRow()
{
    // The caption is measured at its fixed width, so a long wrapped caption can make the row
    // taller than its controls.
    if (m_rowCaption) {
        const TRect text = CalcTextLayout(m_rowCaption->font(), nullptr, TRect{0, 0, m_rowCaption->width(), 0},
                                          m_rowCaption->Caption(), DT_WORDBREAK);
        m_rowHeight = std::max(m_rowHeight, text.Bottom + 4);
        m_rowCaption->resize(m_rowCaption->width(), m_rowHeight);
    }
    m_rowCaption = nullptr;
    // With no open row the height is 0 and m_y stays put, so repeated calls add no extra gaps.
    if (m_rowHeight > 0)
        m_y += m_rowHeight + gap;
    m_rowHeight = 0;
    m_x = margin + captionWidth;
}

QImage GallerySheet::render()
{
    finishRow();
    m_canvas->resize(m_width + margin, m_y + margin);
    m_canvas->show();
    return m_canvas->grab().toImage();
}

} // namespace vrn
