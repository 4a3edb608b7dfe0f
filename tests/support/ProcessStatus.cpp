/*
 * Reads one figure from a process's status text under Linux's /proc.
 */
#include "ProcessStatus.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vrn::test {

qint64 processStatusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:\t  5120 kB" loses label and tab, is trimmed to "5120 kB", and yields 5120.
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace vrn::test
