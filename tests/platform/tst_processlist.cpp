/*
 * Tries the process functions of vrn in two ways: pure checks on hand-written /proc texts, and
 * live runs against the process table of the system. Slots whose names end in _data fill a table,
 * and Qt Test then calls the slot of the same name once per row. The live part starts a renamed
 * copy of sleep, waits until the lookup reports it, has it ended by name and checks how it died.
 */
#include "ProcessList.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The Gid line repeats 1000, so a check that looked for the number anywhere in the text, not only
// in the Uid line, would wrongly accept the foreign rows. An empty uidLine leaves a blank line in
// that place.
QByteArray statusWithUids(const char *uidLine)
{
    return QByteArray("Name:\tsomething\nUmask:\t0022\nState:\tS (sleeping)\nPid:\t4711\n") + uidLine
           + "\nGid:\t1000\t1000\t1000\t1000\n";
}

} // namespace

class TestProcessList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A copy of sleep under a name of the test's own, started through the
    // shell so that it can be told to ignore the request to end.
    bool startSleeper(QProcess &process, const QString &imageName, bool ignoreTerm)
    {
        const QString copy = m_dir.filePath(imageName);
        if (!QFile::exists(copy) && !QFile::copy(QStringLiteral("/bin/sleep"), copy))
            return false;
        // An ignored signal stays ignored across exec, while a handler would be reset, so the
        // empty trap set in the shell still holds in the copy of sleep.
        const QString trap = ignoreTerm ? QStringLiteral("trap '' TERM; ") : QString();
        // With exec the shell is replaced within the same process, so processId() stays the id of
        // the sleeper.
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), trap + QStringLiteral("exec '%1' 600").arg(copy)});
        if (!process.waitForStarted())
            return false;
        // The shell has become the copy once the name is found.
        for (int i = 0; i < 500 && vrn::findOwnProcesses(imageName).isEmpty(); ++i)
            QTest::qWait(10);
        // After at most 500 waits of 10 ms, about 5 seconds, the list must hold just this process;
        // a second one of that name fails the start as well.
        return vrn::findOwnProcesses(imageName) == QList<qint64>{process.processId()};
    }

