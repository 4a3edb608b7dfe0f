#pragma once

#include "WindowMessages.h"

#include <QObject>

#include <exception>
#include <functional>
#include <vector>

class TFMain;
class TModuleCall;

// The requests that business modules send to the main window: 0x415 opens
// a program, 0x416 is accepted and ignored, 0x417 runs a command button of
// the active tab by its name. The records live in the sender's memory for
// the duration of the send, with wParam their address. An error of the
// handling is reported here, so that the sender's code after its send runs.
class TModuleMessages : public QObject
{
    Q_OBJECT
public:
    explicit TModuleMessages(TFMain &window);
    ~TModuleMessages() override;

    // True when the message is one of these, with its answer.
    bool Handle(quint32 message, vrn::WParam wParam, vrn::LParam lParam, vrn::LResult *result);

    // 0x415: the program named, as a tab.
    void OpenProgram(const char *record);
    // 0x417: the first command button of the active tab's child window whose
    // name equals the requested one without regard to case, whether enabled
    // or shown; sender flag 0 runs its method without a sender.
    void CommandButton(const char *record);

    // Counts a module call on every child window for the handling of a
    // message: the sender, whichever module it is, has its code below it,
    // and the handling lets events in.
    std::vector<TModuleCall> HoldModules() const;

private:
    void Run(const std::function<void()> &handling);
    void Report(const std::exception &error);

    TFMain &FWindow;
};
