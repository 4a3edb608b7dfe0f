#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#ifndef VRN_ARGRECORDER
#error "VRN_ARGRECORDER must name the argument recorder"
#endif

// The executable replacement across three real processes: the old shell
// (here a process the test starts and ends), the staged VRN_POS.exe started
// with three arguments, and the installed executable it starts with "1"
// (here the argument recorder, copied into place).
namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

QStringList recordedArguments(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not recorded>")};
    QStringList args;
    for (const QByteArray &a : f.readAll().split('\0'))
        args.append(QString::fromUtf8(a));
    args.removeLast(); // after the last NUL
    return args;
}

QString shellExecutable()
{
    const QString bin = qEnvironmentVariable("VRN_BIN_DIR");
    return bin.isEmpty() ? QString() : QDir(bin).filePath(QStringLiteral("VRN_POS.exe"));
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::ExeOther;

} // namespace

class TestReplacement : public QObject
{
    Q_OBJECT

private:
    QByteArray m_recorder;

    // VRN_POS.exe with an environment in which creating the windowing
    // application fails at once: a replacement that tried would not end with 0.
    void startShell(QProcess &shell, const QStringList &arguments, const QString &drive,
                    const QString &record)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vrn-no-such-platform"));
        env.insert(QStringLiteral("VRN_DRIVE_C"), drive);
        env.insert(QStringLiteral("VRN_ARGS_FILE"), record);
        shell.setProcessEnvironment(env);
        shell.start(shellExecutable(), arguments);
        QVERIFY2(shell.waitForStarted(), qPrintable(shell.errorString()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(shellExecutable()).isExecutable(), qPrintable(shellExecutable()));
        m_recorder = readFile(QStringLiteral(VRN_ARGRECORDER));
        QVERIFY(m_recorder.size() > 1000);
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("sleep")).isEmpty());
    }

    void replacement_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("installed and library folder") << "same";
        QTest::newRow("folders with blanks and Korean") << "names";
        QTest::newRow("staged copy on another file system") << "shm";
    }

    void replacement()
    {
        QFETCH(QString, layout);
        QTemporaryDir dir;
        QString app = dir.filePath(QStringLiteral("VRN_POS"));
        if (layout == u"names")
            app = dir.filePath(QStringLiteral("설치 폴더/VRN_POS"));
        std::unique_ptr<QTemporaryDir> other;
        QString lib = app + QStringLiteral("/Lib");
        if (layout == u"shm") {
            struct stat a = {}, b = {};
            if (::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(dir.path()).constData(), &b) != 0
                || a.st_dev == b.st_dev)
                QSKIP("no second file system");
            other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vrn-replace-XXXXXX"));
            QVERIFY(other->isValid());
            lib = other->path();
        }
        const QString target = app + QStringLiteral("/VRN_POS.exe");
        const QString source = lib + QStringLiteral("/VRN_POS.exe");
        const QByteArray oldVersion = m_recorder + QByteArray("old version");
        const QByteArray newVersion = m_recorder + QByteArray("new version");
        writeFile(target, oldVersion, executable);
        writeFile(source, newVersion, executable);
        const QString record = dir.filePath(QStringLiteral("started-with"));

        // The old shell, still running.
        QProcess oldShell;
        oldShell.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("60")});
        QVERIFY(oldShell.waitForStarted());
        const auto stopOld = qScopeGuard([&oldShell] {
            oldShell.kill();
            oldShell.waitForFinished();
        });

        QProcess stagedShell;
        startShell(stagedShell, {QString::number(oldShell.processId()), target, source},
                   dir.filePath(QStringLiteral("drive_c")), record);
        const auto stopStaged = qScopeGuard([&stagedShell] {
            stagedShell.kill();
            stagedShell.waitForFinished();
        });

        // It waits as long as the old shell lives, touching nothing.
        QVERIFY(!stagedShell.waitForFinished(700));
        QCOMPARE(stagedShell.state(), QProcess::Running);
        QCOMPARE(readFile(target), oldVersion);
        QCOMPARE(readFile(source), newVersion);
        QVERIFY(!QFileInfo::exists(record));

        oldShell.terminate();
        QVERIFY(oldShell.waitForFinished(10000));

        QVERIFY(stagedShell.waitForFinished(30000));
        QCOMPARE(stagedShell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(stagedShell.exitCode(), 0);
        QCOMPARE(stagedShell.readAllStandardError(), QByteArray());

        QCOMPARE(readFile(target), newVersion);
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(QFileInfo(target).isExecutable());
        QTRY_COMPARE_WITH_TIMEOUT(recordedArguments(record), QStringList{QStringLiteral("1")}, 20000);
    }

    // Checks that fail send VRN_POS.exe to a normal start, which here cannot
    // create its windowing application: it must not end with 0 and must
    // leave every file alone.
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
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("VRN_POS/VRN_POS.exe"));
        const QString source = dir.filePath(QStringLiteral("VRN_POS/Lib/VRN_POS.exe"));
        if (targetExists)
            writeFile(target, m_recorder + "old", executable);
        if (sourceExists)
            writeFile(source, m_recorder + "new", executable);
        QProcess ended;
        ended.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("0")});
        QVERIFY(ended.waitForFinished());
        pid.replace(QStringLiteral("<pid>"), QString::number(ended.processId()));
        const QString record = dir.filePath(QStringLiteral("started-with"));

        QProcess shell;
        startShell(shell, {pid, target, source}, dir.filePath(QStringLiteral("drive_c")), record);
        QVERIFY(shell.waitForFinished(30000));
        QVERIFY(shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0);
        QVERIFY(shell.readAllStandardError().contains("vrn-no-such-platform"));
        if (targetExists)
            QCOMPARE(readFile(target), m_recorder + "old");
        if (sourceExists)
            QCOMPARE(readFile(source), m_recorder + "new");
        QVERIFY(!QFileInfo::exists(record));
    }
};

QTEST_GUILESS_MAIN(TestReplacement)
#include "tst_replacement.moc"
