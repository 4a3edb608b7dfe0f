#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the update step at sign-in decides about one row of the download
// list, kept apart from the window and the network.
namespace UpdateRules {

// PGMPATH codes of the Windows and system directories.
inline constexpr int WindowsDirectoryCode = 10;
inline constexpr int SystemDirectoryCode = 11;

// Where a row's file goes.
struct Destination
{
    QString path;
    // Codes 10 and 11: an existing file is recorded without a download.
    bool recordWhenPresent = false;
};

// The folders a destination may lie in, each ending with "/".
struct Folders
{
    QString appPath;
    QString libPath;
    QString windowsDirectory;
    QString systemDirectory;
};

// PGMPATH as a decimal integer, 0 when it is not one.
int PathCode(const QString &pgmPath);
// True for a PGMID with the extension ".exe", compared in lower case.
bool IsExecutable(const QString &pgmId);

// What a row's executable is to the program of that application name: a
// PGMID "<name>.exe" (as written) with an empty PGMPATH is its own, staged
// in the library folder for the replacement; another executable there is a
// shell of another name, which never runs from this library folder.
enum class Staging { None, Own, Foreign };
Staging StagingOf(const QString &pgmId, const QString &pgmPath, const QString &appName);

// The destination of a row; nothing when the server's PGMID or PGMPATH
// would lead outside its folder (an empty, "." or ".." name, a separator or
// a control character in PGMID; an absolute PGMPATH, a drive letter or a
// "." or ".." part in it), and for a PGMID that Update.ini cannot hold
// unchanged as a key (blanks around it, "=", a leading ";", "[" or "]").
std::optional<Destination> DestinationOf(const QString &pgmId, const QString &pgmPath, const Folders &folders);

// "%s File Download Failed!\r\r%s"
QString FailureText(const QString &pgmId, const QString &reason);

// The run-time packages that business modules need, kept in the
// application folder and fetched only when missing.
QStringList RunTimePackages();

} // namespace UpdateRules
