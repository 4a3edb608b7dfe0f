/*
 * Paints the engine's table in four regions and turns mouse input into column drags and filter
 * popups. Horizontal positions rest on m_lefts, the running column edges that tableChanged()
 * rebuilds; painting, hit testing and scroll ranges read it, so it must be refreshed when columns
 * or widths change. Vertical positions come from one common row height. The vertical bar counts
 * lines, the horizontal one pixels, and header rows and columns ignore the offset along their
 * fixed direction. A press stores the grabbed column, moves resize it, and a release ends the
 * drag.
 */
#include "PivotView.h"

#include "PivotEngine.h"
#include "PivotGrid.h"
#include "DataSet.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace vrn {

namespace {

constexpr int textMargin = 4;
// How near an edge the pointer grabs it, and the narrowest a drag leaves.
constexpr int edgeGrip = 3;
constexpr int narrowest = 16;

} // namespace

PivotView::PivotView(PivotGrid *grid)
    : QAbstractScrollArea(grid)
    , m_grid(grid)
    , m_headerColor(QColor(0xEE, 0xF1, 0xF6))
    , m_totalColor(QColor(0xFF, 0xF4, 0xD6))
    , m_lineColor(QColor(0xD0, 0xD4, 0xDA))
{
    setObjectName(QStringLiteral("PivotSite"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // Needed for the resize cursor: without tracking, move events come only while a button is
    // held.
    viewport()->setMouseTracking(true);
}

PivotView::~PivotView() = default;

void PivotView::setHeaderColor(const QColor &color)
{
    m_headerColor = color;
    viewport()->update();
}

void PivotView::setTotalColor(const QColor &color)
{
    m_totalColor = color;
    viewport()->update();
}

void PivotView::setLineColor(const QColor &color)
{
    m_lineColor = color;
    viewport()->update();
}

int PivotView::rowHeight() const
{
    return fontMetrics().height() + 8;
}

void PivotView::tableChanged()
{
    const PivotEngine &engine = m_grid->engine();
    const int columns = engine.tableColumnCount();
    // One entry more than there are columns, so that column c spans m_lefts[c] to m_lefts[c + 1]
    // for the last one too. Widths of 100, 60 and 80 give 0, 100, 160, 240.
    m_lefts.assign(size_t(columns) + 1, 0);
    for (int c = 0; c < columns; ++c)
        m_lefts[size_t(c) + 1] = m_lefts[size_t(c)] + m_grid->columnWidth(c);
    updateScrollBars();
    viewport()->update();
}

int PivotView::fixedWidth() const
{
    const int headers = m_grid->engine().headerColumnCount();
    return size_t(headers) < m_lefts.size() ? m_lefts[size_t(headers)] : 0;
}

int PivotView::fixedHeight() const
{
    return m_grid->engine().headerRowCount() * rowHeight();
}

void PivotView::updateScrollBars()
{
    const PivotEngine &engine = m_grid->engine();
    const int lines = engine.tableRowCount() - engine.headerRowCount();
    // Only whole lines count, so that the last line can be scrolled fully into view. With a row
    // height of 24, a viewport 300 high and two header rows, (300 - 48) / 24 gives 10, and 50
    // lines then get a range of 0 to 40. The minimum of 1 keeps a page step when the headers fill
    // the viewport.
    const int visibleLines = std::max(1, (viewport()->height() - fixedHeight()) / rowHeight());
    verticalScrollBar()->setRange(0, std::max(0, lines - visibleLines));
    verticalScrollBar()->setPageStep(visibleLines);
    const int scrolled = m_lefts.empty() ? 0 : m_lefts.back() - fixedWidth();
    const int room = std::max(0, viewport()->width() - fixedWidth());
    horizontalScrollBar()->setRange(0, std::max(0, scrolled - room));
    horizontalScrollBar()->setPageStep(std::max(1, room));
}

void PivotView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PivotView::scrollContentsBy(int, int)
{
    // Shifting the pixels already painted would move the fixed headers along, so the whole
    // viewport is painted again.
    viewport()->update();
}

bool PivotView::cellAt(const QPoint &point, int *row, int *column) const
{
    const PivotEngine &engine = m_grid->engine();
    const int headerRows = engine.headerRowCount();
    const int rh = rowHeight();
    int r = point.y() / rh;
    if (r >= headerRows)
        r = headerRows + (point.y() - fixedHeight()) / rh + verticalScrollBar()->value();
    const int x = point.x() < fixedWidth() ? point.x() : point.x() + horizontalScrollBar()->value();
    // Finds the first edge beyond x; the column is the one before it. With edges 0, 100, 160 an x
    // of 100 gives column 1, so an edge belongs to the column on its right. Past the last edge the
    // result is the column count, and without edges it is -1; both are refused below.
    const auto right = std::upper_bound(m_lefts.begin(), m_lefts.end(), x);
    const int c = int(right - m_lefts.begin()) - 1;
    // Negative points need their own test, as integer division rounds toward zero and would put y
    // = -5 in row 0. On failure the output arguments stay untouched.
    if (point.x() < 0 || point.y() < 0 || r >= engine.tableRowCount() || c < 0 || c >= engine.tableColumnCount())
        return false;
    *row = r;
    *column = c;
    return true;
}

int PivotView::edgeAt(const QPoint &point) const
{
    if (point.y() < 0 || point.y() >= fixedHeight() || m_lefts.empty())
        return -1;
    const int headers = m_grid->engine().headerColumnCount();
    const int xOffset = horizontalScrollBar()->value();
    // The leftmost matching edge wins. At the border of the fixed area this favours the last
    // header column over a scrolled column whose edge lies within the same grip.
    for (size_t c = 0; c + 1 < m_lefts.size(); ++c) {
        const int right = int(c) < headers ? m_lefts[c + 1] : m_lefts[c + 1] - xOffset;
        // A scrolled column's edge under the row headers is out of reach.
        if (int(c) >= headers && right < fixedWidth())
            continue;
        if (std::abs(point.x() - right) <= edgeGrip)
            return int(c);
    }
    return -1;
}

void PivotView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_resizedColumn >= 0) {
        const int headers = m_grid->engine().headerColumnCount();
        const int left = m_resizedColumn < headers ? m_lefts[size_t(m_resizedColumn)]
                                                   : m_lefts[size_t(m_resizedColumn)] - horizontalScrollBar()->value();
        // The column's left edge stays put during a drag, so the width is the pointer's distance
        // from it: with left at 100, a pointer at 190 gives 90 and one at 105 gives the minimum of
        // 16.
        m_grid->setColumnWidth(m_resizedColumn, std::max(narrowest, at.x() - left));
        return;
    }
    if (edgeAt(at) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void PivotView::mouseReleaseEvent(QMouseEvent *)
{
    m_resizedColumn = -1;
}

void PivotView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        // Edges are tested before cells because the grip reaches into the captions on both sides;
        // a drag begun there would otherwise open the value list.
        m_resizedColumn = edgeAt(event->position().toPoint());
        if (m_resizedColumn >= 0)
            return;
    }
    int row = 0;
    int column = 0;
    const PivotEngine &engine = m_grid->engine();
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &row, &column))
        return;
    // The engine's header columns are the row fields the dataset has.
    if (row == engine.headerRowCount() - 1 && column < engine.rowFields().size() && engine.dataSet())
        m_grid->showFilterPopup(engine.dataSet()->fields().at(engine.rowFields().at(column).field).name);
}

