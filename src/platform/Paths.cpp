/*
 * Builds native paths below the folder standing for drive C, which is worked out afresh from the
 * environment on every call.
 */
#include "Paths.h"

#include <QDir>
#include <QStringList>

namespace vrn {

QString driveC()
{
    QString root = qEnvironmentVariable("VRN_DRIVE_C");
    if (root.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty() || QDir::isRelativePath(data))
            data = QDir::homePath() + QStringLiteral("/.local/share");
        root = data + QStringLiteral("/VRN/drive_c");
    }
    root = QDir::cleanPath(QDir(root).absolutePath());
    if (!root.endsWith(u'/'))
        root += u'/';
    return root;
}

QString driveCPath(const QString &windowsPath)
{
    QString p = windowsPath;
    p.replace(u'\\', u'/');
    // Only a C prefix is cut: "c:\a" becomes "/a", while "D:\a" keeps "D:" as an ordinary folder
    // name.
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).toUpper() == u'C')
        p.remove(0, 2);
    // Noted now because the split below drops empty parts, and with them the final separator.
    const bool trailing = p.endsWith(u'/');
    // As on a drive, ".." never climbs above its root.
    QStringList parts;
    for (const QString &part : p.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != u".") {
            parts.append(part);
        }
    }
    QString native = driveC() + parts.join(u'/');
    // With no parts left, driveC() already ends in "/".
    if (trailing && !parts.isEmpty())
        native += u'/';
    return native;
}

QString windowsDirectory()
{
    return driveCPath(QStringLiteral("Windows/"));
}

QString systemDirectory()
{
    return driveCPath(QStringLiteral("Windows/System32/"));
}

} // namespace vrn
