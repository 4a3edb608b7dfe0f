#pragma once

#include <QtGlobal>

#include <functional>

namespace vrn::common {

// Work of this library on the user's machine (pages painted, a file
// written) that the main window's working window shows with its progress
// strip and a Cancel: it appears with the first step and goes with this
// object. Each step lets waiting events run, so the program repaints; the
// caller checks the answer and stops once the user cancelled. Without a
// main window the work runs unshown and is never cancelled.
class LocalWork
{
public:
    LocalWork();
    ~LocalWork();
    LocalWork(const LocalWork &) = delete;
    LocalWork &operator=(const LocalWork &) = delete;

    // done of total; false once the user pressed Cancel. Steps closer
    // together than a moment only ask again whether to go on.
    bool step(qint64 done, qint64 total);
    bool cancelled() const { return m_cancelled; }

    // Runs job on a thread of its own while events run here, showing
    // done() of total every moment; job gets whether to go on, false once
    // the user cancelled. An exception of the job is raised here once it
    // has ended.
    void runAside(const std::function<void(const std::function<bool()> &goOn)> &job,
                  const std::function<qint64()> &done, qint64 total);

private:
    bool report(int percent);

    bool m_cancelled = false;
    qint64 m_lastReport = -1;
};

} // namespace vrn::common
