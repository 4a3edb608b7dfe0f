#include "DiskReserve.h"

#include <QFile>

#include <sys/statvfs.h>

#include <utility>

namespace vrn::appserver {

DiskReserve::DiskReserve(QString folder, qint64 reserveBytes)
    : m_folder(std::move(folder))
    , m_reserveBytes(reserveBytes)
{
}

qint64 DiskReserve::freeBytes() const
{
    struct statvfs fs{};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool DiskReserve::hasRoom() const
{
    if (m_reserveBytes <= 0)
        return true;
    // A file system that cannot be asked is left to report its own errors.
    const qint64 free = freeBytes();
    return free < 0 || free >= m_reserveBytes;
}

} // namespace vrn::appserver
