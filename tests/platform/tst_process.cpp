/*
 * Tests starting, waiting for and ending processes, using real processes throughout. Small helper
 * programs, whose paths come in as macros at build time, record their arguments or report on their
 * streams, and sleep serves as a process that just runs. Waits run on a WaitThread with a time
 * limit, and hasEnded then looks at the process from outside. Scope guards kill or unset what a
 * test leaves behind, so an early return from a failed check cleans up too.
 */
#include "Exception.h"
#include "Process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VRN_ARGRECORDER
#error "VRN_ARGRECORDER must name the argument recorder"
#endif
#ifndef VRN_TERMINATEHELPER
#error "VRN_TERMINATEHELPER must name the termination helper"
#endif
#ifndef VRN_SIGNALHELPER
#error "VRN_SIGNALHELPER must name the signal helper"
#endif

namespace {

using WaitFunction = void (*)(qint64);

// Ended: no such process, or a zombie nobody has reaped yet.
bool hasEnded(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. Other errors, such as a
    // lack of permission, mean that it does, so only ESRCH counts as ended.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain one, so the last is searched.
    // In "42 (a) b) Z 1" the state letter follows two places after it.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

// Expects a zero byte after each argument: "a b\0\0" gives "a b" and an empty one. Bytes without a
// closing zero are left out, so a half-written record does not match. An empty file means no
// arguments, which differs from the marker for a missing file.
QStringList recordedArguments(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not recorded>")};
    QStringList args;
    const QByteArray data = f.readAll();
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) == '\0') {
            args.append(QString::fromUtf8(data.mid(start, i - start)));
            start = i + 1;
        }
    }
    return args;
}

// Runs the wait on a thread, so that a wait that never returns fails the
// test instead of hanging it.
class WaitThread
{
public:
    WaitThread(WaitFunction wait, qint64 pid)
        : m_thread(QThread::create([wait, pid] { wait(pid); }))
    {
        // The function and the id were captured by value, so the thread does not depend on the
        // constructor's parameters.
        m_thread->start();
    }
    ~WaitThread()
    {
        // Destroying a running QThread is not allowed, so a wait still stuck after 60 seconds
        // aborts the test program. If it has finished, this returns at once and m_thread is then
        // deleted.
        if (!m_thread->wait(QDeadlineTimer(60000)))
            qFatal("the wait never returned");
    }
    bool finishedWithin(int ms) { return m_thread->wait(QDeadlineTimer(ms)); }

private:
    std::unique_ptr<QThread> m_thread;
};

// Empty when no such program is on the search path; the tests that need it are then skipped.
const QString sleepProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sleep"));
}

} // namespace

