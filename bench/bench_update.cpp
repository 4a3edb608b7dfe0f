// The update at sign-in for 50 files of 1 MiB, each verified against its
// publisher's signature and written atomically, against DownloadFile of the
// same bytes by a bare client that writes them without any check, in the
// same run and on the same server.
//
// The update step is timed alone on a login window that has signed in: with
// Update.ini gone it fetches all 50 files, on the sign-in's open connection
// as during a sign-in; the run-time packages are present, so it fetches none
// of them. The measured actions take turns, so a change of load falls on all
// alike.
#include "Median.h"
#include "ShellSession.h"
#include "AppServerProcess.h"
#include "UServerMethodsClient.h"
#include "ULogin.h"
#include "UMain.h"
#include "UpdateRules.h"

#include "AppPaths.h"
#include "Exception.h"
#include "Files.h"
#include "FontSubstitutions.h"
#include "IniFile.h"
#include "SqlConnection.h"
#include "TextEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int fileCount = 50;
constexpr qsizetype fileBytes = qsizetype(1) << 20;
constexpr int rounds = 7;

QString fileName(int i)
{
    return QStringLiteral("F%1.bin").arg(i, 2, 10, QLatin1Char('0'));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw vrn::Exception(QStringLiteral("cannot write %1").arg(path));
}

void runTool(const QStringList &arguments)
{
    const QString tool = QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("vrn-sign"));
    if (QProcess::execute(tool, arguments) != 0)
        throw vrn::Exception(QStringLiteral("vrn-sign %1 failed").arg(arguments.join(u' ')));
}

// The server's store: the files, their signatures by a key of this run and
// the download list naming them.
void prepareStore(const QString &dataDir, const QString &keyDir)
{
    const QString store = dataDir + QStringLiteral("/files/pos/");
    QDir().mkpath(store);
    QRandomGenerator random(23);
    QByteArray bytes(fileBytes, Qt::Uninitialized);
    QStringList signArguments{QStringLiteral("sign"), keyDir + QStringLiteral("/key.pem")};
    QByteArray list;
    for (int i = 0; i < fileCount; ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        writeFile(store + fileName(i), bytes);
        signArguments << store + fileName(i);
        list += fileName(i).toLatin1() + "\t1\t\n";
    }
    runTool({QStringLiteral("keygen"), keyDir + QStringLiteral("/key.pem"), keyDir + QStringLiteral("/key.keys")});
    runTool(signArguments);
    writeFile(dataDir + QStringLiteral("/files/download-list.tsv"), list);
}

// The update step of a signed-in login window with nothing recorded, on an
// open connection.
double updateFetchingAll(TFLogin &login)
{
    const TAppPaths &paths = login.MainWindow()->Paths();
    QFile::remove(paths.AppPath + QStringLiteral("Update.ini"));
    vrn::SqlConnection *connection = login.MainWindow()->SQLConn;
    connection->open();
    const auto close = qScopeGuard([connection] { connection->close(); });
    QElapsedTimer clock;
    clock.start();
    login.UpdateProgramFiles();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (vrn::IniFile(paths.AppPath + QStringLiteral("Update.ini")).readString(QStringLiteral("UPDATE"), fileName(fileCount - 1)) != u"1")
        throw vrn::Exception(QStringLiteral("the update did not fetch every file"));
    return ms;
}

// The same bytes by DownloadFile, written as they come, or written as the
// update writes them (aside, renamed over, one flush of the file system at
// the end) but without the signature check.
double bareDownloads(const vrn::test::AppServerProcess &server, const QString &folder, bool durable)
{
    QElapsedTimer clock;
    clock.start();
    vrn::SqlConnection conn;
    conn.params().setValue(QStringLiteral("HostName"), server.host());
    conn.params().setValue(QStringLiteral("Port"), QString::number(server.port()));
    conn.open();
    {
        TServerMethodsClient client(&conn);
        for (int i = 0; i < fileCount; ++i) {
            const QVariant bytes = client.DownloadFile(QStringLiteral("10"), QStringLiteral("CASHIER1"),
                                                       QStringLiteral("pos/") + fileName(i), false);
            if (durable)
                vrn::writeFileAtomically(folder + fileName(i), bytes.toByteArray(), vrn::FileSync::Later);
            else
                writeFile(folder + fileName(i), bytes.toByteArray());
        }
    }
    if (durable)
        vrn::syncFileSystemOf(folder);
    conn.close();
    return double(clock.nsecsElapsed()) / 1e6;
}

