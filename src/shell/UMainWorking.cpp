#include "UMainWorking.h"

#include "Desktop.h"
#include "UShellMessages.h"
#include "UWorking.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

// How long a request that shows the window waits for the window system to
// map it, in milliseconds.
constexpr int kExposeWait = 200;

} // namespace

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
        if (!FWindow) {
            FWindow = new TFWorking(FOwner);
            QObject::connect(FWindow->BtnCancel, &QPushButton::clicked, FWindow, [this] { AskCancel(); });
        }
        FWindow->ApplyProgress(FState);
        FWindow->show();
        FWindow->raise();
        break;
    case TWorkingState::wpHidden:
        if (FWindow)
            FWindow->hide();
        break;
    }
    if (processMessages) {
        vrn::processMessages();
        if (FWindow && FState.Presence() == TWorkingState::wpShown)
            PaintNow();
    }
    // Asked after the events, so that a click among them counts at once.
    const bool work = wParam == vrn::WParam(WorkingRequest::WorkProgress)
        || wParam == vrn::WParam(WorkingRequest::TransferRows);
    return work && FState.CancelAsked() ? 1 : 0;
}

void TMainWorking::AskCancel()
{
    FState.AskCancel();
    if (FWindow)
        FWindow->ApplyProgress(FState);
}

void TMainWorking::PaintNow()
{
    // A window is mapped a moment after it is shown, and until then it takes
    // no painting; the timer ends the wait for a window that never maps.
    bool waited = false;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, [&waited] { waited = true; });
    wake.start(kExposeWait);
    while (!waited && FWindow && FWindow->isVisible() && !FWindow->testAttribute(Qt::WA_Mapped))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (FWindow && FWindow->isVisible())
        FWindow->repaint();
}