// Lets the function pointer be a column of test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(WaitFunction)

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void currentProcessId() { QCOMPARE(vrn::currentProcessId(), QCoreApplication::applicationPid()); }

    void startDetachedPassesArgumentsExactly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::newRow("the clean-up argument") << QStringList{QStringLiteral("1")} << "bin";
        QTest::newRow("hand-off arguments")
            << QStringList{QStringLiteral("4242"), QStringLiteral("/c/VRN_POS/VRN_POS.exe"),
                           QStringLiteral("/c/VRN_POS/Lib/VRN_POS.exe")}
            << "bin";
        // If a shell were involved, it would expand $HOME and act on the semicolon and the pipe.
        // The recorder must receive these characters untouched.
        QTest::newRow("blanks, quotes and shell characters")
            << QStringList{QStringLiteral("a b"), QStringLiteral("\"quoted\""), QStringLiteral("$HOME;ls|x&"),
                           QStringLiteral("'")}
            << "bin";
        QTest::newRow("Korean") << QStringList{QStringLiteral("C:\\자료\\파일.dll")} << "bin";
        QTest::newRow("empty argument kept") << QStringList{QString(), QStringLiteral("x")} << "bin";
        QTest::newRow("no arguments") << QStringList{} << "bin";
        QTest::newRow("program in a folder with a blank") << QStringList{QStringLiteral("1")} << "my programs";
    }

    void startDetachedPassesArgumentsExactly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(folder)));
        const QString program = dir.filePath(folder + QStringLiteral("/recorder"));
        // A copy is run so that the program's own path can contain a blank. QFile::copy takes over
        // the permissions, so the copy can be executed.
        QVERIFY(QFile::copy(QStringLiteral(VRN_ARGRECORDER), program));
        const QString record = dir.filePath(QStringLiteral("args"));
        // Has to be set before the start, since the new process inherits the environment as it is
        // at that moment.
        qputenv("VRN_ARGS_FILE", QFile::encodeName(record));
        const auto unset = qScopeGuard([] { qunsetenv("VRN_ARGS_FILE"); });

        const qint64 pid = vrn::startDetached(program, arguments);
        QVERIFY(pid > 0);
        // The recorder runs on its own, so the file is read again until it matches or 20 seconds
        // are over. Until it exists, the marker differs even from an empty argument list.
        QTRY_COMPARE_WITH_TIMEOUT(recordedArguments(record), arguments, 20000);
        // Not a child: nothing of ours to reap.
        QCOMPARE(::waitpid(pid_t(pid), nullptr, WNOHANG), -1);
        // A running child would have given 0, and other errors would give -1 as well. ECHILD is
        // what shows that the process is not ours.
        QCOMPARE(errno, ECHILD);
    }

    void startDetachedFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing program") << "missing";
        QTest::newRow("not executable") << "plain";
        QTest::newRow("a folder") << "folder";
    }

    void startDetachedFailures()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        // The kind doubles as the file name: missing is never created, plain is a file without
        // execute permission, and folder is a directory.
        const QString program = dir.filePath(kind);
        try {
            // The failure must reach the caller as an exception, although the program would run
            // detached.
            vrn::startDetached(program, {QStringLiteral("1")});
            QFAIL("no exception");
        } catch (const vrn::Exception &e) {
            QVERIFY2(e.message().contains(program), qPrintable(e.message()));
        }
    }

    void terminateSkipsAllCleanUp_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("0") << 0;
        QTest::newRow("7") << 7;
    }

    void terminateSkipsAllCleanUp()
    {
        QFETCH(int, exitCode);
        QProcess helper;
        helper.start(QStringLiteral(VRN_TERMINATEHELPER), {QString::number(exitCode)});
        QVERIFY(helper.waitForFinished(30000));
        // NormalExit means that the helper ended with an exit code and not by a signal, so the
        // code compared next is its own.
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), exitCode);
        // Both streams are compared whole, so any output beyond the one line fails the row.
        QCOMPARE(helper.readAllStandardError(), QByteArray("started\n"));
        QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    }

    void waitBlocksUntilANonChildEnds_data()
    {
        QTest::addColumn<WaitFunction>("wait");
        QTest::newRow("process descriptor") << &vrn::waitForProcess;
        QTest::newRow("polling") << &vrn::waitForProcessByPolling;
    }

    void waitBlocksUntilANonChildEnds()
    {
        QFETCH(WaitFunction, wait);
        if (sleepProgram().isEmpty())
            QSKIP("no sleep program");
        // 60 seconds is longer than the two time limits below together, so the process cannot pass
        // the test by ending on its own.
        const qint64 pid = vrn::startDetached(sleepProgram(), {QStringLiteral("60")});
        // Declared before the WaitThread and so destroyed after it. On an early return the
        // thread's destructor waits first, and sleep ending by itself lets it finish.
        const auto kill = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
        QCOMPARE(::waitpid(pid_t(pid), nullptr, WNOHANG), -1);

        WaitThread waiting(wait, pid);
        QVERIFY2(!waiting.finishedWithin(500), "returned while the process was running");
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY(waiting.finishedWithin(30000));
        QVERIFY(hasEnded(pid));
    }

    void waitReturnsForEndedProcesses_data()
    {
        QTest::addColumn<WaitFunction>("wait");
        QTest::addColumn<QString>("kind");
        // Both ways of waiting get the same rows, so they must agree on each special case.
        for (const auto &[name, fn] : {std::pair{"process descriptor", &vrn::waitForProcess},
                                      std::pair{"polling", &vrn::waitForProcessByPolling}}) {
            const QByteArray n(name);
            // A zombie still has its id, and signal 0 succeeds on it. A wait that only asks
            // whether the id exists would not return here.
            QTest::newRow(n + ": unreaped zombie child") << fn << "zombie";
            QTest::newRow(n + ": reaped child") << fn << "reaped";
            QTest::newRow(n + ": detached process ending by itself") << fn << "short";
            QTest::newRow(n + ": id 0") << fn << "zero";
            // To kill(), 0 means the caller's process group and -1 nearly all processes, so
            // neither may be treated as an ordinary id.
            QTest::newRow(n + ": id -1") << fn << "minus";
            QTest::newRow(n + ": beyond any process id") << fn << "huge";
            // A process that waits for its own end would never return.
            QTest::newRow(n + ": own id") << fn << "self";
        }
    }

    void waitReturnsForEndedProcesses()
    {
        QFETCH(WaitFunction, wait);
        QFETCH(QString, kind);
        qint64 pid = 0;
        bool reapAfter = false;
        if (kind == u"zombie" || kind == u"reaped") {
            const pid_t child = ::fork();
            // Leaves the child at once with _exit, so it neither runs the exit handlers nor
            // flushes the buffers inherited from the test program.
            if (child == 0)
                ::_exit(0);
            QVERIFY(child > 0);
            pid = child;
            if (kind == u"reaped")
                QCOMPARE(::waitpid(child, nullptr, 0), child);
            else
                reapAfter = true;
        } else if (kind == u"short") {
            if (sleepProgram().isEmpty())
                QSKIP("no sleep program");
            pid = vrn::startDetached(sleepProgram(), {QStringLiteral("0.3")});
        } else if (kind == u"minus") {
            pid = -1;
        } else if (kind == u"huge") {
            // 2 to the power of 40 does not fit a 32-bit pid_t; cut down to 32 bits it would
            // become 0.
            pid = qint64(1) << 40;
        } else if (kind == u"self") {
            pid = vrn::currentProcessId();
        }
        {
            // The inner block ends the thread before the process is checked or reaped below.
            WaitThread waiting(wait, pid);
            QVERIFY(waiting.finishedWithin(30000));
        }
        if (kind == u"short")
            QVERIFY(hasEnded(pid));
        // Reaps the zombie and shows that the wait did not do so itself: the call could not return
        // the id otherwise.
        if (reapAfter)
            QCOMPARE(::waitpid(pid_t(pid), nullptr, 0), pid_t(pid));
    }

    // A parent killed outright takes its child with it.
    void childEndsWithItsParent()
    {
        QProcess parent;
        parent.start(QStringLiteral(VRN_SIGNALHELPER), {QStringLiteral("child")});
        QVERIFY(parent.waitForStarted());
        QVERIFY(parent.waitForReadyRead(30000));
        const qint64 child = parent.readLine().trimmed().toLongLong();
        // Must come before the guard: unreadable output converts to 0, and kill() with 0 would hit
        // the test's own process group.
        QVERIFY(child > 0);
        const auto killChild = qScopeGuard([child] { ::kill(pid_t(child), SIGKILL); });
        QVERIFY(!hasEnded(child));

        // Sends SIGKILL, which cannot be handled, so the parent has no chance to end its child
        // itself.
        parent.kill();
        QVERIFY(parent.waitForFinished(30000));
        // The child ends shortly after its parent, not in the same instant, so this is tried
        // repeatedly.
        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(child), 30000);
    }

    void endProcessWaitsForTheEnd()
    {
        if (sleepProgram().isEmpty())
            QSKIP("no sleep program");
        const qint64 pid = vrn::startDetached(sleepProgram(), {QStringLiteral("60")});
        const auto kill = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
        {
            WaitThread ending(&vrn::endProcess, pid);
            QVERIFY(ending.finishedWithin(30000));
        }
        // Checked once without retrying, so endProcess must not return before the process is
        // really gone.
        QVERIFY(hasEnded(pid));
    }

    void terminationSignalRunsTheCleanUp_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    // The clean-up runs, then the process ends by the signal it was sent.
    void terminationSignalRunsTheCleanUp()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("work"));
        // The inner folder makes the work folder non-empty, so removing it takes a recursive
        // clean-up.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));

        QProcess helper;
        helper.start(QStringLiteral(VRN_SIGNALHELPER), {QStringLiteral("cleanup"), folder});
        QVERIFY(helper.waitForStarted());
        QVERIFY(helper.waitForReadyRead(30000));
        // Waiting for this line keeps the signal from arriving while the helper is still starting
        // up.
        QCOMPARE(helper.readLine(), QByteArray("ready\n"));
        QCOMPARE(::kill(pid_t(helper.processId()), signal), 0);
        QVERIFY(helper.waitForFinished(30000));
        // QProcess reports an end by signal as CrashExit, with the signal number as the exit code:
        // 15 for SIGTERM, 2 for SIGINT. A helper that cleaned up and then exited normally would
        // fail here.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(helper.exitCode(), signal);
        QVERIFY(!QFileInfo::exists(folder));
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
