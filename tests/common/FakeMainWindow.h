#pragma once

#include <UShellMessages.h>
#include <WindowMessages.h>

#include <QCoreApplication>
#include <QList>
#include <QObject>

// The main window as the library's local work reaches it: it keeps the
// progress of the working window's work requests and, when told, answers
// Cancel once the progress has moved.
class FakeMainWindow : public QObject, public vrn::WindowMessageHandler
{
public:
    FakeMainWindow()
        : handle(vrn::registerWindow(this, this))
    {
        vrn::setMainWindowHandle(handle);
    }
    ~FakeMainWindow() override { vrn::setMainWindowHandle(0); }

    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam wParam, vrn::LParam lParam) override
    {
        if (message != ShellMessage::Working || wParam != WorkingRequest::WorkProgress)
            return 0;
        progress.append(int(lParam));
        // As the shell's working window lets waiting events run.
        if (processEvents)
            QCoreApplication::processEvents();
        return cancelOnceMoved && lParam > 0 && lParam < 100 ? 1 : 0;
    }

    vrn::WindowHandle handle;
    bool cancelOnceMoved = false;
    bool processEvents = false;
    QList<int> progress;
};
