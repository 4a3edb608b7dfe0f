#include "PinnedFile.h"
#include "ShopDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

// The executable replacement across three real processes, on the shell as a
// shop has it: installed into a drive C of the test's own, with a copy of the
// installed VRN_POS.exe in the library folder as the update stages it. The
// old shell is a process the test starts and ends; the staged copy, started
// from Lib/ with three arguments, moves itself onto the installed executable
// and starts that with "1".
namespace {

using shopfiles::readFile;

struct RunningProgram
{
    qint64 pid = 0;
    QStringList arguments;
};

// The processes whose program is the file at path.
QList<RunningProgram> processesRunning(const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    QList<RunningProgram> found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || file.isEmpty()
            || QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget() != file)
            continue;
        QList<QByteArray> words = readFile(proc.filePath(entry + QStringLiteral("/cmdline"))).split('\0');
        words.removeFirst(); // the program
        words.removeLast();  // after the last NUL
        RunningProgram program{pid, {}};
        for (const QByteArray &word : words)
            program.arguments.append(QString::fromLocal8Bit(word));
        found.append(program);
    }
    return found;
}

// VRN_POS.exe on its drive C with nothing but its run path to find its
// libraries; on the platform "vrn-no-such-platform" a normal start fails at
// once, after the program's own code has run.
void startShell(QProcess &shell, const QString &program, const QStringList &arguments,
                const QString &driveC, const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("VRN_DRIVE_C"), driveC);
    shell.setProcessEnvironment(env);
    shell.start(program, arguments);
    QVERIFY2(shell.waitForStarted(), qPrintable(shell.errorString()));
}

void expectPlatformFailure(QProcess &shell)
{
    QVERIFY(shell.waitForFinished(30000));
    const QByteArray errors = shell.readAllStandardError();
    QVERIFY2(shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0, errors.constData());
    QVERIFY2(errors.contains("vrn-no-such-platform"), errors.constData());
}

} // namespace