private slots:
    void ownerCheck_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("owned");
        QTest::newRow("own process") << statusWithUids("Uid:\t1000\t1000\t1000\t1000") << true;
        QTest::newRow("another user's process") << statusWithUids("Uid:\t1001\t1001\t1001\t1001") << false;
        QTest::newRow("root's process") << statusWithUids("Uid:\t0\t0\t0\t0") << false;
        // The ids are the real, effective, saved and file system uid. This row has only the real
        // one right and the next only the real one wrong, so neither the first nor the second
        // column alone may decide.
        QTest::newRow("set-user-id program started by the user") << statusWithUids("Uid:\t1000\t0\t0\t0") << false;
        QTest::newRow("another user's process acting as the user") << statusWithUids("Uid:\t1001\t1000\t1000\t1000")
                                                                   << false;
        QTest::newRow("no Uid line") << statusWithUids("") << false;
        QTest::newRow("Uid line without ids") << statusWithUids("Uid:") << false;
        QTest::newRow("Uid line with text") << statusWithUids("Uid:\tme\tme\tme\tme") << false;
        QTest::newRow("uid as prefix of another") << statusWithUids("Uid:\t10000\t10000\t10000\t10000") << false;
        QTest::newRow("empty status") << QByteArray() << false;
    }

    void ownerCheck()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, owned);
        QCOMPARE(vrn::isOwnedByUser(status, 1000), owned);
    }

    void imageName_data()
    {
        QTest::addColumn<QString>("exeTarget");
        QTest::addColumn<QByteArray>("cmdline");
        QTest::addColumn<QByteArray>("comm");
        QTest::addColumn<QString>("name");
        // The length is given because a plain C string would end at the first NUL: 5 + 1 + 2 + 1 =
        // 9 bytes.
        QTest::newRow("from the executable") << "/opt/pos/ID900_DService.exe" << QByteArray("other\0-x\0", 9)
                                             << QByteArray("ID900_DService.\n") << "ID900_DService.exe";
        QTest::newRow("file replaced since start") << "/opt/pos/ID900_DService.exe (deleted)" << QByteArray()
                                                   << QByteArray() << "ID900_DService.exe";
        // Linux cuts the command name to 15 characters, here "ID900_DService." with its dot, so
        // the command line has to win over it.
        QTest::newRow("from the command line") << "" << QByteArray("./bin/ID900_DService.exe\0--x\0", 30)
                                               << QByteArray("ID900_DService.\n") << "ID900_DService.exe";
        QTest::newRow("from the command name") << "" << QByteArray() << QByteArray("kworker/0:1\n") << "kworker/0:1";
    }

    void imageName()
    {
        QFETCH(QString, exeTarget);
        QFETCH(QByteArray, cmdline);
        QFETCH(QByteArray, comm);
        QFETCH(QString, name);
        QCOMPARE(vrn::processImageName({QByteArray(), exeTarget, cmdline, comm}), name);
    }

    // Only the user's own process of that name, compared without case.
    void ownProcessOf_data()
    {
        QTest::addColumn<QByteArray>("uidLine");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<bool>("match");
        QTest::newRow("own, same name") << QByteArray("Uid:\t1000\t1000\t1000\t1000") << "ID900_DService.exe" << true;
        QTest::newRow("own, name in other case") << QByteArray("Uid:\t1000\t1000\t1000\t1000") << "id900_dservice.EXE"
                                                 << true;
        QTest::newRow("own, other name") << QByteArray("Uid:\t1000\t1000\t1000\t1000") << "VRN_POS.exe" << false;
        QTest::newRow("own, empty name") << QByteArray("Uid:\t1000\t1000\t1000\t1000") << "" << false;
        QTest::newRow("another user's") << QByteArray("Uid:\t1001\t1001\t1001\t1001") << "ID900_DService.exe" << false;
    }

    void ownProcessOf()
    {
        QFETCH(QByteArray, uidLine);
        QFETCH(QString, imageName);
        QFETCH(bool, match);
        const vrn::ProcessEntry entry{statusWithUids(uidLine.constData()), QStringLiteral("/opt/pos/ID900_DService.exe"),
                                      QByteArray(), QByteArray()};
        QCOMPARE(vrn::isOwnProcessOf(entry, 1000, imageName), match);
    }

    void ownProcessesOfTheRunningSystem()
    {
        // A failed read gives an empty text, which does not count as owned, so the check then
        // fails instead of passing unnoticed.
        QVERIFY(vrn::isOwnedByUser([] {
            QFile status(QStringLiteral("/proc/self/status"));
            return status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
        }(), ::getuid()));
        // The own process is never in the list.
        QVERIFY(vrn::findOwnProcesses(QStringLiteral("tst_processlist")).isEmpty());
        QVERIFY(vrn::findOwnProcesses(QStringLiteral("no-such-program.exe")).isEmpty());
        QCOMPARE(vrn::endOwnProcesses(QStringLiteral("no-such-program.exe"), 100), 0);
    }

    void endsOwnProcessesByName_data()
    {
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<bool>("ignoresRequest");
        QTest::newRow("ends when asked") << "VrnSleeper.exe" << false;
        QTest::newRow("killed after the grace time") << "VrnStubbornSleeper.exe" << true;
    }

    void endsOwnProcessesByName()
    {
        QFETCH(QString, imageName);
        QFETCH(bool, ignoresRequest);
        QVERIFY(m_dir.isValid());
        QProcess process;
        QVERIFY(startSleeper(process, imageName, ignoresRequest));
        // The upper-case name shows that ending, like matching, ignores case.
        QCOMPARE(vrn::endOwnProcesses(imageName.toUpper(), 200), 1);
        QVERIFY(process.waitForFinished(10000));
        // Death by a signal counts as CrashExit in QProcess, for the polite request as for the
        // kill; a sleep that ran out would give NormalExit.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY(vrn::findOwnProcesses(imageName).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProcessList)
#include "tst_processlist.moc"
