/*
 * Four procedures list, add, edit and delete a user's saved grid layouts in the table
 * VRN_GRIDINFO, and registerAll() makes them reachable by name. Each takes company and user from
 * the call context and binds both in its statements on that table, so that a key sent by the
 * client reaches only the caller's own rows. Parameters and rows of P_DATA are checked before a
 * transaction begins; the quota alone is checked inside one. The code counts on refuse() not
 * returning. Layout numbers come from a second table, VRN_GRIDSEQ, which only saving touches.
 */
#include "GridInfoProcedures.h"

#include "DataParam.h"
#include "Database.h"
#include "ProcedureRegistry.h"

#include <Exception.h>

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>

#include <map>

namespace vrn::appserver {

namespace {

// These marks serve both the stored DEFAULTYN and the CHOICE column of the client's table. The SQL
// texts below spell 'N' out themselves, so a change here must be made there too.
const QString yes = QStringLiteral("Y");
const QString no = QStringLiteral("N");

// Local time without a zone. The fixed width, year first, makes the texts sort by time.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The result of the procedures that change data. They reach it only after their transaction call
// has returned; an exception on the way leaves without it.
ProcedureResult done()
{
    ProcedureResult r;
    r.value = 1;
    return r;
}

// Who calls and who writes: both must be the session's user.
struct Caller
{
    QString compCd;
    QString userId;
};

Caller caller(const ProcedureContext &ctx)
{
    return Caller{ctx.callCompany(), ctx.callUserParam(QStringLiteral("P_USERID"))};
}

// Taken once for each call, so that all rows one call changes carry the same time, even when the
// transaction takes longer than a second.
struct Writer
{
    QString updateId;
    QString updateIp;
    QString updateDt;
};

Writer writer(const ProcedureContext &ctx)
{
    // An address text that is too long is cut, not refused: of 70 characters the first 64 are
    // stored.
    return Writer{ctx.callUserParam(QStringLiteral("P_UPDATEID")), ctx.param(QStringLiteral("P_UPDATEIP")).left(64), now()};
}

// The rows of P_DATA with the columns the procedure reads.
Table dataParam(const ProcedureContext &ctx, const QStringList &columns)
{
    Table data;
    try {
        // Reading the parameter and decoding it share one try block, so that an Exception from
        // either reaches the client as MSG_PARAM and not as a general failure.
        data = DataParam::decode(ctx.requiredParam(QStringLiteral("P_DATA")));
    } catch (const Exception &e) {
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_DATA: %1").arg(e.message()));
    }
    // Checked once for the whole table, so that the row loops can read these columns by name. A
    // table with the columns but no rows passes, and the caller then changes nothing.
    for (const QString &c : columns) {
        if (data.columnIndex(c) < 0)
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_DATA has no column %1").arg(c));
    }
    return data;
}

// A layout that a row of P_DATA names.
struct LayoutKey
{
    QString pgmId;
    QString gridNm;
    qint64 seqNo = 0;
};

// Turns one row into a key, or refuses the whole call. Messages count rows from 1, so row 0 is
// reported as "Row 1".
LayoutKey keyOf(const ProcedureContext &ctx, const Table &data, int row)
{
    LayoutKey key{data.value(row, QStringLiteral("PGMID")).toString(), data.value(row, QStringLiteral("GRIDNM")).toString()};
    // A client dataset may carry the number as text.
    bool ok = false;
    // Going through text takes both forms: the number 7 and the text "7" give 7, while an empty
    // value or "7a" leaves ok false.
    key.seqNo = data.value(row, QStringLiteral("SEQNO")).toString().toLongLong(&ok);
    if (!ok || key.pgmId.isEmpty() || key.gridNm.isEmpty())
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA names no layout").arg(row + 1));
    return key;
}

// Counted after the grid's counter is taken: on SQLite the write lock is
// held then, so that saves at once see each other's layouts.
void checkQuota(ProcedureContext &ctx, const Caller &c, qint64 contentSize)
{
    // SUM over no rows is NULL, so COALESCE gives a user without layouts a plain 0.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(LENGTH(GRIDCONTENT)), 0) FROM VRN_GRIDINFO WHERE COMPCD = ? AND USERID = ?"),
        {c.compCd, c.userId});
    // A COUNT without GROUP BY yields one row even for an empty table, so a missing row means a
    // failure and not "no layouts".
    if (!q->next())
        throw Exception(QStringLiteral("The layouts of the user cannot be counted"));
    // The new layout is not in the count yet: with 199 kept the save goes on and makes 200, with
    // 200 kept it is refused.
    if (q->value(0).toLongLong() >= GridInfoProcedures::maxLayoutsPerUser)
        ctx.refuse(QStringLiteral("MSG_QUOTA"),
                   QStringLiteral("The user keeps %1 grid layouts, the most allowed; delete some first").arg(GridInfoProcedures::maxLayoutsPerUser));
    // The limit itself may be reached. It is 16777216 characters: with 16000000 kept, a text of
    // 777216 still fits and one of 777217 is refused.
    if (q->value(1).toLongLong() + contentSize > GridInfoProcedures::maxContentPerUser)
        ctx.refuse(QStringLiteral("MSG_QUOTA"), QStringLiteral("The user's grid layouts would hold more than %1 characters; delete some first")
                                                    .arg(GridInfoProcedures::maxContentPerUser));
}

// Answers in two forms: with P_SEQNO the text of that one layout, without it the list of the
// grid's layouts. The list leaves GRIDCONTENT out, since each text may have a million characters.
ProcedureResult openGridInfo(ProcedureContext &ctx)
{
    const Caller c = caller(ctx);
    const QString pgmId = ctx.textParam(QStringLiteral("P_PGMID"), GridInfoProcedures::keyLength);
    const QString gridNm = ctx.textParam(QStringLiteral("P_GRIDNM"), GridInfoProcedures::keyLength);
    Table table;
    ProcedureResult result;
    if (!ctx.param(QStringLiteral("P_SEQNO")).isEmpty()) {
        const qint64 seqNo = ctx.wholeNumberParam(QStringLiteral("P_SEQNO"), 1);
        table.addColumn(QStringLiteral("GRIDCONTENT"));
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT GRIDCONTENT FROM VRN_GRIDINFO WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ? AND SEQNO = ?"),
            {c.compCd, c.userId, pgmId, gridNm, seqNo});
        // A layout that no longer exists gives a table with its column and no row, not a refusal.
        if (q->next())
            table.addRow({q->value(0).toString()});
        result.table = std::move(table);
        return result;
    }
    // CHOICE is not stored: each row starts with N, and deleteGridInfo() removes the rows that
    // come back with Y.
    table.addColumn(QStringLiteral("CHOICE"));
    table.addColumn(QStringLiteral("SEQNO"), QStringLiteral("integer"));
    for (const char *name : {"GRIDALIAS", "DEFAULTYN", "PGMID", "GRIDNM"})
        table.addColumn(QLatin1String(name));
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT SEQNO, GRIDALIAS, DEFAULTYN, PGMID, GRIDNM FROM VRN_GRIDINFO"
        " WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ? ORDER BY SEQNO"),
        {c.compCd, c.userId, pgmId, gridNm});
    while (q->next()) {
        // The values must keep the order of the columns added above. CHOICE comes first and is not
        // from the query, so query column 0 (SEQNO) lands in table column 1.
        table.addRow({no, q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                      q->value(4).toString()});
    }
    result.table = std::move(table);
    return result;
}

