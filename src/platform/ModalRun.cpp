#include "ModalRun.h"

#include <QDialog>
#include <QMutex>

namespace vrn {

namespace {

QMutex hookMutex;
ModalRunHook &currentHook()
{
    static ModalRunHook hook;
    return hook;
}

} // namespace

int runModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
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

ModalRunHook setModalRunHook(ModalRunHook hook)
{
    QMutexLocker lock(&hookMutex);
    ModalRunHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace vrn
