#pragma once

#include "PrintTable.h"

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace vrn {
class DataGrid;
class PivotGrid;
}

namespace vrn::common {

class LocalWork;
class PrintLayout;

// What a data grid shows, for printing: the shown columns in their order at
// their widths, and the shown rows as its view has them (sorted, filtered,
// group rows with their captions, the rows of closed groups left out).
PrintTable printTableOfGrid(const DataGrid &grid, const QString &title);
// The cells of a pivot grid's table: its header rows repeated on every page,
// then its lines with their row headers, totals in bold.
PrintTable printTableOfPivot(const PivotGrid &grid, const QString &title);
// The table of a control that can be printed; raises vrn::Exception for
// any other.
PrintTable printTableOf(const QWidget *control, const QString &title);

// Prints a table: the title on top of every page, the column headers below
// it, the rows, and "page / pages" at the foot.
class GridPrint
{
public:
    // A preview of more pages asks first: each page it holds costs some tens
    // of kilobytes, and all of them are painted before the first shows.
    static constexpr int pagesToConfirm = 10000;

    enum class PreviewEnd { Closed, Declined, Cancelled };

    explicit GridPrint(PrintTable table);

    // The layout on the printer's page as it is set up now.
    PrintLayout layout(QPrinter &printer) const;
    // Paints every page and returns how many; raises vrn::Exception when the
    // printer cannot take them or the control printed is gone. With work,
    // each page is a step of it, and a cancel ends the pages there.
    int print(QPrinter &printer, LocalWork *work = nullptr) const;
    // The preview dialog over the parent, run through the modal run; the
    // user prints from it or saves a PDF file. Its pages are painted as a
    // work the working window shows and can cancel, which ends the preview.
    // Of more than pagesToConfirm pages, confirmPages is asked first with
    // their number, and false declines the preview.
    PreviewEnd preview(QWidget *parent, const QString &caption,
                       const std::function<bool(int pages)> &confirmPages = {}) const;

private:
    void paintPage(QPainter &painter, const PrintLayout &layout, int page) const;

    PrintTable m_table;
};

} // namespace vrn::common
