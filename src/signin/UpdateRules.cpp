#include "UpdateRules.h"

namespace UpdateRules {

namespace {

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

bool IsSafeName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(u':') && !HasControlCharacter(name);
}

// Update.ini holds the name as a key exactly as given: a key is trimmed
// when read, so blanks around it would make the record miss, and "=", a
// leading ";" or brackets would cut it or start a section, which makes the
// whole write of the sign-in's records fail.
bool IsIniKey(const QString &name)
{
    return !name.isEmpty() && !name.front().isSpace() && !name.back().isSpace() && !name.contains(u'=')
        && !name.startsWith(u';') && !name.contains(u'[') && !name.contains(u']');
}

// A relative folder below the application folder, "/"-separated, or
// nothing when it would lead elsewhere.
std::optional<QString> SubfolderOf(const QString &pgmPath)
{
    if (HasControlCharacter(pgmPath))
        return std::nullopt;
    QString folder = pgmPath;
    folder.replace(u'\\', u'/');
    if (folder.startsWith(u'/') || folder.contains(u':'))
        return std::nullopt;
    // "a\b\" has become "a/b/" and splits into "a", "b" and an empty part, which is dropped,
    // giving "a/b". Only one is dropped, so "a//b" is refused below.
    QStringList parts = folder.split(u'/');
    // A trailing separator names the same folder.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    for (const QString &part : parts) {
        if (!IsSafeName(part))
            return std::nullopt;
    }
    return parts.join(u'/');
}

} // namespace

int PathCode(const QString &pgmPath)
{
    if (pgmPath.isEmpty())
        return 0;
    // toInt alone would accept surrounding spaces, so each character is checked first: "+10" gives
    // 10, " 10" and a lone "-" give 0.
    for (qsizetype i = 0; i < pgmPath.size(); ++i) {
        const QChar c = pgmPath.at(i);
        if (!(c.isDigit() && c.unicode() < 0x80) && !(i == 0 && (c == u'-' || c == u'+') && pgmPath.size() > 1))
            return 0;
    }
    bool ok = false;
    const int code = pgmPath.toInt(&ok, 10);
    // A number too large for int also counts as no code.
    return ok ? code : 0;
}

bool IsExecutable(const QString &pgmId)
{
    return pgmId.toLower().endsWith(QLatin1String(".exe"));
}

Staging StagingOf(const QString &pgmId, const QString &pgmPath, const QString &appName)
{
    if (!pgmPath.isEmpty() || !IsExecutable(pgmId))
        return Staging::None;
    // The staged executable is the file that the program entry hands over,
    // named exactly like the running program.
    return pgmId == appName + QLatin1String(".exe") ? Staging::Own : Staging::Foreign;
}

std::optional<Destination> DestinationOf(const QString &pgmId, const QString &pgmPath, const Folders &folders)
{
    if (!IsSafeName(pgmId) || !IsIniKey(pgmId))
        return std::nullopt;
    if (pgmPath.isEmpty())
        return Destination{folders.libPath + pgmId, false};
    switch (PathCode(pgmPath)) {
    case WindowsDirectoryCode:
        return Destination{folders.windowsDirectory + pgmId, true};
    case SystemDirectoryCode:
        return Destination{folders.systemDirectory + pgmId, true};
    default:
        break;
    }
    const std::optional<QString> subfolder = SubfolderOf(pgmPath);
    if (!subfolder)
        return std::nullopt;
    return Destination{folders.appPath + *subfolder + u'/' + pgmId, false};
}

QString FailureText(const QString &pgmId, const QString &reason)
{
    // Both texts go in with one arg call, so a "%2" inside pgmId is not replaced.
    return QStringLiteral("%1 File Download Failed!\r\r%2").arg(pgmId, reason);
}

QStringList RunTimePackages()
{
    return QStringLiteral("dac230.bpl,FireDAC230.bpl,FireDACCommon230.bpl,FireDACCommonDriver230.bpl,"
                          "FireDACSqliteDriver230.bpl")
        .split(u',');
}

} // namespace UpdateRules
