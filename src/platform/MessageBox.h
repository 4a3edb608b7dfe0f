#pragma once

#include "vrnplatform_export.h"

#include <QString>
#include <functional>

class QWidget;

namespace vrn {

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Values as the system's dialogs return them (6 yes, 7 no).
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageBoxRequest
{
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

// Answers a message box instead of the modal run; tests install one to see
// what would be shown.
using MessageBoxHook = std::function<MsgResult(const MessageBoxRequest &)>;

// Shows a modal message box (through the hook when one is installed, else
// through runModal). The text is shown as plain text, whatever markup it
// holds, cut to messageTextLimit and scrolled where it is taller than the
// screen allows.
VRNPLATFORM_EXPORT MsgResult showMessageBox(const QString &text, const QString &caption,
                                            MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                                            QWidget *parent = nullptr);

// Installs a hook (an empty one restores the real dialog); returns the previous one.
VRNPLATFORM_EXPORT MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// How much of a text a message box shows; a server's error can be megabytes.
inline constexpr qsizetype messageTextLimit = 4000;

// The text cut after maxChars characters, with a note of how many were left
// out; a shorter text as it is.
VRNPLATFORM_EXPORT QString cutMessageText(const QString &text, qsizetype maxChars = messageTextLimit);

} // namespace vrn
