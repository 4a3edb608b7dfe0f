/*
 * Keeps each user's bookmarks, programs and one level of folders, as numbered rows of
 * VRN_BOOKMARK. Both open procedures read them through storedBookmarks. saveBookmark appends one
 * program, while saveBookConf has sentBookmarks decode and check a whole list and then replaces
 * the user's rows in one transaction. Both saves ask visibleToUser before a new program is let in.
 * The order of SEQNO carries meaning: a folder's programs follow it directly.
 */
#include "BookmarkProcedures.h"

#include "DataParam.h"
#include "Database.h"
#include "MenuProcedures.h"
#include "ProcedureRegistry.h"

#include <Exception.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace vrn::appserver {

namespace {

const QString yes = QStringLiteral("Y");
const QString no = QStringLiteral("N");
const QString root = QStringLiteral("ROOT");
constexpr int pgmIdLength = 20;
// Bounds the retries of saveBookmark when other adds keep taking its number.
constexpr int saveAttempts = 64;

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The answer of both saves: the value 1 and no table.
ProcedureResult done()
{
    ProcedureResult r;
    r.value = 1;
    return r;
}

// Whether the program stands in a menu of the company that is granted to
// the user: its entry or a folder above it granted to his kind or to him,
// its folders reaching the top within the levels the menu lists, and the
// program still in the catalogue.
bool visibleToUser(ProcedureContext &ctx, const QString &compCd, const QString &userId, const QString &userGb,
                   const QString &pgmId)
{
    // UP starts at every menu entry of the program and climbs by PARENTID, carrying the first
    // entry as STARTID so that climbs from different entries stay apart. The limit on DEPTH also
    // ends the climb if folders form a loop. The outer SELECT wants a climb that reached an empty
    // PARENTID and has a grant at any of its steps: for a program in folder B inside folder A, a
    // grant on A is enough. The values are bound by position, so their order must follow the
    // question marks.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "WITH RECURSIVE UP (MENUGB, STARTID, MENUID, PARENTID, DEPTH) AS ("
        " SELECT M.MENUGB, M.MENUID, M.MENUID, M.PARENTID, 0 FROM VRN_MENU M"
        " JOIN VRN_PROGRAM P ON P.PGMID = M.PGMID WHERE M.COMPCD = ? AND M.PGMID = ?"
        " UNION ALL"
        " SELECT M.MENUGB, U.STARTID, M.MENUID, M.PARENTID, U.DEPTH + 1 FROM UP U JOIN VRN_MENU M"
        " ON M.COMPCD = ? AND M.MENUGB = U.MENUGB AND M.MENUID = U.PARENTID"
        " WHERE U.PARENTID <> '' AND U.DEPTH < ?)"
        " SELECT 1 FROM UP T WHERE T.PARENTID = '' AND EXISTS ("
        " SELECT 1 FROM UP G JOIN VRN_MENUAUTH A ON A.COMPCD = ? AND A.MENUGB = G.MENUGB AND A.MENUID = G.MENUID"
        " WHERE G.MENUGB = T.MENUGB AND G.STARTID = T.STARTID"
        " AND ((A.AUTHGB = 'G' AND A.AUTHID = ?) OR (A.AUTHGB = 'U' AND A.AUTHID = ?)))"),
        {compCd, pgmId, compCd, MenuProcedures::maxMenuLevel, compCd, userGb, userId});
    return q->next();
}

CallUser knownUser(ProcedureContext &ctx)
{
    const std::optional<CallUser> user = ctx.callUser();
    // refuse has to leave by an exception, because the optional is dereferenced right after it.
    if (!user)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user is not known"));
    return *user;
}

// The fields stand in the order of the columns that storedBookmarks selects, which fills them by
// position; change both together.
struct StoredBookmark
{
    qint64 seqNo = 0;
    QString menuYn;
    int menuLevel = 0;
    QString pgmId;
    QString pgmNm;
    QString pgmKind;
    QString upPgmId;
};

