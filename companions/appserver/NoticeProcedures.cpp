#include "NoticeProcedures.h"

#include "Database.h"
#include "ProcedureRegistry.h"

#include <QSqlQuery>

namespace vrn::appserver {

namespace {

// VRN_NOTICE.NOTICEGB of the three kinds.
const QString messageKind = QStringLiteral("M");
const QString alarmKind = QStringLiteral("A");
const QString boardKind = QStringLiteral("B");

// A notice is read by a user when VRN_NOTICEREAD has a row for the two, so
// that an announcement for many users has a read mark for each.
const QString noticeColumns = QStringLiteral(
    "SELECT N.NOTICENO, N.TITLE, N.SENDNM, N.SENDDT, CASE WHEN R.USERID IS NULL THEN 'N' ELSE 'Y' END"
    " FROM VRN_NOTICE N LEFT JOIN VRN_NOTICEREAD R"
    " ON R.COMPCD = N.COMPCD AND R.NOTICENO = N.NOTICENO AND R.USERID = ?");
const QString newestFirst = QStringLiteral(" ORDER BY N.SENDDT DESC, N.NOTICENO DESC");

ProcedureResult noticeResult(StatementScope q)
{
    Table table;
    table.addColumn(QStringLiteral("NOTICENO"), QStringLiteral("integer"));
    for (const char *name : {"TITLE", "SENDNM", "SENDDT", "READYN"})
        table.addColumn(QLatin1String(name));
    while (q->next()) {
        table.addRow({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                      q->value(4).toString()});
    }
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

ProcedureResult openOwnNotices(ProcedureContext &ctx, const QString &kind)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    return noticeResult(ctx.database().query(
        noticeColumns + QStringLiteral(" WHERE N.COMPCD = ? AND N.NOTICEGB = ? AND N.RECVID = ?") + newestFirst,
        {userId, compCd, kind, userId}));
}

ProcedureResult openBoard(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    // Announcements for every shop have no shop; a user without a shop sees only those.
    const QString shopCd = ctx.param(QStringLiteral("P_SHOPCD"));
    return noticeResult(ctx.database().query(
        noticeColumns + QStringLiteral(" WHERE N.COMPCD = ? AND N.NOTICEGB = ? AND (N.SHOPCD = '' OR N.SHOPCD = ?)")
            + newestFirst,
        {userId, compCd, boardKind, shopCd}));
}

} // namespace

void NoticeProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_MESSAGE"),
                 [](ProcedureContext &ctx) { return openOwnNotices(ctx, messageKind); });
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_ALARM"),
                 [](ProcedureContext &ctx) { return openOwnNotices(ctx, alarmKind); });
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD"), openBoard);
}

} // namespace vrn::appserver
