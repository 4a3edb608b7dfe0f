#pragma once

#include "ModuleMessages.h"
#include "WindowMessages.h"

#include <QList>
#include <QObject>

#include <utility>

// The main window as a module reaches it: registered as the application's
// main window for as long as it lives, it keeps the open-program and
// command-button requests it receives, read from the sender's record, and
// the notice buttons and counts of the blink requests.
class FakeMainWindow : public QObject, public vrn::WindowMessageHandler
{
public:
    FakeMainWindow()
        : m_handle(vrn::registerWindow(this, this))
    {
        vrn::setMainWindowHandle(m_handle);
    }
    ~FakeMainWindow() override
    {
        vrn::setMainWindowHandle(0);
        vrn::unregisterWindow(m_handle);
    }

    QList<vrn::OpenProgramRecord> openRequests;
    QList<vrn::CommandButtonRecord> commandRequests;
    QList<std::pair<vrn::WParam, vrn::LParam>> blinkRequests;

    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam wParam, vrn::LParam lParam) override
    {
        if (message == vrn::NoticeBlinkMessage) {
            blinkRequests.append({wParam, lParam});
            return 0;
        }
        const auto *record = reinterpret_cast<const char *>(wParam);
        if (message == vrn::OpenProgramMessage)
            openRequests.append(vrn::decodeOpenProgram(record));
        else if (message == vrn::CommandButtonMessage)
            commandRequests.append(vrn::decodeCommandButton(record));
        return 0;
    }

private:
    vrn::WindowHandle m_handle;
};
