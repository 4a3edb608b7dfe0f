#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

// A drive C of a test's own with the shell installed from this build, as a
// shop has it, and what the tests read from the installed files.
struct ShopDrive
{
    QString driveC;

    QString appFolder() const { return driveC + QStringLiteral("/VRN_POS/"); }
    QString libFolder() const { return appFolder() + QStringLiteral("Lib/"); }
    QString installed() const { return appFolder() + QStringLiteral("VRN_POS.exe"); }
    QString staged() const { return libFolder() + QStringLiteral("VRN_POS.exe"); }

    // Installs the component "shell" of the build; returns what went wrong,
    // or nothing.
    QString install() const;

    // The update's staging: a copy of the installed executable that differs
    // from it by the bytes appended.
    void stage(const QString &path, const QByteArray &version) const;
};

namespace shopfiles {

inline constexpr QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                 | QFile::ExeOther;

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions);

// The entries of one kind ("RUNPATH", "RPATH", "NEEDED") of an ELF file's
// dynamic section.
QStringList dynamicEntries(const QString &file, const QString &kind);

// Where the dynamic loader finds each library that a file needs, with no
// LD_LIBRARY_PATH.
QHash<QString, QString> resolvedLibraries(const QString &file);

} // namespace shopfiles
