/*
 * Prints a data grid or a pivot grid through a preview dialog. printTableOf turns the control into
 * a PrintTable, which holds captions, widths and row flags but fetches cell texts from the live
 * control while pages are painted. GridPrint measures that table on a printer, lets PrintLayout
 * divide it into pages, and paints them one by one. Since events run between pages, print asks
 * before each page whether the control still exists, and preview keeps a second painting from
 * starting during the first.
 */
#include "GridPrint.h"

#include "LocalWork.h"
#include "PrintLayout.h"

#include <DataGrid.h>
#include <DataGridModel.h>
#include <DataSet.h>
#include <DataSetModel.h>
#include <Exception.h>
#include <GridRowIndex.h>
#include <ModalRun.h>
#include <PivotEngine.h>
#include <PivotGrid.h>

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPointer>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vrn::common {

namespace {

// As the grid view indents its group rows, in screen pixels.
constexpr int levelIndent = 16;
constexpr int captionInset = 4;
const QColor lineColour(0xB4, 0xB4, 0xB4);
const QColor headerFill(0xE6, 0xE6, 0xE6);
const QColor groupFill(0xF2, 0xF2, 0xF2);

struct PageFonts
{
    QFont body;
    QFont bold;
    QFont title;
};

// Point sizes, so that the text is as large on paper as on the screen; a
// font set in pixels is taken at the screen's resolution.
PageFonts fontsOf(const PrintTable &table)
{
    PageFonts fonts;
    fonts.body = table.font;
    // A 16 pixel font on a 96 dpi screen becomes 16 * 72 / 96 = 12 points. The lower bound of 1 on
    // the resolution avoids a division by zero.
    if (fonts.body.pixelSize() > 0)
        fonts.body.setPointSizeF(fonts.body.pixelSize() * 72.0 / std::max(table.screenDpi, 1));
    // Text is never printed smaller than 8 points. The size is set before bold and title are
    // derived, so both follow it.
    fonts.body.setPointSizeF(std::max(fonts.body.pointSizeF(), 8.0));
    fonts.bold = fonts.body;
    fonts.bold.setBold(true);
    fonts.title = fonts.bold;
    fonts.title.setPointSizeF(fonts.body.pointSizeF() * 1.5);
    return fonts;
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// A quarter of the body line, at least one pixel. layout and paintPage must both take it from the
// body font, or the painted text would not match the measured heights and widths.
int padOf(const QFontMetrics &body)
{
    return std::max(1, body.height() / 4);
}

// Screen pixels of the table on the device.
int onDevice(int pixels, const PrintTable &table, const QPaintDevice &device)
{
    // A column of 100 pixels on a 96 dpi screen is 100 * 1200 / 96 = 1250 pixels wide on a 1200
    // dpi printer.
    return int(std::lround(double(pixels) * device.logicalDpiX() / std::max(table.screenDpi, 1)));
}

// The same wording as the group rows that sheetOfGrid exports; a change to one belongs in the
// other.
QString groupCaption(const DataGridModel &model, int group)
{
    const GridRowIndex &index = model.rowIndex();
    const GridRowIndex::Group &g = index.group(group);
    const QString value = DataSetModel::displayText(index.groupValue(group)).toString();
    return QStringLiteral("%1: %2 (%3)").arg(model.caption(g.column), value).arg(g.rowCount);
}

} // namespace

PrintTable printTableOfGrid(const DataGrid &grid, const QString &title)
{
    PrintTable table;
    table.title = title;
    table.font = grid.view()->font();
    table.screenDpi = grid.logicalDpiX();
    const DataSet *dataSet = grid.dataSet();
    if (!dataSet)
        return table;
    const DataGridModel *model = grid.model();
    const GridRowIndex &index = model->rowIndex();

    const QList<int> columns = grid.shownColumns();
    for (const int column : columns) {
        Qt::Alignment alignment = Qt::AlignLeft;
        if (model->columnOptions(column).checkBox)
            alignment = Qt::AlignHCenter;
        else if (const FieldType type = dataSet->fields().at(column).type;
                 type == FieldType::Integer || type == FieldType::Float)
            alignment = Qt::AlignRight;
        table.columns.append({model->caption(column), grid.columnWidth(column), alignment});
    }

    // These are the rows of the index with its group rows among them, not the orderedRows that the
    // export walks. The number is fixed here, whereas the texts are read later.
    const int count = index.rowCount();
    table.rows.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        PrintRow printed;
        const int group = index.groupIndex(row);
        if (group >= 0) {
            printed.group = true;
            printed.level = index.group(group).level;
            // An open group's rows follow it at once.
            printed.keepWithNext = index.group(group).expanded && row + 1 < count;
        }
        table.rows.push_back(printed);
    }
    // The group test comes first because paintPage asks for a group's text with column -1, which
    // columns.at could not take. The model is held by pointer, so the function may be called only
    // while the grid exists.
    table.text = [model, columns](int row, int column) {
        const int group = model->rowIndex().groupIndex(row);
        return group >= 0 ? groupCaption(*model, group) : model->cellText(row, columns.at(column));
    };
    // The QPointer turns null when the grid is destroyed; print checks this before each page,
    // ahead of any call of text.
    table.sourceAlive = [source = QPointer<const DataGrid>(&grid)] { return !source.isNull(); };
    return table;
}

PrintTable printTableOfPivot(const PivotGrid &grid, const QString &title)
{
    PrintTable table;
    table.title = title;
    table.font = grid.font();
    table.screenDpi = grid.logicalDpiX();
    const PivotEngine *engine = &grid.engine();
    const int headerRows = engine->headerRowCount();
    const int columns = engine->tableColumnCount();
    // Headers of one group are printed once, as the view draws them.
    const auto text = [engine](int row, int column) {
        const PivotEngine::Cell cell = engine->cell(row, column);
        return cell.repeated ? QString() : cell.text;
    };
    // A header of a column group spans the columns that repeat it.
    for (int row = 0; row + 1 < headerRows; ++row) {
        QList<PrintHeaderCell> cells;
        // Index in cells of the header that is being widened. A row reading A, repeated, repeated,
        // B gives the spans 3, 0, 0, 1. The empty cells of span 0 keep one entry per column, so a
        // position in the list is also a column number. A repeated cell with no header before it
        // starts one of its own.
        qsizetype spanning = -1;
        for (int column = 0; column < columns; ++column) {
            const PivotEngine::Cell cell = engine->cell(row, column);
            if (cell.repeated && spanning >= 0) {
                ++cells[spanning].span;
                cells.append({QString(), 0});
            } else {
                spanning = cells.size();
                cells.append({cell.text, 1});
            }
        }
        table.upperHeaders.append(cells);
    }
    for (int column = 0; column < columns; ++column) {
        const bool header = column < engine->headerColumnCount();
        table.columns.append({headerRows > 0 ? text(headerRows - 1, column) : QString(), grid.columnWidth(column),
                              header ? Qt::AlignLeft : Qt::AlignRight});
    }
    for (int row = headerRows; row < engine->tableRowCount(); ++row) {
        PrintRow printed;
        // The first cell decides for the whole row whether it is printed as a total.
        printed.total = columns > 0 && engine->cell(row, 0).total;
        table.rows.push_back(printed);
    }
    // Rows of the print table start below the pivot's headers: with two header rows, row 0 here is
    // the engine's row 2.
    table.text = [text, headerRows](int row, int column) { return text(row + headerRows, column); };
    table.sourceAlive = [source = QPointer<const PivotGrid>(&grid)] { return !source.isNull(); };
    return table;
}

// qobject_cast gives null for a null control, so that case also ends in the exception, with
// "nothing" as the class name.
PrintTable printTableOf(const QWidget *control, const QString &title)
{
    if (const auto *grid = qobject_cast<const DataGrid *>(control))
        return printTableOfGrid(*grid, title);
    if (const auto *pivot = qobject_cast<const PivotGrid *>(control))
        return printTableOfPivot(*pivot, title);
    throw Exception(QStringLiteral("PrintControl prints a data grid or a pivot grid, not %1")
                        .arg(control ? QLatin1String(control->metaObject()->className()) : QLatin1String("nothing")));
}

GridPrint::GridPrint(PrintTable table)
    : m_table(std::move(table))
{
}

// Fonts are measured against the printer itself, so all sizes are in its pixels. The result holds
// only for that printer's resolution and page; print therefore makes it anew for the printer it is
// given.
PrintLayout GridPrint::layout(QPrinter &printer) const
{
    const PageFonts fonts = fontsOf(m_table);
    const QFontMetrics body(fonts.body, &printer);
    const QFontMetrics bold(fonts.bold, &printer);
    const QFontMetrics title(fonts.title, &printer);
    const int pad = padOf(body);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);

    PrintMetrics metrics;
    metrics.pageWidth = int(page.width());
    metrics.pageHeight = int(page.height());
    // With a body line of 40 pixels the pad is 10 and a row 60; one row of upper headers makes the
    // header 120 high, and the foot takes 70.
    metrics.rowHeight = body.height() + 2 * pad;
    metrics.headerHeight = metrics.rowHeight * int(m_table.upperHeaders.size() + 1);
    metrics.titleHeight = title.height() + 3 * pad;
    metrics.footHeight = body.height() + 3 * pad;

    // A width fitted on the screen to a caption can fall short of it in the
    // bold face of the printed header, so no column is narrower than its
    // caption printed; only the page narrows it further.
    QList<int> widths;
    for (const PrintColumn &column : m_table.columns) {
        // The two pads are the ones paintPage takes off a cell before it elides the text; one more
        // pixel is to spare.
        const int caption = column.caption.isEmpty() ? 0 : bold.horizontalAdvance(column.caption) + 2 * pad + 1;
        widths.append(std::max(onDevice(column.width, m_table, printer), caption));
    }
    std::vector<bool> keep;
    keep.reserve(m_table.rows.size());
    for (const PrintRow &row : m_table.rows)
        keep.push_back(row.keepWithNext);
    return PrintLayout(metrics, widths, int(m_table.rows.size()), keep);
}

