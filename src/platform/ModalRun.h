#pragma once

#include "vrnplatform_export.h"

#include <functional>

class QDialog;

namespace vrn {

// Answers a modal run instead of the event loop; tests and the screenshot
// tool install one to look at the real dialog (shown, laid out) and choose
// its result.
using ModalRunHook = std::function<int(QDialog *dialog)>;

// Runs the dialog modally (QDialog::exec) and returns its result; through
// the hook when one is installed. Every dialog the shell and its common
// services open for one use goes through here.
VRNPLATFORM_EXPORT int runModal(QDialog *dialog);

// Installs a hook (an empty one restores the real modal run); returns the
// previous one.
VRNPLATFORM_EXPORT ModalRunHook setModalRunHook(ModalRunHook hook);

// How many modal runs are in progress on the user-interface thread: the
// code that opened each one (the shell, Common.dll, a module) is on the
// stack until it returns.
VRNPLATFORM_EXPORT int modalRunDepth();

} // namespace vrn