// The user's rows in their order; programs take their names from the
// catalogue, and a program that left it is not listed.
QList<StoredBookmark> storedBookmarks(ProcedureContext &ctx, const QString &compCd, const QString &userId)
{
    // The join passes over folders, so their columns from P are null, and the WHERE keeps them by
    // MENUYN while dropping programs without a catalogue entry. A folder therefore takes its name
    // from the bookmark and has an empty PGMKIND.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT B.SEQNO, B.MENUYN, B.MENULEVEL, B.PGMID, CASE WHEN B.MENUYN = 'Y' THEN B.PGMNM ELSE P.PGMNM END,"
        " COALESCE(P.PGMKIND, ''), B.UPPGMID"
        " FROM VRN_BOOKMARK B LEFT JOIN VRN_PROGRAM P ON B.MENUYN <> 'Y' AND P.PGMID = B.PGMID"
        " WHERE B.COMPCD = ? AND B.USERID = ? AND (B.MENUYN = 'Y' OR P.PGMID IS NOT NULL)"
        " ORDER BY B.SEQNO"),
        {compCd, userId});
    QList<StoredBookmark> rows;
    while (q->next()) {
        rows.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toInt(), q->value(3).toString(),
                     q->value(4).toString(), q->value(5).toString(), q->value(6).toString()});
    }
    return rows;
}

