#include "Process.h"

#include "Exception.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace vrn {

namespace {

bool isOtherProcessId(qint64 pid)
{
    // The upper bound keeps the later cast to pid_t from turning a large number into some other
    // id. The own id is refused because waiting for it would never end.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && pid != qint64(::getpid());
}

// A zombie has ended; only its parent's wait removes it, and that parent
// may never wait.
bool isZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself hold blanks and ")".
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z';
}

bool isRunning(qint64 pid)
{
    // Signal 0 only tests for existence; EPERM means that the process is there but may not be
    // signalled.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !isZombie(pid);
}

// The signal handler only wakes the thread that does the clean-up, which
// may do what a handler must not.
int terminationPipe[2] = {-1, -1};
std::mutex terminationMutex;
std::function<void()> terminationCleanUp;

void defaultTerminationSignals()
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void onTerminationSignalArrived(int signal)
{
    defaultTerminationSignals();
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &number, 1);
}

void awaitTerminationSignal()
{
    char signal = 0;
    while (::read(terminationPipe[0], &signal, 1) < 0 && errno == EINTR) {
    }
    std::function<void()> cleanUp;
    {
        std::lock_guard lock(terminationMutex);
        cleanUp = terminationCleanUp;
    }
    if (cleanUp)
        cleanUp();
    // The signal's own action now, so that the process ends as it was told.
    ::kill(::getpid(), int(signal));
}

} // namespace

qint64 currentProcessId()
{
    return qint64(::getpid());
}

qint64 startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        const QString why = process.errorString();
        throw Exception(QStringLiteral("Cannot start %1: %2").arg(program, why));
    }
    return pid;
}

void waitForProcess(qint64 pid)
{
    if (!isOtherProcessId(pid))
        return;
#ifdef SYS_pidfd_open
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        // The descriptor becomes readable when the process ends, even if its parent has not
        // collected it yet.
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(fd);
        return;
    }
    // ESRCH already answers the question; other failures, such as a kernel without this call, go
    // on to polling.
    if (errno == ESRCH)
        return;
#endif
    waitForProcessByPolling(pid);
}

void waitForProcessByPolling(qint64 pid)
{
    if (!isOtherProcessId(pid))
        return;
    while (isRunning(pid))
        ::usleep(20 * 1000);
}

void endWithParent(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // A parent that ended before the request would leave the child
        // running for good.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
            ::_exit(127);
    });
}

void endProcess(qint64 pid)
{
    if (!isOtherProcessId(pid) || ::kill(pid_t(pid), SIGTERM) != 0)
        return;
    waitForProcess(pid);
}

void onTerminationSignal(std::function<void()> cleanUp)
{
    {
        std::lock_guard lock(terminationMutex);
        terminationCleanUp = std::move(cleanUp);
    }
    static std::once_flag watching;
    std::call_once(watching, [] {
        if (::pipe2(terminationPipe, O_CLOEXEC) != 0)
            throw Exception(QStringLiteral("Cannot watch for termination signals: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        std::thread(awaitTerminationSignal).detach();
        struct sigaction action{};
        action.sa_handler = &onTerminationSignalArrived;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    });
}

void terminateCurrentProcess(int exitCode)
{
    ::_exit(exitCode);
}

} // namespace vrn
