/*
 * Keeps the state of one working window as a small state machine driven by Request. The absent
 * state is left only through Show; hiding keeps the progress, and an unrecognised request resets
 * everything.
 */
#include "UWorkingState.h"

#include "UShellMessages.h"

#include <algorithm>

bool TWorkingState::Request(quintptr wParam, qintptr lParam)
{
    switch (wParam) {
    case WorkingRequest::Show:
        // Only a new window starts without progress; one already shown or hidden keeps its strip.
        if (FPresence == wpAbsent)
            *this = TWorkingState();
        FPresence = wpShown;
        return true;
    case WorkingRequest::Hide:
        if (FPresence != wpAbsent)
            FPresence = wpHidden;
        return false;
    case WorkingRequest::ShowAgain:
        if (FPresence == wpAbsent)
            return false;
        FPresence = wpShown;
        return true;
    case WorkingRequest::DownloadProgress:
    case WorkingRequest::UploadProgress:
        if (FPresence == wpAbsent)
            return false;
        FProgressCaption = wParam == WorkingRequest::DownloadProgress ? QStringLiteral("Download File")
                                                                      : QStringLiteral("Upload File");
        // A finished transfer leaves the window up for whatever follows it.
        FProgressVisible = lParam < ProgressMaximum;
        // A value of 99 shows the strip at 99, 150 hides it with the position held at 100, and -5
        // shows it at 0.
        FProgressPosition = int(std::clamp<qintptr>(lParam, 0, ProgressMaximum));
        FPresence = wpShown;
        return true;
    default:
        *this = TWorkingState();
        return false;
    }
}
