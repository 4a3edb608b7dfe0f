/*
 * Drives the four bookmark procedures, two that read and two that write, and compares the stored
 * bookmarks with expected lists of short strings. Parameters are joined by p(), edited rows are
 * packed by data() into the base64 JSON of P_DATA, and menuRows() reads the outcome back through
 * the open procedure. A new fixture for each test function and data row makes demoMenu the state
 * before any change. Refused calls are followed by such a reading too, so a test sees both the
 * error and that the rows stayed.
 */
#include "ProcedureFixture.h"

#include <NameValueList.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

namespace {

const QString openBookmark = QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKMARK");
const QString saveBookmark = QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKMARK");
const QString openBookConf = QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKCONF");
const QString saveBookConf = QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKCONF");

QString p(const QList<std::pair<QString, QString>> &pairs)
{
    vrn::NameValueList list;
    for (const auto &[name, value] : pairs)
        list.setValue(name, value);
    return list.commaText();
}

// Both open procedures take this same set, so a test can switch between them by the name alone.
QString openParams(const QString &userId, const QString &compCd = QStringLiteral("10"))
{
    return p({{"P_COMPCD", compCd}, {"P_LANGCD", "1"}, {"P_PGMGB", "P"}, {"P_MENUGB", "P"}, {"P_USERID", userId}});
}

// The user is sent as owner and as writer alike. The fixed update address is the one addBookmark()
// later looks for in the stored row.
QString addParams(const QString &userId, const QString &pgmId, const QString &upPgmId = QStringLiteral("ROOT"))
{
    return p({{"P_COMPCD", "10"}, {"P_USERID", userId}, {"P_PGMID", pgmId}, {"P_UPPGMID", upPgmId},
              {"P_UPDATEID", userId}, {"P_UPDATEIP", "10.0.0.7"}});
}

// P_DATA as the editor sends its dataset: one row "SEQNO MENUYN PGMID
// UPPGMID SORTORD name" a string (the name may hold blanks), "-" a missing
// SORTORD or name.
QString data(const QStringList &rows)
{
    // The order here must match the order in which each row's values are appended below, since the
    // values carry no names. "2 N PS02010 M001 2 -" becomes 2, "N", 1, "PS02010", null, "2",
    // "M001", 2: the name moves forward and the folder goes behind the kind.
    const QStringList names{"SEQNO", "MENUYN", "MENULEVEL", "PGMID", "PGMNM", "PGMKIND", "UPPGMID", "SORTORD"};
    QJsonArray columns;
    for (const QString &n : names) {
        // These three are declared as integers and therefore sent as JSON numbers below; a number
        // written as text does not pass for an integer.
        const bool number = n == u"SEQNO" || n == u"MENULEVEL" || n == u"SORTORD";
        columns.append(QJsonObject{{"name", n}, {"type", number ? "integer" : "string"}});
    }
    QJsonArray rowList;
    for (const QString &row : rows) {
        const QStringList f = row.split(u' ');
        // Joins again what the split took apart: "8 Y M003 ROOT 3 새 폴더" gives seven parts, and the
        // last two form the name.
        const QString name = f.mid(5).join(u' ');
        // MENULEVEL and PGMKIND as loaded: the server reads neither.
        rowList.append(QJsonArray{f.at(0).toInt(), f.at(1), 1, f.at(2),
                                  name == u"-" ? QJsonValue(QJsonValue::Null) : QJsonValue(name), "2", f.at(3),
                                  f.at(4) == u"-" ? QJsonValue(QJsonValue::Null) : QJsonValue(f.at(4).toInt())});
    }
    // With no rows the eight columns are still sent, so an empty list is a proper table and can
    // mean "delete everything".
    const QJsonObject table{{"columns", columns}, {"rows", rowList}};
    // toJson() writes UTF-8 and base64 is plain ASCII, so Korean names survive the step through
    // Latin-1.
    return QString::fromLatin1(QJsonDocument(table).toJson(QJsonDocument::Compact).toBase64());
}

// Writer and company can be set apart from the session, which is what callerChecked_data() needs
// to build calls in a foreign name.
QString confParams(const QString &pData, const QString &updateId = QStringLiteral("CASHIER1"),
                   const QString &compCd = QStringLiteral("10"))
{
    return p({{"P_COMPCD", compCd}, {"P_DATA", pData}, {"P_UPDATEID", updateId}, {"P_UPDATEIP", "10.0.0.7"}});
}

// The menu rows as "PGMID PGMNM MENULEVEL MENUYN", the name "=" where it is
// the catalogue's name of the program.
QStringList menuRows(ProcedureFixture &f, const QString &userId, const QString &compCd = QStringLiteral("10"))
{
    // The user and company go into the parameters and the session alike, so this reading is made
    // as the owner and does not trip over the caller check.
    const ProcedureResult r = f.run(openBookmark, openParams(userId, compCd), userId, compCd);
    QStringList rows;
    for (int i = 0; i < r.table->rowCount(); ++i) {
        const QString pgmId = r.table->value(i, "PGMID").toString();
        QString name = r.table->value(i, "PGMNM").toString();
        // Program names come from the catalogue, so "=" keeps the expected lists free of them. A
        // folder such as M001 keeps its name in full, because that name belongs to the bookmark.
        if (name == f.scalar("SELECT PGMNM FROM VRN_PROGRAM WHERE PGMID = '" + pgmId + "'"))
            name = QStringLiteral("=");
        rows.append(QStringList{pgmId, name, r.table->value(i, "MENULEVEL").toString(),
                                r.table->value(i, "MENUYN").toString()}
                        .join(u' '));
    }
    return rows;
}

// The list that CASHIER1, CASHIER2, TESTER and ADMIN each start with here, in the order shown on
// the menu. programLeftTheCatalogue() relies on PS05165 being at index 2.
const QStringList demoMenu{"M001 매출 업무 1 Y", "PS02010 = 2 N", "PS05165 = 2 N", "M004 알림 1 Y",
                           "SY03030 = 2 N",      "SY03070 = 2 N", "PS05190 = 1 N"};

// Cuts out the text between the first brackets: in "ORA-20001: [MSG_DUP]" they stand at 11 and 19,
// so 7 characters are taken. An error without brackets comes back whole, so a failed comparison
// shows what really happened.
QString keyOf(const QString &error)
{
    const qsizetype open = error.indexOf(u'[');
    const qsizetype close = error.indexOf(u']');
    return open >= 0 && close > open ? error.mid(open + 1, close - open - 1) : error;
}

} // namespace

