#pragma once

#include <QRect>
#include <QString>

namespace vrn {
class DataSet;
}

// The rules of the background notice check and of its popup, apart from the
// thread and the windows that follow them.
namespace NoticeRules {

// Kinds by index: 0 message, 1 alarm, 2 announcement.
inline constexpr int KindCount = 3;
inline constexpr int KindMessage = 0;
inline constexpr int KindAlarm = 1;
inline constexpr int KindAnnounce = 2;

// Config.ini's ChkMsgInterval in milliseconds: unset, zero or below gives
// ten minutes; anything below five seconds gives five seconds, so that a
// small value cannot hammer the server.
inline constexpr int DefaultCheckInterval = 600000;
inline constexpr int MinCheckInterval = 5000;
int CheckInterval(int configured);

// The translation key of a kind's name ("Message", "Alarm", "Announce").
QString KindNameKey(int kind);

// Announcements are asked for only for a user of kind "P".
bool KindChecked(int kind, const QString &userGB);

struct TNoticeCall
{
    QString ProcName;
    QString Params;
};

// The procedure and the parameter string of a kind's fetch, formatted as
// they are, without quoting.
TNoticeCall NoticeCall(int kind, const QString &compCD, const QString &userID, const QString &shopCD);

// One kind's result against the stamp seen last: the unread rows (READCNT
// 0 or missing), those of them stamped later than lastUpdated (UPDATEDT as
// text, missing as empty), and whether the rows go to the main window.
struct TNoticeCount
{
    int Unread = 0;
    int New = 0;
    // The stamp to remember: the greatest UPDATEDT of the unread rows when
    // some are new, else lastUpdated unchanged.
    QString LastUpdated;
    bool HandOver = false;
};

// A "P" user's alarm rows are never handed over, only counted.
TNoticeCount CountNotices(int kind, const QString &userGB, const vrn::DataSet &rows, const QString &lastUpdated);

// "New ", the name right-aligned in 8 characters (never cut), " : ", the count.
QString NoticeLine(const QString &kindName, int count);

// The popup: 240 wide, 30 high a kind with news plus 30; its bottom left
// corner at the status bar's top left corner, in screen coordinates.
inline constexpr int PopupWidth = 240;
int PopupHeight(int kindsWithNews);
QRect PopupGeometry(const QPoint &statusBarTopLeft, int kindsWithNews);

// The status-bar button that blinks for a kind ("BtnSY03070", "BtnSY03080",
// "BtnSY03030"), the program a popup line opens ("SY03070", "SY03080",
// "SY03010") and the dataset of the start program it feeds ("CDS4",
// "CDS5", "CDS2").
QString BlinkButtonName(int kind);
QString ProgramOfKind(int kind);
QString StartProgramDataSet(int kind);
// Message 0x41A: wParam 1 BtnSY03030, 2 BtnSY03070, 3 BtnSY03080, any
// other value none (empty).
QString BlinkButtonOfRequest(quintptr wParam);

} // namespace NoticeRules
