#include "Files.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrn {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw Exception(QStringLiteral("%1 %2: %3").arg(what, path, reason(error)));
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now, so that a failing close is seen (it may report a failed write).
    int close()
    {
        // The member is cleared first, so the destructor cannot close the same number again, even
        // when close() reports an error.
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 ? 0 : ::close(fd);
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A temporary file beside the target, removed again unless it was renamed.
class TempFile
{
public:
    // Tries up to 100 random names. For /data/a.txt a name looks like
    // /data/.a.txt.00000000000000ff.tmp, the number padded to 16 hex digits. O_EXCL makes a taken
    // name fail with EEXIST, which leads to another try; any other error ends at once. Mode 0600
    // keeps the unfinished contents to the owner until commit().
    explicit TempFile(const QString &target)
    {
        const QFileInfo info(target);
        const QString folder = info.absolutePath();
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = QStringLiteral("%1/.%2.%3.tmp")
                         .arg(folder, info.fileName())
                         .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            const int fd = ::open(encoded(m_path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                m_fd.reset(fd);
                return;
            }
            if (errno != EEXIST)
                fail(QStringLiteral("Cannot create a file in"), folder, errno);
        }
        fail(QStringLiteral("Cannot create a file in"), folder, EEXIST);
    }
    ~TempFile()
    {
        // Runs also when an exception passes through after creation; once renamed, the file
        // belongs to the target name and must stay.
        if (!m_committed)
            ::unlink(encoded(m_path).constData());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    int fd() const { return m_fd.get(); }

    void writeAll(const char *data, qsizetype size, const QString &target)
    {
        // write() may take only part of the data: of 100 bytes it may accept 60, and the next
        // round offers the remaining 40.
        while (size > 0) {
            const ssize_t n = ::write(fd(), data, size_t(size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(QStringLiteral("Cannot write"), target, errno);
            }
            data += n;
            size -= n;
        }
    }

    // Sets the mode, flushes, closes and renames onto target.
    void commit(mode_t mode, const QString &target, FileSync sync = FileSync::Now)
    {
        // Mode and contents are settled under the temporary name, so whoever opens the target
        // after the rename finds the final mode and all the data.
        if (::fchmod(fd(), mode) != 0)
            fail(QStringLiteral("Cannot set the permissions of"), target, errno);
        if (sync == FileSync::Now && ::fsync(fd()) != 0)
            fail(QStringLiteral("Cannot write"), target, errno);
        if (m_fd.close() != 0)
            fail(QStringLiteral("Cannot write"), target, errno);
        if (::rename(encoded(m_path).constData(), encoded(target).constData()) != 0)
            fail(QStringLiteral("Cannot replace"), target, errno);
        m_committed = true;
    }

private:
    QString m_path;
    FileDescriptor m_fd;
    bool m_committed = false;
};

// Makes a rename in the folder durable. Some file systems cannot flush a
// folder; the rename itself has happened by then, so that is not an error.
void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    FileDescriptor dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isValid())
        ::fsync(dir.get());
}

// The mode a new file gets from open(..., 0666): the process's umask read
// without changing it (umask() itself would race with other threads).
mode_t defaultFileMode()
{
    // 022 applies when /proc cannot be read or has no usable Umask line, giving 0666 & ~022 =
    // 0644.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    // Files under /proc report a size of 0, so read to the end in one go.
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal text: "0077" reads as 077 and yields mode 0600.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
}

// The file that path names once symbolic links are followed; it need not
// exist (a dangling link names the file it would create).
QString linkTargetOf(const QString &path)
{
    QString file = path;
    // As many links as the kernel itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(encoded(file).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return file;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX), Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded(file).constData(), target.data(), size_t(target.size()));
        if (n < 0)
            fail(QStringLiteral("Cannot follow the link"), file, errno);
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        // A relative link is taken from the link's own folder.
        file = QDir::isAbsolutePath(next) ? next : QFileInfo(file).absolutePath() + u'/' + next;
    }
    fail(QStringLiteral("Cannot follow the link"), path, ELOOP);
}

} // namespace

