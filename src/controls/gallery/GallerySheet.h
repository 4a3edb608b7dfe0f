#pragma once

#include <QImage>
#include <QString>

class QWidget;
class TLiteLabel;

namespace vrn {

// A white sheet on which controls are placed in titled sections and captioned
// rows, left to right, and which renders itself into an image.
class GallerySheet
{
public:
    GallerySheet();
    ~GallerySheet();

    GallerySheet(const GallerySheet &) = delete;
    GallerySheet &operator=(const GallerySheet &) = delete;

    // The parent for the controls that are then placed with add().
    QWidget *canvas() const { return m_canvas; }

    void beginSection(const QString &title);
    void beginRow(const QString &caption);
    // Places the control at the row's cursor, keeping its size.
    void add(QWidget *control);
    // Leaves room below the row for what was placed under its controls.
    void addSpace(int height);

    QImage render();

private:
    void finishRow();

    QWidget *m_canvas;
    TLiteLabel *m_rowCaption = nullptr;
    int m_y = 0;
    int m_x = 0;
    int m_rowHeight = 0;
    int m_width = 0;
};

} // namespace vrn