class TestReplacement : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ShopDrive m_shop;

    void installFresh(QTemporaryDir &dir, ShopDrive &shop, const QString &driveC)
    {
        QVERIFY(dir.isValid());
        shop.driveC = driveC;
        const QString failure = shop.install();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("sleep")).isEmpty());
        installFresh(m_dir, m_shop, m_dir.filePath(QStringLiteral("drive_c")));
        m_shop.stage(m_shop.staged(), "new version");
    }

    void replacement_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("drive C") << "plain";
        QTest::newRow("drive C under blanks and Korean") << "names";
        QTest::newRow("moved from another file system") << "shm";
    }

    void replacement()
    {
        QFETCH(QString, layout);
        QTemporaryDir dir;
        // The staged copy in Lib/ runs; in the last layout the file it moves
        // lies on another file system, so a copy in Lib/ stays behind for the
        // new shell to delete.
        std::unique_ptr<QTemporaryDir> other;
        if (layout == u"shm") {
            struct stat a = {}, b = {};
            if (::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(dir.path()).constData(), &b) != 0
                || a.st_dev == b.st_dev)
                QSKIP("no second file system");
            other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vrn-replace-XXXXXX"));
            QVERIFY(other->isValid());
        }
        ShopDrive shop;
        const QString driveC = layout == u"names" ? QStringLiteral("설치 폴더/drive c") : QStringLiteral("drive_c");
        installFresh(dir, shop, dir.filePath(driveC));
        if (QTest::currentTestFailed())
            return;
        // The new shell shows its login window and waits there, talking to
        // no server.
        shopfiles::writeFile(shop.appFolder() + QStringLiteral("Config.ini"),
                             "[Connect]\nHost=127.0.0.1\nPort=0\n", QFile::ReadOwner | QFile::WriteOwner);
        QString source = shop.staged();
        if (other) {
            source = other->filePath(QStringLiteral("VRN_POS.exe"));
            shop.stage(shop.staged(), "staged copy");
        }
        shop.stage(source, "new version");
        const QByteArray oldVersion = readFile(shop.installed());
        const QByteArray newVersion = readFile(source);
        QVERIFY(newVersion != oldVersion);

        QProcess oldShell;
        oldShell.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("60")});
        QVERIFY(oldShell.waitForStarted());
        const auto stopOld = qScopeGuard([&oldShell] {
            oldShell.kill();
            oldShell.waitForFinished();
        });

        // Its output goes to files: the new shell that it starts inherits
        // them and outlives it.
        QProcess stagedShell;
        stagedShell.setStandardOutputFile(dir.filePath(QStringLiteral("shells.out")));
        stagedShell.setStandardErrorFile(dir.filePath(QStringLiteral("shells.err")));
        const QString installed = QFileInfo(shop.installed()).canonicalFilePath();
        const auto stopShells = qScopeGuard([&stagedShell, installed] {
            stagedShell.kill();
            stagedShell.waitForFinished();
            for (const RunningProgram &shell : processesRunning(installed))
                ::kill(pid_t(shell.pid), SIGKILL);
        });
        const QString errors = dir.filePath(QStringLiteral("shells.err"));
        startShell(stagedShell, shop.staged(), {QString::number(oldShell.processId()), shop.installed(), source},
                   shop.driveC, QStringLiteral("offscreen"));

        // It waits as long as the old shell lives, touching nothing.
        QVERIFY2(!stagedShell.waitForFinished(700), readFile(errors).constData());
        QCOMPARE(readFile(shop.installed()), oldVersion);
        QCOMPARE(readFile(source), newVersion);

        oldShell.terminate();
        QVERIFY(oldShell.waitForFinished(10000));

        QVERIFY(stagedShell.waitForFinished(30000));
        QCOMPARE(stagedShell.exitStatus(), QProcess::NormalExit);
        QVERIFY2(stagedShell.exitCode() == 0, readFile(errors).constData());

        QCOMPARE(readFile(shop.installed()), newVersion);
        QVERIFY(QFileInfo(shop.installed()).isExecutable());
        QVERIFY(!QFileInfo::exists(source));

        QTRY_VERIFY2_WITH_TIMEOUT(!processesRunning(installed).isEmpty(), readFile(errors).constData(), 20000);
        const QList<RunningProgram> newShells = processesRunning(installed);
        QCOMPARE(newShells.size(), 1);
        QCOMPARE(newShells.first().arguments, QStringList{QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(shop.staged()), 20000);
        QCOMPARE(processesRunning(installed).size(), 1);
    }

    // An installed executable that cannot be replaced: the staged copy
    // starts it all the same, telling it why, and the version that waits
    // for the replacement is not recorded as installed. The old shell
    // deletes the copy that failed and shows the reason before its login
    // window; here it waits at that box until the test ends it.
    void failedReplacementIsReported()
    {
        QTemporaryDir dir;
        ShopDrive shop;
        installFresh(dir, shop, dir.filePath(QStringLiteral("drive_c")));
        if (QTest::currentTestFailed())
            return;
        shopfiles::writeFile(shop.appFolder() + QStringLiteral("Config.ini"),
                             "[Connect]\nHost=127.0.0.1\nPort=0\n", QFile::ReadOwner | QFile::WriteOwner);
        const QString updateIni = shop.appFolder() + QStringLiteral("Update.ini");
        const QByteArray versions("[UPDATE]\nVRN_POS.exe=1.0\n\n[STAGED]\nVRN_POS.exe=1.1\n");
        shopfiles::writeFile(updateIni, versions, QFile::ReadOwner | QFile::WriteOwner);
        shop.stage(shop.staged(), "new version");
        const QByteArray oldVersion = readFile(shop.installed());
        const PinnedFile pin(shop.installed());
        if (!pin.isPinned())
            QSKIP(qPrintable(pin.failure()));

        QProcess ended;
        ended.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("0")});
        QVERIFY(ended.waitForStarted());
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QProcess stagedShell;
        stagedShell.setStandardOutputFile(dir.filePath(QStringLiteral("shells.out")));
        stagedShell.setStandardErrorFile(dir.filePath(QStringLiteral("shells.err")));
        const QString installed = QFileInfo(shop.installed()).canonicalFilePath();
        const auto stopShells = qScopeGuard([&stagedShell, installed] {
            stagedShell.kill();
            stagedShell.waitForFinished();
            for (const RunningProgram &shell : processesRunning(installed))
                ::kill(pid_t(shell.pid), SIGKILL);
        });
        const QString errors = dir.filePath(QStringLiteral("shells.err"));
        startShell(stagedShell, shop.staged(), {QString::number(endedPid), shop.installed(), shop.staged()},
                   shop.driveC, QStringLiteral("offscreen"));
        QVERIFY(stagedShell.waitForFinished(30000));
        QVERIFY2(stagedShell.exitCode() == 0, readFile(errors).constData());
        QCOMPARE(readFile(shop.installed()), oldVersion);

        QTRY_VERIFY2_WITH_TIMEOUT(!processesRunning(installed).isEmpty(), readFile(errors).constData(), 20000);
        const QList<RunningProgram> oldShells = processesRunning(installed);
        QCOMPARE(oldShells.size(), 1);
        QCOMPARE(oldShells.first().arguments.size(), 1);
        const QString argument = oldShells.first().arguments.first();
        QVERIFY2(argument.startsWith(QStringLiteral("--replacement-failed=Cannot move")), qPrintable(argument));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(shop.staged()), 20000);
        QCOMPARE(readFile(updateIni), versions);
    }

    // Started with one argument, the installed executable deletes a staged
    // copy before it starts normally.
    void installedShellDeletesTheStagedCopy()
    {
        QTemporaryDir dir;
        ShopDrive shop;
        installFresh(dir, shop, dir.filePath(QStringLiteral("drive_c")));
        if (QTest::currentTestFailed())
            return;
        shop.stage(shop.staged(), "left behind");
        const QByteArray installed = readFile(shop.installed());

        QProcess shell;
        startShell(shell, shop.installed(), {QStringLiteral("1")}, shop.driveC,
                   QStringLiteral("vrn-no-such-platform"));
        expectPlatformFailure(shell);
        QVERIFY(!QFileInfo::exists(shop.staged()));
        QCOMPARE(readFile(shop.installed()), installed);
    }

    // Checks that fail send the staged copy to a normal start, which here
    // cannot create its windowing application: it must not end with 0 and
    // must leave every file alone.
    void failedChecksStartNormally_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("sourceExists");
        QTest::newRow("pid not a number") << "abc" << true << true;
        QTest::newRow("pid 0") << "0" << true << true;
        QTest::newRow("target missing") << "<pid>" << false << true;
        QTest::newRow("source missing") << "<pid>" << true << false;
    }

    void failedChecksStartNormally()
    {
        QFETCH(QString, pid);
        QFETCH(bool, targetExists);
        QFETCH(bool, sourceExists);
        const QString target = targetExists ? m_shop.installed()
                                            : m_shop.appFolder() + QStringLiteral("Old/VRN_POS.exe");
        const QString source = sourceExists ? m_shop.staged()
                                            : m_shop.libFolder() + QStringLiteral("New/VRN_POS.exe");
        const QByteArray installed = readFile(m_shop.installed());
        const QByteArray staged = readFile(m_shop.staged());
        QProcess ended;
        ended.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("0")});
        QVERIFY(ended.waitForFinished());
        pid.replace(QStringLiteral("<pid>"), QString::number(ended.processId()));

        QProcess shell;
        startShell(shell, m_shop.staged(), {pid, target, source}, m_shop.driveC,
                   QStringLiteral("vrn-no-such-platform"));
        expectPlatformFailure(shell);
        QCOMPARE(readFile(m_shop.installed()), installed);
        QCOMPARE(readFile(m_shop.staged()), staged);
    }
};

QTEST_GUILESS_MAIN(TestReplacement)
#include "tst_replacement.moc"
