#pragma once

#include "vrnplatform_export.h"

#include <QAbstractScrollArea>
#include <QColor>

#include <vector>

namespace vrn {

class PivotGrid;

// The table of a pivot grid, painted from its engine: the column headers
// stay at the top and the row headers at the left while the values scroll.
// Headers of one group are drawn as one cell; totals are bold on their own
// colour. A click on a row field's caption opens its value list; the right
// edge of a column in the header rows drags its width.
class VRNPLATFORM_EXPORT PivotView : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(QColor headerColor READ headerColor WRITE setHeaderColor)
    Q_PROPERTY(QColor totalColor READ totalColor WRITE setTotalColor)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
public:
    explicit PivotView(PivotGrid *grid);
    ~PivotView() override;

    QColor headerColor() const { return m_headerColor; }
    void setHeaderColor(const QColor &color);
    QColor totalColor() const { return m_totalColor; }
    void setTotalColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    int rowHeight() const;
    // Call after the table or a width changed.
    void tableChanged();
    // The table cell under a viewport point; false outside the table.
    bool cellAt(const QPoint &point, int *row, int *column) const;
    // The column whose right edge in the header rows is at the point; -1
    // when there is none.
    int edgeAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int fixedWidth() const;
    int fixedHeight() const;
    void updateScrollBars();

    PivotGrid *m_grid;
    QColor m_headerColor;
    QColor m_totalColor;
    QColor m_lineColor;
    // Left edge of every table column from the table's left, and its right end.
    std::vector<int> m_lefts;
    int m_resizedColumn = -1;
};

} // namespace vrn
