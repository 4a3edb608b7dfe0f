#include "ModalRun.h"

#include <QDialog>
#include <QMutex>
#include <QScopeGuard>

namespace vrn {

namespace {

QMutex hookMutex;
ModalRunHook &currentHook()
{
    static ModalRunHook hook;
    return hook;
}

int runDepth = 0;

} // namespace

int runModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    ++runDepth;
    const auto ended = qScopeGuard([] { --runDepth; });
    ModalRunHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = currentHook();
    }
    if (!hook)
        return dialog->exec();
    // As exec() would: a dialog the hook shows counts as a modal window.
    if (dialog->windowModality() == Qt::NonModal)
        dialog->setWindowModality(Qt::ApplicationModal);
    return hook(dialog);
}

int modalRunDepth()
{
    return runDepth;
}

ModalRunHook setModalRunHook(ModalRunHook hook)
{
    QMutexLocker lock(&hookMutex);
    ModalRunHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace vrn
