/*
 * Runs the procedures that list a user's menu, list the recent programs and save a recent program,
 * and compares the tables or error texts they give with the demo data. Each test builds a
 * parameter string, passes it with the calling user to ProcedureFixture, and reduces the returned
 * table to short strings that are easy to compare. Some tests first change rows by SQL, or read
 * them back afterwards. Qt Test calls init and cleanup around every data row, so each row has a
 * fixture of its own and expects to start from the demo data.
 */
#include "MenuProcedures.h"
#include "ProcedureFixture.h"

#include <Exception.h>

#include <QDateTime>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

namespace {

const QString menuList = QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST");
const QString recentList = QStringLiteral("PKG_FMAIN.PROC_OPEN_RECENTPGM");
// Saving has to work with this mixed-case package name, while the two lists are called in
// capitals.
const QString saveRecent = QStringLiteral("PKG_FMain.PROC_SAVE_RECENTPGM");

QString menuParams(const QString &compCd, const QString &kind, const QString &userId)
{
    // menuParams("10", "P", "CASHIER1") gives
    // P_COMPCD=10,P_LANGCD=1,P_USERID=CASHIER1,P_PGMGB=P,P_MENUGB=P. An empty kind leaves the last
    // two parameters out altogether, which is how the rows named "local variant" ask for a menu.
    QString params = QStringLiteral("P_COMPCD=%1,P_LANGCD=1,P_USERID=%2").arg(compCd, userId);
    if (!kind.isEmpty())
        params += QStringLiteral(",P_PGMGB=%1,P_MENUGB=%1").arg(kind);
    return params;
}

// The rows of the demo menus as "PGMID level USEYN".
const QStringList posMenu = {
    "P100 0 Y",    "P110 1 Y",    "PS02010 2 Y", "PS05165 2 Y", "P120 1 Y",    "P130 1 Y",    "PS05190 2 Y",
    "P200 0 Y",    "SY01010 1 Y", "SY01110 1 Y", "P203 1 Y",    "P210 1 Y",    "SY03030 2 Y", "SY03070 2 Y",
    "SY03080 2 Y", "SY03010 2 Y",
};
// These rows sort after the whole POS menu, so the tests can append them to posMenu for TESTER.
const QStringList developmentFolder = {"P900 0 Y", "ZZ00001 1 Y", "ZZ00002 1 Y", "ZZ00003 1 Y"};
// The level belongs to the place in the menu and not to the program: PS02010 is at level 2 in the
// POS menu and at level 1 here. The last two entries are out of use but still listed, with N.
const QStringList erpMenu = {
    "E100 0 Y",    "SY01010 1 Y", "SY01110 1 Y", "E110 1 Y", "SY03030 2 Y", "SY03070 2 Y", "SY03080 2 Y", "SY03010 2 Y",
    "E200 0 Y",    "PS02010 1 Y", "E202 1 Y",    "PS05190 1 Y", "E300 0 N", "PS05165 1 N",
};

// The rows keep the order of the table, so comparing two such lists also checks the sorting of the
// menu, not just its contents.
QStringList rowsOf(const Table &t)
{
    QStringList rows;
    for (int i = 0; i < t.rowCount(); ++i) {
        rows.append(QStringLiteral("%1 %2 %3").arg(t.value(i, QStringLiteral("PGMID")).toString(),
                                                   t.value(i, QStringLiteral("MENULEVEL")).toString(),
                                                   t.value(i, QStringLiteral("USEYN")).toString()));
    }
    return rows;
}

// Gives the first match, or -1 when there is none; callers have to check for that before they read
// a cell. Folders and separators are found in the same way, as their menu id stands in PGMID.
int rowOf(const Table &t, const QString &pgmId)
{
    for (int i = 0; i < t.rowCount(); ++i) {
        if (t.value(i, QStringLiteral("PGMID")).toString() == pgmId)
            return i;
    }
    return -1;
}

QStringList recentIds(const Table &t)
{
    QStringList ids;
    for (int i = 0; i < t.rowCount(); ++i)
        ids.append(t.value(i, QStringLiteral("PGMID")).toString());
    return ids;
}

} // namespace

