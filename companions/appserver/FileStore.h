#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vrn::appserver {

// A folder from which files are served and into which they are written.
// Names are relative paths with "/" (or "\") between their parts; nothing
// outside the folder can be reached: no "..", no absolute path, no drive
// letter, no link that leads out.
class FileStore
{
public:
    // Creates the folder when it is missing.
    explicit FileStore(const QString &root);

    const QString &root() const { return m_root; }

    // Bounds of a name, so that no name costs more than a few folders' work.
    static constexpr int maxNameLength = 1024;
    static constexpr int maxNameParts = 16;
    // Bytes of the last part in UTF-8: what the file system takes (255), less
    // the room of the temporary name that an atomic write puts beside it.
    static constexpr int maxFileNameBytes = 240;

    // True when the name has at most maxNameLength characters and
    // maxNameParts parts; looks at nothing else.
    static bool isWithinLimits(QStringView name);
    // True when the name has the form of a path inside the store.
    static bool isSafeName(const QString &name);
    // The name with "\" turned into "/"; empty when it is not a safe name,
    // beyond the limits or its last part has more than maxFileNameBytes bytes.
    static QString normalizedName(const QString &name);

    // Native path of an existing regular file of the store; empty when the
    // name is refused or names no such file.
    QString existingFile(const QString &name) const;
    // Native path at which the named file may be written, its parent
    // folders created inside the store; empty when the name is refused,
    // and then no folder of it is left. createdFolders, when given, gets
    // the folders it made, outermost first, for removeFolders().
    QString fileForWrite(const QString &name, QStringList *createdFolders = nullptr) const;
    // Removes folders that fileForWrite() made, innermost first, as far as
    // they are empty.
    static void removeFolders(const QStringList &folders);

private:
    bool isInside(const QString &canonicalPath) const;

    QString m_root;
};

} // namespace vrn::appserver
