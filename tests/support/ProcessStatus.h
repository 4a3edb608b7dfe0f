#pragma once

#include <QtGlobal>

namespace vrn::test {

// A figure of /proc/<pid>/status in KiB, such as "VmHWM:" (the peak resident)
// or "VmRSS:"; -1 when the process or the field is not there.
qint64 processStatusKiB(qint64 pid, const char *field);

} // namespace vrn::test