// The menu granted to a user and the user's recent programs, against the
// demo database.
class TestMenuProcedures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuColumns();
    void menuRows_data();
    void menuRows();
    void menuRowValues_data();
    void menuRowValues();
    void commandButtons_data();
    void commandButtons();
    void menuTreeRules_data();
    void menuTreeRules();
    void levelsBelowEightLeftOut();
    void listsRefused_data();
    void listsRefused();
    void recentDemo();
    void recentOrder_data();
    void recentOrder();
    void recentSaveRecordsTheTime();
    void recentSaveRefused_data();
    void recentSaveRefused();
    void olderDatabaseGetsTheMenus();

private:
    // Holds a fixture only between init and cleanup.
    std::unique_ptr<ProcedureFixture> m_fixture;
};

void TestMenuProcedures::init()
{
    m_fixture = std::make_unique<ProcedureFixture>();
}

void TestMenuProcedures::cleanup()
{
    // Dropping the fixture here means the old one is gone before init builds the next. Without
    // this, make_unique would construct the new one while the old one still existed.
    m_fixture.reset();
}

void TestMenuProcedures::menuColumns()
{
    const ProcedureResult r = m_fixture->run(menuList, menuParams("10", "P", "CASHIER1"), "CASHIER1");
    QVERIFY(r.table);
    QStringList names;
    for (const Table::Column &c : r.table->columns()) {
        names.append(c.name);
        // MENULEVEL is the one integer column; every flag is text, Y or N.
        QCOMPARE(c.type, c.name == QLatin1String("MENULEVEL") ? QStringLiteral("integer") : QStringLiteral("string"));
    }
    QStringList expected{"PGMID", "PGMNM", "MENULEVEL", "MENUYN", "USEYN", "AUTOOPENYN", "PGMTYPE", "PGMKIND", "REMARK"};
    // Each key gives two columns, the caption and then its YN flag. With the nine columns above
    // that makes 39, and the comparison fixes their order too.
    for (const char *key : {"Open", "New", "Save", "Delete", "Excel", "Print", "Cfm", "CfmC", "Init", "ETC1", "ETC2",
                            "ETC3", "ETC4", "ETC5", "Refresh"}) {
        expected.append(QLatin1String(key));
        expected.append(QLatin1String(key) + QStringLiteral("YN"));
    }
    QCOMPARE(names, expected);
}

void TestMenuProcedures::menuRows_data()
{
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("pos cashier") << "10" << "CASHIER1" << "P" << posMenu;
    // The lower-case id is used both as the parameter and as the calling user, and has to find the
    // same user and grants as the upper-case one.
    QTest::newRow("pos user id in lower case") << "10" << "cashier2" << "P" << posMenu;
    QTest::newRow("test user gets the development folder") << "10" << "TESTER" << "P" << posMenu + developmentFolder;
    QTest::newRow("erp admin") << "10" << "ADMIN" << "E" << erpMenu;
    QTest::newRow("second company pos") << "11" << "CASHIER1" << "P" << posMenu;
    QTest::newRow("second company erp") << "11" << "ADMIN" << "E" << erpMenu;
    // Without a kind in the parameters the menu follows the user: ADMIN gets the ERP entries and
    // TESTER the POS entries.
    QTest::newRow("local variant: the menu of the user's kind") << "10" << "ADMIN" << "" << erpMenu;
    QTest::newRow("local variant, test user") << "10" << "TESTER" << "" << posMenu + developmentFolder;
    // Asking for the menu of the other kind is not an error. The call returns a table without
    // rows, and menuRows checks that the table is there.
    QTest::newRow("pos user asking for the erp menu") << "10" << "CASHIER1" << "E" << QStringList{};
    QTest::newRow("erp user asking for the pos menu") << "10" << "ADMIN" << "P" << QStringList{};
}

