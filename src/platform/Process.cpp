/*
 * Starts, waits for and ends processes by id on Linux. Waiting prefers a process descriptor, which
 * lets the kernel report the end, and turns to repeated checks with kill() and /proc where none
 * can be had.
 */
#include "Process.h"

#include "Exception.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <limits>
#include <poll.h>
#include <sys/syscall.h>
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

void terminateCurrentProcess(int exitCode)
{
    ::_exit(exitCode);
}

} // namespace vrn
