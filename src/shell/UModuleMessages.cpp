#include "UModuleMessages.h"

#include "Application.h"
#include "Exception.h"
#include "LiteButton.h"
#include "ModuleMessages.h"
#include "UChild.h"
#include "UMain.h"
#include "UModuleCall.h"
#include "UModuleLoader.h"
#include "UShellMessages.h"

#include <QAbstractItemModel>

TModuleMessages::TModuleMessages(TFMain &window)
    : QObject(&window)
    , FWindow(window)
{
}

TModuleMessages::~TModuleMessages() = default;

bool TModuleMessages::Handle(quint32 message, vrn::WParam wParam, vrn::LParam, vrn::LResult *result)
{
    const auto *record = reinterpret_cast<const char *>(wParam);
    switch (message) {
    case ShellMessage::OpenProgram:
        if (record)
            Run([this, record] { OpenProgram(record); });
        break;
    case ShellMessage::Reserved416:
        break;
    case ShellMessage::CommandButton:
        if (record)
            Run([this, record] { CommandButton(record); });
        break;
    default:
        return false;
    }
    *result = 0;
    return true;
}

std::vector<TModuleCall> TModuleMessages::HoldModules() const
{
    std::vector<TModuleCall> calls;
    for (TFChild *child : FWindow.findChildren<TFChild *>())
        calls.emplace_back(child);
    return calls;
}

void TModuleMessages::Run(const std::function<void()> &handling)
{
    // An error must not unwind through the sender, whose code after the
    // send would never run: it is reported here.
    try {
        handling();
    } catch (const std::exception &error) {
        Report(error);
    } catch (...) {
        Report(vrn::Exception(QStringLiteral("Unknown error")));
    }
}

void TModuleMessages::Report(const std::exception &error)
{
    if (vrn::Application *application = vrn::Application::instance())
        application->handleException(&FWindow, error);
}

void TModuleMessages::OpenProgram(const char *record)
{
    // Read before anything runs: the record is gone once the send returns,
    // and the load lets other events in.
    const vrn::OpenProgramRecord request = vrn::decodeOpenProgram(record);
    FWindow.LoadLib(request.programId, request.paramInt, request.paramStr, request.calledByUser, false,
                    request.toolbarVisible);
}

void TModuleMessages::CommandButton(const char *record)
{
    const vrn::CommandButtonRecord request = vrn::decodeCommandButton(record);
    TFChild *child = FWindow.Loader()->ActiveChild();
    if (!child)
        return;
    for (TLiteButton *button : std::as_const(child->FCmdBtnArr)) {
        if (button->objectName().compare(request.buttonName, Qt::CaseInsensitive) == 0) {
            // Returning right after the call means the button list is not read again once the
            // method has run.
            child->ExecMethod(button, request.senderFlag == 0);
            return;
        }
    }
}
