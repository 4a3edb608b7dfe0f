/*
 * Finds the current user's processes by executable name in /proc and ends them. Each numeric
 * folder gives an entry that is checked first for its owner and then for its name.
 * endOwnProcesses() repeats this check once it has tried to pin a process with a descriptor, then
 * sends SIGTERM to the matches, waits for them together and sends SIGKILL to those left. The
 * descriptors of signalled processes stay open until then, as both the waiting and the second
 * signal use them.
 */
#include "ProcessList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vrn {

namespace {

QByteArray readProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    // A process can vanish between listing and reading. The empty text that results belongs to
    // nobody when it is the status, so the process drops out of the search.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readExeTarget(qint64 pid)
{
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink() writes no terminating zero, so the returned length has to bound the name.
    return length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString();
}

ProcessEntry readEntry(qint64 pid, uint uid)
{
    ProcessEntry entry;
    entry.status = readProcFile(pid, "status");
    // Only the user's own processes are worth the further reads.
    if (!isOwnedByUser(entry.status, uid))
        return entry;
    entry.exeTarget = readExeTarget(pid);
    entry.cmdline = readProcFile(pid, "cmdline");
    entry.comm = readProcFile(pid, "comm");
    return entry;
}

bool parseId(const QByteArray &text, uint *id)
{
    bool ok = false;
    *id = text.toUInt(&ok);
    return ok;
}

// A process pinned by a process descriptor where the kernel has them, so
// that a signal cannot reach a process that took over its id.
struct Target
{
    qint64 pid = 0;
    int fd = -1;
};

int openProcess(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

void sendSignal(const Target &target, int sig)
{
#ifdef SYS_pidfd_send_signal
    if (target.fd >= 0) {
        ::syscall(SYS_pidfd_send_signal, target.fd, sig, nullptr, 0);
        return;
    }
#endif
    ::kill(pid_t(target.pid), sig);
}

bool hasEnded(const Target &target)
{
    // The time-out of 0 makes this a look and not a wait; a descriptor is readable once its
    // process has ended.
    if (target.fd >= 0) {
        pollfd p{target.fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // A failure other than ESRCH, such as EPERM, means that the process still exists.
    if (::kill(pid_t(target.pid), 0) != 0)
        return errno == ESRCH;
    // A zombie has ended too.
    const QByteArray stat = readProcFile(target.pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() && stat.at(close + 2) == 'Z';
}

bool waitUntilEnded(const QList<Target> &targets, const QDeadlineTimer &deadline)
{
    for (;;) {
        // The targets are looked at before the deadline, so a grace time of 0 still gets one look,
        // and an empty list returns true at once.
        bool allEnded = true;
        for (const Target &target : targets)
            allEnded = allEnded && hasEnded(target);
        if (allEnded || deadline.hasExpired())
            return allEnded;
        ::usleep(10 * 1000);
    }
}

} // namespace

bool isOwnedByUser(const QByteArray &status, uint uid)
{
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // The line gives the real id first and the effective one second. With "1000 0 0 0", a
        // program started by user 1000 but running as root, the result is false for 1000 and for
        // 0.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        uint real = 0;
        uint effective = 0;
        return ids.size() >= 2 && parseId(ids.at(0), &real) && parseId(ids.at(1), &effective) && real == uid
               && effective == uid;
    }
    return false;
}

QString processImageName(const ProcessEntry &entry)
{
    QString path = entry.exeTarget;
    // The link of a process whose file was replaced or removed since it started.
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    if (path.isEmpty()) {
        // The arguments in cmdline are separated by zero bytes, so the first zero ends the
        // program's path.
        const qsizetype end = entry.cmdline.indexOf('\0');
        path = QFile::decodeName(end < 0 ? entry.cmdline : entry.cmdline.left(end));
    }
    if (path.isEmpty())
        return QString::fromUtf8(entry.comm).trimmed();
    return QFileInfo(path).fileName();
}

bool isOwnProcessOf(const ProcessEntry &entry, uint uid, const QString &imageName)
{
    // An empty name is refused, as it would otherwise match an entry from which no name could be
    // read.
    return !imageName.isEmpty() && isOwnedByUser(entry.status, uid)
           && processImageName(entry).compare(imageName, Qt::CaseInsensitive) == 0;
}

QList<qint64> findOwnProcesses(const QString &imageName)
{
    const uint uid = ::getuid();
    const qint64 self = qint64(::getpid());
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (numeric && pid != self && isOwnProcessOf(readEntry(pid, uid), uid, imageName))
            pids.append(pid);
    }
    return pids;
}

int endOwnProcesses(const QString &imageName, int graceMs)
{
    const uint uid = ::getuid();
    QList<Target> targets;
    for (const qint64 pid : findOwnProcesses(imageName)) {
        Target target{pid, openProcess(pid)};
        // ENOSYS means that there are no descriptors here, and the plain id is used instead. After
        // another failure, such as a process that has just ended, the process is neither signalled
        // nor counted.
        if (target.fd < 0 && errno != ENOSYS)
            continue;
        // Looked at again now that the process is pinned: the id may have
        // passed to another process since the list was read.
        if (!isOwnProcessOf(readEntry(pid, uid), uid, imageName)) {
            if (target.fd >= 0)
                ::close(target.fd);
            continue;
        }
        sendSignal(target, SIGTERM);
        targets.append(target);
    }
    // The targets share one deadline, so the wait does not grow with their number. A graceMs of -1
    // never expires, and SIGKILL is then never sent. After SIGKILL there is no further wait, so a
    // process may still be ending on return.
    if (!waitUntilEnded(targets, QDeadlineTimer(graceMs))) {
        for (const Target &target : targets) {
            if (!hasEnded(target))
                sendSignal(target, SIGKILL);
        }
    }
    for (const Target &target : targets) {
        if (target.fd >= 0)
            ::close(target.fd);
    }
    return int(targets.size());
}

} // namespace vrn
