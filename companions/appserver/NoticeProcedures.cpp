#include "NoticeProcedures.h"

#include "Database.h"
#include "ProcedureRegistry.h"

#include <Exception.h>

#include <QDateTime>

namespace vrn::appserver {

namespace {

// VRN_NOTICE.NOTICEGB of the three kinds.
const QString messageKind = QStringLiteral("M");
const QString alarmKind = QStringLiteral("A");
const QString boardKind = QStringLiteral("B");

constexpr int maxTitleLength = 200;

// A notice is read by a user when VRN_NOTICEREAD has a row for the two, so
// that an announcement for many users has a read mark for each.
const QString noticeColumns = QStringLiteral(
    "SELECT N.NOTICENO, N.TITLE, N.SENDNM, N.SENDDT, CASE WHEN R.USERID IS NULL THEN 'N' ELSE 'Y' END, N.UPDATEDT"
    " FROM VRN_NOTICE N LEFT JOIN VRN_NOTICEREAD R"
    " ON R.COMPCD = N.COMPCD AND R.NOTICENO = N.NOTICENO AND R.USERID = ?");
const QString newestFirst = QStringLiteral(" ORDER BY N.SENDDT DESC, N.NOTICENO DESC");

// The start program's columns, and for the background check also READCNT
// (1 read, 0 unread) and UPDATEDT, whose text order is its time order.
enum class Columns { StartProgram, Check };

ProcedureResult noticeResult(StatementScope q, Columns columns)
{
    const bool check = columns == Columns::Check;
    Table table;
    table.addColumn(QStringLiteral("NOTICENO"), QStringLiteral("integer"));
    for (const char *name : {"TITLE", "SENDNM", "SENDDT", "READYN"})
        table.addColumn(QLatin1String(name));
    if (check) {
        table.addColumn(QStringLiteral("READCNT"), QStringLiteral("integer"));
        table.addColumn(QStringLiteral("UPDATEDT"));
    }
    while (q->next()) {
        const QString readYn = q->value(4).toString();
        QVariantList row{q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                         q->value(3).toString(), readYn};
        if (check)
            row << QVariant(qint64(readYn == u"Y" ? 1 : 0)) << q->value(5).toString();
        table.addRow(row);
    }
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

ProcedureResult openOwnNotices(ProcedureContext &ctx, const QString &kind, const QString &userParam, Columns columns)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(userParam);
    return noticeResult(ctx.database().query(
                            noticeColumns + QStringLiteral(" WHERE N.COMPCD = ? AND N.NOTICEGB = ? AND N.RECVID = ?")
                                + newestFirst,
                            {userId, compCd, kind, userId}),
                        columns);
}

// The shop whose board is asked for: a user of a shop sees only that shop's
// board, a user of the head office (no shop) any shop's.
QString boardShop(ProcedureContext &ctx, const QString &shopCd)
{
    const std::optional<CallUser> user = ctx.callUser();
    if (!user)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user is not in use"));
    if (!user->shopCd.isEmpty() && !shopCd.isEmpty() && shopCd != user->shopCd)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The board of another shop than the user's"));
    return shopCd;
}

// Called by the start program with P_SHOPCD, and by the background check
// with P_BOARDTYPE, P_BOARDKIND and the shop in P_PWRCD1 and P_PWRCD2; the
// board here has one type and kind, so those two only tell the callers
// apart.
ProcedureResult openBoard(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const bool check = !ctx.param(QStringLiteral("P_BOARDTYPE")).isEmpty();
    QString shopCd = ctx.param(check ? QStringLiteral("P_PWRCD1") : QStringLiteral("P_SHOPCD"));
    if (check && ctx.param(QStringLiteral("P_PWRCD2")) != shopCd)
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("P_PWRCD1 and P_PWRCD2 name different shops"));
    shopCd = boardShop(ctx, shopCd);
    // Announcements for every shop have no shop; a user without a shop sees only those.
    return noticeResult(ctx.database().query(
                            noticeColumns
                                + QStringLiteral(" WHERE N.COMPCD = ? AND N.NOTICEGB = ? AND (N.SHOPCD = '' OR N.SHOPCD = ?)")
                                + newestFirst,
                            {userId, compCd, boardKind, shopCd}),
                        check ? Columns::Check : Columns::StartProgram);
}

} // namespace

void NoticeProcedures::registerAll(ProcedureRegistry &registry)
{
    const QString recvId = QStringLiteral("P_RECVID");
    const QString targetId = QStringLiteral("P_TARGETID");
    const QString userIdParam = QStringLiteral("P_USERID");
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_MESSAGE"), [userIdParam](ProcedureContext &ctx) {
        return openOwnNotices(ctx, messageKind, userIdParam, Columns::StartProgram);
    });
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_ALARM"), [userIdParam](ProcedureContext &ctx) {
        return openOwnNotices(ctx, alarmKind, userIdParam, Columns::StartProgram);
    });
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD"), openBoard);
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_MSG"), [recvId](ProcedureContext &ctx) {
        return openOwnNotices(ctx, messageKind, recvId, Columns::Check);
    });
    registry.add(QStringLiteral("PKG_FSY01010.PROC_OPEN_ALRAM"), [targetId](ProcedureContext &ctx) {
        return openOwnNotices(ctx, alarmKind, targetId, Columns::Check);
    });
}

void NoticeProcedures::addNotice(Database &database, const QString &compCd, const QString &userId, Kind kind,
                                   const QString &title)
{
    if (title.trimmed().isEmpty() || title.size() > maxTitleLength)
        throw Exception(QStringLiteral("The text of a notice takes 1 to %1 characters").arg(maxTitleLength));
    QString shopCd;
    {
        const StatementScope q = database.query(
            QStringLiteral("SELECT SHOPCD FROM VRN_USER WHERE COMPCD = ? AND USERID = ? AND USEYN = 'Y'"),
            {compCd, userId.toUpper()});
        if (!q->next())
            throw Exception(QStringLiteral("Company %1 has no user %2 in use").arg(compCd, userId));
        shopCd = q->value(0).toString();
    }
    const bool board = kind == Kind::Announcement;
    const QString gb = board ? boardKind : kind == Kind::Alarm ? alarmKind : messageKind;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // One statement takes the number and writes the row, so that a running
    // server's writes cannot come in between.
    database.query(QStringLiteral(
                       "INSERT INTO VRN_NOTICE (COMPCD, NOTICENO, NOTICEGB, RECVID, SHOPCD, TITLE, SENDNM, SENDDT, UPDATEDT)"
                       " SELECT ?, COALESCE(MAX(NOTICENO), 0) + 1, ?, ?, ?, ?, ?, ?, ? FROM VRN_NOTICE WHERE COMPCD = ?"),
                   {compCd, gb, board ? QString() : userId.toUpper(), board ? shopCd : QString(), title,
                    QStringLiteral("본사 전산팀"), now, now, compCd});
}

} // namespace vrn::appserver
