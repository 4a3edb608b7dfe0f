// The update at sign-in for 50 files of 1 MiB, each verified against its
// publisher's signature and written atomically, against DownloadFile of the
// same bytes by a bare client that writes them without any check, in the
// same run and on the same server.
//
// The update step is measured as the difference of two sign-ins: one whose
// Update.ini records nothing (all 50 files are fetched) and one whose
// Update.ini records them all (nothing is fetched). Both show the main
// window; the run-time packages are present, so neither fetches them. The
// measured actions take turns, so a change of load falls on all alike.
#include "Median.h"
#include "ShellSession.h"
#include "AppServerProcess.h"
#include "UServerMethodsClient.h"
#include "UpdateRules.h"

#include "AppPaths.h"
#include "Exception.h"
#include "Files.h"
#include "FontSubstitutions.h"
#include "IniFile.h"
#include "SqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

double signInFetchingAll(const TAppPaths &paths)
{
    QFile::remove(paths.AppPath + QStringLiteral("Update.ini"));
    const double ms = TimedSignIn(paths, QStringLiteral("CASHIER1"), QStringLiteral("1234"));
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

    // One unmeasured round of each warms the server and the page cache alike.
    signInFetchingAll(paths);
    TimedSignIn(paths, QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    bareDownloads(server, bareTarget, false);
    bareDownloads(server, bareTarget, true);
    std::vector<double> fetching;
    std::vector<double> nothing;
    std::vector<double> bare;
    std::vector<double> bareDurable;
    for (int i = 0; i < rounds; ++i) {
        fetching.push_back(signInFetchingAll(paths));
        nothing.push_back(TimedSignIn(paths, QStringLiteral("CASHIER1"), QStringLiteral("1234")));
        bare.push_back(bareDownloads(server, bareTarget, false));
        bareDurable.push_back(bareDownloads(server, bareTarget, true));
    }
    const double fetchingMs = Median(fetching);
    const double nothingMs = Median(nothing);
    const double bareMs = Median(bare);
    const double bareDurableMs = Median(bareDurable);
    const double updateMs = fetchingMs - nothingMs;
    std::printf("update of %d files of %lld KiB, median of %d rounds each, interleaved\n", fileCount,
                (long long)(fileBytes / 1024), rounds);
    std::printf("sign-in fetching all %10.1f ms\n", fetchingMs);
    std::printf("sign-in fetching none %9.1f ms\n", nothingMs);
    std::printf("update step (difference) %6.1f ms   bare DownloadFile and write %8.1f ms   ratio %5.2f  (target 1.20)\n",
                updateMs, bareMs, updateMs / bareMs);
    std::printf("update step (difference) %6.1f ms   bare DownloadFile, atomic write, one flush %6.1f ms   ratio %5.2f\n",
                updateMs, bareDurableMs, updateMs / bareDurableMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunOffscreenBenchmark(argc, argv, run);
}
