#include "MessageBox.h"

#include "ModalRun.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>

namespace vrn {

namespace {

QMutex hookMutex;
MessageBoxHook &currentHook()
{
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

MsgResult fromQt(int button)
{
    switch (button) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return MsgResult::Ok;
    }
}

} // namespace

MsgResult showMessageBox(const QString &text, const QString &caption, MsgIcon icon,
                         MsgButtons buttons, QWidget *parent)
{
    MessageBoxHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = currentHook();
    }
    if (hook)
        return hook(MessageBoxRequest{text, caption, icon, buttons});

    QMessageBox box(toQt(icon), caption, text, toQt(buttons), parent);
    // Through the modal run, so that a screenshot can be taken of the real box.
    return fromQt(runModal(&box));
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    QMutexLocker lock(&hookMutex);
    MessageBoxHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace vrn
