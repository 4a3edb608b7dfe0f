#pragma once

#include "vrnplatform_export.h"

#include <QByteArray>
#include <QString>

namespace vrn {

// True for an existing regular file (links followed); false for a folder.
VRNPLATFORM_EXPORT bool fileExists(const QString &path);

// Deletes a file; false when it could not be deleted or did not exist.
VRNPLATFORM_EXPORT bool removeFile(const QString &path);

// Creates the folder and any missing parents; true when it exists afterwards.
VRNPLATFORM_EXPORT bool makePath(const QString &folder);

// Moves source onto target, replacing an existing target. Within one file
// system this is a rename; across file systems it is moveFileByCopy. The
// target keeps the source's permission bits (an executable stays one).
// A failure raises vrn::Exception with the reason.
VRNPLATFORM_EXPORT void moveFileReplacing(const QString &source, const QString &target);

// The move across file systems: copies source to a temporary file in the
// target's folder, flushes it to disk, renames it onto target and deletes
// source. A running or mapped target is replaced, never written in place.
VRNPLATFORM_EXPORT void moveFileByCopy(const QString &source, const QString &target);

// When the bytes of a replaced file reach the disk: before the rename, or
// with a later syncFileSystemOf() that covers many files at once.
enum class FileSync { Now, Later };

// Replaces the file's contents as one step: a temporary file in the same
// folder is written, flushed to disk and renamed onto path, and the folder
// is flushed. Readers see the old or the new contents, never a mixture; a
// running or mapped file keeps its old contents. An existing file's
// permission bits are kept. A failure raises vrn::Exception and leaves the
// file as it was. With FileSync::Later nothing is flushed to disk yet: a
// crash before syncFileSystemOf() may lose the new contents, so nothing
// that relies on them may be recorded before it.
VRNPLATFORM_EXPORT void writeFileAtomically(const QString &path, const QByteArray &data,
                                            FileSync sync = FileSync::Now);
// writeFileAtomically as a settings file is saved over: a symbolic link is
// followed and its target replaced, the link itself kept; a file marked
// read-only (its owner's write permission off) or that this user may not
// write is refused with vrn::Exception and left as it was.
VRNPLATFORM_EXPORT void saveFileAtomically(const QString &path, const QByteArray &data);
// What a file that the program runs or loads is installed as: only its
// owner writes it; an executable is run by anyone, anything else (a
// library is only mapped) read.
enum class InstalledMode { Data, Executable };

// writeFileAtomically for code: the file gets exactly the mode of kind,
// whatever the file it replaces had, and a symbolic link at path is refused
// with vrn::Exception, neither written through nor replaced.
VRNPLATFORM_EXPORT void installFileAtomically(const QString &path, const QByteArray &data, InstalledMode mode,
                                              FileSync sync = FileSync::Now);
// Flushes everything written to the file system that holds path.
VRNPLATFORM_EXPORT void syncFileSystemOf(const QString &path);

} // namespace vrn