void PivotView::paintEvent(QPaintEvent *)
{
    const PivotEngine &engine = m_grid->engine();
    const int headerRows = engine.headerRowCount();
    const int headerColumns = engine.headerColumnCount();
    const int tableRows = engine.tableRowCount();
    const int tableColumns = engine.tableColumnCount();
    // Until tableChanged() has run for the current table the edges do not fit its columns, and
    // indexing m_lefts below could run past its end.
    if (m_lefts.size() != size_t(tableColumns) + 1)
        return;
    const int rh = rowHeight();
    const int xOffset = horizontalScrollBar()->value();
    const int firstLine = verticalScrollBar()->value();
    const int fixedW = fixedWidth();
    const int fixedH = fixedHeight();
    const QRect area = viewport()->rect();

    QPainter painter(viewport());
    QFont bold = font();
    bold.setBold(true);
    const auto x = [&](int column) { return column < headerColumns ? m_lefts[size_t(column)] : m_lefts[size_t(column)] - xOffset; };
    const auto y = [&](int row) { return row < headerRows ? row * rh : fixedH + (row - headerRows - firstLine) * rh; };
    const auto draw = [&](const QRect &rect, const PivotEngine::Cell &cell) {
        QColor fill = palette().color(QPalette::Base);
        if (cell.total)
            fill = m_totalColor;
        else if (cell.role != PivotEngine::Cell::Value)
            fill = m_headerColor;
        painter.fillRect(rect, fill);
        painter.setPen(m_lineColor);
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (cell.text.isEmpty())
            return;
        painter.setFont(cell.total || cell.role == PivotEngine::Cell::Corner ? bold : font());
        painter.setPen(palette().color(QPalette::Text));
        const QRect text = rect.adjusted(textMargin, 0, -textMargin, 0);
        const Qt::Alignment align = cell.role == PivotEngine::Cell::Value ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(text, align | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, text.width()));
    };
    int lastColumn = headerColumns;
    while (lastColumn < tableColumns && x(lastColumn) < area.right())
        ++lastColumn;
    int firstColumn = headerColumns;
    // Columns wholly hidden under the row headers are skipped. With a fixed width of 100 and an
    // offset of 70, a column from 100 to 160 ends at 90 and is passed over.
    while (firstColumn < lastColumn && x(firstColumn + 1) <= fixedW)
        ++firstColumn;
    const int firstRow = headerRows + firstLine;
    // The added line covers one that is only partly visible at the bottom.
    const int lastRow = std::min(tableRows, firstRow + (area.height() - fixedH) / rh + 1);

    painter.save();
    // Keeps a column that is partly scrolled off from painting over the row headers. The save and
    // restore around it stop this clip from cutting the next region.
    painter.setClipRect(QRect(fixedW, fixedH, area.width(), area.height()));
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn; column < lastColumn; ++column)
            draw(QRect(x(column), y(row), m_lefts[size_t(column) + 1] - m_lefts[size_t(column)], rh), engine.cell(row, column));
    }
    painter.restore();

    // Row headers: a group runs down over the lines of its members, and a
    // total's caption across the empty header cells after it.
    const auto emptyTotal = [&](int row, int column) {
        const PivotEngine::Cell cell = engine.cell(row, column);
        return cell.total && cell.group < 0 && cell.text.isEmpty();
    };
    painter.save();
    painter.setClipRect(QRect(0, fixedH, fixedW, area.height()));
    for (int column = 0; column < headerColumns; ++column) {
        for (int row = firstRow; row < lastRow;) {
            int start = row;
            // The view can begin in the middle of a group, so its first line is sought upwards. If
            // a group covers rows 10 to 14 and row 12 is the first visible, it is drawn once, five
            // lines high, from two lines above the clip, and the loop goes on at row 15.
            while (start > headerRows && engine.cell(start, column).repeated)
                --start;
            int end = row + 1;
            while (end < tableRows && engine.cell(end, column).repeated)
                ++end;
            const PivotEngine::Cell cell = engine.cell(start, column);
            int last = column + 1;
            if (cell.total && !cell.text.isEmpty()) {
                while (last < headerColumns && emptyTotal(start, last))
                    ++last;
            }
            // Such a cell lies under the wide total caption drawn from a column further left, and
            // drawing it would paint over that text. This relies on the columns being handled from
            // left to right.
            const bool covered = column > 0 && emptyTotal(row, column) && engine.cell(row, column - 1).total;
            if (!covered)
                draw(QRect(x(column), y(start), m_lefts[size_t(last)] - m_lefts[size_t(column)], (end - start) * rh), cell);
            row = end;
        }
    }
    painter.restore();

    // Column headers: a group runs across the columns of its members.
    painter.save();
    painter.setClipRect(QRect(fixedW, 0, area.width(), fixedH));
    for (int row = 0; row < headerRows; ++row) {
        for (int column = firstColumn; column < lastColumn;) {
            int start = column;
            // May go back beyond firstColumn, so that the caption is laid out in the group's full
            // width however far it is scrolled.
            while (start > headerColumns && engine.cell(row, start).repeated)
                --start;
            int end = column + 1;
            while (end < tableColumns && engine.cell(row, end).repeated)
                ++end;
            draw(QRect(x(start), y(row), m_lefts[size_t(end)] - m_lefts[size_t(start)], rh), engine.cell(row, start));
            column = end;
        }
    }
    painter.restore();

    // The corner scrolls in neither direction, so it needs no offset and no clip.
    for (int row = 0; row < headerRows; ++row) {
        for (int column = 0; column < headerColumns; ++column)
            draw(QRect(x(column), y(row), m_lefts[size_t(column) + 1] - m_lefts[size_t(column)], rh), engine.cell(row, column));
    }
}

} // namespace vrn