void TestMenuProcedures::menuRows()
{
    QFETCH(QString, compCd);
    QFETCH(QString, userId);
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    // The company goes in twice, in the parameters and as the company of the call, because a call
    // is refused when the two differ.
    const ProcedureResult r = m_fixture->run(menuList, menuParams(compCd, kind, userId), userId, compCd);
    QVERIFY(r.table);
    QCOMPARE(rowsOf(*r.table), rows);
}

void TestMenuProcedures::menuRowValues_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pgmId");
    // PGMNM, MENUYN, AUTOOPENYN, PGMTYPE, PGMKIND, REMARK not empty
    QTest::addColumn<QStringList>("values");

    QTest::newRow("folder") << "CASHIER1" << "P" << "P110" << QStringList{"매출", "Y", "N", "", "", "N"};
    // A separator is a menu row named "-" with MENUYN set to Y like a folder, and with no program
    // type or kind.
    QTest::newRow("separator") << "CASHIER1" << "P" << "P120" << QStringList{"-", "Y", "N", "", "", "N"};
    QTest::newRow("program") << "CASHIER1" << "P" << "PS02010" << QStringList{"매출 조회", "N", "N", "Q", "2", "Y"};
    QTest::newRow("program opened with its list") << "CASHIER1" << "P" << "PS05190"
                                                  << QStringList{"재고 현황", "N", "Y", "Q", "3", "Y"};
    // An entry that is out of use keeps its name, type and remark; USEYN, which menuRows checks,
    // is what marks it.
    QTest::newRow("disabled entry") << "ADMIN" << "E" << "PS05165" << QStringList{"일별 매출 현황", "N", "N", "Q", "2", "Y"};
    QTest::newRow("start program") << "CASHIER1" << "P" << "SY01010" << QStringList{"시작 화면", "N", "N", "M", "1", "Y"};
    QTest::newRow("disabled erp folder") << "ADMIN" << "E" << "E300" << QStringList{"정산", "Y", "N", "", "", "N"};
    QTest::newRow("test module") << "TESTER" << "P" << "ZZ00001" << QStringList{"테스트 모듈", "N", "N", "T", "5", "Y"};
}

void TestMenuProcedures::menuRowValues()
{
    QFETCH(QString, userId);
    QFETCH(QString, kind);
    QFETCH(QString, pgmId);
    QFETCH(QStringList, values);
    const ProcedureResult r = m_fixture->run(menuList, menuParams("10", kind, userId), userId);
    const int row = rowOf(*r.table, pgmId);
    QVERIFY(row >= 0);
    const auto v = [&](const char *column) { return r.table->value(row, QLatin1String(column)).toString(); };
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro. REMARK is compared only as empty or not, so its wording can change without
    // touching this test.
    QCOMPARE((QStringList{v("PGMNM"), v("MENUYN"), v("AUTOOPENYN"), v("PGMTYPE"), v("PGMKIND"),
                          v("REMARK").isEmpty() ? "N" : "Y"}),
             values);
}

void TestMenuProcedures::commandButtons_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("pgmId");
    QTest::addColumn<QStringList>("enabled");

    // The names have to stand in the order of MenuProcedures::commandButtons, because the test
    // collects the enabled ones in that order and compares whole lists.
    QTest::newRow("sales") << "CASHIER1" << "PS02010" << QStringList{"Open", "New", "Save", "Delete", "Excel"};
    QTest::newRow("stock") << "CASHIER1" << "PS05190" << QStringList{"Open", "New", "Save", "Delete", "Excel"};
    QTest::newRow("start program") << "CASHIER1" << "SY01010" << QStringList{"Refresh"};
    QTest::newRow("program search") << "CASHIER1" << "SY01110" << QStringList{"Open"};
    // Folders and separators still have a caption and an N for each button, so no cell is left
    // empty.
    QTest::newRow("folder") << "CASHIER1" << "P100" << QStringList{};
    QTest::newRow("separator") << "CASHIER1" << "P120" << QStringList{};
    QTest::newRow("test module: all fifteen")
        << "TESTER" << "ZZ00001"
        << QStringList{"Open", "New", "Save", "Delete", "Excel", "Print", "Cfm", "CfmC", "Init", "ETC1", "ETC2", "ETC3",
                       "ETC4", "ETC5", "Refresh"};
}

