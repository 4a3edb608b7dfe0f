/*
 * Logs connections, tells which programs a shop may use while a task is pending, and works out the
 * seconds of sale time left. pendingTask() finds the shop's first open task, and taskPrograms()
 * and alwaysAllowed() list the programs that go with it. openChkTaskControl() sends those lists to
 * the caller, while taskAllows() applies them to a single program, so a change to the helpers
 * reaches both. chkSaleDateTime() reads the closing time and leaves the arithmetic to
 * saleSecondsLeft(). Nothing is cached: each call reads the tables again.
 */
#include "StartUpProcedures.h"

#include "Database.h"
#include "ProcedureRegistry.h"

#include <Exception.h>

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace vrn::appserver {

namespace {

// Opened by the shell at every start, whatever the task control says.
constexpr char startProgram[] = "SY01010";

ProcedureResult saveConLog(ProcedureContext &ctx)
{
    const QString compCd = ctx.requiredParam(QStringLiteral("P_COMPCD"));
    const QString userId = ctx.requiredParam(QStringLiteral("P_USERID")).toUpper();
    // The session check vouches for the call's user only, so the row may
    // name no one else.
    if (userId.compare(ctx.call().userId, Qt::CaseInsensitive) != 0 || compCd != ctx.call().compCd)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The connection log names another user or company than the call"));
    // Longer input is cut silently, so the row stays small whatever the client sends.
    const QString pgmGb = ctx.param(QStringLiteral("P_PGMGB")).left(1);
    const QString userIp = ctx.param(QStringLiteral("P_USERIP")).left(64);
    // The server's local time, in a text form that sorts by time.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ctx.database().query(QStringLiteral(
        "INSERT INTO VRN_CONLOG (COMPCD, PGMGB, USERID, USERIP, CONNDT) VALUES (?, ?, ?, ?, ?)"),
        {compCd, pgmGb, userId, userIp, now});

    ProcedureResult result;
    // Reached only when the insert has not thrown.
    result.value = 1;
    return result;
}

// Runs a query whose first column is a program ID and keeps the order the SQL gives.
QStringList programIds(ProcedureContext &ctx, const QString &sql, const QVariantList &values)
{
    QStringList ids;
    const StatementScope q = ctx.database().query(sql, values);
    while (q->next())
        ids.append(q->value(0).toString());
    return ids;
}

// The shop's pending tasks: how many, and the first of them.
struct PendingTask
{
    // Stays 0, with both texts empty, when no task is pending.
    int count = 0;
    QString taskCd;
    QString taskNm;
};

// One pass over the rows gives both the count and the first task. With T1 and T2 open, count ends
// at 2 while taskCd stays T1, as the names are taken only when the count was still 0.
PendingTask pendingTask(ProcedureContext &ctx, const QString &compCd, const QString &shopCd)
{
    PendingTask task;
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT TASKCD, TASKNM FROM VRN_TASK WHERE COMPCD = ? AND SHOPCD = ? AND ENDYN = 'N' ORDER BY TASKCD"),
        {compCd, shopCd});
    while (q->next()) {
        if (task.count++ == 0) {
            task.taskCd = q->value(0).toString();
            task.taskNm = q->value(1).toString();
        }
    }
    return task;
}

QStringList taskPrograms(ProcedureContext &ctx, const QString &compCd, const QString &shopCd, const QString &taskCd)
{
    return programIds(ctx, QStringLiteral(
        "SELECT PGMID FROM VRN_TASKPGM WHERE COMPCD = ? AND SHOPCD = ? AND TASKCD = ? ORDER BY SORTNO, PGMID"),
        {compCd, shopCd, taskCd});
}

// Kept per company, so the list is the same for all its shops.
QStringList alwaysAllowed(ProcedureContext &ctx, const QString &compCd)
{
    return programIds(ctx, QStringLiteral("SELECT PGMID FROM VRN_TASKEXPGM WHERE COMPCD = ? ORDER BY SORTNO, PGMID"),
                      {compCd});
}

