// vrn-shots OUTDIR: renders every window of the shell to PNG from its real
// code path, against the reference server started for the purpose.
#include "ShotSession.h"

#include "AppServerProcess.h"

#include "Application.h"
#include "FontSubstitutions.h"
#include "Process.h"
#include "SkinPackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

// What the destructors would do at a normal end: the server's end first, so
// that it writes nothing into its folder after the folder is gone.
void removeOnTerminationSignal(qint64 serverPid, const QStringList &folders)
{
    vrn::onTerminationSignal([serverPid, folders] {
        vrn::endProcess(serverPid);
        for (const QString &folder : folders)
            QDir(folder).removeRecursively();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vrn-shots OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir driveC;
    // The offscreen screen is a shop's display rather than the platform's
    // 800 by 800, so that the maximized main window shows as it does there.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile screen(driveC.filePath(QStringLiteral("screen.json")));
        if (screen.open(QIODevice::WriteOnly)) {
            screen.write(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screen.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen.fileName()));
        }
    }
    qputenv("VRN_DRIVE_C", driveC.path().toLocal8Bit());

    vrn::Application app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VRN_BIN_DIR"))
        qputenv("VRN_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    vrn::installFontSubstitutions();
    // As the program entry does: the windows are pictured in the skin.
    const SkinPackage skin;
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);

    vrn::test::AppServerProcess server;
    removeOnTerminationSignal(0, {server.dataDir(), driveC.path()});
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    removeOnTerminationSignal(server.processId(), {server.dataDir(), driveC.path()});
    try {
        TShotSession session(outDir, server);
        for (const QString &file : session.RenderAll())
            std::printf("%s\n", qPrintable(file));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vrn-shots: %s\n", error.what());
        return 1;
    }
    return 0;
}