void TestMenuProcedures::commandButtons()
{
    QFETCH(QString, userId);
    QFETCH(QString, pgmId);
    QFETCH(QStringList, enabled);
    const ProcedureResult r = m_fixture->run(menuList, menuParams("10", "P", userId), userId);
    const int row = rowOf(*r.table, pgmId);
    QVERIFY(row >= 0);
    QStringList on;
    for (const MenuProcedures::CommandButton &b : MenuProcedures::commandButtons) {
        const QString key = QLatin1String(b.menuKey);
        const QString yn = r.table->value(row, key + QStringLiteral("YN")).toString();
        // The flag has to be exactly Y or N. Without this check an empty cell would pass for a
        // disabled button.
        QVERIFY2(yn == QLatin1String("Y") || yn == QLatin1String("N"), qPrintable(key));
        if (yn == QLatin1String("Y"))
            on.append(key);
        // Every button has its caption key, the shell translates it.
        QCOMPARE(r.table->value(row, key).toString(), QLatin1String(b.defaultCaption));
    }
    QCOMPARE(on, enabled);
}

void TestMenuProcedures::menuTreeRules_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("rows");

    // CASHIER1's POS menu after the setup.
    QTest::newRow("a grant of a nested folder brings its parents, not its siblings")
        << QStringList{"DELETE FROM VRN_MENUAUTH",
                       "INSERT INTO VRN_MENUAUTH (COMPCD, MENUGB, MENUID, AUTHGB, AUTHID) VALUES ('10', 'P', 'P130', 'U', 'CASHIER1')"}
        << QStringList{"P100 0 Y", "P130 1 Y", "PS05190 2 Y"};
    // Grants name menu ids, while the list shows program ids: P212 is the menu entry of SY03070.
    // Both folders above it appear, without the other programs of P210.
    QTest::newRow("a grant of one program")
        << QStringList{"DELETE FROM VRN_MENUAUTH",
                       "INSERT INTO VRN_MENUAUTH (COMPCD, MENUGB, MENUID, AUTHGB, AUTHID) VALUES ('10', 'P', 'P212', 'U', 'CASHIER1')"}
        << QStringList{"P200 0 Y", "P210 1 Y", "SY03070 2 Y"};
    QTest::newRow("another user's grant") << QStringList{"UPDATE VRN_MENUAUTH SET AUTHID = 'CASHIER2' WHERE AUTHID = 'TESTER'"}
                                          << posMenu;
    // The program's entry disappears, but its folder P130 stays although it is now empty.
    QTest::newRow("a program that left the catalogue")
        << QStringList{"DELETE FROM VRN_PROGRAM WHERE PGMID = 'PS05190'"}
        << QStringList{"P100 0 Y",    "P110 1 Y",    "PS02010 2 Y", "PS05165 2 Y", "P120 1 Y",
                       "P130 1 Y",    "P200 0 Y",    "SY01010 1 Y", "SY01110 1 Y", "P203 1 Y",
                       "P210 1 Y",    "SY03030 2 Y", "SY03070 2 Y", "SY03080 2 Y", "SY03010 2 Y"};
    // Unlike a deleted program, one that is out of use stays in its place and only its USEYN turns
    // to N.
    QTest::newRow("a program out of use in the catalogue")
        << QStringList{"UPDATE VRN_PROGRAM SET USEYN = 'N' WHERE PGMID = 'SY01110'"}
        << QStringList{"P100 0 Y",    "P110 1 Y",    "PS02010 2 Y", "PS05165 2 Y", "P120 1 Y",
                       "P130 1 Y",    "PS05190 2 Y", "P200 0 Y",    "SY01010 1 Y", "SY01110 1 N",
                       "P203 1 Y",    "P210 1 Y",    "SY03030 2 Y", "SY03070 2 Y", "SY03080 2 Y", "SY03010 2 Y"};
    // Sorting happens among the entries of one parent, so moving P200 to the front takes its whole
    // branch along, ahead of P100.
    QTest::newRow("sort numbers order the entries of a folder")
        << QStringList{"UPDATE VRN_MENU SET SORTNO = 0 WHERE MENUID = 'P200'"}
        << QStringList{"P200 0 Y",    "SY01010 1 Y", "SY01110 1 Y", "P203 1 Y",    "P210 1 Y",
                       "SY03030 2 Y", "SY03070 2 Y", "SY03080 2 Y", "SY03010 2 Y", "P100 0 Y",    "P110 1 Y",
                       "PS02010 2 Y", "PS05165 2 Y", "P120 1 Y",    "P130 1 Y",    "PS05190 2 Y"};
    // P210 is granted directly here, and still it and its four programs are left out, because the
    // path from the top no longer leads to it.
    QTest::newRow("an entry whose parent is not in the tree")
        << QStringList{"UPDATE VRN_MENU SET PARENTID = 'P999' WHERE MENUID = 'P210'",
                       "INSERT INTO VRN_MENUAUTH (COMPCD, MENUGB, MENUID, AUTHGB, AUTHID) VALUES ('10', 'P', 'P210', 'G', 'P')"}
        << QStringList{"P100 0 Y",    "P110 1 Y",    "PS02010 2 Y", "PS05165 2 Y", "P120 1 Y",
                       "P130 1 Y",    "PS05190 2 Y", "P200 0 Y",    "SY01010 1 Y", "SY01110 1 Y",
                       "P203 1 Y"};
    // A user without grants gets an empty list and not an error.
    QTest::newRow("no grants") << QStringList{"DELETE FROM VRN_MENUAUTH"} << QStringList{};
}

