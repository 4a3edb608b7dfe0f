#pragma once

#include "UWorkingState.h"
#include "WindowMessages.h"

#include <QPointer>

class QWidget;
class TFWorking;

// The main window's side of the working window: it keeps the state that the
// requests of message 0x418 drive and makes the single working window, owned
// by the main window, follow it.
class TMainWorking
{
public:
    explicit TMainWorking(QWidget *owner);
    ~TMainWorking();
    TMainWorking(const TMainWorking &) = delete;
    TMainWorking &operator=(const TMainWorking &) = delete;

    // One request of message 0x418 (wParam, progress in lParam); 1 for a
    // request of local work or of a server call's rows once the user
    // pressed Cancel, else 0.
    vrn::LResult Request(vrn::WParam wParam, vrn::LParam lParam);
    // What the window's Cancel does.
    void AskCancel();

    TFWorking *Window() const;

private:
    // Paints the window now, once it is on the screen: the sender goes on
    // working without coming back to the event loop, so a paint left for
    // later would come only after the work.
    void PaintNow();

    QWidget *FOwner;
    TWorkingState FState;
    QPointer<TFWorking> FWindow;
};