ProcedureResult openBookmark(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    Table table;
    table.addColumn(QStringLiteral("PGMID"));
    table.addColumn(QStringLiteral("PGMNM"));
    table.addColumn(QStringLiteral("MENULEVEL"), QStringLiteral("integer"));
    table.addColumn(QStringLiteral("MENUYN"));
    // This table has no UPPGMID: a row of level 2 belongs to the folder listed last before it, so
    // the order of the rows must be kept.
    for (const StoredBookmark &b : storedBookmarks(ctx, compCd, userId))
        table.addRow({b.pgmId, b.pgmNm, b.menuLevel, b.menuYn});
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

ProcedureResult openBookConf(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    Table table;
    table.addColumn(QStringLiteral("SEQNO"), QStringLiteral("integer"));
    table.addColumn(QStringLiteral("MENUYN"));
    table.addColumn(QStringLiteral("MENULEVEL"), QStringLiteral("integer"));
    for (const char *name : {"PGMID", "PGMNM", "PGMKIND", "UPPGMID"})
        table.addColumn(QLatin1String(name));
    table.addColumn(QStringLiteral("SORTORD"), QStringLiteral("integer"));
    // Counts the listed rows from 1 without gaps, which SEQNO does not promise: if the program at
    // SEQNO 3 has left the catalogue, rows 1, 2 and 4 get SORTORD 1, 2 and 3.
    int sortOrd = 0;
    for (const StoredBookmark &b : storedBookmarks(ctx, compCd, userId))
        table.addRow({b.seqNo, b.menuYn, b.menuLevel, b.pgmId, b.pgmNm, b.pgmKind, b.upPgmId, ++sortOrd});
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

// Adds the program at the end of the top level. A program is bookmarked
// once: a second time is refused (MSG_DUP), so the user learns that it is
// there already.
ProcedureResult saveBookmark(ProcedureContext &ctx)
{
    ctx.requireDiskRoom();
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const QString updateId = ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    // A longer address is cut to 64 characters, not refused.
    const QString updateIp = ctx.param(QStringLiteral("P_UPDATEIP")).left(64);
    const QString pgmId = ctx.textParam(QStringLiteral("P_PGMID"), pgmIdLength);
    // A single add goes to the top level only; a program gets into a folder when saveBookConf
    // saves the whole list.
    if (ctx.param(QStringLiteral("P_UPPGMID")) != root)
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_UPPGMID must be ROOT"));
    const CallUser user = knownUser(ctx);
    if (!visibleToUser(ctx, compCd, userId, user.userGb, pgmId))
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("Program %1 is not in the user's menu").arg(pgmId));

    const auto bookmarked = [&] {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT 1 FROM VRN_BOOKMARK WHERE COMPCD = ? AND USERID = ? AND PGMID = ?"), {compCd, userId, pgmId});
        return q->next();
    };
    const QString updateDt = now();
    // The INSERT works out its own number: after SEQNO 1, 2 and 5 it takes 6. For a user without
    // bookmarks MAX is null and COALESCE makes it 0, so the first one gets 1; an aggregate without
    // GROUP BY yields a row even then.
    for (int attempt = 0; attempt < saveAttempts; ++attempt) {
        // Asked again on each attempt, because the add that won the number may have been for the
        // same program; that must end as MSG_DUP and not in a second row.
        if (bookmarked())
            ctx.refuse(QStringLiteral("MSG_DUP"), QStringLiteral("Program %1 is bookmarked already").arg(pgmId));
        // Two adds at once may take the same number; the later adds nothing
        // and tries again.
        const StatementScope q = ctx.database().query(QStringLiteral(
            "INSERT INTO VRN_BOOKMARK (COMPCD, USERID, SEQNO, PGMID, PGMNM, MENUYN, MENULEVEL, UPPGMID,"
            " UPDATEID, UPDATEIP, UPDATEDT)"
            " SELECT ?, ?, COALESCE(MAX(SEQNO), 0) + 1, ?, '', 'N', 1, 'ROOT', ?, ?, ? FROM VRN_BOOKMARK"
            " WHERE COMPCD = ? AND USERID = ?"
            " ON CONFLICT DO NOTHING"),
            {compCd, userId, pgmId, updateId, updateIp, updateDt, compCd, userId});
        // No row added means that ON CONFLICT dropped the insert; the next attempt reads the
        // highest SEQNO afresh.
        if (q->numRowsAffected() > 0)
            return done();
    }
    // A plain exception and not a refusal, since no parameter of the call is at fault.
    throw Exception(QStringLiteral("No free bookmark number after %1 attempts").arg(saveAttempts));
}

// One row of P_DATA while it is checked. row is its place as sent, counted from 1 and kept through
// the sorting, so that a refusal names the row the sender knows. menuLevel is worked out from the
// parent and not read from the data.
struct SentBookmark
{
    int row = 0;
    qint64 sortOrd = 0;
    bool folder = false;
    QString pgmId;
    QString pgmNm;
    QString upPgmId;
    int menuLevel = 1;
};

QString cell(const Table &data, int row, const char *column)
{
    return data.value(row, QLatin1String(column)).toString();
}

// The rows of P_DATA in the order of SORTORD, each program in the folder
// read last before it or at the top level.
QList<SentBookmark> sentBookmarks(const ProcedureContext &ctx)
{
    Table data;
    // An Exception from decoding is turned into a MSG_PARAM refusal, so the caller learns which
    // parameter was wrong.
    try {
        data = DataParam::decode(ctx.requiredParam(QStringLiteral("P_DATA")), BookmarkProcedures::maxRows);
    } catch (const Exception &e) {
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_DATA: %1").arg(e.message()));
    }
    // Checked once for the whole table, so that the loops below can read the cells by name.
    for (const char *column : {"MENUYN", "PGMID", "PGMNM", "UPPGMID", "SORTORD"}) {
        if (data.columnIndex(QLatin1String(column)) < 0)
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_DATA has no column %1").arg(QLatin1String(column)));
    }

    QList<SentBookmark> rows;
    for (int row = 0; row < data.rowCount(); ++row) {
        SentBookmark b;
        b.row = row + 1;
        bool ok = false;
        b.sortOrd = cell(data, row, "SORTORD").toLongLong(&ok);
        if (!ok)
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA has no SORTORD").arg(b.row));
        b.folder = cell(data, row, "MENUYN") == yes;
        b.pgmId = cell(data, row, "PGMID");
        b.pgmNm = cell(data, row, "PGMNM");
        b.upPgmId = cell(data, row, "UPPGMID");
        rows.append(std::move(b));
    }
    // Stable, so rows with an equal SORTORD keep the order in which they were sent: 2, 1, 2 puts
    // the second row first, then the first and the third.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SentBookmark &a, const SentBookmark &b) { return a.sortOrd < b.sortOrd; });

    // M and 3 to 19 digits, at most the 20 characters of pgmIdLength: M001 passes, M01 does not.
    static const QRegularExpression folderId(QStringLiteral("^M[0-9]{3,19}$"));
    QSet<QString> ids;
    // The folder whose programs may follow at this point. It is empty before the first folder and
    // again after a program at the top level, so a folder's programs must stand together right
    // below it. With M001, a program in M001, one in ROOT and another in M001, the last is
    // refused.
    QString openFolder;
    for (SentBookmark &b : rows) {
        if (b.pgmId.isEmpty() || b.pgmId.size() > pgmIdLength)
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA has no PGMID or a too long one").arg(b.row));
        // One set serves folders and programs, so an id cannot stand in the list once as each.
        if (ids.contains(b.pgmId))
            ctx.refuse(QStringLiteral("MSG_DUP"), QStringLiteral("P_DATA lists %1 twice").arg(b.pgmId));
        ids.insert(b.pgmId);
        if (b.folder) {
            if (!folderId.match(b.pgmId).hasMatch())
                ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA is a folder without a folder id").arg(b.row));
            if (b.upPgmId != root)
                ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA is a folder below the top level").arg(b.row));
            if (b.pgmNm.size() > BookmarkProcedures::nameLength) {
                ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Row %1 of P_DATA has a folder name longer than %2 characters")
                                                            .arg(b.row).arg(BookmarkProcedures::nameLength));
            }
            openFolder = b.pgmId;
            continue;
        }
        // The name sent for a program is not stored, because storedBookmarks takes it from the
        // catalogue.
        b.pgmNm.clear();
        if (b.upPgmId == root) {
            openFolder.clear();
        } else if (!openFolder.isEmpty() && b.upPgmId == openFolder) {
            b.menuLevel = 2;
        } else {
            // The parent id is cut for the message, as its length has not been checked the way
            // that of PGMID has.
            ctx.refuse(QStringLiteral("MSG_PARAM"),
                       QStringLiteral("Row %1 of P_DATA does not follow its folder %2").arg(b.row).arg(b.upPgmId.left(pgmIdLength)));
        }
    }
    return rows;
}