void TestMenuProcedures::menuTreeRules()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, rows);
    // The changes have to be made before the call, as the procedure reads the grants and menus at
    // that point.
    for (const QString &sql : setup)
        m_fixture->exec(sql);
    const ProcedureResult r = m_fixture->run(menuList, menuParams("10", "P", "CASHIER1"), "CASHIER1");
    QCOMPARE(rowsOf(*r.table), rows);
}

void TestMenuProcedures::levelsBelowEightLeftOut()
{
    // A chain of folders D1 (level 1) to D10 below the top folder P100, a program at its end.
    QStringList expected{"P100 0 Y"};
    // Sort number 0 puts D1 ahead of P110. None of the new folders gets a grant of its own; they
    // show because CASHIER1's demo grants cover what lies below P100.
    for (int level = 1; level <= 10; ++level) {
        const QString parent = level == 1 ? QStringLiteral("P100") : QStringLiteral("D%1").arg(level - 1);
        m_fixture->exec(QStringLiteral("INSERT INTO VRN_MENU (COMPCD, MENUGB, MENUID, PARENTID, SORTNO, MENUNM)"
                                       " VALUES ('10', 'P', 'D%1', '%2', 0, 'deep')").arg(level).arg(parent));
        // The expected rows follow the constant: a limit of 8 would give P100 and D1 to D8, nine
        // rows in all.
        if (level <= MenuProcedures::maxMenuLevel)
            expected.append(QStringLiteral("D%1 %1 Y").arg(level));
    }
    // The program hangs below D10, past the limit, so it must not turn up either.
    m_fixture->exec(QStringLiteral("INSERT INTO VRN_MENU (COMPCD, MENUGB, MENUID, PARENTID, SORTNO, PGMID)"
                                   " VALUES ('10', 'P', 'D11', 'D10', 0, 'SY01010')"));
    const ProcedureResult r = m_fixture->run(menuList, menuParams("10", "P", "CASHIER1"), "CASHIER1");
    QCOMPARE(rowsOf(*r.table).mid(0, expected.size()), expected);
    // The row right after the last allowed folder has to be P110. This shows that the deeper
    // folders are left out, and that the list goes on with the next entry instead of stopping
    // there.
    QCOMPARE(rowsOf(*r.table).at(expected.size()), QStringLiteral("P110 1 Y"));
}