// Returns the number of pages painted, which is less than the layout's count when work stops the
// run: a stop after page 3 of 10 gives 3. Without work all pages are painted in one go. A printer
// that fails or a control that has gone raises an exception.
int GridPrint::print(QPrinter &printer, LocalWork *work) const
{
    const PrintLayout pages = layout(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("The printer cannot print: %1").arg(printer.printerName()));
    int painted = 0;
    while (painted < pages.pageCount()) {
        // The steps let events run, and among them the control may close.
        if (m_table.sourceAlive && !m_table.sourceAlive())
            throw Exception(QStringLiteral("The printed control is gone"));
        // painter.begin has already opened the first page, so only the later ones need newPage.
        if (painted > 0 && !printer.newPage())
            throw Exception(QStringLiteral("The printer cannot start page %1").arg(painted + 1));
        paintPage(painter, pages, painted);
        ++painted;
        if (work && !work->step(painted, pages.pageCount()))
            break;
    }
    // Ended here rather than by the painter's destructor, so that a failure can be raised.
    if (!painter.end())
        throw Exception(QStringLiteral("The printer cannot finish the pages"));
    return painted;
}

// Paints one page, counted from 0, at the positions the layout gives. Within the table fills come
// first, then texts, then rules, since a fill painted later would cover the lines. Title and
// headers are repeated on every page.
void GridPrint::paintPage(QPainter &painter, const PrintLayout &layout, int page) const
{
    const PageFonts fonts = fontsOf(m_table);
    const PrintMetrics &metrics = layout.metrics();
    QPaintDevice &device = *painter.device();
    painter.setFont(fonts.body);
    // Relies on the body font set just above; with another font the pad would differ from the one
    // in layout.
    const int pad = padOf(painter.fontMetrics());
    const int tableWidth = layout.tableWidth();
    const QList<int> &widths = layout.columnWidths();
    QPen line(lineColour);
    // The line is 1/150 inch wide: 8 pixels at 1200 dpi, and never less than one at low
    // resolutions.
    line.setWidth(std::max(1, device.logicalDpiX() / 150));

    // Measures with the font the painter has at the time of the call, so the font must be set
    // before each use. Text too wide for its box ends in an ellipsis.
    const auto drawText = [&painter](const QRect &box, Qt::Alignment alignment, const QString &text) {
        painter.drawText(box, int(alignment | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    };

    painter.setPen(Qt::black);
    painter.setFont(fonts.title);
    drawText(QRect(0, 0, metrics.pageWidth, metrics.titleHeight - pad), Qt::AlignLeft, m_table.title);

    const int headerTop = layout.headerTop();
    painter.fillRect(QRect(0, headerTop, tableWidth, metrics.headerHeight), headerFill);
    painter.setFont(fonts.bold);
    const int headerRows = int(m_table.upperHeaders.size()) + 1;
    const int captionTop = headerTop + (headerRows - 1) * metrics.rowHeight;
    // Left edges of the columns and the right edge of the table.
    QList<int> edges{0};
    for (const int width : widths)
        edges.append(edges.last() + width);
    for (int h = 0; h + 1 < headerRows; ++h) {
        const QList<PrintHeaderCell> &cells = m_table.upperHeaders.at(h);
        for (int c = 0; c < std::min(int(cells.size()), int(widths.size())); ++c) {
            if (cells.at(c).span < 1)
                continue;
            // A header at column 1 with span 3 runs from edge 1 to edge 4; the bound keeps it
            // within the table's last edge.
            const int end = std::min(c + cells.at(c).span, int(widths.size()));
            const QRect cell(edges.at(c), headerTop + h * metrics.rowHeight, edges.at(end) - edges.at(c),
                             metrics.rowHeight);
            drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignHCenter, cells.at(c).text);
        }
    }
    for (int c = 0; c < widths.size(); ++c) {
        const QRect cell(edges.at(c), captionTop, widths.at(c), metrics.rowHeight);
        drawText(cell.adjusted(pad, 0, -pad, 0), m_table.columns.at(c).alignment, m_table.columns.at(c).caption);
    }

    const int first = layout.firstRow(page);
    const int count = layout.rowCount(page);
    const int indent = onDevice(levelIndent, m_table, device);
    const int inset = onDevice(captionInset, m_table, device);
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        const PrintRow &printed = m_table.rows.at(size_t(row));
        const int top = layout.rowTop(i);
        // A group row is one band across the table with a single text, moved right by one indent
        // per level; the -1 stands for no column.
        if (printed.group) {
            const QRect band(0, top, tableWidth, metrics.rowHeight);
            painter.fillRect(band, groupFill);
            painter.setFont(fonts.bold);
            drawText(band.adjusted(inset + printed.level * indent, 0, -pad, 0), Qt::AlignLeft,
                     m_table.text(row, -1));
            continue;
        }
        if (printed.total)
            painter.fillRect(QRect(0, top, tableWidth, metrics.rowHeight), groupFill);
        painter.setFont(printed.total ? fonts.bold : fonts.body);
        for (int c = 0; c < widths.size(); ++c) {
            const QRect cell(edges.at(c), top, widths.at(c), metrics.rowHeight);
            drawText(cell.adjusted(pad, 0, -pad, 0), m_table.columns.at(c).alignment, m_table.text(row, c));
        }
    }

    // The rules: under the headers and every row, between the columns of
    // the headers and the data rows, around the table.
    painter.setPen(line);
    // The top of the row after the last one is the bottom edge of the table on this page.
    const int bottom = layout.rowTop(count);
    painter.drawRect(QRect(0, headerTop, tableWidth, bottom - headerTop));
    for (int h = 1; h < headerRows; ++h)
        painter.drawLine(0, headerTop + h * metrics.rowHeight, tableWidth, headerTop + h * metrics.rowHeight);
    for (int i = 0; i < count; ++i)
        painter.drawLine(0, layout.rowTop(i), tableWidth, layout.rowTop(i));
    for (int c = 1; c < widths.size(); ++c) {
        const int x = edges.at(c);
        for (int h = 0; h + 1 < headerRows; ++h) {
            // A rule is drawn only where a header starts, so none cuts through one that spans
            // several columns. With the spans 3, 0, 0, 1 the only inner rule stands at column 3.
            if (m_table.upperHeaders.at(h).value(c).span > 0) {
                const int top = headerTop + h * metrics.rowHeight;
                painter.drawLine(x, top, x, top + metrics.rowHeight);
            }
        }
        painter.drawLine(x, captionTop, x, layout.rowTop(0));
        for (int i = 0; i < count; ++i) {
            // Group rows get no column rules, since their text runs across the columns.
            if (!m_table.rows.at(size_t(first + i)).group)
                painter.drawLine(x, layout.rowTop(i), x, layout.rowTop(i + 1));
        }
    }

    painter.setPen(Qt::black);
    painter.setFont(fonts.body);
    drawText(QRect(0, layout.footTop(), metrics.pageWidth, metrics.footHeight), Qt::AlignHCenter,
             QStringLiteral("%1 / %2").arg(page + 1).arg(layout.pageCount()));
}