// Adds a new layout each time and overwrites none, even when the alias is already in use.
ProcedureResult saveGridInfo(ProcedureContext &ctx)
{
    // The two saving procedures ask for disk room first. Deleting does not, so a user can still
    // remove layouts when room is short.
    ctx.requireDiskRoom();
    const Caller c = caller(ctx);
    const QString pgmId = ctx.textParam(QStringLiteral("P_PGMID"), GridInfoProcedures::keyLength);
    const QString gridNm = ctx.textParam(QStringLiteral("P_GRIDNM"), GridInfoProcedures::keyLength);
    const QString alias = ctx.textParam(QStringLiteral("P_GRIDALIAS"), GridInfoProcedures::aliasLength);
    const QString content = ctx.param(QStringLiteral("P_GRIDCONTENT"));
    if (content.size() > GridInfoProcedures::contentLength) {
        ctx.refuse(QStringLiteral("MSG_PARAM"),
                   QStringLiteral("Parameter P_GRIDCONTENT is longer than %1 characters").arg(GridInfoProcedures::contentLength));
    }
    const Writer w = writer(ctx);
    // Numbers come from the grid's counter and are never given again: a
    // session that still lists a deleted layout must not reach a new one
    // under its number. A grid without a counter yet (layouts saved before
    // there were counters) starts from its highest number. The counter's
    // row is locked by the update until the layout is added, so that saves
    // at once take numbers one after the other.
    Database::inTransaction(ctx.database().connection(), [&] {
        const QList<QVariant> grid{c.compCd, c.userId, pgmId, gridNm};
        // The eight placeholders are the grid's key twice, for the new row and for the search,
        // hence grid + grid. With layouts up to 7 and no counter, the row starts at 7 and the
        // update below makes 8; a grid without layouts starts at 0 and gets 1. An existing counter
        // is left alone. The WHERE also keeps SQLite from reading ON as a join condition.
        ctx.database().query(QStringLiteral(
            "INSERT INTO VRN_GRIDSEQ (COMPCD, USERID, PGMID, GRIDNM, LASTSEQNO)"
            " SELECT ?, ?, ?, ?, COALESCE(MAX(SEQNO), 0) FROM VRN_GRIDINFO"
            " WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ?"
            " ON CONFLICT (COMPCD, USERID, PGMID, GRIDNM) DO NOTHING"),
            grid + grid);
        ctx.database().query(QStringLiteral(
            "UPDATE VRN_GRIDSEQ SET LASTSEQNO = LASTSEQNO + 1"
            " WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ?"), grid);
        // The inner block ends the reading statement before the quota query and the insert run.
        qint64 seqNo = 0;
        {
            const StatementScope q = ctx.database().query(QStringLiteral(
                "SELECT LASTSEQNO FROM VRN_GRIDSEQ WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ?"), grid);
            if (!q->next())
                throw Exception(QStringLiteral("The layout counter of grid %1 is missing").arg(gridNm));
            seqNo = q->value(0).toLongLong();
        }
        checkQuota(ctx, c, content.size());
        // A new layout starts without the default mark, so it cannot disturb the grid's present
        // default; saveEditingGridInfo() sets the mark.
        ctx.database().query(QStringLiteral(
            "INSERT INTO VRN_GRIDINFO (COMPCD, USERID, PGMID, GRIDNM, SEQNO, GRIDALIAS, DEFAULTYN, GRIDCONTENT,"
            " UPDATEID, UPDATEIP, UPDATEDT) VALUES (?, ?, ?, ?, ?, ?, 'N', ?, ?, ?, ?)"),
            {c.compCd, c.userId, pgmId, gridNm, seqNo, alias, content, w.updateId, w.updateIp, w.updateDt});
    });
    return done();
}

