#pragma once

#include <QString>

// A file that can be neither replaced nor deleted, as an installation whose
// executable the system protects has it: immutable where the file system
// and the test's rights allow it, which stops root too; otherwise, for a
// user other than root, in a folder made read-only. Released again when
// the object goes.
class PinnedFile
{
public:
    explicit PinnedFile(const QString &path);
    ~PinnedFile();
    PinnedFile(const PinnedFile &) = delete;
    PinnedFile &operator=(const PinnedFile &) = delete;

    bool isPinned() const { return m_how != How::None; }
    // Why the file could not be pinned.
    const QString &failure() const { return m_failure; }

private:
    enum class How { None, Immutable, ReadOnlyFolder };
    QString m_path;
    How m_how = How::None;
    QString m_failure;
};
