// Painting the main window with ten tabs, each a data grid of 10,000 rows,
// under the skin against the same window under Fusion, in the same run: per
// frame the next tab is brought forward and the whole window painted. The
// rounds alternate the application's style on one window, so both measure
// the same widgets; the tab bar's and menu bar's own styles keep the base
// they were made on, the skin's, in both.
#include "AppPaths.h"
#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "FontSubstitutions.h"
#include "Median.h"
#include "SkinPackage.h"
#include "UMain.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int tabCount = 10;
constexpr int rowCount = 10'000;
constexpr int rounds = 7;
// With ten tabs, 40 frames bring each tab forward four times per round; a multiple of tabCount
// keeps the tabs equally weighted.
constexpr int framesPerRound = 40;

// Builds one tab's table from a fixed seed plus the offset, so the tabs differ from each other but
// hold the same rows on every run.
vrn::DataSet makeRows(int seedOffset)
{
    const QList<vrn::FieldDef> fields{
        {QStringLiteral("SHOPNM"), vrn::FieldType::String}, {QStringLiteral("GOODSNM"), vrn::FieldType::String},
        {QStringLiteral("QTY"), vrn::FieldType::Integer},   {QStringLiteral("PRICE"), vrn::FieldType::Float},
        {QStringLiteral("SALEDT"), vrn::FieldType::DateTime}, {QStringLiteral("USEYN"), vrn::FieldType::String}};
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    QList<vrn::DataRow> rows;
    rows.reserve(rowCount);
    quint32 seed = 20240101u + quint32(seedOffset);
    const auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The low bits of
        // such a sequence repeat quickly, the lowest simply alternating, so the shift drops eight
        // of them; without it the Y/N column would follow a plain pattern.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < rowCount; ++i) {
        // Values inside braces are evaluated left to right, so the draws reach the columns in a
        // fixed order. A draw of 7 gives shop number 007, and a price draw of 12345 gives 123.45.
        rows.append({QStringLiteral("매장 %1").arg(next() % 40, 3, 10, QLatin1Char('0')),
                     QStringLiteral("상품 %1").arg(next() % 5000), qint64(next() % 1000),
                     double(next() % 1000000) / 100.0, start.addSecs(qint64(next() % 31'536'000)),
                     next() % 2 ? QStringLiteral("Y") : QStringLiteral("N")});
    }
    return vrn::DataSet(fields, rows);
}

double secondsPerFrame(TFMain &window)
{
    const QList<QMdiSubWindow *> tabs = window.MDIManager->subWindowList();
    // One untimed paint first, so work done only on the first paint after a style change stays out
    // of the measurement.
    window.grab();
    QElapsedTimer clock;
    clock.start();
    qint64 pixels = 0;
    for (int frame = 0; frame < framesPerRound; ++frame) {
        // The remainder wraps round the tabs: with ten of them, frame 12 shows index 2. The list
        // must not be empty.
        window.MDIManager->setActiveSubWindow(tabs.at(frame % tabs.size()));
        pixels += window.grab().width();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // Every grab should be as wide as the window, so 40 frames at 1366 pixels must add up to
    // 54,640. An empty pixmap adds 0 and the sample is rejected.
    if (pixels != qint64(framesPerRound) * window.width())
        throw vrn::Exception(QStringLiteral("the window did not paint"));
    return seconds / framesPerRound;
}

void selectStyle(const QString &name)
{
    // setStyle returns null for an unknown name; going on would time the wrong style under this
    // one's label.
    if (!QApplication::setStyle(name))
        throw vrn::Exception(QStringLiteral("no style %1").arg(name));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir driveC;
    qputenv("VRN_DRIVE_C", driveC.path().toLocal8Bit());
    QApplication app(argc, argv);
    vrn::installFontSubstitutions();
    try {
        const SkinPackage skin;
        if (!skin.isRegistered())
            throw vrn::Exception(skin.errorString());

        // Declared before the window, so the data outlives the grids that point into it. The
        // vector is filled completely before the first address is taken, since a later push_back
        // could move the elements and leave those pointers dangling.
        std::vector<vrn::DataSet> data;
        for (int i = 0; i < tabCount; ++i)
            data.push_back(makeRows(i));
        const TAppPaths paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        TFMain window(paths, QStringLiteral("VRN_POS"));
        // The window lives on the stack, so Qt must not delete it on close.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        for (int i = 0; i < tabCount; ++i) {
            auto *grid = new vrn::DataGrid;
            grid->setDataSet(&data[size_t(i)]);
            // The window takes ownership of the tab and its grid through the MDI area, so neither
            // is deleted here.
            QMdiSubWindow *tab = window.MDIManager->addSubWindow(grid);
            tab->setWindowTitle(QStringLiteral("프로그램 %1").arg(i + 1));
            tab->show();
        }
        window.resize(1366, 768);
        window.show();
        QCoreApplication::processEvents();

        std::vector<double> skinned, fusion;
        for (int round = 0; round < rounds; ++round) {
            // The switch applies to the existing widgets, and the events it queues are handled
            // before timing starts; the Fusion half below follows the same steps, so neither side
            // carries the other's pending work.
            selectStyle(QStringLiteral("HarborStyle"));
            QCoreApplication::processEvents();
            skinned.push_back(secondsPerFrame(window));
            selectStyle(QStringLiteral("Fusion"));
            QCoreApplication::processEvents();
            fusion.push_back(secondsPerFrame(window));
        }
        const double skinnedFrame = Median(skinned);
        const double fusionFrame = Median(fusion);
        // Seconds per frame are scaled to milliseconds for print. A ratio above 1 means the skin
        // is slower: 12 ms against 10 ms prints 1.20x.
        std::printf("main window, %d tabs of %d-row grids, one frame: HarborStyle %.2f ms, Fusion %.2f ms, "
                    "ratio %.2fx\n",
                    tabCount, rowCount, skinnedFrame * 1e3, fusionFrame * 1e3, skinnedFrame / fusionFrame);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_skin: %s\n", error.what());
        return 1;
    }
    return 0;
}