int run()
{
    vrn::installFontSubstitutions();
    QTemporaryDir data;
    QTemporaryDir keys;
    prepareStore(data.path(), keys.path());
    vrn::test::AppServerProcess server(data.path());
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    QTemporaryDir drive;
    qputenv("VRN_DRIVE_C", drive.path().toLocal8Bit());
    const TAppPaths paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
    QDir().mkpath(paths.LibPath);
    const QString bin = QCoreApplication::applicationDirPath();
    for (const QString &file : {bin + QStringLiteral("/Common.dll"), bin + QStringLiteral("/modules/SY01010.dll")}) {
        if (!QFile::copy(file, paths.LibPath + QFileInfo(file).fileName()))
            throw vrn::Exception(QStringLiteral("cannot install %1").arg(file));
    }
    if (!QFile::copy(keys.filePath(QStringLiteral("key.keys")), paths.AppPath + QStringLiteral("VRN_POS.keys")))
        throw vrn::Exception(QStringLiteral("cannot install the key"));
    for (const QString &package : UpdateRules::RunTimePackages())
        writeFile(paths.AppPath + package, QByteArray());
    vrn::IniFile config(paths.AppPath + QStringLiteral("Config.ini"));
    config.writeString(QStringLiteral("Download"), QStringLiteral("Down"), QStringLiteral("0"));
    config.writeString(QStringLiteral("Connect"), QStringLiteral("Host"), server.host());
    config.writeString(QStringLiteral("Connect"), QStringLiteral("Port"), QString::number(server.port()));
    QTemporaryDir bareFolder;
    const QString bareTarget = bareFolder.path() + u'/';

    // Signed in once, with everything fetched; the update step then runs
    // alone on that login window.
    auto *main = new TFMain(paths, paths.AppName);
    const auto closeMain = qScopeGuard([main] {
        // The teardown releases Common and unloads Common.dll; the window
        // frees itself.
        main->close();
        QCoreApplication::processEvents();
    });
    TFLogin login(main);
    login.show();
    QCoreApplication::processEvents();
    login.EdtUserID->setText(QStringLiteral("CASHIER1"));
    login.EdtPassword->setText(QStringLiteral("1234"));
    login.BtnLoginClick();
    if (login.result() != QDialog::Accepted)
        throw vrn::Exception(QStringLiteral("the sign-in did not complete"));

    // One unmeasured round of each warms the server and the page cache alike.
    updateFetchingAll(login);
    bareDownloads(server, bareTarget, false);
    bareDownloads(server, bareTarget, true);
    std::vector<double> update;
    std::vector<double> bare;
    std::vector<double> bareDurable;
    for (int i = 0; i < rounds; ++i) {
        update.push_back(updateFetchingAll(login));
        bare.push_back(bareDownloads(server, bareTarget, false));
        bareDurable.push_back(bareDownloads(server, bareTarget, true));
    }
    const auto spread = [](const std::vector<double> &figures) {
        const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
        return QStringLiteral("%1-%2").arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
    };
    const double updateMs = Median(update);
    const double bareMs = Median(bare);
    const double bareDurableMs = Median(bareDurable);
    std::printf("update of %d files of %lld KiB, median of %d rounds each, interleaved (spread in brackets)\n",
                fileCount, (long long)(fileBytes / 1024), rounds);
    std::printf("update step %8.1f ms (%s)   bare DownloadFile and write %8.1f ms (%s)   ratio %5.2f  "
                "(target 1.20)\n",
                updateMs, qPrintable(spread(update)), bareMs, qPrintable(spread(bare)), updateMs / bareMs);
    std::printf("update step %8.1f ms (%s)   bare DownloadFile, atomic write, one flush %8.1f ms (%s)   "
                "ratio %5.2f\n",
                updateMs, qPrintable(spread(update)), bareDurableMs, qPrintable(spread(bareDurable)),
                updateMs / bareDurableMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunOffscreenBenchmark(argc, argv, run);
}
