// Local work of the common services library over a large grid: the Excel
// export (the sheet taken of the grid on the user interface thread, then the
// workbook written aside) and the print preview (every page painted before
// it shows). Printed: the time of each part, the longest stall of a timer on
// the user interface thread while it runs, and the resident memory before,
// at its peak and after, the preview's after its dialog has closed. Rows from
// the first argument (1,000,000 by default), the preview's from the second
// (100,000 by default, 0 leaves it out). Asserts nothing.
#include "FakeMainWindow.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "LocalWork.h"
#include "XlsxExport.h"

#include <DataGrid.h>
#include <DataSet.h>
#include <ModalRun.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

using vrn::DataGrid;
using vrn::DataSet;
using vrn::FieldType;
using namespace vrn::common;

double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

double residentMiB() { return statusMiB("VmRSS:"); }
double peakMiB() { return statusMiB("VmHWM:"); }

// The peak starts again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

DataSet salesRows(int count)
{
    QList<vrn::DataRow> rows;
    rows.reserve(count);
    const QDateTime day(QDate(2024, 5, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        rows.append({QStringLiteral("매장 %1").arg(i % 40), QStringLiteral("상품 %1").arg(i % 5000), i % 7 + 1,
                     1500.0 + i % 1000, day.addDays(i % 30), QStringLiteral("메모 %1").arg(i % 97),
                     QStringLiteral("C%1").arg(i, 7, 10, QChar(u'0')), QStringLiteral("EA"),
                     QStringLiteral("maker%1").arg(i % 200), i % 2 ? "Y" : "N"});
    }
    return DataSet({{"SHOPNM", FieldType::String},
                    {"ITEMNM", FieldType::String},
                    {"QTY", FieldType::Integer},
                    {"AMT", FieldType::Float},
                    {"SALEDT", FieldType::DateTime},
                    {"MEMO", FieldType::String},
                    {"CODE", FieldType::String},
                    {"UNIT", FieldType::String},
                    {"MAKER", FieldType::String},
                    {"USEYN", FieldType::String}},
                   rows);
}

// The longest gap between two ticks of a 10 ms timer on this thread.
class StallProbe
{
public:
    StallProbe()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void exportRows(int count)
{
    DataSet data = salesRows(count);
    DataGrid grid;
    grid.setDataSet(&data);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    FakeMainWindow main;
    main.processEvents = true;

    const double before = residentMiB();
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    const ExportSheet sheet = sheetOfGrid(grid, QStringLiteral("일별 매출"));
    const qint64 sheetMs = clock.restart();
    qint64 stall = 0;
    {
        StallProbe probe;
        LocalWork work;
        std::atomic<qint64> rows = 0;
        work.runAside([&](const std::function<bool()> &goOn) { XlsxExport::write(path, sheet, goOn, &rows); },
                      [&rows] { return rows.load(); }, sheet.rows.size());
        stall = probe.longest();
    }
    const qint64 writeMs = clock.elapsed();
    // Cancelled as soon as the progress has moved: how long the cancel takes.
    main.cancelOnceMoved = true;
    const QString cancelledPath = folder.filePath(QStringLiteral("cancelled.xlsx"));
    clock.restart();
    {
        LocalWork work;
        std::atomic<qint64> rows = 0;
        work.runAside([&](const std::function<bool()> &goOn) { XlsxExport::write(cancelledPath, sheet, goOn, &rows); },
                      [&rows] { return rows.load(); }, sheet.rows.size());
    }
    const qint64 cancelMs = clock.elapsed();
    std::printf("export %d rows: cancelled at once it ended after %lld ms, file left: %s\n", count,
                qlonglong(cancelMs), QFileInfo::exists(cancelledPath) ? "yes" : "no");
    main.cancelOnceMoved = false;
    std::printf("export %d rows: sheet taken %lld ms (UI thread, unshown), written aside %lld ms, "
                "longest UI stall while written %lld ms, %lld progress reports; resident %.0f MiB before, "
                "peak %.0f, file %.1f MiB\n",
                count, qlonglong(sheetMs), qlonglong(writeMs), qlonglong(stall), qlonglong(main.progress.size()),
                before, peakMiB(), QFileInfo(path).size() / 1048576.0);
}

void previewRows(int count)
{
    const double start = residentMiB();
    DataSet data = salesRows(count);
    DataGrid grid;
    grid.setDataSet(&data);
    const GridPrint print(printTableOfGrid(grid, QStringLiteral("일별 매출")));
    FakeMainWindow main;
    main.processEvents = true;

    int pages = 0;
    qint64 paintMs = 0;
    qint64 stall = 0;
    QElapsedTimer clock;
    vrn::setModalRunHook([&](QDialog *dialog) {
        // The pages are painted as the dialog is shown.
        StallProbe probe;
        dialog->show();
        paintMs = clock.elapsed();
        stall = probe.longest();
        if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
            pages = widget->pageCount();
        dialog->reject();
        return dialog->result();
    });
    const double before = residentMiB();
    resetPeak();
    clock.start();
    print.preview(nullptr, QStringLiteral("인쇄"), [](int) { return true; });
    const double peak = peakMiB();
    const double after = residentMiB();
    vrn::setModalRunHook({});
    std::printf("preview %d rows, %d pages: painted %lld ms (%.2f ms a page), longest UI stall %lld ms, "
                "%lld progress reports; resident %.0f MiB at start, %.0f before the preview, peak %.0f, "
                "after closing %.0f\n",
                count, pages, qlonglong(paintMs), pages ? double(paintMs) / pages : 0.0, qlonglong(stall),
                qlonglong(main.progress.size()), start, before, peak, after);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int exportCount = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int previewCount = argc > 2 ? std::atoi(argv[2]) : 100'000;
    if (exportCount > 0)
        exportRows(exportCount);
    if (previewCount > 0)
        previewRows(previewCount);
    return 0;
}