// Shows the pages in a modal dialog and tells how it ended: Declined when the user refused the
// page count beforehand, Cancelled when the painting was stopped, otherwise Closed. A failure
// while painting comes out as the exception that print raised.
GridPrint::PreviewEnd GridPrint::preview(QWidget *parent, const QString &caption,
                                         const std::function<bool(int pages)> &confirmPages) const
{
    // The preview's pages live in the printer until it goes; the heap they
    // took then goes back to the system rather than staying with the
    // program.
    const auto release = qScopeGuard([] { releaseFreedMemory(); });
    // Declared after the guard and so destroyed before it, on every way out: the memory is trimmed
    // only once the printer has let go of its pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_table.title);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    // A table that an upright page narrows by more than one column (a
    // stretched column alone gives way well) starts across the page.
    const PrintLayout upright = layout(printer);
    if (upright.narrowedColumns() > 1)
        printer.setPageOrientation(QPageLayout::Landscape);
    // Turning the page changes how many rows fit, so the pages are counted again for the new
    // orientation. The question comes before any page is painted; without a confirmPages function
    // none is asked.
    const int pages = upright.narrowedColumns() > 1 ? layout(printer).pageCount() : upright.pageCount();
    if (pages > pagesToConfirm && confirmPages && !confirmPages(pages))
        return PreviewEnd::Declined;

    bool cancelled = false;
    {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(caption);
        // The pages are painted from within the dialog's own event handling,
        // which an exception must not cross; the first failure ends the run
        // and is raised once the dialog is gone.
        std::exception_ptr failure;
        bool painting = false;
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
            // Requests can come again, as when the user changes the page setup. After a failure or
            // a cancel they are ignored until the dialog has closed.
            if (failure || cancelled || painting)
                return;
            // Every page is painted before the preview shows one; the steps
            // let events run, which must not start another painting on the
            // same printer from the dialog's own controls.
            painting = true;
            dialog.setEnabled(false);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // Runs after the catch below as well, so cursor, dialog and flag are restored however
            // the painting ends.
            const auto restore = qScopeGuard([&] {
                QGuiApplication::restoreOverrideCursor();
                dialog.setEnabled(true);
                painting = false;
            });
            try {
                LocalWork work;
                print(*target, &work);
                cancelled = work.cancelled();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure || cancelled)
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        });
        // The page as wide as the window, so that its text reads at once.
        if (auto *fitWidth = dialog.findChild<QAction *>(QStringLiteral("fitWidthAction")))
            fitWidth->trigger();
        QRect area;
        if (parent)
            area = parent->window()->frameGeometry();
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        if (!area.isValid())
            area = available;
        // On an available area of 1920 by 1040 the dialog gets 960 by 820; on one of 1000 by 700
        // it gets nine tenths, 900 by 630.
        dialog.resize(std::min(960, available.width() * 9 / 10), std::min(820, available.height() * 9 / 10));
        // Centred over the window, but whole on its screen.
        const QPoint centred = area.center() - dialog.rect().center();
        // QRect::right() is left + width - 1, hence the + 1: on an area from 0 with width 1000, a
        // dialog 900 wide starts at 100 at most. The size must be set before this, since both the
        // centre and the bounds depend on it.
        dialog.move(std::clamp(centred.x(), available.left(), available.right() + 1 - dialog.width()),
                    std::clamp(centred.y(), available.top(), available.bottom() + 1 - dialog.height()));
        runModal(&dialog);
        if (failure)
            std::rethrow_exception(failure);
    }
    return cancelled ? PreviewEnd::Cancelled : PreviewEnd::Closed;
}

} // namespace vrn::common
