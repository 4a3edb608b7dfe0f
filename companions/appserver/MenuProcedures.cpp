/*
 * Implements three procedures on the menu and program tables: the menu a user may see, the list of
 * recently opened programs, and the recording of one such opening. registerAll() enters them in
 * the registry under their full names. The menu procedure loads entries, grants and buttons with
 * three queries into a MenuWalk, which then builds the visible rows in memory. The recent list is
 * ordered by a number that the saving procedure raises on each call.
 */
#include "MenuProcedures.h"

#include "Database.h"
#include "ProcedureRegistry.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace vrn::appserver {

// The order here is the order of the column pairs in the menu table. The first text names the
// column and is matched with BTNKEY; the second is the caption used when the program has none of
// its own. Both menuTable() and MenuWalk::row() loop over this array, so a changed entry reaches
// header and rows alike.
const MenuProcedures::CommandButton MenuProcedures::commandButtons[15] = {
    {"Open", "Open"},       {"New", "New"},         {"Save", "Save"},       {"Delete", "Delete"},
    {"Excel", "Excel"},     {"Print", "Print"},     {"Cfm", "Cfm"},         {"CfmC", "CfmC"},
    {"Init", "Init"},       {"ETC1", "BtnETC1"},    {"ETC2", "BtnETC2"},    {"ETC3", "BtnETC3"},
    {"ETC4", "BtnETC4"},    {"ETC5", "BtnETC5"},    {"Refresh", "Refresh"},
};

namespace {

const QString yes = QStringLiteral("Y");
const QString no = QStringLiteral("N");

// One row of the menu tree with what the catalogue says of its program.
struct MenuNode
{
    QString menuId;
    QString menuNm;
    QString useYn;
    // True when the entry names a program; otherwise it is a folder or a separator.
    bool isProgram = false;
    QString pgmId;
    QString pgmNm;
    QString pgmUseYn;
    QString autoOpenYn;
    QString pgmType;
    QString pgmKind;
    QString remark;
};

// Holds the whole menu of one company and menu kind, and picks the rows to show. The containers
// must be filled before walk() runs, which only reads them.
class MenuWalk
{
public:
    QList<MenuNode> nodes;
    // Parent's menu id to indexes into nodes, in display order. Top entries stand under the empty
    // string.
    QHash<QString, QList<int>> children;
    // Menu ids with a grant of their own; grants that come from a parent are worked out during the
    // walk.
    QSet<QString> granted;
    // Enabled command buttons of a program: menu key -> caption key.
    QHash<QString, QHash<QString, QString>> buttons;

