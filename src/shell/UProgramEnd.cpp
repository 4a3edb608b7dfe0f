#include "UProgramEnd.h"

#include "ModalRun.h"
#include "UChild.h"
#include "ULock.h"
#include "UMain.h"
#include "UModuleLoader.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The loops that must unwind first are not all the shell's own (a module's
// dialog, a menu), so their end is looked for rather than reported.
constexpr int kRetryInterval = 50;

} // namespace

TProgramEnd::TProgramEnd(TFMain &window)
    : QObject(&window)
    , FWindow(window)
    , FRetry(new QTimer(this))
{
    FRetry->setInterval(kRetryInterval);
    connect(FRetry, &QTimer::timeout, this, &TProgramEnd::Retry);
}

TProgramEnd::~TProgramEnd() = default;

bool TProgramEnd::MustWait() const
{
    // The application's own loop is the first; any further one runs inside
    // an event handler whose caller is still on the stack.
    if (QThread::currentThread()->loopLevel() > 1 || vrn::modalRunDepth() > 0)
        return true;
    if (FWindow.Loader()->Loading())
        return true;
    const QList<TFChild *> children = FWindow.findChildren<TFChild *>();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const TFChild *child) { return child->ModuleCallInProgress(); });
}

void TProgramEnd::Defer()
{
    CloseModalWindows();
    if (!FRetry->isActive())
        FRetry->start();
}

void TProgramEnd::CloseModalWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal())
            continue;
        // The lock refuses any other close.
        if (auto *lock = qobject_cast<TFLock *>(window)) {
            lock->Release();
            continue;
        }
        if (!window->close()) {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        }
    }
}

void TProgramEnd::Retry()
{
    if (MustWait()) {
        // A window that its code opened after the first request.
        CloseModalWindows();
        return;
    }
    FRetry->stop();
    FWindow.close();
}