void TestMenuProcedures::listsRefused_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("callUser");
    QTest::addColumn<QString>("key");

    // The first three refusals apply to both lists, so they run once for each procedure. The
    // prefix keeps the row names apart in the test output.
    for (const QString &proc : {menuList, recentList}) {
        const QString p = proc == menuList ? QStringLiteral("menu, ") : QStringLiteral("recent, ");
        QTest::newRow(qPrintable(p + "another user than the call's")) << proc << menuParams("10", "P", "CASHIER2")
                                                                      << "CASHIER1" << "MSG_ACCESS";
        QTest::newRow(qPrintable(p + "another company than the call's")) << proc << menuParams("11", "P", "CASHIER1")
                                                                         << "CASHIER1" << "MSG_ACCESS";
        // A missing parameter is reported with MSG_PARAM, while a user or company that does not
        // match the call gives MSG_ACCESS.
        QTest::newRow(qPrintable(p + "without user")) << proc << "P_COMPCD=10,P_PGMGB=P,P_MENUGB=P" << "CASHIER1"
                                                      << "MSG_PARAM";
    }
    QTest::newRow("menu, unknown user") << menuList << menuParams("10", "P", "NOBODY") << "NOBODY" << "MSG_ACCESS";
    QTest::newRow("menu, user out of use") << menuList << menuParams("10", "P", "OUTOFUSE") << "OUTOFUSE" << "MSG_ACCESS";
}

void TestMenuProcedures::listsRefused()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QString, callUser);
    QFETCH(QString, key);
    // Only the last data row uses this user, but it is added for every row, which works because
    // each row has a fixture of its own.
    m_fixture->exec(QStringLiteral("INSERT INTO VRN_USER (COMPCD, USERID, USERNM, USERGB, USEYN, PWHASH)"
                                   " VALUES ('10', 'OUTOFUSE', 'x', 'P', 'N', 'x')"));
    const QString error = m_fixture->errorOf(proc, params, callUser);
    // The error is laid out as Oracle reports one raised by a procedure: the code, the message key
    // in brackets and the text, then a stack line with the procedure name in capitals.
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("\nORA-06512: at \"%1\", line 1").arg(proc.toUpper())));
}

void TestMenuProcedures::recentDemo()
{
    const ProcedureResult r = m_fixture->run(recentList, menuParams("10", "P", "CASHIER1"), "CASHIER1");
    QVERIFY(r.table);
    QCOMPARE(r.table->columns().size(), 2);
    // The most recently used program comes first.
    QCOMPARE(recentIds(*r.table), (QStringList{"PS02010", "PS05190"}));
    QCOMPARE(r.table->value(0, QStringLiteral("PGMNM")).toString(), QStringLiteral("매출 조회"));
    QCOMPARE(r.table->value(1, QStringLiteral("PGMNM")).toString(), QStringLiteral("재고 현황"));
}

void TestMenuProcedures::recentOrder_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("saveKind");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("openKind");
    QTest::addColumn<QStringList>("recent");

    // CASHIER1 starts with PS02010, PS05190.
    QTest::newRow("a new program goes on top") << "CASHIER1" << "P" << QStringList{"SY01110"} << "P"
                                               << QStringList{"SY01110", "PS02010", "PS05190"};
    QTest::newRow("a program saved again moves up, once") << "CASHIER1" << "P" << QStringList{"PS05190"} << "P"
                                                          << QStringList{"PS05190", "PS02010"};
    // Saved times are read back in whole seconds, so these four saves can easily share one. The
    // order still has to be that of the calls: SY01110 is saved first and again last, so it stands
    // once, on top, followed by PS05190, PS05165 and the older PS02010.
    QTest::newRow("several within a second keep their order")
        << "CASHIER1" << "P" << QStringList{"SY01110", "PS05165", "PS05190", "SY01110"} << "P"
        << QStringList{"SY01110", "PS05190", "PS05165", "PS02010"};
    // The lists are kept by user and kind, so a save under E leaves the same user's P list as it
    // was.
    QTest::newRow("the other variant's list is apart") << "CASHIER1" << "E" << QStringList{"SY01110"} << "P"
                                                       << QStringList{"PS02010", "PS05190"};
    QTest::newRow("the other variant's own list") << "CASHIER1" << "E" << QStringList{"SY01110", "PS02010"} << "E"
                                                  << QStringList{"PS02010", "SY01110"};
    // Here the save sends P_PGMGB with an empty value, while the list call leaves the parameter
    // out. Both have to lead to the same list.
    QTest::newRow("the local variant's list") << "ADMIN" << "" << QStringList{"PS02010", "SY01110"} << ""
                                              << QStringList{"SY01110", "PS02010"};
    QTest::newRow("a user without recent programs") << "TESTER" << "P" << QStringList{} << "P" << QStringList{};
    QTest::newRow("another user's saves") << "TESTER" << "P" << QStringList{"ZZ00001"} << "P" << QStringList{"ZZ00001"};
}

