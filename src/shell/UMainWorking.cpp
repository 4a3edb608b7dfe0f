#include "UMainWorking.h"

#include "Desktop.h"
#include "UWorking.h"

#include <utility>

TMainWorking::TMainWorking(QWidget *owner)
    : FOwner(owner)
{
}

TMainWorking::~TMainWorking() = default;

TFWorking *TMainWorking::Window() const
{
    return FWindow;
}

vrn::LResult TMainWorking::Request(vrn::WParam wParam, vrn::LParam lParam)
{
    const bool processMessages = FState.Request(wParam, lParam);
    switch (FState.Presence()) {
    case TWorkingState::wpAbsent:
        if (TFWorking *window = std::exchange(FWindow, nullptr)) {
            // The request may come from inside one of the window's own
            // events (a drag that let messages through), so it goes once
            // control is back in the loop.
            window->hide();
            window->deleteLater();
        }
        break;
    case TWorkingState::wpShown:
        if (!FWindow)
            FWindow = new TFWorking(FOwner);
        FWindow->ApplyProgress(FState);
        FWindow->show();
        FWindow->raise();
        break;
    case TWorkingState::wpHidden:
        if (FWindow)
            FWindow->hide();
        break;
    }
    if (processMessages)
        vrn::processMessages();
    return 0;
}
