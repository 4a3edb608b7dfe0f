/*
 * Draws a table and then paints a band over its group rows, with the caption the model gives for
 * them. The row index held by the model tells which rows are groups and how deep they lie.
 */
#include "GridView.h"

#include "DataGridModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>

namespace vrn {

namespace {

// Pixels per group level.
constexpr int levelIndent = 16;

} // namespace

GridView::GridView(DataGridModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
{
    setModel(model);
}

GridView::~GridView() = default;

// The base class must paint first, as the bands cover the cells it drew.
void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const GridRowIndex &index = m_model->rowIndex();
    if (index.groupCount() == 0)
        return;
    // rowAt() gives -1 where no row lies: at the top there is nothing to cover, at the bottom the
    // rows end within the exposed area.
    int first = rowAt(event->rect().top());
    int last = rowAt(event->rect().bottom());
    if (first < 0)
        return;
    if (last < 0)
        last = m_model->rowCount() - 1;
    QPainter painter(viewport());
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // Columns 900 wide scrolled by 200 end at 700, and the band stops there in a wider viewport.
    const int right = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
    for (int row = first; row <= last; ++row) {
        if (!index.isGroupRow(row))
            continue;
        // One pixel less in height leaves the grid line below visible.
        const QRect band(0, rowViewportPosition(row), std::max(right, 0), rowHeight(row) - 1);
        const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
        const QPalette::ColorRole fill = selected ? QPalette::Highlight
                                         : alternatingRowColors() && row % 2 ? QPalette::AlternateBase
                                                                               : QPalette::Base;
        painter.fillRect(band, palette().brush(fill));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // A group at level 2 starts its text at 4 + 32 = 36 pixels.
        const QRect text = band.adjusted(4 + index.level(row) * levelIndent, 0, -4, 0);
        const QString caption = m_model->cellText(row, m_model->groupTextColumn());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
    }
}

} // namespace vrn
