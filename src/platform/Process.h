#pragma once

#include "vrnplatform_export.h"

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace vrn {

VRNPLATFORM_EXPORT qint64 currentProcessId();

// Starts an executable with the arguments, each passed as it is (no shell),
// in the current working folder. The new process is not a child of this one
// and outlives it. Returns its process id; a failure raises vrn::Exception.
VRNPLATFORM_EXPORT qint64 startDetached(const QString &program, const QStringList &arguments);

// Blocks, without time-out, until the process with that id has ended; it
// need not be a child of this process. Returns at once when there is no such
// process, for an id that is not a process id (0 or less) and for the own id.
VRNPLATFORM_EXPORT void waitForProcess(qint64 pid);

// What waitForProcess falls back to where process descriptors are not
// available: looks at the process every few milliseconds.
VRNPLATFORM_EXPORT void waitForProcessByPolling(qint64 pid);

// The child that process starts from now on gets SIGTERM when the thread
// that starts it ends, and so when this process ends, however it ends (a
// SIGKILL included). Start it from the main thread.
VRNPLATFORM_EXPORT void endWithParent(QProcess &process);

// Asks the process to end (SIGTERM) and blocks until it has ended; returns
// at once where waitForProcess does.
VRNPLATFORM_EXPORT void endProcess(qint64 pid);

// At the first SIGTERM or SIGINT, runs cleanUp on a thread of its own and
// then ends this process by that signal; a further signal ends it at once.
// A later call replaces the clean-up.
VRNPLATFORM_EXPORT void onTerminationSignal(std::function<void()> cleanUp);

// Ends this process now with the exit code: no destructors, no exit
// handlers, no flushing of buffered output.
[[noreturn]] VRNPLATFORM_EXPORT void terminateCurrentProcess(int exitCode);

} // namespace vrn
