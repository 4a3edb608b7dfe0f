#include "NoticeProgramProcedures.h"

#include "Database.h"
#include "ProcedureRegistry.h"

#include <QDate>
#include <QDateTime>

namespace vrn::appserver {

namespace {

const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// Who a kind of notice is for: messages and alarms name their receiver,
// announcements the shop (none: every shop).
enum class Audience { Receiver, Shop };

struct NoticeProgram
{
    const char *package;
    const char *kind;
    Audience audience;
};

const NoticeProgram programs[] = {
    {"PKG_FSY03070", "M", Audience::Receiver},
    {"PKG_FSY03080", "A", Audience::Receiver},
    {"PKG_FSY03030", "B", Audience::Shop},
    {"PKG_FSY03010", "B", Audience::Shop},
};

// The notices of a kind that the call's user may see, as a condition on
// VRN_NOTICE N and the value it binds.
struct Visible
{
    QString condition;
    QString value;
};

Visible visibleTo(ProcedureContext &ctx, const NoticeProgram &program, const QString &userId)
{
    if (program.audience == Audience::Receiver)
        return {QStringLiteral("N.COMPCD = ? AND N.NOTICEGB = ? AND N.RECVID = ?"), userId};
    // The shop is the user's own, never one the caller names.
    const std::optional<CallUser> user = ctx.callUser();
    if (!user)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("User %1 is not in use").arg(userId));
    return {QStringLiteral("N.COMPCD = ? AND N.NOTICEGB = ? AND (N.SHOPCD = '' OR N.SHOPCD = ?)"), user->shopCd};
}

QDate dateParam(ProcedureContext &ctx, const QString &name)
{
    const QDate date = QDate::fromString(ctx.param(name), dateFormat);
    if (!date.isValid())
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is not a date yyyy-MM-dd").arg(name));
    return date;
}

const QString listColumns = QStringLiteral(
    "SELECT N.NOTICENO, N.TITLE, N.SENDNM, N.SENDDT, CASE WHEN R.USERID IS NULL THEN 0 ELSE 1 END, N.UPDATEDT"
    " FROM VRN_NOTICE N LEFT JOIN VRN_NOTICEREAD R"
    " ON R.COMPCD = N.COMPCD AND R.NOTICENO = N.NOTICENO AND R.USERID = ?"
    " WHERE ");
const QString newestFirst = QStringLiteral(" ORDER BY N.SENDDT DESC, N.NOTICENO DESC");

ProcedureResult listResult(StatementScope q)
{
    Table table;
    table.addColumn(QStringLiteral("NOTICENO"), QStringLiteral("integer"));
    for (const char *name : {"TITLE", "SENDNM", "SENDDT"})
        table.addColumn(QLatin1String(name));
    table.addColumn(QStringLiteral("READCNT"), QStringLiteral("integer"));
    table.addColumn(QStringLiteral("READYN"));
    table.addColumn(QStringLiteral("UPDATEDT"));
    while (q->next()) {
        const int readCnt = q->value(4).toInt();
        table.addRow({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                      readCnt, readCnt > 0 ? QStringLiteral("Y") : QStringLiteral("N"), q->value(5).toString()});
    }
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

// P_FROMDT to P_TODT by the sending day, both included; without P_TODT every
// notice from P_FROMDT on. P_NOTICENO instead asks for that one notice, for
// the reader of announcements.
ProcedureResult openList(ProcedureContext &ctx, const NoticeProgram &program, bool oneNotice)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const Visible visible = visibleTo(ctx, program, userId);
    const QString kind = QLatin1String(program.kind);
    if (oneNotice) {
        const qint64 noticeNo = ctx.wholeNumberParam(QStringLiteral("P_NOTICENO"), 1);
        return listResult(ctx.database().query(listColumns + visible.condition + QStringLiteral(" AND N.NOTICENO = ?"),
                                               {userId, compCd, kind, visible.value, noticeNo}));
    }
    const QDate fromDt = dateParam(ctx, QStringLiteral("P_FROMDT"));
    // Past every stamp, which starts with a four-digit year.
    QString before = QStringLiteral("9999");
    if (!ctx.param(QStringLiteral("P_TODT")).isEmpty()) {
        const QDate toDt = dateParam(ctx, QStringLiteral("P_TODT"));
        if (toDt < fromDt)
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("P_TODT is before P_FROMDT"));
        before = toDt.addDays(1).toString(dateFormat);
    }
    return listResult(ctx.database().query(
        listColumns + visible.condition + QStringLiteral(" AND N.SENDDT >= ? AND N.SENDDT < ?") + newestFirst,
        {userId, compCd, kind, visible.value, fromDt.toString(dateFormat), before}));
}

// Sets the user's read mark on a notice of the program's kind that the user
// may see; a mark already there stays as it was. P_UNREADCNT tells how many
// of the kind the user has still to read, for the blinking of its button.
ProcedureResult saveRead(ProcedureContext &ctx, const NoticeProgram &program)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const qint64 noticeNo = ctx.wholeNumberParam(QStringLiteral("P_NOTICENO"), 1);
    const Visible visible = visibleTo(ctx, program, userId);
    const QString kind = QLatin1String(program.kind);
    {
        const StatementScope q = ctx.database().query(
            QStringLiteral("SELECT 1 FROM VRN_NOTICE N WHERE ") + visible.condition + QStringLiteral(" AND N.NOTICENO = ?"),
            {compCd, kind, visible.value, noticeNo});
        // Someone else's notice is answered as one that does not exist.
        if (!q->next())
            ctx.refuse(QStringLiteral("MSG_NODATA"), QStringLiteral("Notice %1 is not one of the user's").arg(noticeNo));
    }
    ctx.database().query(QStringLiteral(
        "INSERT INTO VRN_NOTICEREAD (COMPCD, NOTICENO, USERID, READDT) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (COMPCD, NOTICENO, USERID) DO NOTHING"),
        {compCd, noticeNo, userId, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});

    const StatementScope q = ctx.database().query(
        QStringLiteral("SELECT COUNT(*) FROM VRN_NOTICE N WHERE ") + visible.condition
            + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM VRN_NOTICEREAD R"
                             " WHERE R.COMPCD = N.COMPCD AND R.NOTICENO = N.NOTICENO AND R.USERID = ?)"),
        {compCd, kind, visible.value, userId});
    ProcedureResult result;
    result.outParams.setValue(QStringLiteral("P_UNREADCNT"), QString::number(q->next() ? q->value(0).toLongLong() : 0));
    return result;
}

} // namespace

void NoticeProgramProcedures::registerAll(ProcedureRegistry &registry)
{
    for (const NoticeProgram &program : programs) {
        const QString package = QLatin1String(program.package);
        const bool reader = package == u"PKG_FSY03010";
        registry.add(package + QStringLiteral(".PROC_OPEN"), [&program, reader](ProcedureContext &ctx) {
            return openList(ctx, program, reader && !ctx.param(QStringLiteral("P_NOTICENO")).isEmpty());
        });
        registry.add(package + QStringLiteral(".PROC_SAVE_READ"),
                     [&program](ProcedureContext &ctx) { return saveRead(ctx, program); });
    }
}

} // namespace vrn::appserver
