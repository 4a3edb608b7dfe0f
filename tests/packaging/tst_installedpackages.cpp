#include "SignInBench.h"

#include "AppServerProcess.h"
#include "ImageComboBox.h"
#include "NameValueList.h"
#include "ULogin.h"
#include "UMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using vrn::test::AppServerProcess;

namespace {

const QString installedShell = QStringLiteral("/usr/lib/vrn-pos");
const QString installedConfig = QStringLiteral("/etc/vrn-appserver/vrn-appserver.conf");
const QString launcher = QStringLiteral("/usr/bin/vrn-pos");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The files of the installed application folder, as "Lib/Common.dll" and
// "VRN_POS.exe".
QStringList installedFiles()
{
    QStringList files = QDir(installedShell).entryList(QDir::Files);
    files << QStringLiteral("Lib/Common.dll");
    return files;
}

// The installed files that the drive C's application folder does not hold
// byte for byte.
QStringList notLaid(const QString &app)
{
    QStringList differing;
    for (const QString &file : installedFiles()) {
        if (readAll(installedShell + u'/' + file) != readAll(app + u'/' + file))
            differing << file;
    }
    return differing;
}

// The TCP connections to a loopback port in the kernel's table, in any
// state: one that its client has closed stays there for a while.
int connectionsTo(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    table.readLine();
    const QByteArray remote = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    while (!table.atEnd()) {
        // sl local remote st ...
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 3 && fields.at(2).endsWith(remote))
            ++count;
    }
    return count;
}

} // namespace

// The packages installed on this machine (by install-tests.sh, as root): the
// installed server run with the installed configuration, and the installed
// shell against it.
class TestInstalledPackages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInWithInstalledCommon();
    void launcherLaysDriveC();

private:
    AppServerProcess m_server;

    // Starts the launcher on the drive C and waits for the shell's first
    // painted window.
    bool startShell(QProcess &shell, const QString &driveC);
};

void TestInstalledPackages::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the packages are installed as root only");
    if (!QFileInfo::exists(launcher) || AppServerProcess::executablePath() != QLatin1String("/usr/bin/vrn-appserver"))
        QSKIP("the packages are not installed: install-tests.sh installs them and sets VRN_BIN_DIR=/usr/bin");
    // The installed configuration, with the port, the data folder and the
    // demo data of the command line winning over it.
    QVERIFY2(m_server.start({QStringLiteral("--config"), installedConfig, QStringLiteral("--demo-data"), QStringLiteral("yes")}),
             qPrintable(m_server.errorString()));
}

void TestInstalledPackages::cleanupTestCase()
{
    if (m_server.isRunning())
        QCOMPARE(m_server.stop(), 0);
}

// The shell's sign-in with the installed Common.dll against the installed
// server: the company list and the demo user come from the server.
void TestInstalledPackages::signInWithInstalledCommon()
{
    TSignInBench bench;
    bench.PointAt(m_server);
    bench.InstallCommon(installedShell + QStringLiteral("/Lib/Common.dll"));
    TFLogin *login = bench.Open();
    QCOMPARE(login->CmbCompCD->count(), 2);
    bench.TypeUserID(QStringLiteral("CASHIER1"));
    bench.TypePassword(QStringLiteral("1234"));
    bench.ClickLogin();
    QVERIFY2(login->result() == QDialog::Accepted, qPrintable(BoxTexts(bench.Boxes).join(u'\n')));
    QCOMPARE(bench.Main()->SysParamList->value(QStringLiteral("USERID")), QStringLiteral("CASHIER1"));
    QVERIFY(bench.Main()->Common != nullptr);
}

bool TestInstalledPackages::startShell(QProcess &shell, const QString &driveC)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VRN_DRIVE_C"), driveC);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VRN_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    shell.setProcessEnvironment(env);
    shell.start(launcher, {});
    while (shell.waitForReadyRead(60000)) {
        if (shell.readAllStandardOutput().contains("painted"))
            return true;
    }
    qWarning("the shell painted no window: %s", shell.readAllStandardError().constData());
    return false;
}

// The first start lays the installed files into the drive C and runs the
// shell from there, which asks the installed server for its login window;
// later starts leave the drive C alone until the package brings newer files,
// and even then keep the settings and what a sign-in fetched.
void TestInstalledPackages::launcherLaysDriveC()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString driveC = dir.filePath(QStringLiteral("drive_c"));
    const QString app = driveC + QStringLiteral("/VRN_POS");
    QVERIFY(QDir().mkpath(app));
    AppServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--config"), installedConfig}), qPrintable(server.errorString()));
    const QByteArray config = "[Connect]\nHost=127.0.0.1\nPort=" + QByteArray::number(server.port()) + "\n";
    QVERIFY(writeAll(app + QStringLiteral("/Config.ini"), config));

    {
        QProcess shell;
        QCOMPARE(connectionsTo(server.port()), 0);
        QVERIFY(startShell(shell, driveC));
        QCOMPARE(notLaid(app), QStringList());
        // The launcher handed over to the drive C's copy, whose login window
        // asked the server, which no one else knows, for the company list.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(shell.processId())).symLinkTarget(),
                 app + QStringLiteral("/VRN_POS.exe"));
        QVERIFY(connectionsTo(server.port()) > 0);
        shell.kill();
        QVERIFY(shell.waitForFinished());
    }
    QVERIFY(readAll(app + QStringLiteral("/Config.ini")).startsWith(config));

    // What a sign-in would have brought.
    QVERIFY(writeAll(app + QStringLiteral("/Lib/Common.dll"), "fetched Common.dll"));
    QVERIFY(writeAll(app + QStringLiteral("/Lib/SY01010.dll"), "fetched module"));
    QVERIFY(writeAll(app + QStringLiteral("/VRN_POS.keys"), "changed keys"));
    {
        QProcess shell;
        QVERIFY(startShell(shell, driveC));
        QCOMPARE(notLaid(app), (QStringList{QStringLiteral("VRN_POS.keys"), QStringLiteral("Lib/Common.dll")}));
        shell.kill();
        QVERIFY(shell.waitForFinished());
    }

    // As after an upgrade of the package: the installed files are newer.
    QFile stamp(app + QStringLiteral("/.vrn-pos-laid"));
    QVERIFY(stamp.open(QIODevice::ReadWrite));
    QVERIFY(stamp.setFileTime(QFileInfo(installedShell + QStringLiteral("/VRN_POS.exe")).lastModified().addDays(-1),
                              QFileDevice::FileModificationTime));
    stamp.close();
    {
        QProcess shell;
        QVERIFY(startShell(shell, driveC));
        QCOMPARE(notLaid(app), QStringList{QStringLiteral("Lib/Common.dll")});
        shell.kill();
        QVERIFY(shell.waitForFinished());
    }
    QCOMPARE(readAll(app + QStringLiteral("/Lib/Common.dll")), QByteArray("fetched Common.dll"));
    QCOMPARE(readAll(app + QStringLiteral("/Lib/SY01010.dll")), QByteArray("fetched module"));
    QVERIFY(readAll(app + QStringLiteral("/Config.ini")).startsWith(config));
    QCOMPARE(server.stop(), 0);
}

QTEST_MAIN(TestInstalledPackages)
#include "tst_installedpackages.moc"