// Replaces the user's rows by those sent, numbered in their order. A program
// that is not bookmarked yet must be one the user's menu shows.
ProcedureResult saveBookConf(ProcedureContext &ctx)
{
    ctx.requireDiskRoom();
    const QString compCd = ctx.callCompany();
    // The owner of the rows comes from P_UPDATEID here, not from P_USERID as in saveBookmark, and
    // is also written as UPDATEID.
    const QString userId = ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    const QString updateIp = ctx.param(QStringLiteral("P_UPDATEIP")).left(64);
    const QList<SentBookmark> rows = sentBookmarks(ctx);
    const CallUser user = knownUser(ctx);

    // Programs bookmarked already skip the menu check, so a user can still rearrange the list
    // after one of them has left the menu. They must be read before the transaction below deletes
    // them.
    QSet<QString> bookmarked;
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT PGMID FROM VRN_BOOKMARK WHERE COMPCD = ? AND USERID = ? AND MENUYN <> 'Y'"), {compCd, userId});
        while (q->next())
            bookmarked.insert(q->value(0).toString());
    }
    // The whole list is checked before anything is deleted, so a refusal leaves the stored
    // bookmarks as they were. visibleToUser costs a query and is therefore asked last, for new
    // programs only.
    for (const SentBookmark &b : rows) {
        if (!b.folder && !bookmarked.contains(b.pgmId) && !visibleToUser(ctx, compCd, userId, user.userGb, b.pgmId))
            ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("Program %1 is not in the user's menu").arg(b.pgmId));
    }

    // Taken once, so that all rows of one save carry the same time.
    const QString updateDt = now();
    // The DELETE and the INSERTs belong together: without the transaction, a failure halfway would
    // cost the user the old rows. This needs the queries inside to run on the same connection that
    // is passed here. If the list is empty, only the DELETE takes effect.
    Database::inTransaction(ctx.database().connection(), [&] {
        ctx.database().query(QStringLiteral("DELETE FROM VRN_BOOKMARK WHERE COMPCD = ? AND USERID = ?"), {compCd, userId});
        // The old rows are gone by now, so numbering starts again at 1 and closes any gaps.
        qint64 seqNo = 0;
        for (const SentBookmark &b : rows) {
            ctx.database().query(QStringLiteral(
                "INSERT INTO VRN_BOOKMARK (COMPCD, USERID, SEQNO, PGMID, PGMNM, MENUYN, MENULEVEL, UPPGMID,"
                " UPDATEID, UPDATEIP, UPDATEDT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {compCd, userId, ++seqNo, b.pgmId, b.pgmNm, b.folder ? yes : no, b.menuLevel, b.upPgmId, userId,
                 updateIp, updateDt});
        }
    });
    return done();
}

} // namespace

void BookmarkProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKMARK"), openBookmark);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKMARK"), saveBookmark);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKCONF"), openBookConf);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKCONF"), saveBookConf);
}

// Writes straight to the given connection without the checks of the save procedures, so the list
// below has to keep their rules itself: a folder stands at ROOT, and its programs come directly
// after it.
void BookmarkProcedures::seedDemo(QSqlDatabase &db)
{
    // A null folderNm marks a program; its name column is left without a name.
    struct DemoBookmark
    {
        const char *pgmId;
        const char *folderNm;
        const char *upPgmId;
    };
    // Folders carry their name; programs take theirs from the catalogue.
    const DemoBookmark bookmarks[] = {
        {"M001", "매출 업무", "ROOT"}, {"PS02010", nullptr, "M001"}, {"PS05165", nullptr, "M001"},
        {"M004", "알림", "ROOT"},     {"SY03030", nullptr, "M004"}, {"SY03070", nullptr, "M004"},
        {"PS05190", nullptr, "ROOT"},
    };
    const std::pair<const char *, const char *> users[] = {
        {"10", "CASHIER1"}, {"10", "CASHIER2"}, {"10", "CASHIER3"}, {"10", "TESTER"},
        {"10", "ADMIN"},    {"11", "CASHIER1"}, {"11", "ADMIN"},
    };
    const QString updateDt = now();
    for (const auto &[compCd, userId] : users) {
        // The demo of an older database that is seeded again leaves the
        // bookmarks its users have.
        QSqlQuery has = Database::exec(db, QStringLiteral("SELECT 1 FROM VRN_BOOKMARK WHERE COMPCD = ? AND USERID = ?"),
                                       {QLatin1String(compCd), QLatin1String(userId)});
        if (has.next())
            continue;
        // Starts anew for each user, so the rows are numbered from 1 in the order of the list.
        int seqNo = 0;
        for (const DemoBookmark &b : bookmarks) {
            const bool folder = b.folderNm != nullptr;
            const QString upPgmId = QLatin1String(b.upPgmId);
            // The level follows from the parent alone, 1 below ROOT and 2 below a folder, as
            // sentBookmarks works it out.
            Database::exec(db, QStringLiteral(
                "INSERT INTO VRN_BOOKMARK (COMPCD, USERID, SEQNO, PGMID, PGMNM, MENUYN, MENULEVEL, UPPGMID, UPDATEID,"
                " UPDATEDT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QLatin1String(compCd), QLatin1String(userId), ++seqNo, QLatin1String(b.pgmId),
                 folder ? QString::fromUtf8(b.folderNm) : QString(), folder ? yes : no, upPgmId == root ? 1 : 2,
                 upPgmId, QLatin1String(userId), updateDt});
        }
    }
}

} // namespace vrn::appserver
