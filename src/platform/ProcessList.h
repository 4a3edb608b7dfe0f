#pragma once

#include "vrnplatform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vrn {

// What /proc tells of one process: the text of status, the target of the
// exe link (empty when it cannot be read), cmdline and comm.
struct ProcessEntry
{
    QByteArray status;
    QString exeTarget;
    QByteArray cmdline;
    QByteArray comm;
};

// Whether the status text's Uid line gives uid as both the real and the
// effective user. A text without a well-formed Uid line belongs to nobody.
VRNPLATFORM_EXPORT bool isOwnedByUser(const QByteArray &status, uint uid);

// The file name of the process's executable: from the exe link, else from
// the first word of the command line, else the command name.
VRNPLATFORM_EXPORT QString processImageName(const ProcessEntry &entry);

// A process of user uid whose image name is imageName, compared without
// regard to case as image names are.
VRNPLATFORM_EXPORT bool isOwnProcessOf(const ProcessEntry &entry, uint uid, const QString &imageName);

// The ids of the current user's processes with that image name, this one
// left out.
VRNPLATFORM_EXPORT QList<qint64> findOwnProcesses(const QString &imageName);

// Ends the current user's processes with that image name: asks them to end,
// and after graceMs kills those still running. Returns how many were found.
VRNPLATFORM_EXPORT int endOwnProcesses(const QString &imageName, int graceMs);

} // namespace vrn
