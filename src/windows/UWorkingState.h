#pragma once

#include <QString>
#include <QtGlobal>

// What the working window requests (message 0x418) have made of the single
// working window: whether it exists and shows, and its progress strip. The
// main window applies it to the real window; it needs no window itself.
class TWorkingState
{
public:
    enum TPresence { wpAbsent, wpShown, wpHidden };

    static constexpr int ProgressMaximum = 100;

    // One request: wParam with the progress position in lParam. True when
    // the request wants pending user-interface messages processed now, so
    // that the window paints while its sender goes on working.
    bool Request(quintptr wParam, qintptr lParam);

    TPresence Presence() const { return FPresence; }
    bool ProgressVisible() const { return FProgressVisible; }
    // "Download File", "Upload File" or, for local work, "Working".
    const QString &ProgressCaption() const { return FProgressCaption; }
    // Within 0 to ProgressMaximum.
    int ProgressPosition() const { return FProgressPosition; }

    // Local work (request 10) is running and may be cancelled.
    bool CancelVisible() const { return FWorkRunning; }
    // The rows a server call has received (request 11), -1 for other work.
    qint64 RowsReceived() const { return FRowsReceived; }
    // The user pressed Cancel during the running work.
    bool CancelAsked() const { return FCancelAsked; }
    void AskCancel();

private:
    bool WorkProgress(qintptr position);

    TPresence FPresence = wpAbsent;
    bool FProgressVisible = false;
    QString FProgressCaption;
    int FProgressPosition = 0;
    bool FWorkRunning = false;
    bool FCancelAsked = false;
    // The work's first request made the window, so its end removes it.
    bool FCreatedForWork = false;
    qint64 FRowsReceived = -1;
};
