#include "PinnedFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString &path, bool on, int &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    error = done ? 0 : errno;
    ::close(fd);
    return done;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

PinnedFile::PinnedFile(const QString &path)
    : m_path(path)
{
    int error = 0;
    if (setImmutable(path, true, error)) {
        m_how = How::Immutable;
        return;
    }
    if (::geteuid() == 0) {
        m_failure = QStringLiteral("the file system refuses the immutable flag (%1), and as root a read-only "
                                   "folder would not stop the change")
                        .arg(QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    if (!QFile::setPermissions(folderOf(path), QFile::ReadOwner | QFile::ExeOwner)) {
        m_failure = QStringLiteral("cannot make %1 read-only").arg(folderOf(path));
        return;
    }
    m_how = How::ReadOnlyFolder;
}

PinnedFile::~PinnedFile()
{
    int error = 0;
    switch (m_how) {
    case How::Immutable:
        setImmutable(m_path, false, error);
        break;
    case How::ReadOnlyFolder:
        QFile::setPermissions(folderOf(m_path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        break;
    case How::None:
        break;
    }
}