    // The visible rows below parentId in pre-order. A grant covers the
    // granted entry's whole subtree; a folder without a grant of its own is
    // listed when something below it is, so no granted row loses its parent.
    void walk(const QString &parentId, int level, bool inherited, QList<QVariantList> &rows) const
    {
        // Bounds the recursion: entries at maxMenuLevel are still listed, but nothing below them
        // is.
        if (level > MenuProcedures::maxMenuLevel)
            return;
        for (const int index : children.value(parentId)) {
            const MenuNode &node = nodes.at(index);
            // A grant passes down only. With folder A granted, program B inside it is shown
            // without its own grant; with only B granted, A is shown for B's sake but A's other
            // entries stay hidden.
            const bool isGranted = inherited || granted.contains(node.menuId);
            // Programs and entries named "-" are leaves: they need a grant, their own or
            // inherited, and rows that name them as parent are not visited.
            if (node.isProgram || node.menuNm == QLatin1String("-")) {
                if (isGranted)
                    rows.append(row(node, level));
                continue;
            }
            // Collected apart, because the folder's row must come before its children, yet whether
            // it is shown is known only after they are walked.
            QList<QVariantList> inner;
            walk(node.menuId, level + 1, isGranted, inner);
            if (isGranted || !inner.isEmpty()) {
                rows.append(row(node, level));
                rows.append(inner);
            }
        }
    }

private:
    // Builds the values by position, in the column order of menuTable(): nine fixed ones, then
    // caption and Y/N flag per command button. A column added in one place must be added in the
    // other.
    QVariantList row(const MenuNode &node, int level) const
    {
        QVariantList values;
        values.reserve(9 + 2 * 15);
        if (node.isProgram) {
            // Both the menu entry and the program itself must be in use. Flags other than exactly
            // "Y", NULL included, count as no.
            const bool usable = node.useYn == yes && node.pgmUseYn == yes;
            // The entry's own name wins over the catalogue's. The first column carries the program
            // id here, but the menu id for folders and separators.
            values << node.pgmId << (node.menuNm.isEmpty() ? node.pgmNm : node.menuNm) << level << no
                   << (usable ? yes : no) << (node.autoOpenYn == yes ? yes : no) << node.pgmType << node.pgmKind
                   << node.remark;
        } else {
            values << node.menuId << node.menuNm << level << yes << (node.useYn == yes ? yes : no) << no << QString()
                   << QString() << QString();
        }
        const QHash<QString, QString> enabled = node.isProgram ? buttons.value(node.pgmId) : QHash<QString, QString>();
        for (const MenuProcedures::CommandButton &b : MenuProcedures::commandButtons) {
            const QString key = QLatin1String(b.menuKey);
            const auto it = enabled.constFind(key);
            const bool on = it != enabled.constEnd();
            // A button missing from the program's set gets its default caption and N. One that is
            // present with an empty caption keeps the default too, but gets Y: ETC1 then yields
            // BtnETC1 and Y.
            values << (on && !it->isEmpty() ? *it : QLatin1String(b.defaultCaption)) << (on ? yes : no);
        }
        return values;
    }
};

// The header for the rows of MenuWalk::row(). Each button adds two columns, such as Excel for the
// caption and ExcelYN for the flag, which makes 39 columns with the nine fixed ones.
Table menuTable()
{
    Table table;
    table.addColumn(QStringLiteral("PGMID"));
    table.addColumn(QStringLiteral("PGMNM"));
    table.addColumn(QStringLiteral("MENULEVEL"), QStringLiteral("integer"));
    for (const char *name : {"MENUYN", "USEYN", "AUTOOPENYN", "PGMTYPE", "PGMKIND", "REMARK"})
        table.addColumn(QLatin1String(name));
    for (const MenuProcedures::CommandButton &b : MenuProcedures::commandButtons) {
        table.addColumn(QLatin1String(b.menuKey));
        table.addColumn(QLatin1String(b.menuKey) + QStringLiteral("YN"));
    }
    return table;
}

// Reads entries, grants and buttons for the same company and menu kind, then walks the tree from
// its root. Each query sits in a block of its own, so its statement scope ends before the next
// query starts.
ProcedureResult openMenuList(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const std::optional<CallUser> user = ctx.callUser();
    // The code below dereferences user, so it relies on refuse() not returning.
    if (!user)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user is not known"));
    // The local variant sends no menu kind: it gets the menu of the user's kind.
    QString menuGb = ctx.param(QStringLiteral("P_MENUGB"));
    // P_MENUGB comes first, then P_PGMGB, then the user's own kind; an empty value counts as not
    // sent.
    if (menuGb.isEmpty())
        menuGb = ctx.param(QStringLiteral("P_PGMGB"));
    if (menuGb.isEmpty())
        menuGb = user->userGb;

    MenuWalk menu;
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT M.MENUID, M.PARENTID, M.PGMID, M.MENUNM, M.USEYN,"
            " P.PGMID, P.PGMNM, P.USEYN, P.AUTOOPENYN, P.PGMTYPE, P.PGMKIND, P.REMARK"
            " FROM VRN_MENU M LEFT JOIN VRN_PROGRAM P ON P.PGMID = M.PGMID"
            " WHERE M.COMPCD = ? AND M.MENUGB = ?"
            " ORDER BY M.PARENTID, M.SORTNO, M.MENUID"), {compCd, menuGb});
        while (q->next()) {
            MenuNode node;
            node.menuId = q->value(0).toString();
            node.pgmId = q->value(2).toString();
            node.menuNm = q->value(3).toString();
            node.useYn = q->value(4).toString();
            node.isProgram = !node.pgmId.isEmpty();
            // An entry for a program that left the catalogue is not offered.
            if (node.isProgram && q->value(5).isNull())
                continue;
            node.pgmNm = q->value(6).toString();
            node.pgmUseYn = q->value(7).toString();
            node.autoOpenYn = q->value(8).toString();
            node.pgmType = q->value(9).toString();
            node.pgmKind = q->value(10).toString();
            node.remark = q->value(11).toString();
            // The index is taken before the append below, so it is that of the node about to be
            // added. A NULL PARENTID reads as an empty string and thus lands among the top
            // entries. The query's SORTNO order carries over, as indexes are appended row by row.
            menu.children[q->value(1).toString()].append(int(menu.nodes.size()));
            menu.nodes.append(std::move(node));
        }
    }
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT MENUID FROM VRN_MENUAUTH WHERE COMPCD = ? AND MENUGB = ?"
            " AND ((AUTHGB = 'G' AND AUTHID = ?) OR (AUTHGB = 'U' AND AUTHID = ?))"),
            {compCd, menuGb, user->userGb, userId});
        // Grants to the user's group and to the user add up; an entry granted both ways is held
        // once.
        while (q->next())
            menu.granted.insert(q->value(0).toString());
    }
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT B.PGMID, B.BTNKEY, B.CAPTION FROM VRN_PGMBTN B"
            " WHERE B.PGMID IN (SELECT M.PGMID FROM VRN_MENU M WHERE M.COMPCD = ? AND M.MENUGB = ?)"),
            {compCd, menuGb});
        while (q->next())
            menu.buttons[q->value(0).toString()].insert(q->value(1).toString(), q->value(2).toString());
    }

    QList<QVariantList> rows;
    // The empty parent id selects the top entries, which get level 0 and inherit no grant.
    menu.walk(QString(), 0, false, rows);
    Table table = menuTable();
    for (const QVariantList &row : rows)
        table.addRow(row);
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

