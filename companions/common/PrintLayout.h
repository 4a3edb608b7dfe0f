#pragma once

#include <QList>

#include <vector>

namespace vrn::common {

// The heights of a printed page's parts and its paintable size, all in the
// printer's device units.
struct PrintMetrics
{
    int pageWidth = 0;
    int pageHeight = 0;
    // The title on top, the column headers below it and the page number at
    // the foot of every page.
    int titleHeight = 0;
    int headerHeight = 0;
    int footHeight = 0;
    int rowHeight = 0;
};

// How a table goes onto pages, without painting: columns wider together than
// the page narrowed to its width, the widest first; as many rows a page as fit between the
// headers and the foot, except that a row that keeps with the next one (an
// open group's caption) does not end a page while rows before it can. There
// is at least one page, which for no rows holds the headers alone.
class PrintLayout
{
public:
    // Raises vrn::Exception for a page with no room for one row. `keepWithNext`
    // is empty or holds one flag per row.
    PrintLayout(const PrintMetrics &metrics, const QList<int> &columnWidths, int rowCount,
                const std::vector<bool> &keepWithNext = {});

    const PrintMetrics &metrics() const { return m_metrics; }
    // As given when they fit; otherwise every column wider than a common
    // width is narrowed to it (a pixel more for the first of them when the
    // page width does not divide), and together they fill the page width.
    const QList<int> &columnWidths() const { return m_widths; }
    // How many columns are narrower than given.
    int narrowedColumns() const { return m_narrowed; }
    int tableWidth() const;
    // Most rows a page holds.
    int rowsPerPage() const { return m_rowsPerPage; }

    int pageCount() const { return int(m_pageStarts.size()); }
    // The rows of a page (0-based) as a first row and a count.
    int firstRow(int page) const;
    int rowCount(int page) const;

    int headerTop() const { return m_metrics.titleHeight; }
    // Top of the page's n-th row.
    int rowTop(int rowOnPage) const;
    int footTop() const { return m_metrics.pageHeight - m_metrics.footHeight; }

private:
    void narrowToPage(int pageWidth);

    PrintMetrics m_metrics;
    QList<int> m_widths;
    int m_narrowed = 0;
    int m_rowsPerPage = 0;
    int m_rowCount = 0;
    std::vector<int> m_pageStarts;
};

} // namespace vrn::common
