/*
 * Turns each request number into changes to one small set of fields: presence, progress strip and
 * work flags. Request handles showing, hiding and transfers itself and passes local work to
 * WorkProgress, which also starts and ends it. The returned bool tells the sender whether pending
 * messages should be processed. Assigning a fresh TWorkingState forgets everything at once, a
 * pending cancel included.
 */
#include "UWorkingState.h"

#include "UShellMessages.h"

#include <algorithm>

bool TWorkingState::Request(quintptr wParam, qintptr lParam)
{
    switch (wParam) {
    case WorkingRequest::Show:
        if (FPresence == wpAbsent)
            *this = TWorkingState();
        // Whoever asked for it now still wants it after the work.
        FCreatedForWork = false;
        FPresence = wpShown;
        return true;
    case WorkingRequest::Hide:
        // The strip and the work flags stay as they are, so ShowAgain brings back the same
        // picture.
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
        // Clamped before narrowing to int: 250 becomes 100 and -5 becomes 0.
        FProgressPosition = int(std::clamp<qintptr>(lParam, 0, ProgressMaximum));
        FPresence = wpShown;
        return true;
    case WorkingRequest::WorkProgress:
        FRowsReceived = -1;
        return WorkProgress(lParam);
    case WorkingRequest::TransferRows: {
        const bool processMessages = WorkProgress(0);
        // Must follow WorkProgress, which may reset the whole object and so put the count back to
        // -1.
        FRowsReceived = std::max<qintptr>(lParam, 0);
        return processMessages;
    }
    default:
        *this = TWorkingState();
        return false;
    }
}

bool TWorkingState::WorkProgress(qintptr position)
{
    if (position >= ProgressMaximum) {
        if (!FWorkRunning)
            return false;
        if (FCreatedForWork) {
            *this = TWorkingState();
            return false;
        }
        FWorkRunning = false;
        FCancelAsked = false;
        FProgressVisible = false;
        FProgressPosition = ProgressMaximum;
        return FPresence == wpShown;
    }
    // Local work is shown whether or not a caller showed the window before.
    if (FPresence == wpAbsent) {
        *this = TWorkingState();
        FCreatedForWork = true;
    }
    // Only the start of a run clears the cancel; position 40 after 20 keeps what the user asked.
    if (!FWorkRunning) {
        FWorkRunning = true;
        FCancelAsked = false;
    }
    FProgressCaption = QStringLiteral("Working");
    FProgressVisible = true;
    FProgressPosition = int(std::max<qintptr>(position, 0));
    FPresence = wpShown;
    return true;
}

void TWorkingState::AskCancel()
{
    if (FWorkRunning)
        FCancelAsked = true;
}
