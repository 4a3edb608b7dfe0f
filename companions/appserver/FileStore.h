#pragma once

#include <QString>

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

    // True when the name has the form of a path inside the store.
    static bool isSafeName(const QString &name);
    // The name with "\" turned into "/"; empty when it is not a safe name.
    static QString normalizedName(const QString &name);

    // Native path of an existing regular file of the store; empty when the
    // name is refused or names no such file.
    QString existingFile(const QString &name) const;
    // Native path at which the named file may be written, its parent
    // folders created inside the store; empty when the name is refused.
    QString fileForWrite(const QString &name) const;

private:
    bool isInside(const QString &canonicalPath) const;

    QString m_root;
};

} // namespace vrn::appserver
