// Resident memory of the signed-in shell with ten program tabs open against
// the same main window with none, in the same run.
#include "AppServerProcess.h"
#include "ShellSession.h"
#include "UMain.h"

#include "Application.h"
#include "Exception.h"
#include "FontSubstitutions.h"
#include "ModalRun.h"

#include <QMdiArea>

#include <cstdio>

namespace {

constexpr int tabs = 10;
// The ERP programs that have a library; a program already open is opened
// once more, as the user answers No to switching to it.
constexpr const char *programs[] = {"PS02010", "PS05190", "SY01110", "SY01010"};
constexpr int answerNo = 7;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

int run()
{
    vrn::installFontSubstitutions();
    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    vrn::setModalRunHook([](QDialog *) { return answerNo; });
    TShellSession session(QStringLiteral("VRN_ERP"));
    TFMain *main = session.SignIn(server, QStringLiteral("ADMIN"), QStringLiteral("admin"));
    main->MDIManager->closeAllSubWindows();
    settle();
    const long none = ResidentKiB();

    for (int i = 0; i < tabs; ++i) {
        main->LoadLib(QLatin1String(programs[i % std::size(programs)]), 0, QString(), true, false, true);
        settle();
    }
    if (main->MDIManager->subWindowList().size() != tabs)
        throw vrn::Exception(QStringLiteral("%1 tabs opened instead of %2")
                                 .arg(main->MDIManager->subWindowList().size())
                                 .arg(tabs));
    const long ten = ResidentKiB();
    std::printf("Resident memory (VmRSS), ERP main window signed in\n");
    std::printf("no tab %8ld KiB   ten tabs %8ld KiB   ratio %5.2f   growth per tab %7.1f KiB\n", none, ten,
                double(ten) / double(none), double(ten - none) / tabs);
    vrn::setModalRunHook({});
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunOffscreenBenchmark(argc, argv, run);
}