void TestMenuProcedures::recentOrder()
{
    QFETCH(QString, userId);
    QFETCH(QString, saveKind);
    QFETCH(QStringList, saved);
    QFETCH(QString, openKind);
    QFETCH(QStringList, recent);
    // The programs are saved one by one in the given order, so the last of them is expected on top
    // of the list.
    for (const QString &pgmId : saved) {
        const ProcedureResult r = m_fixture->run(
            saveRecent, QStringLiteral("P_COMPCD=10,P_USERID=%1,P_PGMGB=%2,P_PGMID=%3,P_UPDATEID=%1,P_UPDATEIP=10.0.0.7")
                            .arg(userId, saveKind, pgmId),
            userId);
        QCOMPARE(r.value.toInt(), 1);
    }
    const ProcedureResult r = m_fixture->run(recentList, menuParams("10", openKind, userId), userId);
    QCOMPARE(recentIds(*r.table), recent);
    // CASHIER1's demo list stays as it was for others.
    if (userId != QLatin1String("CASHIER1")) {
        const ProcedureResult demo = m_fixture->run(recentList, menuParams("10", "P", "CASHIER1"), "CASHIER1");
        QCOMPARE(recentIds(*demo.table), (QStringList{"PS02010", "PS05190"}));
    }
}

void TestMenuProcedures::recentSaveRecordsTheTime()
{
    // The stored time has no fractions of a second. A save at 10:00:05.9 reads back as 10:00:05,
    // which would lie before a start taken at 10:00:05.4, so the lower bound is moved back by one
    // second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The user id is in lower case here, and the row is looked up below under CASHIER1, so the
    // save has to store it in that spelling.
    m_fixture->run(saveRecent, "P_COMPCD=10,P_USERID=cashier1,P_PGMGB=P,P_PGMID=PS05190,P_UPDATEID=CASHIER1,P_UPDATEIP=10.0.0.7",
                   "CASHIER1");
    const QString where = QStringLiteral(" FROM VRN_RECENTPGM WHERE COMPCD = '10' AND USERID = 'CASHIER1' AND PGMID = 'PS05190'");
    // The demo data already holds PS05190 for this user, so the save has to renew that row and not
    // add a second one.
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*)" + where), QStringLiteral("1"));
    QCOMPARE(m_fixture->scalar("SELECT UPDATEIP" + where), QStringLiteral("10.0.0.7"));
    const QDateTime at = QDateTime::fromString(m_fixture->scalar("SELECT USEDT" + where), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(at.isValid());
    QVERIFY(at >= before && at <= QDateTime::currentDateTime().addSecs(1));
}

