/*
 * Answers questions about the three notice kinds with table lookups and plain arithmetic, keeping
 * no state between calls. A kind's index selects one row of a constant table; an index outside it
 * yields an empty string rather than an error. Counting compares a fetched result with a stamp the
 * caller passes in and hands back the stamp for the next call, so the caller must store one stamp
 * per kind.
 */
#include "NoticeRules.h"

#include "DataSet.h"

#include <algorithm>

namespace NoticeRules {

namespace {

struct TKind
{
    const char *NameKey;
    const char *ProcName;
    const char *Button;
    const char *Program;
    const char *DataSet;
};

// The rows stand in the order of KindMessage, KindAlarm and KindAnnounce, because the index is the
// kind. The announcement's button and program differ, so neither can be derived from the other.
constexpr TKind kKinds[KindCount] = {
    {"Message", "PKG_FSY01010.PROC_OPEN_MSG", "BtnSY03070", "SY03070", "CDS4"},
    {"Alarm", "PKG_FSY01010.PROC_OPEN_ALRAM", "BtnSY03080", "SY03080", "CDS5"},
    {"Announce", "PKG_FSY01010.PROC_OPEN_BOARD", "BtnSY03030", "SY03010", "CDS2"},
};

constexpr int kLineHeight = 30;
constexpr int kNameWidth = 8;

const TKind *Kind(int kind)
{
    return kind >= 0 && kind < KindCount ? &kKinds[kind] : nullptr;
}

QString Field(const char *TKind::*field, int kind)
{
    const TKind *k = Kind(kind);
    return k ? QLatin1String(k->*field) : QString();
}

} // namespace

int CheckInterval(int configured)
{
    if (configured <= 0)
        return DefaultCheckInterval;
    return std::max(configured, MinCheckInterval);
}

QString KindNameKey(int kind)
{
    return Field(&TKind::NameKey, kind);
}

bool KindChecked(int kind, const QString &userGB)
{
    return kind == KindMessage || kind == KindAlarm || (kind == KindAnnounce && userGB == u"P");
}

TNoticeCall NoticeCall(int kind, const QString &compCD, const QString &userID, const QString &shopCD)
{
    TNoticeCall call{Field(&TKind::ProcName, kind), QString()};
    switch (kind) {
    case KindMessage:
        // The multi-argument arg() replaces the markers in one pass, so a value that itself
        // contains "%2" stays as it is; chained calls would substitute into it.
        call.Params = QStringLiteral("P_COMPCD=%1,P_RECVID=%2").arg(compCD, userID);
        break;
    case KindAlarm:
        call.Params = QStringLiteral("P_COMPCD=%1,P_TARGETID=%2").arg(compCD, userID);
        break;
    case KindAnnounce:
        call.Params = QStringLiteral("P_COMPCD=%1,P_BOARDTYPE=%2,P_BOARDKIND=%3,P_PWRCD1=%4,P_PWRCD2=%5,P_USERID=%6")
                          .arg(compCD, QStringLiteral("1"), QStringLiteral("2"), shopCD, shopCD, userID);
        break;
    default:
        break;
    }
    return call;
}

// Stamps compare as text, so "9" sorts after "10" and the format needs a fixed width. With
// lastUpdated "12" and unread stamps "11", "12" and "15" the result is Unread 3, New 1 and
// LastUpdated "15".
TNoticeCount CountNotices(int kind, const QString &userGB, const vrn::DataSet &rows, const QString &lastUpdated)
{
    TNoticeCount count;
    const int readCnt = rows.fieldIndex(QStringLiteral("READCNT"));
    const int updateDt = rows.fieldIndex(QStringLiteral("UPDATEDT"));
    QString latest;
    for (const vrn::DataRow &row : rows.rows()) {
        if (readCnt >= 0 && row.value(readCnt).toInt() != 0)
            continue;
        ++count.Unread;
        const QString stamp = updateDt >= 0 ? row.value(updateDt).toString() : QString();
        if (stamp > lastUpdated)
            ++count.New;
        if (stamp > latest)
            latest = stamp;
    }
    count.LastUpdated = count.New > 0 ? latest : lastUpdated;
    count.HandOver = count.New > 0 && !(kind == KindAlarm && userGB == u"P");
    return count;
}

QString NoticeLine(const QString &kindName, int count)
{
    return QStringLiteral("New ") + kindName.rightJustified(kNameWidth, u' ') + QStringLiteral(" : ")
        + QString::number(count);
}

int PopupHeight(int kindsWithNews)
{
    return kLineHeight * kindsWithNews + kLineHeight;
}

// Two kinds give 30 * 2 + 30 = 90, so a status bar at y 1000 puts the popup's top at 910.
QRect PopupGeometry(const QPoint &statusBarTopLeft, int kindsWithNews)
{
    const int height = PopupHeight(kindsWithNews);
    return QRect(statusBarTopLeft.x(), statusBarTopLeft.y() - height, PopupWidth, height);
}

QString BlinkButtonName(int kind)
{
    return Field(&TKind::Button, kind);
}

QString ProgramOfKind(int kind)
{
    return Field(&TKind::Program, kind);
}

QString StartProgramDataSet(int kind)
{
    return Field(&TKind::DataSet, kind);
}

// The request numbers are not the kind indexes: 1 selects kind 2, 2 selects kind 0 and 3 selects
// kind 1.
QString BlinkButtonOfRequest(quintptr wParam)
{
    switch (wParam) {
    case 1:
        return BlinkButtonName(KindAnnounce);
    case 2:
        return BlinkButtonName(KindMessage);
    case 3:
        return BlinkButtonName(KindAlarm);
    default:
        return {};
    }
}

} // namespace NoticeRules