// Works in two passes: all rows are checked and collected first, then written in one transaction.
// A bad fifth row thus refuses the call before the first is written.
ProcedureResult saveEditingGridInfo(ProcedureContext &ctx)
{
    ctx.requireDiskRoom();
    const Caller c = caller(ctx);
    const Table data = dataParam(ctx, {QStringLiteral("PGMID"), QStringLiteral("GRIDNM"), QStringLiteral("SEQNO"),
                                       QStringLiteral("GRIDALIAS"), QStringLiteral("DEFAULTYN")});
    const Writer w = writer(ctx);

    struct Edit
    {
        LayoutKey key;
        QString alias;
        bool isDefault = false;
    };
    QList<Edit> edits;
    // Counts the default marks for each pair of PGMID and GRIDNM. A sorted map gives every call
    // the same locking order below: two calls that both need grids A and B each lock A first, so
    // neither holds what the other waits for.
    std::map<std::pair<QString, QString>, int> defaultsOfGrid;
    for (int row = 0; row < data.rowCount(); ++row) {
        Edit e{keyOf(ctx, data, row), data.value(row, QStringLiteral("GRIDALIAS")).toString()};
        if (e.alias.isEmpty() || e.alias.size() > GridInfoProcedures::aliasLength) {
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA has no alias or one longer than %2 characters")
                                                        .arg(row + 1).arg(GridInfoProcedures::aliasLength));
        }
        const QString defaultYn = data.value(row, QStringLiteral("DEFAULTYN")).toString();
        if (defaultYn != yes && defaultYn != no)
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA has DEFAULTYN other than Y or N").arg(row + 1));
        e.isDefault = defaultYn == yes;
        // The count rises only for rows marked Y, so grids without a new default get no entry and
        // no lock. Two Y rows for one grid bring it to 2 and are refused; one Y in each of two
        // grids is fine.
        if (e.isDefault && ++defaultsOfGrid[{e.key.pgmId, e.key.gridNm}] > 1) {
            ctx.refuse(QStringLiteral("MSG_PARAM"),
                       QStringLiteral("P_DATA marks more than one default layout of grid %1").arg(e.key.gridNm.left(GridInfoProcedures::keyLength)));
        }
        edits.append(std::move(e));
    }

    Database::inTransaction(ctx.database().connection(), [&] {
        // Where writers do not wait for each other (PostgreSQL), two calls
        // could each clear the old mark without seeing the other's new one:
        // the grids that get a default are locked first, in one order, so
        // that the later call sees the earlier one's mark and clears it.
        if (!ctx.database().isSqlite()) {
            for (const auto &[grid, count] : defaultsOfGrid) {
                ctx.database().query(QStringLiteral(
                    "SELECT SEQNO FROM VRN_GRIDINFO WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ? FOR UPDATE"),
                    {c.compCd, c.userId, grid.first, grid.second});
            }
        }
        for (const Edit &e : edits) {
            // A new default takes the mark from the grid's other layouts,
            // also from those that P_DATA does not list.
            if (e.isDefault) {
                // With layouts 1 (default), 2 and 3 and a row marking 2, layout 1 loses its mark
                // here and 2 gets it below. Layout 3 is already N, so the last condition spares it
                // a new writer and time.
                ctx.database().query(QStringLiteral(
                    "UPDATE VRN_GRIDINFO SET DEFAULTYN = 'N', UPDATEID = ?, UPDATEIP = ?, UPDATEDT = ?"
                    " WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ? AND SEQNO <> ? AND DEFAULTYN <> 'N'"),
                    {w.updateId, w.updateIp, w.updateDt, c.compCd, c.userId, e.key.pgmId, e.key.gridNm, e.key.seqNo});
            }
            // The layout's text stays as it is. A row with N takes the mark from its own layout,
            // so a grid may end with no default.
            ctx.database().query(QStringLiteral(
                "UPDATE VRN_GRIDINFO SET GRIDALIAS = ?, DEFAULTYN = ?, UPDATEID = ?, UPDATEIP = ?, UPDATEDT = ?"
                " WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ? AND SEQNO = ?"),
                {e.alias, e.isDefault ? yes : no, w.updateId, w.updateIp, w.updateDt, c.compCd, c.userId, e.key.pgmId,
                 e.key.gridNm, e.key.seqNo});
        }
    });
    return done();
}