void TestMenuProcedures::recentSaveRefused_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    // Each row breaks one rule only, so the key in the answer can be traced to that rule.
    QTest::newRow("another user than the call's") << "P_COMPCD=10,P_USERID=CASHIER2,P_PGMGB=P,P_PGMID=SY01110,P_UPDATEID=CASHIER1"
                                                  << "MSG_ACCESS";
    QTest::newRow("written in another user's name")
        << "P_COMPCD=10,P_USERID=CASHIER1,P_PGMGB=P,P_PGMID=SY01110,P_UPDATEID=ADMIN" << "MSG_ACCESS";
    QTest::newRow("another company than the call's")
        << "P_COMPCD=11,P_USERID=CASHIER1,P_PGMGB=P,P_PGMID=SY01110,P_UPDATEID=CASHIER1" << "MSG_ACCESS";
    QTest::newRow("unknown program") << "P_COMPCD=10,P_USERID=CASHIER1,P_PGMGB=P,P_PGMID=XX99999,P_UPDATEID=CASHIER1"
                                     << "MSG_PARAM";
    // P100 is a valid menu id but not a program, and only programs can be saved as recent.
    QTest::newRow("folder id") << "P_COMPCD=10,P_USERID=CASHIER1,P_PGMGB=P,P_PGMID=P100,P_UPDATEID=CASHIER1" << "MSG_PARAM";
    QTest::newRow("without program") << "P_COMPCD=10,P_USERID=CASHIER1,P_PGMGB=P,P_UPDATEID=CASHIER1" << "MSG_PARAM";
    QTest::newRow("without writer") << "P_COMPCD=10,P_USERID=CASHIER1,P_PGMGB=P,P_PGMID=SY01110" << "MSG_PARAM";
    QTest::newRow("program kind of two letters")
        << "P_COMPCD=10,P_USERID=CASHIER1,P_PGMGB=PE,P_PGMID=SY01110,P_UPDATEID=CASHIER1" << "MSG_PARAM";
}

void TestMenuProcedures::recentSaveRefused()
{
    QFETCH(QString, params);
    QFETCH(QString, key);
    const QString error = m_fixture->errorOf(saveRecent, params, "CASHIER1");
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    // The two rows are CASHIER1's demo entries. The count covers the whole table, so a refused
    // save that had still written a row for any user or company would show up.
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM VRN_RECENTPGM"), QStringLiteral("2"));
}

void TestMenuProcedures::olderDatabaseGetsTheMenus()
{
    // A database of a server from before the menus: its users but none of the new rows.
    for (const char *table : {"VRN_SHOP", "VRN_PROGRAM", "VRN_PGMBTN", "VRN_MENU", "VRN_MENUAUTH", "VRN_RECENTPGM",
                              "VRN_NOTICE", "VRN_NOTICEREAD", "VRN_STOCK", "VRN_SALE"})
        m_fixture->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // TESTER is removed and has to come back, while the changed name of CASHIER2 shows whether
    // users already present are left alone.
    m_fixture->exec(QStringLiteral("DELETE FROM VRN_USER WHERE USERID = 'TESTER'"));
    m_fixture->exec(QStringLiteral("UPDATE VRN_USER SET USERNM = 'kept' WHERE USERID = 'CASHIER2'"));
    m_fixture->prepareAgain();

    // Nine users again means that the missing one was added without doubling the rest.
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM VRN_USER"), QStringLiteral("9"));
    QCOMPARE(m_fixture->scalar("SELECT USERNM FROM VRN_USER WHERE USERID = 'CASHIER2'"), QStringLiteral("kept"));
    const ProcedureResult menu = m_fixture->run(menuList, menuParams("10", "P", "TESTER"), "TESTER");
    QCOMPARE(rowsOf(*menu.table), posMenu + developmentFolder);
    const ProcedureResult recent = m_fixture->run(recentList, menuParams("10", "P", "CASHIER1"), "CASHIER1");
    QCOMPARE(recentIds(*recent.table), (QStringList{"PS02010", "PS05190"}));

    // A later start adds nothing twice.
    m_fixture->prepareAgain();
    // 68 is twice the 34 entries of the three lists at the top (16, 4 and 14), which fits the two
    // companies having the same menus. A second filling that added rows again would raise it.
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM VRN_MENU"), QStringLiteral("68"));
}

// The tests need no window system, so this main starts them without a GUI application. The moc
// output is included below it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestMenuProcedures)
#include "tst_menuprocedures.moc"
