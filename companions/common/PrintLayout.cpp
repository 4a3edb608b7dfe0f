#include "PrintLayout.h"

#include <Exception.h>

#include <algorithm>
#include <functional>

namespace vrn::common {

PrintLayout::PrintLayout(const PrintMetrics &metrics, const QList<int> &columnWidths, int rowCount,
                         const std::vector<bool> &keepWithNext)
    : m_metrics(metrics)
    , m_rowCount(std::max(rowCount, 0))
{
    if (metrics.pageWidth <= 0 || metrics.rowHeight <= 0)
        throw Exception(QStringLiteral("The page has no room for a row"));
    const int body = metrics.pageHeight - metrics.titleHeight - metrics.headerHeight - metrics.footHeight;
    m_rowsPerPage = body / metrics.rowHeight;
    if (m_rowsPerPage < 1)
        throw Exception(QStringLiteral("The page has no room for a row"));
    if (!keepWithNext.empty() && keepWithNext.size() != size_t(m_rowCount))
        throw Exception(QStringLiteral("The print layout needs one keep-with-next flag a row"));

    qint64 total = 0;
    for (const int width : columnWidths) {
        m_widths.append(std::max(width, 0));
        total += m_widths.last();
    }
    if (total > metrics.pageWidth)
        narrowToPage(metrics.pageWidth);

    int start = 0;
    do {
        m_pageStarts.push_back(start);
        int end = std::min(start + m_rowsPerPage, m_rowCount);
        if (end < m_rowCount && !keepWithNext.empty()) {
            int cut = end;
            while (cut > start && keepWithNext[size_t(cut - 1)])
                --cut;
            // A page of nothing but captions breaks where it is full.
            if (cut > start)
                end = cut;
        }
        start = end;
    } while (start < m_rowCount);
}

void PrintLayout::narrowToPage(int pageWidth)
{
    // The widest columns give up width first, down to a common width, so
    // that columns of a few characters keep theirs: the common width is the
    // largest with which the columns fill the page.
    std::vector<int> sorted(m_widths.begin(), m_widths.end());
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    qint64 rest = 0;
    for (const int width : sorted)
        rest += width;
    int common = 0;
    for (size_t k = 1; k <= sorted.size(); ++k) {
        rest -= sorted[k - 1];
        common = int(std::max<qint64>(pageWidth - rest, 0) / qint64(k));
        if (k == sorted.size() || common >= sorted[k])
            break;
    }
    int spare = pageWidth;
    for (int &width : m_widths) {
        if (width > common) {
            width = common;
            ++m_narrowed;
        }
        spare -= width;
    }
    // What the division left over goes a pixel each to the first narrowed
    // columns.
    for (int &width : m_widths) {
        if (spare <= 0)
            break;
        if (width == common) {
            ++width;
            --spare;
        }
    }
}

int PrintLayout::tableWidth() const
{
    int width = 0;
    for (const int w : m_widths)
        width += w;
    return width;
}

int PrintLayout::firstRow(int page) const
{
    return m_pageStarts.at(size_t(page));
}

int PrintLayout::rowCount(int page) const
{
    const int next = page + 1 < pageCount() ? m_pageStarts.at(size_t(page + 1)) : m_rowCount;
    return next - firstRow(page);
}

int PrintLayout::rowTop(int rowOnPage) const
{
    return m_metrics.titleHeight + m_metrics.headerHeight + rowOnPage * m_metrics.rowHeight;
}

} // namespace vrn::common
