#include "PrintLayout.h"

#include <Exception.h>

#include <algorithm>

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
    for (const int width : columnWidths)
        total += std::max(width, 0);
    if (total > metrics.pageWidth) {
        m_scale = double(metrics.pageWidth) / double(total);
        // Edges rounded from the running sum, so that no rounding adds up
        // and the last edge is the page's.
        qint64 sum = 0;
        int edge = 0;
        for (const int width : columnWidths) {
            sum += std::max(width, 0);
            const int next = int(sum * metrics.pageWidth / total);
            m_widths.append(next - edge);
            edge = next;
        }
    } else {
        for (const int width : columnWidths)
            m_widths.append(std::max(width, 0));
    }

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
