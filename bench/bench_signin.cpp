// One sign-in of the POS variant, from the click on LOGIN to the main window
// shown with its menu and start program, against the same server calls made
// by a bare client in the same run. The sign-in here fetches nothing
// (Download/Down=0, an empty download list, the run-time packages present);
// Common.dll and the start program are in the library folder.
#include "Median.h"
#include "ShellSession.h"
#include "AppServerProcess.h"
#include "UServerMethodsClient.h"
#include "UpdateRules.h"

#include "AppPaths.h"
#include "Application.h"
#include "DataSet.h"
#include "Exception.h"
#include "FontSubstitutions.h"
#include "IniFile.h"
#include "NameValueList.h"
#include "SqlConnection.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sample count for each side; both medians and the printed heading use this one constant.
constexpr int rounds = 20;

// The calls of that sign-in, in its order, on a fresh connection.
double bareCallsOnce(const vrn::test::AppServerProcess &server)
{
    // Worked out before the clock starts, so formatting the date is not counted. The same text
    // serves the first and the last call.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QElapsedTimer clock;
    clock.start();
    // Connection, settings and open() all fall inside the timed part, so each sample pays for
    // connecting as well as for the calls.
    vrn::SqlConnection conn;
    conn.params().setValue(QStringLiteral("HostName"), server.host());
    conn.params().setValue(QStringLiteral("Port"), QString::number(server.port()));
    conn.open();
    {
        // The client holds a pointer to conn, so this inner block ends its life before
        // conn.close() below.
        TServerMethodsClient client(&conn);
        // Runs one query that must return rows. The parameters are taken by value, so a call works
        // on the lambda's own copy and one string, such as menu below, can serve two calls.
        const auto open = [&](const char *proc, QString params) {
            vrn::DataSet *data = client.OpenData(QStringLiteral("10"), QStringLiteral("1"),
                                                 QStringLiteral("CASHIER1"), QString::fromLatin1(proc), params);
            // A missing or empty result throws and ends the whole benchmark through the handler in
            // main; a call that found nothing would otherwise pass as a fast sample.
            if (!data || data->isEmpty())
                throw vrn::Exception(QStringLiteral("no rows from %1").arg(QString::fromLatin1(proc)));
        };
        open("PKG_FMAIN.PROC_OPEN_POSUSER",
             QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=") + today);
        open("PKG_FMAIN.PROC_OPEN_COMPENV", QStringLiteral("P_COMPCD=10,P_LANGCD=1"));
        QString downloads = QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_PGMGB=P");
        // Called directly and not through open, because an empty download list is the expected
        // answer here and open would throw on it.
        client.OpenData(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("CASHIER1"),
                        QStringLiteral("PKG_FMAIN.PROC_OPEN_DOWNLOAD"), downloads);
        QString conlog = QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=CASHIER1,P_USERIP=127.0.0.1");
        client.OpenProc(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("CASHIER1"),
                        QStringLiteral("PKG_FMain.PROC_SAVE_CONLOG"), conlog);
        open("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL", QStringLiteral("P_COMPCD=10,P_SHOPCD=S001"));
        const QString menu = QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,P_MENUGB=P,P_USERID=CASHIER1");
        open("PKG_FMAIN.PROC_OPEN_MENULIST", menu);
        open("PKG_FMAIN.PROC_OPEN_RECENTPGM", menu);
        open("PKG_FSY01010.PROC_OPEN_MESSAGE", QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1"));
        open("PKG_FSY01010.PROC_OPEN_ALARM", QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1"));
        open("PKG_FSY01010.PROC_OPEN_BOARD", QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_SHOPCD=S001"));
        open("PKG_FMain.PROC_CHKSALEDATETIME", QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,P_LOGINDT=") + today);
    }
    // Closing is timed too; the clock is read only on the next line, where nanoseconds become
    // milliseconds: 2,500,000 ns gives 2.5.
    conn.close();
    return double(clock.nsecsElapsed()) / 1e6;
}

int run()
{
    if (qEnvironmentVariableIsEmpty("VRN_BIN_DIR"))
        qputenv("VRN_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    vrn::installFontSubstitutions();
    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    QTemporaryDir drive;
    qputenv("VRN_DRIVE_C", drive.path().toLocal8Bit());
    const TAppPaths paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
    QDir().mkpath(paths.LibPath);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Common.dll"),
                     paths.LibPath + QStringLiteral("Common.dll"))) {
        std::fprintf(stderr, "cannot install Common.dll\n");
        return 1;
    }
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/modules/SY01010.dll"),
                     paths.LibPath + QStringLiteral("SY01010.dll"))) {
        std::fprintf(stderr, "cannot install the start program\n");
        return 1;
    }
    // Present packages are never fetched again.
    for (const QString &package : UpdateRules::RunTimePackages()) {
        QFile file(paths.AppPath + package);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot place %s\n", qPrintable(package));
            return 1;
        }
    }
    vrn::IniFile config(paths.AppPath + QStringLiteral("Config.ini"));
    config.writeString(QStringLiteral("Download"), QStringLiteral("Down"), QStringLiteral("0"));
    config.writeString(QStringLiteral("Connect"), QStringLiteral("Host"), server.host());
    config.writeString(QStringLiteral("Connect"), QStringLiteral("Port"), QString::number(server.port()));

    // One unmeasured round each warms the server's statements and the
    // library cache alike.
    TimedSignIn(paths, QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    bareCallsOnce(server);
    std::vector<double> signIns;
    std::vector<double> bare;
    for (int i = 0; i < rounds; ++i) {
        signIns.push_back(TimedSignIn(paths, QStringLiteral("CASHIER1"), QStringLiteral("1234")));
        bare.push_back(bareCallsOnce(server));
    }
    const double signInMs = Median(signIns);
    const double bareMs = Median(bare);
    const auto [signInLow, signInHigh] = std::minmax_element(signIns.begin(), signIns.end());
    const auto [bareLow, bareHigh] = std::minmax_element(bare.begin(), bare.end());
    std::printf("Sign-in (POS, no downloads), median of %d rounds each, alternating (spread in brackets)\n",
                rounds);
    std::printf("%-34s %8.2f ms (%.2f-%.2f)   bare client's calls %8.2f ms (%.2f-%.2f)   ratio %5.2f  "
                "(target <= 1.30)\n",
                "click to main window shown", signInMs, *signInLow, *signInHigh, bareMs, *bareLow, *bareHigh,
                signInMs / bareMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to precede the application object, since Qt picks its platform plugin while constructing
    // it. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vrn::Application app(argc, argv);
    try {
        // Everything run creates, the server object and temporary folder included, is destroyed
        // while app still exists, also when an exception from a failed call unwinds to the handler
        // below and the exit code becomes 1.
        return run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
