#pragma once

#include "vrnplatform_export.h"

#include "WindowMessages.h"

#include <QByteArray>
#include <QString>

namespace vrn {

// The requests that business modules send to the main window. Their records
// hold short strings (a length byte, then at most 255 bytes in the Korean
// ANSI code page CP949), 32-bit little-endian integers and one-byte flags.
inline constexpr quint32 OpenProgramMessage = 0x415;
inline constexpr quint32 CommandButtonMessage = 0x417;
// Sent or posted with the notice button in wParam and a count in lParam: the
// button blinks while the count is above 0. It carries no record.
inline constexpr quint32 NoticeBlinkMessage = 0x41A;

enum NoticeButton : WParam { BoardNoticeButton = 1, MessageNoticeButton = 2, AlarmNoticeButton = 3 };

inline constexpr int OpenProgramRecordSize = 520;
inline constexpr int CommandButtonRecordSize = 260;

struct OpenProgramRecord
{
    QString programId;
    qint32 paramInt = 0;
    QString paramStr;
    bool calledByUser = false;
    bool toolbarVisible = true;
};

struct CommandButtonRecord
{
    QString buttonName;
    qint32 senderFlag = 0;
};

// The record bytes, OpenProgramRecordSize long. A character that CP949
// cannot hold becomes '?'; a string longer than 255 bytes is cut before the
// first character that no longer fits.
VRNPLATFORM_EXPORT QByteArray encodeOpenProgram(const OpenProgramRecord &request);
// Reads OpenProgramRecordSize bytes; bytes that are no CP949 text read as
// U+FFFD.
VRNPLATFORM_EXPORT OpenProgramRecord decodeOpenProgram(const char *record);

// The record bytes, CommandButtonRecordSize long, with the same string rules.
VRNPLATFORM_EXPORT QByteArray encodeCommandButton(const CommandButtonRecord &request);
VRNPLATFORM_EXPORT CommandButtonRecord decodeCommandButton(const char *record);

// Build the record in the caller's memory and send it synchronously with
// wParam = its address and lParam 0; the window's answer is returned.
VRNPLATFORM_EXPORT LResult sendOpenProgram(WindowHandle window, const OpenProgramRecord &request);
VRNPLATFORM_EXPORT LResult sendCommandButton(WindowHandle window,
                                             const CommandButtonRecord &request);

} // namespace vrn