ProcedureResult deleteGridInfo(ProcedureContext &ctx)
{
    const Caller c = caller(ctx);
    const Table data = dataParam(ctx, {QStringLiteral("CHOICE"), QStringLiteral("PGMID"), QStringLiteral("GRIDNM"),
                                       QStringLiteral("SEQNO")});
    // The value is not stored, as a deleted row keeps no writer; the call is made for its check of
    // the user.
    ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    QList<LayoutKey> chosen;
    for (int row = 0; row < data.rowCount(); ++row) {
        // Only chosen rows are turned into keys, so a row without Y may lack a valid number and
        // the call still goes through.
        if (data.value(row, QStringLiteral("CHOICE")).toString() == yes)
            chosen.append(keyOf(ctx, data, row));
    }
    Database::inTransaction(ctx.database().connection(), [&] {
        for (const LayoutKey &key : chosen) {
            // A key that matches no layout deletes nothing and is no error. The grid's counter
            // stays, which keeps the number from being given again.
            ctx.database().query(QStringLiteral(
                "DELETE FROM VRN_GRIDINFO WHERE COMPCD = ? AND USERID = ? AND PGMID = ? AND GRIDNM = ? AND SEQNO = ?"),
                {c.compCd, c.userId, key.pgmId, key.gridNm, key.seqNo});
        }
    });
    return done();
}

} // namespace

// The functions above are local to this source, so these names are the only way to them; a changed
// name cuts off the clients that call it.
void GridInfoProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_GRIDINFO"), openGridInfo);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_SAVE_GRIDINFO"), saveGridInfo);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_SAVE_EDITINGGRIDINFO"), saveEditingGridInfo);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_DELETE_GRIDINFO"), deleteGridInfo);
}

} // namespace vrn::appserver