// The answer has exactly one row, also when no task is pending: TASKCNT is then 0 and PGMID empty,
// but P_EXPGMID is still filled. The two lists use different separators: programs A and B go out
// as lines split by CR LF, the programs allowed in any case as "C,D".
ProcedureResult openChkTaskControl(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString shopCd = ctx.callShopParam(QStringLiteral("P_SHOPCD"));
    const PendingTask task = pendingTask(ctx, compCd, shopCd);
    // Computed here, not in SQL: the databases join rows into text differently.
    QString pgmIds;
    if (task.count > 0)
        pgmIds = taskPrograms(ctx, compCd, shopCd, task.taskCd).join(QStringLiteral("\r\n"));
    const QStringList always = alwaysAllowed(ctx, compCd);

    Table table;
    table.addColumn(QStringLiteral("TASKCNT"), QStringLiteral("integer"));
    table.addColumn(QStringLiteral("PGMID"));
    table.addColumn(QStringLiteral("TASKNM"));
    table.addRow({task.count, pgmIds, task.taskNm});

    ProcedureResult result;
    result.table = std::move(table);
    result.outParams.setValue(QStringLiteral("P_EXPGMID"), always.join(u','));
    return result;
}

// LEFTSECOND 0 means no limit; it is the answer when the shop has no closing time. The login date
// is checked even then.
ProcedureResult chkSaleDateTime(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString loginDt = ctx.requiredParam(QStringLiteral("P_LOGINDT"));
    const QString shopCd = ctx.callShopParam(QStringLiteral("P_SHOPCD"));
    const QDate saleDate = QDate::fromString(loginDt, QStringLiteral("yyyy-MM-dd"));
    if (!saleDate.isValid())
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_LOGINDT is not a date (yyyy-MM-dd)"));

    QString closeTm;
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT CLOSETM FROM VRN_SALETIME WHERE COMPCD = ? AND SHOPCD = ?"), {compCd, shopCd});
        if (q->next())
            closeTm = q->value(0).toString();
    }
    quint32 seconds = 0;
    if (closeTm.startsWith(u'+')) {
        // "+MM": a sale time of MM minutes from the check, for a demonstration.
        bool ok = false;
        // "+90" gives 90 * 60 = 5400 seconds, whatever the login date. The range of 1 to 1440
        // minutes keeps the result from being 0, which would mean no limit.
        const int minutes = closeTm.mid(1).toInt(&ok);
        if (!ok || minutes < 1 || minutes > 24 * 60)
            throw Exception(QStringLiteral("The sale time %1 of shop %2 is not +minutes").arg(closeTm, shopCd));
        seconds = quint32(minutes) * 60;
    } else if (!closeTm.isEmpty()) {
        const QTime closeTime = QTime::fromString(closeTm, QStringLiteral("HH:mm"));
        // A malformed time throws, since leaving seconds at 0 would lift the limit.
        if (!closeTime.isValid())
            throw Exception(QStringLiteral("The closing time %1 of shop %2 is not HH:mm").arg(closeTm, shopCd));
        // The closing time falls on the login date, not on today, so a login date of yesterday
        // counts as already closed.
        seconds = StartUpProcedures::saleSecondsLeft(QDateTime::currentDateTime(), QDateTime(saleDate, closeTime));
    }

    Table table;
    table.addColumn(QStringLiteral("LEFTSECOND"), QStringLiteral("integer"));
    table.addRow({qint64(seconds)});
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

} // namespace

// Takes the current time as an argument, so the result depends on nothing but its inputs. With
// closing at 21:00:00, 20:50:00 gives 600, and 21:00:00 or later gives the grace of 60.
quint32 StartUpProcedures::saleSecondsLeft(const QDateTime &now, const QDateTime &closing)
{
    if (closing <= now)
        return closedGraceSeconds;
    // Whole seconds only: with 400 ms to go this is 0.
    const qint64 left = now.secsTo(closing);
    // 0 would read as no limit at all.
    if (left < 1)
        return 1;
    // Capped before the cast, as a larger value would wrap around to a wrong, possibly tiny one.
    return quint32(std::min<qint64>(left, std::numeric_limits<quint32>::max()));
}

// The tests that need no database come first. IDs are compared with regard to case. A pending task
// without programs leaves only the start program and those allowed in any case.
bool StartUpProcedures::taskAllows(ProcedureContext &ctx, const QString &compCd, const QString &shopCd, const QString &pgmId)
{
    if (shopCd.isEmpty() || pgmId == QLatin1String(startProgram))
        return true;
    const PendingTask task = pendingTask(ctx, compCd, shopCd);
    if (task.count == 0)
        return true;
    // The second list is read only when the first does not hold the program.
    return taskPrograms(ctx, compCd, shopCd, task.taskCd).contains(pgmId) || alwaysAllowed(ctx, compCd).contains(pgmId);
}

void StartUpProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FMAIN.PROC_SAVE_CONLOG"), saveConLog);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"), openChkTaskControl);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_CHKSALEDATETIME"), chkSaleDateTime);
}

} // namespace vrn::appserver