bool fileExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool removeFile(const QString &path)
{
    return !path.isEmpty() && ::unlink(encoded(path).constData()) == 0;
}

bool makePath(const QString &folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

void moveFileReplacing(const QString &source, const QString &target)
{
    if (::rename(encoded(source).constData(), encoded(target).constData()) == 0) {
        syncFolderOf(target);
        return;
    }
    // EXDEV means the two paths are on different file systems, which rename() cannot bridge; other
    // errors are reported with the source still in place.
    if (errno == EXDEV) {
        moveFileByCopy(source, target);
        return;
    }
    fail(QStringLiteral("Cannot move %1 to").arg(source), target, errno);
}

void moveFileByCopy(const QString &source, const QString &target)
{
    FileDescriptor in(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.isValid())
        fail(QStringLiteral("Cannot read"), source, errno);
    struct stat from;
    // Asking the open descriptor rather than the path makes type, mode and identity those of the
    // very file being read.
    if (::fstat(in.get(), &from) != 0)
        fail(QStringLiteral("Cannot read"), source, errno);
    if (!S_ISREG(from.st_mode))
        fail(QStringLiteral("Cannot move"), source, EINVAL);
    // Copying a file onto itself and then deleting the source would lose it.
    struct stat to;
    // Device and inode together identify a file, so this also catches a hard link or a symbolic
    // link to the source; both names then stay.
    if (::stat(encoded(target).constData(), &to) == 0 && to.st_dev == from.st_dev
        && to.st_ino == from.st_ino) {
        return;
    }

    TempFile temp(target);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Cannot read"), source, errno);
        }
        temp.writeAll(buffer, n, target);
    }
    temp.commit(from.st_mode & 07777, target);
    syncFolderOf(target);
    // The source goes only after the copy is flushed and renamed, so a complete file exists
    // throughout. If the delete fails, the exception is raised with the new target already in
    // place.
    if (::unlink(encoded(source).constData()) != 0)
        fail(QStringLiteral("Copied to %1, but cannot delete").arg(target), source, errno);
}

void writeFileAtomically(const QString &path, const QByteArray &data, FileSync sync)
{
    struct stat st;
    // Masking with 07777 drops the file type bits: 0100644 becomes 0644.
    const mode_t mode = ::stat(encoded(path).constData(), &st) == 0 ? (st.st_mode & 07777)
                                                                   : defaultFileMode();
    TempFile temp(path);
    temp.writeAll(data.constData(), data.size(), path);
    temp.commit(mode, path, sync);
    if (sync == FileSync::Now)
        syncFolderOf(path);
}

void installFileAtomically(const QString &path, const QByteArray &data, InstalledMode mode, FileSync sync)
{
    // The rename below would replace a link itself; refusing it keeps a
    // planted link from deciding anything, and tells whoever planted it.
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        throw Exception(QStringLiteral("Cannot write %1: it is a symbolic link").arg(path));
    TempFile temp(path);
    temp.writeAll(data.constData(), data.size(), path);
    temp.commit(mode == InstalledMode::Executable ? 0755 : 0644, path, sync);
    if (sync == FileSync::Now)
        syncFolderOf(path);
}

void saveFileAtomically(const QString &path, const QByteArray &data)
{
    const QString file = linkTargetOf(path);
    struct stat st;
    if (::stat(encoded(file).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && ((st.st_mode & S_IWUSR) == 0 || ::access(encoded(file).constData(), W_OK) != 0)) {
        fail(QStringLiteral("Cannot write"), path, EACCES);
    }
    writeFileAtomically(file, data);
}

void syncFileSystemOf(const QString &path)
{
    FileDescriptor any(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    // syncfs() takes any open descriptor on the file system, so path must exist and be readable;
    // it may be a folder.
    if (!any.isValid() || ::syncfs(any.get()) != 0)
        fail(QStringLiteral("Cannot flush the file system of"), path, errno);
}

} // namespace vrn
