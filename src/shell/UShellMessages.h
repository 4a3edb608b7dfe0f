#pragma once

#include <QtGlobal>

// Messages that the main window accepts from the shell, the common services
// library and the business modules (sent through vrn::sendMessage to
// vrn::mainWindowHandle()).
namespace ShellMessage {
inline constexpr quint32 OpenProgram = 0x415;
inline constexpr quint32 Reserved416 = 0x416;
inline constexpr quint32 CommandButton = 0x417;
// wParam: 1 show (create), 2 hide, 3 show again, 8 download progress, 9
// upload progress (lParam 0 to 100), 10 progress of local work with a Cancel
// (lParam 0 to 100; answers 1 once Cancel was pressed), 11 the same for a
// server call with the rows received so far in lParam (ended by 10 with
// 100), anything else destroys.
inline constexpr quint32 Working = 0x418;
inline constexpr quint32 Notice = 0x419;
inline constexpr quint32 NoticeBlink = 0x41A;
} // namespace ShellMessage

namespace WorkingRequest {
inline constexpr int Destroy = 0;
inline constexpr int Show = 1;
inline constexpr int Hide = 2;
inline constexpr int ShowAgain = 3;
inline constexpr int DownloadProgress = 8;
inline constexpr int UploadProgress = 9;
inline constexpr int WorkProgress = 10;
inline constexpr int TransferRows = 11;
} // namespace WorkingRequest
