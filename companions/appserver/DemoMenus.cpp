/*
 * Turns constant tables of programs and menu trees into database rows. A program's buttons are
 * unpacked from one string into a row per key, and a tree is flattened into rows that carry their
 * parent's id and a running sort number. Companies 10 and 11 receive the same trees, followed by
 * grants on top-level folders and a short usage history for one user. The INSERTs neither look for
 * existing rows nor open a transaction, so the caller has to begin with empty tables and supply
 * the transaction.
 */
#include "DemoMenus.h"

#include "Database.h"
#include "MenuProcedures.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace vrn::appserver {

namespace {

struct DemoProgram
{
    const char *pgmId;
    const char *pgmNm;
    const char *pgmType;
    const char *pgmKind;
    const char *autoOpenYn;
    const char *remark;
    // The menu keys of the enabled command buttons, blank-separated; "*" for
    // all. KEY=CAPTION gives the button a caption key of its own.
    const char *buttons;
};

// PGMTYPE: M start screen, S search, Q query and entry, N notice list, T test.
// PGMKIND numbers the program's picture: 1 system, 2 sales, 3 stock, 4 notices, 5 development.
const DemoProgram programs[] = {
    {"SY01010", "시작 화면", "M", "1", "N", "메시지, 알람과 공지사항을 한눈에 봅니다.", "Refresh"},
    {"SY01110", "프로그램 검색", "S", "1", "N", "프로그램 번호, 이름이나 초성으로 프로그램을 찾습니다.", "Open"},
    {"PS02010", "매출 조회", "Q", "2", "N", "기간별 매출 내역을 조회하고 고칩니다.", "Open New Save Delete Excel"},
    {"PS05165", "일별 매출 현황", "Q", "2", "N", "일자별 매출 합계를 봅니다.", "Open Excel Print"},
    {"PS05190", "재고 현황", "Q", "3", "Y", "상품별 현재고와 안전재고를 관리합니다.", "Open New Save Delete Excel"},
    {"SY03030", "공지사항", "N", "4", "N", "본사와 매장의 공지사항을 봅니다.", "Open ETC1=ReadAll Refresh"},
    {"SY03070", "메시지", "N", "4", "N", "받은 메시지를 확인합니다.", "Open ETC1=ReadAll Refresh"},
    {"SY03080", "알람", "N", "4", "N", "알람 내역을 확인합니다.", "Open ETC1=ReadAll Refresh"},
    // The notice popup's announcement line opens it; the loader opens only
    // programs of the user's menu, so it has an entry beside the board.
    {"SY03010", "공지사항 조회", "N", "4", "N", "새 공지사항을 읽습니다.", "Open Refresh"},
    {"ZZ00001", "테스트 모듈", "T", "5", "N", "셸과 모듈 사이의 호출을 기록합니다.", "*"},
    {"ZZ00002", "테스트 모듈 (ExecuteParam 없음)", "T", "5", "N", "ExecuteParam을 내보내지 않는 모듈입니다.", "Refresh"},
    {"ZZ00003", "테스트 모듈 (CreateChild 없음)", "T", "5", "N", "CreateChild를 내보내지 않는 모듈입니다.", "Open"},
};

// A menu entry: a program when pgmId is set, otherwise a folder named
// menuNm ("-" a separator).
struct DemoMenuNode
{
    const char *menuId;
    // Blank for a top-level entry, otherwise the menuId of a folder in the same nodes list.
    const char *parentId;
    const char *pgmId;
    const char *menuNm;
    // Copied row by row and not passed down by the seeding, which is why both E300 and its child
    // E301 carry "N".
    const char *useYn;
};

struct DemoMenu
{
    // Also serves as the AUTHID of the grants made to the whole kind.
    const char *menuGb;
    QList<DemoMenuNode> nodes;
    // Top-level entries granted to every user of the menu's kind.
    QStringList grantedToKind;
};

// The order of the nodes becomes their sort order, so moving a line moves the entry. Program
// entries leave menuNm blank and refer to a pgmId of the table above. P900 is left out of the
// granted list because seed() grants it separately.
const DemoMenu menus[] = {
    {"P",
     {
         {"P100", "", "", "매장 업무", "Y"},
         {"P110", "P100", "", "매출", "Y"},
         {"P111", "P110", "PS02010", "", "Y"},
         {"P112", "P110", "PS05165", "", "Y"},
         {"P120", "P100", "", "-", "Y"},
         {"P130", "P100", "", "재고", "Y"},
         {"P131", "P130", "PS05190", "", "Y"},
         {"P200", "", "", "시스템", "Y"},
         {"P201", "P200", "SY01010", "", "Y"},
         {"P202", "P200", "SY01110", "", "Y"},
         {"P203", "P200", "", "-", "Y"},
         {"P210", "P200", "", "알림", "Y"},
         {"P211", "P210", "SY03030", "", "Y"},
         {"P212", "P210", "SY03070", "", "Y"},
         {"P213", "P210", "SY03080", "", "Y"},
         {"P214", "P210", "SY03010", "", "Y"},
         {"P900", "", "", "개발", "Y"},
         {"P901", "P900", "ZZ00001", "", "Y"},
         {"P902", "P900", "ZZ00002", "", "Y"},
         {"P903", "P900", "ZZ00003", "", "Y"},
     },
     {QStringLiteral("P100"), QStringLiteral("P200")}},
    {"E",
     {
         {"E100", "", "", "시스템", "Y"},
         {"E101", "E100", "SY01010", "", "Y"},
         {"E102", "E100", "SY01110", "", "Y"},
         {"E110", "E100", "", "알림", "Y"},
         {"E111", "E110", "SY03030", "", "Y"},
         {"E112", "E110", "SY03070", "", "Y"},
         {"E113", "E110", "SY03080", "", "Y"},
         {"E114", "E110", "SY03010", "", "Y"},
         {"E200", "", "", "매장 관리", "Y"},
         {"E201", "E200", "PS02010", "", "Y"},
         {"E202", "E200", "", "-", "Y"},
         {"E203", "E200", "PS05190", "", "Y"},
         {"E300", "", "", "정산", "N"},
         {"E301", "E300", "PS05165", "", "N"},
     },
     {QStringLiteral("E100"), QStringLiteral("E200"), QStringLiteral("E300")}},
};

// The development folder of company 10 is for its test user only.
const char *const testUser = "TESTER";
// Has to remain a menuId of the "P" tree, since seed() writes the grant under that kind.
const char *const testFolder = "P900";

// The Korean literals are decoded as UTF-8, so this source must be stored in that encoding.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Writes one catalogue row per program, then one row per enabled button. A program with an empty
// button string would simply get no button rows.
void seedPrograms(QSqlDatabase &db)
{
    for (const DemoProgram &p : programs) {
        Database::exec(db, QStringLiteral(
            "INSERT INTO VRN_PROGRAM (PGMID, PGMNM, PGMTYPE, PGMKIND, AUTOOPENYN, REMARK) VALUES (?, ?, ?, ?, ?, ?)"),
            {text(p.pgmId), text(p.pgmNm), text(p.pgmType), text(p.pgmKind), text(p.autoOpenYn), text(p.remark)});
        QStringList keys = text(p.buttons).split(u' ', Qt::SkipEmptyParts);
        // The star counts only when it stands alone; it is then replaced by the menu keys of the
        // shared button table, so a button added there reaches the test program without a change
        // here.
        if (keys == QStringList{QStringLiteral("*")}) {
            keys.clear();
            for (const MenuProcedures::CommandButton &b : MenuProcedures::commandButtons)
                keys.append(QLatin1String(b.menuKey));
        }
        for (const QString &key : keys) {
            // Everything after the first equals sign is the caption: "ETC1=ReadAll" gives key ETC1
            // and caption ReadAll, while plain "Open" gives key Open and an empty caption.
            const QString caption = key.section(u'=', 1);
            Database::exec(db, QStringLiteral("INSERT INTO VRN_PGMBTN (PGMID, BTNKEY, CAPTION) VALUES (?, ?, ?)"),
                           {text(p.pgmId), key.section(u'=', 0, 0), caption});
        }
    }
}

void seedMenus(QSqlDatabase &db, const QString &compCd)
{
    for (const DemoMenu &menu : menus) {
        const QString menuGb = text(menu.menuGb);
        // Runs through the whole tree instead of restarting in each folder: P100 gets 1, P110 gets
        // 2, P111 gets 3. Siblings may have gaps between their numbers but keep their order.
        int sortNo = 0;
        for (const DemoMenuNode &n : menu.nodes) {
            Database::exec(db, QStringLiteral(
                "INSERT INTO VRN_MENU (COMPCD, MENUGB, MENUID, PARENTID, SORTNO, PGMID, MENUNM, USEYN)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {compCd, menuGb, text(n.menuId), text(n.parentId), ++sortNo, text(n.pgmId), text(n.menuNm), text(n.useYn)});
        }
        // Only the top-level folder gets a grant row; the entries below it get none of their own.
        for (const QString &menuId : menu.grantedToKind) {
            Database::exec(db, QStringLiteral(
                "INSERT INTO VRN_MENUAUTH (COMPCD, MENUGB, MENUID, AUTHGB, AUTHID) VALUES (?, ?, ?, 'G', ?)"),
                {compCd, menuGb, menuId, menuGb});
        }
    }
}

void seedRecent(QSqlDatabase &db)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Offsets are in seconds, 26 hours and 1 hour back. The older use comes first, so SEQNO 1 is
    // PS05190 and 2 is PS02010.
    const std::pair<const char *, qint64> recent[] = {{"PS05190", -26 * 3600}, {"PS02010", -3600}};
    int seqNo = 0;
    for (const auto &[pgmId, offset] : recent) {
        Database::exec(db, QStringLiteral(
            "INSERT INTO VRN_RECENTPGM (COMPCD, USERID, PGMGB, PGMID, SEQNO, USEDT, UPDATEID)"
            " VALUES ('10', 'CASHIER1', 'P', ?, ?, ?, 'CASHIER1')"),
            {text(pgmId), ++seqNo, now.addSecs(offset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
}

} // namespace

void DemoMenus::seed(QSqlDatabase &db)
{
    seedPrograms(db);
    for (const char *compCd : {"10", "11"})
        seedMenus(db, text(compCd));
    // 'U' makes this a grant to a single user, where seedMenus writes 'G' for a kind. Company 11
    // has the folder too but gets no such grant.
    Database::exec(db, QStringLiteral(
        "INSERT INTO VRN_MENUAUTH (COMPCD, MENUGB, MENUID, AUTHGB, AUTHID) VALUES ('10', 'P', ?, 'U', ?)"),
        {text(testFolder), text(testUser)});
    seedRecent(db);
}

} // namespace vrn::appserver
