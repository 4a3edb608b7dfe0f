#include "FileStore.h"

#include <Exception.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace vrn::appserver {

FileStore::FileStore(const QString &root)
{
    if (!QDir().mkpath(root))
        throw Exception(QStringLiteral("Cannot create the file store %1").arg(root));
    // Must be canonical, since isInside() compares it with canonical paths by prefix.
    m_root = QFileInfo(root).canonicalFilePath();
}

bool FileStore::isWithinLimits(QStringView name)
{
    if (name.size() > maxNameLength)
        return false;
    // Both separators count, so "a\b/c" has three parts.
    int parts = 1;
    for (QChar c : name) {
        if ((c == u'/' || c == u'\\') && ++parts > maxNameParts)
            return false;
    }
    return true;
}

QString FileStore::normalizedName(const QString &name)
{
    if (!isWithinLimits(name))
        return {};
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.startsWith(u'/'))
        return {};
    // "C:" and the like: a drive letter reaches outside on the other platform.
    if (n.size() >= 2 && n.at(1) == u':')
        return {};
    for (QChar c : n) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    const QStringList parts = n.split(u'/');
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    }
    if (parts.constLast().toUtf8().size() > maxFileNameBytes)
        return {};
    return n;
}

bool FileStore::isSafeName(const QString &name)
{
    return !normalizedName(name).isEmpty();
}

bool FileStore::isInside(const QString &canonicalPath) const
{
    // The added slash keeps a sibling such as "store2" from matching the root "store"; the root
    // itself does not match either.
    return canonicalPath.startsWith(m_root + u'/');
}

QString FileStore::existingFile(const QString &name) const
{
    const QString n = normalizedName(name);
    if (n.isEmpty())
        return {};
    const QFileInfo info(m_root + u'/' + n);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !isInside(canonical) || !QFileInfo(canonical).isFile())
        return {};
    return canonical;
}

QString FileStore::fileForWrite(const QString &name, QStringList *createdFolders) const
{
    const QString n = normalizedName(name);
    if (n.isEmpty())
        return {};
    QStringList created;
    // Each early return below removes the folders made so far.
    auto removeCreated = qScopeGuard([&created] { removeFolders(created); });
    const qsizetype slash = n.lastIndexOf(u'/');
    const QString folder = slash < 0 ? m_root : m_root + u'/' + n.left(slash);
    // Walk the folders one by one so that a link on the way cannot take the
    // new folders outside.
    QString current = m_root;
    if (slash >= 0) {
        for (const QString &part : n.left(slash).split(u'/')) {
            current += u'/' + part;
            const QFileInfo info(current);
            // exists() follows links, so a dangling link reports false; the isSymLink() test
            // avoids mkdir on it, and the empty canonical path then refuses it.
            if (!info.exists() && !info.isSymLink()) {
                if (!QDir().mkdir(current))
                    return {};
                created.append(current);
            }
            const QString canonical = QFileInfo(current).canonicalFilePath();
            if (canonical.isEmpty() || !isInside(canonical) || !QFileInfo(canonical).isDir())
                return {};
        }
    }
    const QString target = folder + u'/' + n.mid(slash + 1);
    const QFileInfo info(target);
    // An existing regular file is accepted as a target, a link is not.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return {};
    removeCreated.dismiss();
    if (createdFolders)
        *createdFolders = std::move(created);
    return target;
}

void FileStore::removeFolders(const QStringList &folders)
{
    // Deepest folder first. rmdir fails on a folder with content, and its parents are then not
    // empty either, so the loop stops.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        if (!QDir().rmdir(*it))
            return;
    }
}

} // namespace vrn::appserver
