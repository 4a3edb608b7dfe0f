#pragma once

#include "PrintTable.h"

class QPainter;
class QPrinter;
class QWidget;

namespace vrn {
class DataGrid;
class PivotGrid;
}

namespace vrn::common {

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
    explicit GridPrint(PrintTable table);

    // The layout on the printer's page as it is set up now.
    PrintLayout layout(QPrinter &printer) const;
    // Paints every page and returns how many; raises vrn::Exception when the
    // printer cannot take them.
    int print(QPrinter &printer) const;
    // The preview dialog over the parent, run through the modal run; the
    // user prints from it or saves a PDF file.
    void preview(QWidget *parent, const QString &caption) const;

private:
    void paintPage(QPainter &painter, const PrintLayout &layout, int page) const;

    PrintTable m_table;
};

} // namespace vrn::common