// Lists the user's programs of one P_PGMGB, last opened first. The inner join leaves out programs
// that are no longer in the catalogue.
ProcedureResult openRecentPgm(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const QString pgmGb = ctx.param(QStringLiteral("P_PGMGB"));
    Table table;
    table.addColumn(QStringLiteral("PGMID"));
    table.addColumn(QStringLiteral("PGMNM"));
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT R.PGMID, P.PGMNM FROM VRN_RECENTPGM R JOIN VRN_PROGRAM P ON P.PGMID = R.PGMID"
        " WHERE R.COMPCD = ? AND R.USERID = ? AND R.PGMGB = ?"
        " ORDER BY R.SEQNO DESC"), {compCd, userId, pgmGb});
    while (q->next())
        table.addRow({q->value(0).toString(), q->value(1).toString()});
    ProcedureResult result;
    result.table = std::move(table);
    return result;
}

// Keeps one row per company, user, P_PGMGB and program. Opening a program again moves its row to
// the front instead of adding another: with A at 1 and B at 2, reopening A gives it 3, and the
// list reads A, B.
ProcedureResult saveRecentPgm(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString userId = ctx.callUserParam(QStringLiteral("P_USERID"));
    const QString updateId = ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    const QString pgmGb = ctx.param(QStringLiteral("P_PGMGB"));
    if (pgmGb.size() > 1)
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_PGMGB is longer than 1 character"));
    const QString pgmId = ctx.textParam(QStringLiteral("P_PGMID"), 20);
    {
        // Checked before the write, so an id outside the catalogue is refused and leaves no row.
        const StatementScope q = ctx.database().query(QStringLiteral("SELECT 1 FROM VRN_PROGRAM WHERE PGMID = ?"), {pgmId});
        if (!q->next())
            ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Unknown program %1").arg(pgmId));
    }
    // An overlong address is cut to 64 characters, whereas an overlong P_PGMGB is refused.
    const QString updateIp = ctx.param(QStringLiteral("P_UPDATEIP")).left(64);
    // Local time of the server, stored for information; the list is not sorted by it. The next
    // SEQNO below is the maximum over all of the user's rows in the company, whatever their
    // P_PGMGB. Without rows MAX is NULL, and COALESCE makes the first number 1.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The order comes from a number of the user's own rather than the time,
    // so two programs opened within a second keep their order.
    ctx.database().query(QStringLiteral(
        "INSERT INTO VRN_RECENTPGM (COMPCD, USERID, PGMGB, PGMID, SEQNO, USEDT, UPDATEID, UPDATEIP)"
        " SELECT ?, ?, ?, ?, COALESCE(MAX(SEQNO), 0) + 1, ?, ?, ? FROM VRN_RECENTPGM WHERE COMPCD = ? AND USERID = ?"
        " ON CONFLICT (COMPCD, USERID, PGMGB, PGMID) DO UPDATE SET SEQNO = excluded.SEQNO, USEDT = excluded.USEDT,"
        " UPDATEID = excluded.UPDATEID, UPDATEIP = excluded.UPDATEIP"),
        {compCd, userId, pgmGb, pgmId, now, updateId, updateIp, compCd, userId});
    ProcedureResult result;
    result.value = 1;
    return result;
}

} // namespace

// The procedures are local to this source, so callers reach them only through the names given
// here.
void MenuProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), openMenuList);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_RECENTPGM"), openRecentPgm);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_SAVE_RECENTPGM"), saveRecentPgm);
}

} // namespace vrn::appserver
