// vrn-shots OUTDIR: renders every window of the shell to PNG from its real
// code path, against the reference server started for the purpose.
#include "ShotSession.h"

#include "AppServerProcess.h"

#include "Application.h"
#include "FontSubstitutions.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vrn-shots OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir driveC;
    qputenv("VRN_DRIVE_C", driveC.path().toLocal8Bit());

    vrn::Application app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VRN_BIN_DIR"))
        qputenv("VRN_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    vrn::installFontSubstitutions();
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);

    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }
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