// The bookmark procedures against the demo database.
class TestBookmarkProcedures : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<ProcedureFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Two folders with their programs, then a program at the top level; the
    // editor's list numbers the rows and names each one's folder.
    void demoBookmarks()
    {
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), demoMenu);
        QCOMPARE(menuRows(*m_fixture, "CASHIER1", "11").size(), demoMenu.size());

        const ProcedureResult r = m_fixture->run(openBookConf, openParams("CASHIER1"), "CASHIER1");
        QStringList columns;
        for (const Table::Column &c : r.table->columns())
            columns.append(c.name + u':' + c.type);
        QCOMPARE(columns, (QStringList{"SEQNO:integer", "MENUYN:string", "MENULEVEL:integer", "PGMID:string",
                                       "PGMNM:string", "PGMKIND:string", "UPPGMID:string", "SORTORD:integer"}));
        QStringList rows;
        for (int i = 0; i < r.table->rowCount(); ++i) {
            QStringList values;
            // Names and levels are left out, as menuRows() has already compared them above through
            // the other procedure.
            for (const char *c : {"SEQNO", "PGMID", "PGMKIND", "UPPGMID", "SORTORD"})
                values.append(r.table->value(i, c).toString());
            rows.append(values.join(u' '));
        }
        // The two blanks after M001 and M004 are an empty PGMKIND, as a folder has no kind.
        // SORTORD runs on through the whole tree instead of starting again in each folder: PS05165
        // is 3 and the next folder 4.
        QCOMPARE(rows, (QStringList{"1 M001  ROOT 1", "2 PS02010 2 M001 2", "3 PS05165 2 M001 3", "4 M004  ROOT 4",
                                    "5 SY03030 4 M004 5", "6 SY03070 4 M004 6", "7 PS05190 3 ROOT 7"}));
    }

    // Bookmarks of a user the catalogue no longer has are not listed.
    void programLeftTheCatalogue()
    {
        m_fixture->exec("DELETE FROM VRN_PROGRAM WHERE PGMID = 'PS05165'");
        QStringList expected = demoMenu;
        // Only the row of the deleted program goes; its folder M001 and the order of the rest
        // stay.
        expected.removeAt(2);
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), expected);
    }

    // Only the session's own user of its own company.
    void callerChecked_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("compCd");
        for (const QString &proc : {openBookmark, openBookConf}) {
            QTest::addRow("%s of another user", qPrintable(proc)) << proc << openParams("CASHIER2") << "10";
            QTest::addRow("%s of another company", qPrintable(proc)) << proc << openParams("CASHIER1", "11") << "10";
        }
        QTest::newRow("add for another user") << saveBookmark << addParams("CASHIER2", "SY01010") << "10";
        // addParams() has a fixed company, so it is exchanged in the finished text. If the text
        // did not match, the call would stay valid and the row would fail for want of an error.
        QTest::newRow("add in another company")
            << saveBookmark << addParams("CASHIER1", "SY01010").replace("P_COMPCD=10", "P_COMPCD=11") << "10";
        // An empty list makes a wrong acceptance visible, since saving it would clear a menu.
        QTest::newRow("save by another writer") << saveBookConf << confParams(data({}), "CASHIER2") << "10";
        QTest::newRow("save in another company") << saveBookConf << confParams(data({}), "CASHIER1", "11") << "10";
    }

    void callerChecked()
    {
        QFETCH(QString, proc);
        QFETCH(QString, params);
        QFETCH(QString, compCd);
        const QString e = m_fixture->errorOf(proc, params, "CASHIER1", compCd);
        QVERIFY2(e.startsWith("ORA-20001: [MSG_ACCESS]"), qPrintable(e));
        // These are the lists the foreign calls aimed at: another user in company 10, and the same
        // user in company 11. Comparing the second with the first works because all of them start
        // out alike.
        QCOMPARE(menuRows(*m_fixture, "CASHIER2"), demoMenu);
        QCOMPARE(menuRows(*m_fixture, "CASHIER1", "11"), menuRows(*m_fixture, "CASHIER2"));
    }

    // An added program stands at the end of the top level; a program of
    // another user's menu, an unknown one, one bookmarked already or a
    // folder other than the top level is refused and changes nothing.
    void addBookmark_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("pgmId");
        QTest::addColumn<QString>("upPgmId");
        QTest::addColumn<QString>("error");
        QTest::newRow("a program of the menu") << "CASHIER1" << "SY01010" << "ROOT" << "";
        // TESTER may add this program while the next row refuses it to CASHIER1, so the right is
        // judged per user and not by the catalogue.
        QTest::newRow("a program granted to the user alone") << "TESTER" << "ZZ00001" << "ROOT" << "";
        QTest::newRow("a program of another user's menu") << "CASHIER1" << "ZZ00001" << "ROOT" << "MSG_ACCESS";
        QTest::newRow("a program of the other menu kind") << "ADMIN" << "ZZ00002" << "ROOT" << "MSG_ACCESS";
        QTest::newRow("an unknown program") << "CASHIER1" << "XX99999" << "ROOT" << "MSG_ACCESS";
        // SY03070 stands in folder M004, yet adding it at the top is a duplicate: a user has a
        // program once in the whole tree, not once per folder.
        QTest::newRow("a program bookmarked in a folder") << "CASHIER1" << "SY03070" << "ROOT" << "MSG_DUP";
        QTest::newRow("a program bookmarked at the top") << "CASHIER1" << "PS05190" << "ROOT" << "MSG_DUP";
        // M001 exists in this user's list, so the refusal is about adding into a folder at all,
        // not about an unknown one.
        QTest::newRow("into a folder") << "CASHIER1" << "SY01010" << "M001" << "MSG_PARAM";
        QTest::newRow("without a program") << "CASHIER1" << "" << "ROOT" << "MSG_PARAM";
    }

    void addBookmark()
    {
        QFETCH(QString, userId);
        QFETCH(QString, pgmId);
        QFETCH(QString, upPgmId);
        QFETCH(QString, error);
        const QString e = m_fixture->errorOf(saveBookmark, addParams(userId, pgmId, upPgmId), userId);
        QStringList expected = demoMenu;
        if (error.isEmpty()) {
            // errorOf() returns this text when the call succeeds, so accepted and refused rows can
            // share one call.
            QCOMPARE(e, QStringLiteral("<no error>"));
            expected.append(pgmId + QStringLiteral(" = 1 N"));
            // The program alone identifies the row, since neither of the two accepted programs is
            // in the demo list.
            QCOMPARE(m_fixture->scalar("SELECT UPDATEIP FROM VRN_BOOKMARK WHERE PGMID = '" + pgmId + "'"),
                     QStringLiteral("10.0.0.7"));
        } else {
            QCOMPARE(keyOf(e), error);
        }
        QCOMPARE(menuRows(*m_fixture, userId), expected);
    }

    // The save replaces the rows by those sent, in the order of SORTORD and
    // numbered anew; levels follow from the folders, programs keep the
    // catalogue's names, folders the names sent; rows left out are gone.
    void saveReplaces_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("stored");
        // The SORTORD values arrive as 3, 2, 1, 4, 5 and the SEQNO values as 9, 2, 1, 7, 4; only
        // the first decide the result, which begins with M001 and PS02010. The name "x" sent for
        // SY03030 is dropped in favour of the catalogue's.
        QTest::newRow("the editor's renumbered tree, rows in any order")
            << QStringList{"9 Y M003 ROOT 3 B", "2 N PS02010 M001 2 -", "1 Y M001 ROOT 1 A", "7 N SY03030 M003 4 x",
                           "4 N PS05190 ROOT 5 -"}
            << QStringList{"M001 A 1 Y", "PS02010 = 2 N", "M003 B 1 Y", "SY03030 = 2 N", "PS05190 = 1 N"};
        // PS02010 goes from level 2 in M001 to level 2 in the new M003, and PS05165 rises to level
        // 1. M001 has no program left but stays, as a folder may be empty.
        QTest::newRow("a new folder and a program moved to the top")
            << QStringList{"1 Y M001 ROOT 1 매출 업무", "3 N PS05165 ROOT 2 -", "8 Y M003 ROOT 3 새 폴더",
                           "2 N PS02010 M003 4 -"}
            << QStringList{"M001 매출 업무 1 Y", "PS05165 = 1 N", "M003 새 폴더 1 Y", "PS02010 = 2 N"};
        // An empty save must leave an empty menu and not bring the demo rows back.
        QTest::newRow("everything deleted") << QStringList{} << QStringList{};
    }

    void saveReplaces()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, stored);
        m_fixture->run(saveBookConf, confParams(data(sent)), "CASHIER1");
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), stored);
        const ProcedureResult r = m_fixture->run(openBookConf, openParams("CASHIER1"), "CASHIER1");
        // Both numbers run from 1 without gaps, whatever was sent: the first data row sends SEQNO
        // values up to 9 for five rows.
        for (int i = 0; i < r.table->rowCount(); ++i) {
            QCOMPARE(r.table->value(i, "SEQNO").toInt(), i + 1);
            QCOMPARE(r.table->value(i, "SORTORD").toInt(), i + 1);
        }
        QCOMPARE(menuRows(*m_fixture, "CASHIER2"), demoMenu);
        // The next add goes after the renumbered rows.
        m_fixture->run(saveBookmark, addParams("CASHIER1", "SY01010"), "CASHIER1");
        // Also holds after "everything deleted", where the added program is the first and last
        // row.
        QCOMPARE(menuRows(*m_fixture, "CASHIER1").constLast(), QStringLiteral("SY01010 = 1 N"));
    }

    // A list that is no two-level tree of the user's programs is refused
    // before anything is written.
    void saveRefused_data()
    {
        QTest::addColumn<QString>("pData");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a table") << QStringLiteral("bm90IGEgdGFibGU=") << "MSG_PARAM";
        // A folder id is checked for its form, as in M001 or M003: too few digits or another
        // letter is refused even though nothing else is wrong with the row.
        QTest::newRow("a folder id of two digits") << data({"1 Y M01 ROOT 1 A"}) << "MSG_PARAM";
        QTest::newRow("a folder id without M") << data({"1 Y X001 ROOT 1 A"}) << "MSG_PARAM";
        QTest::newRow("a folder inside a folder") << data({"1 Y M001 ROOT 1 A", "2 Y M002 M001 2 B"}) << "MSG_PARAM";
        // Order counts, not only membership: the folder is in the list, but its SORTORD 2 comes
        // after the program's 1.
        QTest::newRow("a program in a folder before it")
            << data({"1 N PS02010 M001 1 -", "2 Y M001 ROOT 2 A"}) << "MSG_PARAM";
        // A program at the top level closes the folder before it. PS05190 at 2 ends M001, so
        // PS02010 at 3 can no longer belong there.
        QTest::newRow("a program in a folder after the top level")
            << data({"1 Y M001 ROOT 1 A", "2 N PS05190 ROOT 2 -", "3 N PS02010 M001 3 -"}) << "MSG_PARAM";
        QTest::newRow("a program twice") << data({"1 N PS02010 ROOT 1 -", "2 N PS02010 ROOT 2 -"}) << "MSG_DUP";
        QTest::newRow("a folder id twice") << data({"1 Y M001 ROOT 1 A", "2 Y M001 ROOT 2 B"}) << "MSG_DUP";
        // Refused because CASHIER1 has the program neither in the menu nor among earlier
        // bookmarks; keepsBookmarksOutOfTheMenu() shows that the second alone is enough.
        QTest::newRow("a program of another user's menu") << data({"1 N ZZ00001 ROOT 1 -"}) << "MSG_ACCESS";
        QTest::newRow("a folder name too long") << data({"1 Y M001 ROOT 1 " + QString(101, u'가')}) << "MSG_PARAM";
        // The first "-" becomes a null SORTORD, which leaves the row without a place in the order.
        QTest::newRow("a row without SORTORD") << data({"1 N PS02010 ROOT - -"}) << "MSG_PARAM";
    }

    void saveRefused()
    {
        QFETCH(QString, pData);
        QFETCH(QString, error);
        QCOMPARE(keyOf(m_fixture->errorOf(saveBookConf, confParams(pData), "CASHIER1")), error);
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), demoMenu);
    }

    // A program the user bookmarked before stays savable after his menu
    // lost it.
    void keepsBookmarksOutOfTheMenu()
    {
        // Takes the program from the menu but leaves it in VRN_PROGRAM; without the catalogue row
        // the bookmark would not be listed at all.
        m_fixture->exec("DELETE FROM VRN_MENU WHERE PGMID = 'PS05190'");
        // PS05190 is in the demo list, so it counts as bookmarked before although the menu no
        // longer has it.
        m_fixture->run(saveBookConf, confParams(data({"1 N PS05190 ROOT 1 -"})), "CASHIER1");
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), QStringList{"PS05190 = 1 N"});
    }

    // A database seeded again as an older one keeps a user's own
    // bookmarks; a user without any gets the demo's.
    void seededAgain()
    {
        // Sets up the two cases side by side: CASHIER1 with a list that differs from the demo's,
        // CASHIER2 with none.
        m_fixture->run(saveBookConf, confParams(data({"1 N PS05190 ROOT 1 -"})), "CASHIER1");
        m_fixture->exec("DELETE FROM VRN_BOOKMARK WHERE USERID = 'CASHIER2'");
        // VRN_BOOKMARK is not among the tables emptied, so CASHIER1's row is still there when the
        // seeding runs again.
        for (const char *table : {"VRN_PROGRAM", "VRN_PGMBTN", "VRN_MENU", "VRN_MENUAUTH", "VRN_RECENTPGM", "VRN_SHOP",
                                  "VRN_NOTICE", "VRN_NOTICEREAD", "VRN_STOCK", "VRN_SALE"})
            m_fixture->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        m_fixture->prepareAgain();
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), QStringList{"PS05190 = 1 N"});
        QCOMPARE(menuRows(*m_fixture, "CASHIER2"), demoMenu);
    }

    // A failure while the rows are written leaves the old rows.
    void failedSaveKeepsTheRows()
    {
        // The trigger fails on PS05190 alone, the last of the three rows sent, so the failure
        // strikes in the middle of the work and not at its start. In SQLite, ABORT undoes just the
        // failing statement; earlier ones in the transaction stay until it is rolled back, which
        // is what this test depends on.
        if (m_fixture->database().isSqlite()) {
            m_fixture->exec("CREATE TRIGGER FAIL_BOOKMARK BEFORE INSERT ON VRN_BOOKMARK WHEN NEW.PGMID = 'PS05190'"
                            " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
        } else {
            // PostgreSQL triggers call a function, so the condition sits there. It must return
            // NEW, as a null from a BEFORE trigger would skip the row silently.
            m_fixture->exec("CREATE FUNCTION FAIL_BOOKMARK() RETURNS trigger AS $$ BEGIN"
                            " IF NEW.PGMID = 'PS05190' THEN RAISE EXCEPTION 'the disk is full'; END IF;"
                            " RETURN NEW; END $$ LANGUAGE plpgsql");
            m_fixture->exec("CREATE TRIGGER FAIL_BOOKMARK BEFORE INSERT ON VRN_BOOKMARK FOR EACH ROW"
                            " EXECUTE FUNCTION FAIL_BOOKMARK()");
        }
        const QString e = m_fixture->errorOf(
            saveBookConf, confParams(data({"1 Y M001 ROOT 1 A", "2 N PS02010 M001 2 -", "3 N PS05190 ROOT 3 -"})),
            "CASHIER1");
        // Searches for the text anywhere, since each database may put words of its own around it.
        QVERIFY2(e.contains("the disk is full"), qPrintable(e));
        QCOMPARE(menuRows(*m_fixture, "CASHIER1"), demoMenu);
    }

private:
    std::unique_ptr<ProcedureFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestBookmarkProcedures)
#include "tst_bookmarkprocedures.moc"
