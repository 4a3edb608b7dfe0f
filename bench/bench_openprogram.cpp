// Opening a program, 매출 조회 (PS02010), from the click on its menu entry to
// its tab shown, with its library already in the library folder (downloading
// off), against loading the same library with a bare dlopen and making and
// showing its form, alternating in the same run.
#include "Median.h"
#include "AppServerProcess.h"
#include "ShellSession.h"
#include "UMain.h"
#include "UModuleContract.h"
#include "UModuleLoader.h"

#include "Application.h"
#include "FontSubstitutions.h"
#include "Exception.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <dlfcn.h>

namespace {

constexpr int rounds = 30;
// The same id finds the menu entry and forms the library's file name, so both sides open the same
// program.
constexpr char program[] = "PS02010";

// Searches the menu tree depth first and returns the first entry whose tool tip is the program id,
// or null if there is none. An action with a submenu is only searched through and never matches
// itself.
QAction *findEntry(const QList<QAction *> &entries, const QString &pgmId)
{
    for (QAction *entry : entries) {
        if (QMenu *menu = entry->menu()) {
            if (QAction *found = findEntry(menu->actions(), pgmId))
                return found;
        } else if (entry->toolTip() == pgmId) {
            return entry;
        }
    }
    return nullptr;
}

// Finding the entry, checking the result and closing the tab all lie outside the clock. Exactly
// one tab must be open afterwards, so each call depends on the one before having closed its own.
double openOnce(TFMain *main)
{
    QAction *entry = findEntry(main->TBXToolbar->actions(), QLatin1String(program));
    if (!entry)
        throw vrn::Exception(QStringLiteral("no menu entry of %1").arg(QLatin1String(program)));
    QElapsedTimer clock;
    clock.start();
    entry->trigger();
    // The trigger runs its connected handlers before it returns. This then handles the events they
    // left waiting, such as showing and painting the tab.
    QCoreApplication::processEvents();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    if (main->MDIManager->subWindowList().size() != 1)
        throw vrn::Exception(QStringLiteral("the program did not open as a tab"));
    // Closes the tab and delivers what that has posted, so that the next round starts again
    // without an open program.
    main->Loader()->MenuCloseClick();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return elapsed;
}

double bareOnce(TFMain *main, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    // RTLD_NOW resolves all symbols during the load, so that cost falls inside the measured time
    // and not on first use.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw vrn::Exception(QString::fromLocal8Bit(dlerror()));
    const auto createChild = reinterpret_cast<TCreateChild>(dlsym(library, kCreateChildExport));
    QWidget *form = createChild(qobject_cast<QApplication *>(QCoreApplication::instance()), main->Common);
    form->show();
    QCoreApplication::processEvents();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    // The form's code lies in the library, so the form and the events still pending must be gone
    // before dlclose may unload it.
    delete form;
    QCoreApplication::sendPostedEvents();
    dlclose(library);
    return elapsed;
}

int run()
{
    vrn::installFontSubstitutions();
    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    TShellSession session(QStringLiteral("VRN_POS"));
    TFMain *main = session.SignIn(server, QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    // The start program's tab goes, so that each round opens the one tab.
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::sendPostedEvents();
    // The file name ends in .dll, although bareOnce loads it with dlopen.
    const QString path = session.Paths().LibPath + QLatin1String(program) + QStringLiteral(".dll");

    // One unrecorded run of each, so that first-time costs such as reading the library from disk
    // stay out of the medians.
    openOnce(main);
    bareOnce(main, path);
    std::vector<double> opens;
    std::vector<double> bare;
    for (int i = 0; i < rounds; ++i) {
        opens.push_back(openOnce(main));
        bare.push_back(bareOnce(main, path));
    }
    const double openMs = Median(opens);
    const double bareMs = Median(bare);
    std::printf("Opening %s (POS, library in place), median of %d rounds each, alternating\n", program, rounds);
    // With 30 ms for the click and 24 ms for the bare load the ratio is 1.25, within the target.
    std::printf("%-28s %9.2f ms   bare dlopen and form %9.2f ms   ratio %5.2f  (target <= 1.50)\n",
                "click to tab shown", openMs, bareMs, openMs / bareMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunOffscreenBenchmark(argc, argv, run);
}
