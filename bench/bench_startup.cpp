// Cold start of the shell to its login window painted, against a bare Qt
// program that shows a login window of the same controls; both started as
// fresh processes, alternately, against the reference server. Prints
// medians, the spread and the ratio.
#include "Median.h"
#include "AppServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int rounds = 20;

// Milliseconds from the start of the process to its "painted" line; -1 when
// it never came.
double timeToFirstPaint(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double elapsed = -1;
    QByteArray out;
    while (process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        if (out.contains("painted")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

int run()
{
    const QString binDir = qEnvironmentVariableIsEmpty("VRN_BIN_DIR")
                               ? QCoreApplication::applicationDirPath()
                               : qEnvironmentVariable("VRN_BIN_DIR");
    qputenv("VRN_BIN_DIR", binDir.toLocal8Bit());
    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    // A drive C whose Config.ini points the login window at the server, so
    // that its start includes the company list call as a shop's does.
    QTemporaryDir drive;
    QDir(drive.path()).mkpath(QStringLiteral("VRN_POS/Lib"));
    QFile config(drive.filePath(QStringLiteral("VRN_POS/Config.ini")));
    if (!config.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write Config.ini\n");
        return 1;
    }
    config.write(QStringLiteral("[Connect]\nHost=%1\nPort=%2\n").arg(server.host()).arg(server.port()).toUtf8());
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VRN_DRIVE_C"), drive.path());
    env.insert(QStringLiteral("VRN_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString shell = binDir + QStringLiteral("/VRN_POS.exe");
    const QString bare = binDir + QStringLiteral("/bench_bare_window");
    std::vector<double> shellTimes;
    std::vector<double> bareTimes;
    // One unmeasured start each, so both find the same warm file cache.
    timeToFirstPaint(bare, env);
    timeToFirstPaint(shell, env);
    for (int i = 0; i < rounds; ++i) {
        const double b = timeToFirstPaint(bare, env);
        const double s = timeToFirstPaint(shell, env);
        if (b < 0 || s < 0) {
            std::fprintf(stderr, "a start did not report its first paint (%s)\n", b < 0 ? "bare" : "shell");
            return 1;
        }
        bareTimes.push_back(b);
        shellTimes.push_back(s);
    }
    const double shellMs = Median(shellTimes);
    const double bareMs = Median(bareTimes);
    std::printf("Cold start to the first painted window, median of %d starts each, alternating (%s)\n", rounds,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    const auto [shellLow, shellHigh] = std::minmax_element(shellTimes.begin(), shellTimes.end());
    const auto [bareLow, bareHigh] = std::minmax_element(bareTimes.begin(), bareTimes.end());
    std::printf("%-34s %8.2f ms (%.2f-%.2f)   bare login window %8.2f ms (%.2f-%.2f)   ratio %5.2f  "
                "(target <= 1.30)\n",
                "VRN_POS.exe to the login window", shellMs, *shellLow, *shellHigh, bareMs, *bareLow, *bareHigh,
                shellMs / bareMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return run();
}
