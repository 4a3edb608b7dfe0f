/*
 * Drives the four stored-procedure calls behind saved grid layouts (list or open, save, edit,
 * delete) and compares what the table holds afterwards. Small helpers build the parameter strings
 * and the base64 JSON of P_DATA, and listed reads a grid back through the open procedure as short
 * text rows, which makes expected states easy to write. The tests start from a fresh fixture, so
 * numbering begins at 1 and tests can name layouts by number. Refusal tests check both the error
 * code and that no layout changed.
 */
#include "DiskReserve.h"
#include "GridInfoProcedures.h"
#include "ProcedureFixture.h"

#include <NameValueList.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QMutex>

#include <memory>
#include <thread>
#include <vector>

using namespace vrn::appserver;

namespace {

// This one procedure serves two reads: without P_SEQNO it lists the layouts of a grid, with
// P_SEQNO it gives the GRIDCONTENT of that one layout.
const QString openInfo = QStringLiteral("PKG_FMAIN.PROC_OPEN_GRIDINFO");
const QString saveInfo = QStringLiteral("PKG_FMAIN.PROC_SAVE_GRIDINFO");
const QString saveEditing = QStringLiteral("PKG_FMAIN.PROC_SAVE_EDITINGGRIDINFO");
const QString deleteInfo = QStringLiteral("PKG_FMAIN.PROC_DELETE_GRIDINFO");

// The default form and grid of the helpers below. Neither may contain a slash, because data()
// splits its row texts on that character.
const QString form = QStringLiteral("PS02010.TFPS02010");
const QString grid = QStringLiteral("DBGridView1");

// A parameter string as the shell builds it: the pairs in order, quoted
// where a value needs it.
QString params(const QList<std::pair<QString, QString>> &pairs)
{
    // Tests may append a plain pair to the finished string, such as ",P_SEQNO=1", because the list
    // is comma separated and that value needs no quotes.
    vrn::NameValueList list;
    for (const auto &[name, value] : pairs)
        list.setValue(name, value);
    return list.commaText();
}

QString listParams(const QString &userId, const QString &pgmId = form, const QString &gridNm = grid)
{
    return params({{"P_COMPCD", "10"}, {"P_USERID", userId}, {"P_PGMID", pgmId}, {"P_GRIDNM", gridNm}});
}

// P_DATA of list rows: "PGMID/GRIDNM/SEQNO/GRIDALIAS/DEFAULTYN/CHOICE", a
// field "-" a null value; columns names the columns sent, in that order.
QString data(const QStringList &rows, const QStringList &columns = {"CHOICE", "SEQNO", "GRIDALIAS", "DEFAULTYN", "PGMID",
                                                                      "GRIDNM"})
{
    // The fixed order of the fields inside a row text. It is independent of the columns argument,
    // which decides only what is sent and in which order.
    const QStringList fieldOrder{"PGMID", "GRIDNM", "SEQNO", "GRIDALIAS", "DEFAULTYN", "CHOICE"};
    QJsonArray columnList;
    for (const QString &c : columns)
        columnList.append(QJsonObject{{"name", c}, {"type", c == QLatin1String("SEQNO") ? "integer" : "string"}});
    QJsonArray rowList;
    for (const QString &row : rows) {
        const QStringList fields = row.split(u'/');
        QJsonArray values;
        for (const QString &c : columns) {
            // Each sent column is looked up by its place in the row text. With the default columns
            // "F/G/2/-/-/Y" becomes ["Y", 2, null, null, "F", "G"]. A row text with too few fields
            // gives empty values instead of failing.
            const QString field = fields.value(int(fieldOrder.indexOf(c)));
            if (field == QLatin1String("-"))
                values.append(QJsonValue::Null);
            else if (c == QLatin1String("SEQNO"))
                values.append(field.toInt());
            else
                values.append(field);
        }
        rowList.append(values);
    }
    const QJsonObject table{{"columns", columnList}, {"rows", rowList}};
    // Base64 keeps the quotes, commas and equals signs of the JSON from mixing with the syntax of
    // the parameter string around it.
    return QString::fromLatin1(QJsonDocument(table).toJson(QJsonDocument::Compact).toBase64());
}

QString dataParams(const QString &userId, const QString &pData)
{
    // The writer is the same as the user, which the procedures demand; the tests of refused
    // writers build their own parameters instead.
    return params({{"P_COMPCD", "10"}, {"P_USERID", userId}, {"P_DATA", pData}, {"P_UPDATEID", userId},
                   {"P_UPDATEIP", "10.0.0.7"}});
}

// The list rows as "SEQNO alias DEFAULTYN".
QStringList listed(ProcedureFixture &f, const QString &userId, const QString &pgmId = form, const QString &gridNm = grid,
                   const QString &compCd = QStringLiteral("10"))
{
    // The company and user in the parameters are also those the call runs as, so the caller check
    // lets the listing through for whichever user a test asks about.
    const QString p = params({{"P_COMPCD", compCd}, {"P_USERID", userId}, {"P_PGMID", pgmId}, {"P_GRIDNM", gridNm}});
    const ProcedureResult r = f.run(openInfo, p, userId, compCd);
    QStringList rows;
    for (int i = 0; i < r.table->rowCount(); ++i) {
        rows.append(QStringLiteral("%1 %2 %3").arg(r.table->value(i, "SEQNO").toString(), r.table->value(i, "GRIDALIAS").toString(),
                                                    r.table->value(i, "DEFAULTYN").toString()));
    }
    return rows;
}

void save(ProcedureFixture &f, const QString &userId, const QString &alias, const QString &pgmId = form,
          const QString &gridNm = grid, const QString &content = QStringLiteral("eyJ2ZXJzaW9uIjoxfQ=="),
          const QString &compCd = QStringLiteral("10"))
{
    // Runs as the user who owns the layout. Tests that expect a refusal use errorOf with their own
    // parameters, since this helper returns nothing to check.
    f.run(saveInfo,
          params({{"P_COMPCD", compCd}, {"P_USERID", userId}, {"P_PGMID", pgmId}, {"P_GRIDNM", gridNm}, {"P_GRIDALIAS", alias},
                  {"P_GRIDCONTENT", content}, {"P_UPDATEID", userId}, {"P_UPDATEIP", "10.0.0.7"}}),
          userId, compCd);
}

// The layouts a, b and c of CASHIER1's grid, c the default.
void saveThree(ProcedureFixture &f)
{
    // Saved in this order on a grid without layouts, they get the numbers 1, 2 and 3.
    for (const char *alias : {"a", "b", "c"})
        save(f, "CASHIER1", alias);
    // Saving leaves DEFAULTYN at N, so the mark is set directly. The statement names no user or
    // grid and would mark every layout numbered 3, so call this helper before a test adds other
    // layouts.
    f.exec("UPDATE VRN_GRIDINFO SET DEFAULTYN = 'Y' WHERE SEQNO = 3");
}

} // namespace

// The saved grid layouts, against the demo database.
class TestGridInfoProcedures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row,
    // so no row sees the layouts of another.
    void init();
    void cleanup();

    void listColumns();
    void saveNumbers_data();
    void saveNumbers();
    void saveValues_data();
    void saveValues();
    void savesAtOnce();
    void databaseWithoutCounters();
    void oneLayout();
    void otherUsersUntouched();
    void editSave_data();
    void editSave();
    void editRecordsTheWriter();
    void defaultsAtOnce();
    void editRefused_data();
    void editRefused();
    void deleteTicked_data();
    void deleteTicked();
    void deleteRefused_data();
    void deleteRefused();
    void callerChecked_data();
    void callerChecked();
    void fullDiskKeepsDeletes();
    void quota_data();
    void quota();

private:
    // Owned for one test run only: made in init and gone after cleanup. Anything a test lends to
    // it must be taken back before the test function returns.
    std::unique_ptr<ProcedureFixture> m_fixture;
};

void TestGridInfoProcedures::init()
{
    m_fixture = std::make_unique<ProcedureFixture>();
}

void TestGridInfoProcedures::cleanup()
{
    m_fixture.reset();
}

void TestGridInfoProcedures::listColumns()
{
    save(*m_fixture, "CASHIER1", "기본 배치");
    const ProcedureResult r = m_fixture->run(openInfo, listParams("CASHIER1"), "CASHIER1");
    QVERIFY(r.table);
    QStringList columns;
    for (const Table::Column &c : r.table->columns())
        columns.append(c.name + u':' + c.type);
    // Names, types and order of the columns are all compared, so adding or moving a column in the
    // listing fails here.
    QCOMPARE(columns, (QStringList{"CHOICE:string", "SEQNO:integer", "GRIDALIAS:string", "DEFAULTYN:string", "PGMID:string",
                                   "GRIDNM:string"}));
    QCOMPARE(r.table->rowCount(), 1);
    QCOMPARE(r.table->value(0, "CHOICE").toString(), QStringLiteral("N"));
    QCOMPARE(r.table->value(0, "PGMID").toString(), form);
    QCOMPARE(r.table->value(0, "GRIDNM").toString(), grid);
    QCOMPARE(r.table->value(0, "SEQNO"), QVariant(qint64(1)));
}

void TestGridInfoProcedures::saveNumbers_data()
{
    QTest::addColumn<QStringList>("saves");
    QTest::addColumn<QStringList>("numbers");

    // A save is "company user form grid"; numbers: SEQNO of each save.
    QTest::newRow("one grid") << QStringList{"10 CASHIER1 F1 G1", "10 CASHIER1 F1 G1", "10 CASHIER1 F1 G1"}
                              << QStringList{"1", "2", "3"};
    QTest::newRow("two grids of one form") << QStringList{"10 CASHIER1 F1 G1", "10 CASHIER1 F1 G2", "10 CASHIER1 F1 G1"}
                                           << QStringList{"1", "1", "2"};
    QTest::newRow("one grid name in two forms") << QStringList{"10 CASHIER1 F1 G1", "10 CASHIER1 F2 G1", "10 CASHIER1 F2 G1"}
                                                << QStringList{"1", "1", "2"};
    QTest::newRow("two users") << QStringList{"10 CASHIER1 F1 G1", "10 CASHIER2 F1 G1", "10 CASHIER1 F1 G1"}
                               << QStringList{"1", "1", "2"};
    // The company is part of what a number sequence belongs to: the first save in company 11 gets
    // 1 although the same user, form and grid already have a 1 in company 10.
    QTest::newRow("one user id in two companies") << QStringList{"10 CASHIER1 F1 G1", "11 CASHIER1 F1 G1", "11 CASHIER1 F1 G1"}
                                                  << QStringList{"1", "1", "2"};
}

void TestGridInfoProcedures::saveNumbers()
{
    QFETCH(QStringList, saves);
    QFETCH(QStringList, numbers);
    for (qsizetype i = 0; i < saves.size(); ++i) {
        const QStringList s = saves.at(i).split(u' ');
        const QString alias = QStringLiteral("layout %1").arg(i);
        // The save text is split as company, user, form, grid, while the helper takes the company
        // last. For "10 CASHIER1 F1 G2" this saves to form F1 and grid G2 in company 10.
        save(*m_fixture, s[1], alias, s[2], s[3], QStringLiteral("x"), s[0]);
        const QStringList rows = listed(*m_fixture, s[1], s[2], s[3], s[0]);
        QVERIFY(!rows.isEmpty());
        // Checked after each save, not once at the end. The newest layout must be the last row of
        // its grid's list, so this also covers the order of the listing.
        QCOMPARE(rows.last(), QStringLiteral("%1 %2 N").arg(numbers.at(i), alias));
    }
}

// A database made before there were counters gets their table when the
// server prepares it again, and its grids go on after their highest number.
void TestGridInfoProcedures::databaseWithoutCounters()
{
    saveThree(*m_fixture);
    m_fixture->exec("DROP TABLE VRN_GRIDSEQ");
    // Preparing the database must bring the dropped table back without losing the layouts. The
    // highest number is 3, so the next save has to get 4 and not start again at 1.
    m_fixture->prepareAgain();
    save(*m_fixture, "CASHIER1", "d");
    QCOMPARE(listed(*m_fixture, "CASHIER1"), (QStringList{"1 a N", "2 b N", "3 c Y", "4 d N"}));
}

void TestGridInfoProcedures::saveValues_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");

    const QString layout = QStringLiteral("eyJ2ZXJzaW9uIjoxfQ==");
    QTest::newRow("alias of spaces") << "   " << layout << "";
    QTest::newRow("alias with quotes and commas") << "월말, \"정산\" = 1" << layout << "";
    // The limit counts characters, not bytes: this Hangul letter takes three bytes in UTF-8, so
    // the alias is 300 bytes long and still accepted.
    QTest::newRow("alias of 100 characters") << QString(100, u'별') << layout << "";
    QTest::newRow("alias of 101 characters") << QString(101, u'a') << layout << "MSG_PARAM";
    QTest::newRow("no alias") << "" << layout << "MSG_PARAM";
    QTest::newRow("no layout text") << "empty" << "" << "";
    // The border lies at 1,048,576 characters: exactly that many are stored, and one more is
    // refused by the last row.
    QTest::newRow("layout text of 1 MiB") << "big" << QString(1024 * 1024, u'A') << "";
    QTest::newRow("layout text over 1 MiB") << "too big" << QString(1024 * 1024 + 1, u'A') << "MSG_PARAM";
}

void TestGridInfoProcedures::saveValues()
{
    QFETCH(QString, alias);
    QFETCH(QString, content);
    QFETCH(QString, error);
    const QString p = params({{"P_COMPCD", "10"}, {"P_USERID", "CASHIER1"}, {"P_PGMID", form}, {"P_GRIDNM", grid},
                              {"P_GRIDALIAS", alias}, {"P_GRIDCONTENT", content}, {"P_UPDATEID", "CASHIER1"},
                              {"P_UPDATEIP", "10.0.0.7"}});
    const QString e = m_fixture->errorOf(saveInfo, p, "CASHIER1");
    if (!error.isEmpty()) {
        QVERIFY2(e.startsWith("ORA-20001: [" + error + "]"), qPrintable(e));
        // A refused save must leave nothing behind, so the grid still has no layouts.
        QCOMPARE(listed(*m_fixture, "CASHIER1"), QStringList());
        return;
    }
    QCOMPARE(e, QStringLiteral("<no error>"));
    // The alias has to come back unchanged, with spaces, quotes and commas, which proves the
    // quoting of the parameter string in both directions of the call.
    QCOMPARE(listed(*m_fixture, "CASHIER1"), QStringList{"1 " + alias + " N"});
    const ProcedureResult r = m_fixture->run(openInfo, listParams("CASHIER1") + ",P_SEQNO=1", "CASHIER1");
    QCOMPARE(r.table->value(0, "GRIDCONTENT").toString(), content);
    // The query has no WHERE clause and relies on the layout just saved being the only row of the
    // table.
    QCOMPARE(m_fixture->scalar("SELECT UPDATEID || ' ' || UPDATEIP FROM VRN_GRIDINFO"), QStringLiteral("CASHIER1 10.0.0.7"));
    QVERIFY(!m_fixture->scalar("SELECT UPDATEDT FROM VRN_GRIDINFO").isEmpty());
}

void TestGridInfoProcedures::savesAtOnce()
{
    constexpr int threads = 4;
    constexpr int saves = 10;
    QMutex mutex;
    QStringList errors;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // workers run; everything else is shared by reference and outlives the joins below.
        workers.emplace_back([&, t] {
            for (int i = 0; i < saves; ++i) {
                const QString alias = QStringLiteral("t%1-%2").arg(t).arg(i);
                // P_GRIDCONTENT and P_UPDATEIP are left out on purpose of the check that follows:
                // a save without them still has to succeed.
                const QString p = params({{"P_COMPCD", "10"}, {"P_USERID", "CASHIER1"}, {"P_PGMID", form}, {"P_GRIDNM", grid},
                                          {"P_GRIDALIAS", alias}, {"P_UPDATEID", "CASHIER1"}});
                const QString e = m_fixture->errorOf(saveInfo, p, "CASHIER1");
                if (e != QLatin1String("<no error>")) {
                    // Workers only collect their errors, under the lock since the list is shared.
                    // A QVERIFY in here would return from the lambda alone, so the check waits
                    // until the threads are joined.
                    const QMutexLocker lock(&mutex);
                    errors.append(e);
                }
            }
            // Called in the worker itself, as its last step, because it concerns the connection of
            // the calling thread.
            m_fixture->database().releaseThreadConnection();
        });
    }
    for (std::thread &w : workers)
        w.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

    // Every save has a number of its own, and the numbers have no gaps.
    QStringList numbers;
    QStringList aliases;
    for (const QString &row : listed(*m_fixture, "CASHIER1")) {
        numbers.append(row.section(u' ', 0, 0));
        aliases.append(row.section(u' ', 1, 1));
    }
    QStringList expectedNumbers;
    QStringList expectedAliases;
    for (int i = 0; i < threads * saves; ++i) {
        expectedNumbers.append(QString::number(i + 1));
        // Rebuilds the alias of each save from a running index: with 10 saves per thread, index 23
        // gives "t2-3".
        expectedAliases.append(QStringLiteral("t%1-%2").arg(i / saves).arg(i % saves));
    }
    // Which thread gets which number depends on timing, so the aliases are compared sorted. The
    // numbers are not sorted: they must already be listed as 1 to 40.
    aliases.sort();
    expectedAliases.sort();
    QCOMPARE(numbers, expectedNumbers);
    QCOMPARE(aliases, expectedAliases);
}

void TestGridInfoProcedures::oneLayout()
{
    save(*m_fixture, "CASHIER1", "first", form, grid, "Zmlyc3Q=");
    // This text holds a plus sign, a slash and an equals sign, so a layout text that is altered on
    // its way through the call would show up.
    save(*m_fixture, "CASHIER1", "second", form, grid, "c2Vjb25k+/8=");
    save(*m_fixture, "CASHIER1", "other grid", form, "PivotGrid1", "b3RoZXI=");
    const auto content = [&](const QString &userId, const QString &seqNo, const QString &gridNm = grid) {
        const ProcedureResult r = m_fixture->run(openInfo, listParams(userId, form, gridNm) + ",P_SEQNO=" + seqNo, userId);
        QStringList columns;
        for (const Table::Column &c : r.table->columns())
            columns.append(c.name);
        return columns.join(u',') + u' ' + (r.table->rowCount() == 1 ? r.table->value(0, "GRIDCONTENT").toString() : "<none>");
    };
    QCOMPARE(content("CASHIER1", "2"), QStringLiteral("GRIDCONTENT c2Vjb25k+/8="));
    QCOMPARE(content("CASHIER1", "1"), QStringLiteral("GRIDCONTENT Zmlyc3Q="));
    QCOMPARE(content("CASHIER1", "1", "PivotGrid1"), QStringLiteral("GRIDCONTENT b3RoZXI="));
    // A number that doesn't exist gives an empty table and not an error, and so does another user
    // asking for a number that only CASHIER1 has. A P_SEQNO that is no number is refused instead.
    QCOMPARE(content("CASHIER1", "3"), QStringLiteral("GRIDCONTENT <none>"));
    QCOMPARE(content("CASHIER2", "1"), QStringLiteral("GRIDCONTENT <none>"));
    QVERIFY(m_fixture->errorOf(openInfo, listParams("CASHIER1") + ",P_SEQNO=x", "CASHIER1").contains("[MSG_PARAM]"));
}

void TestGridInfoProcedures::otherUsersUntouched()
{
    saveThree(*m_fixture);
    QCOMPARE(listed(*m_fixture, "CASHIER2"), QStringList());
    // Listed as the same user id signed in to company 11, so the call is allowed and must simply
    // find nothing.
    QCOMPARE(listed(*m_fixture, "CASHIER1", form, grid, "11"), QStringList());

    // Another user's calls that name CASHIER1's layouts change only layouts of their own.
    m_fixture->run(saveEditing, dataParams("CASHIER2", data({form + "/" + grid + "/1/taken/Y/N"})), "CASHIER2");
    // P_DATA has no user column: its rows are looked up among the layouts of the calling user.
    // CASHIER2 has none, so both calls succeed and change nothing.
    m_fixture->run(deleteInfo, dataParams("CASHIER2", data({form + "/" + grid + "/2/-/-/Y"})), "CASHIER2");
    QCOMPARE(listed(*m_fixture, "CASHIER1"), (QStringList{"1 a N", "2 b N", "3 c Y"}));
    QCOMPARE(listed(*m_fixture, "CASHIER2"), QStringList());
}

void TestGridInfoProcedures::editSave_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("after");

    // Rows as "SEQNO/GRIDALIAS/DEFAULTYN" of the grid; CASHIER1 has a, b and c, c the default.
    QTest::newRow("every row as listed") << QStringList{"1/a/N", "2/b/N", "3/c/Y"}
                                         << QStringList{"1 a N", "2 b N", "3 c Y"};
    QTest::newRow("renamed") << QStringList{"1/월초/N", "2/b/N", "3/c, \"마감\"/Y"}
                             << QStringList{"1 월초 N", "2 b N", "3 c, \"마감\" Y"};
    QTest::newRow("a new default clears the old") << QStringList{"1/a/Y", "2/b/N", "3/c/N"}
                                                  << QStringList{"1 a Y", "2 b N", "3 c N"};
    // The old default c is not among the rows sent, yet it must lose its mark, or the grid would
    // end up with two defaults.
    QTest::newRow("a new default clears one not sent") << QStringList{"2/b/Y"} << QStringList{"1 a N", "2 b Y", "3 c N"};
    QTest::newRow("default unticked") << QStringList{"1/a/N", "2/b/N", "3/c/N"} << QStringList{"1 a N", "2 b N", "3 c N"};
    // No row sent is ticked as default here, so the mark of c has to stay.
    QTest::newRow("only the rows sent change") << QStringList{"2/bee/N"} << QStringList{"1 a N", "2 bee N", "3 c Y"};
    // An unknown number is passed over: it is neither an error nor a way to create a layout.
    QTest::newRow("a row of no layout") << QStringList{"7/x/N"} << QStringList{"1 a N", "2 b N", "3 c Y"};
    QTest::newRow("no rows") << QStringList{} << QStringList{"1 a N", "2 b N", "3 c Y"};
}

void TestGridInfoProcedures::editSave()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, after);
    saveThree(*m_fixture);
    // A second grid of the same form with a default of its own. The edits are sent for the first
    // grid only, so the final check proves that moving a default stays within one grid.
    save(*m_fixture, "CASHIER1", "pivot", form, "PivotGrid1");
    m_fixture->exec("UPDATE VRN_GRIDINFO SET DEFAULTYN = 'Y' WHERE GRIDNM = 'PivotGrid1'");
    QStringList sent;
    for (const QString &row : rows) {
        const QStringList f = row.split(u'/');
        // Completes the short row to the six fields data() expects: "2/bee/N" becomes form, grid,
        // 2, bee, N and an unticked CHOICE.
        sent.append(QStringList{form, grid, f[0], f[1], f[2], "N"}.join(u'/'));
    }
    m_fixture->run(saveEditing, dataParams("CASHIER1", data(sent)), "CASHIER1");
    QCOMPARE(listed(*m_fixture, "CASHIER1"), after);
    QCOMPARE(listed(*m_fixture, "CASHIER1", form, "PivotGrid1"), QStringList{"1 pivot Y"});
}

void TestGridInfoProcedures::editRecordsTheWriter()
{
    saveThree(*m_fixture);
    // Blanks the writer's address and time on all rows, so that a filled UPDATEDT later means the
    // edit call wrote that row.
    m_fixture->exec("UPDATE VRN_GRIDINFO SET UPDATEIP = '', UPDATEDT = ''");
    m_fixture->run(saveEditing, dataParams("CASHIER1", data({form + "/" + grid + "/1/a/Y/N"})), "CASHIER1");
    // The row made default and the one that lost the mark are written, the untouched one is not.
    const auto written = [&](int seqNo) {
        // The condition on UPDATEDT makes an untouched row give no result, which reads as an empty
        // string.
        return m_fixture->scalar(QStringLiteral("SELECT UPDATEID || ':' || UPDATEIP FROM VRN_GRIDINFO"
                                                " WHERE SEQNO = %1 AND UPDATEDT <> ''").arg(seqNo));
    };
    QCOMPARE(written(1), QStringLiteral("CASHIER1:10.0.0.7"));
    QCOMPARE(written(2), QString());
    QCOMPARE(written(3), QStringLiteral("CASHIER1:10.0.0.7"));
}

void TestGridInfoProcedures::defaultsAtOnce()
{
    saveThree(*m_fixture);
    constexpr int rounds = 20;
    QMutex mutex;
    QStringList errors;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts without a default, so the one mark counted at the end must come from
        // this round's calls.
        m_fixture->exec("UPDATE VRN_GRIDINFO SET DEFAULTYN = 'N'");
        // Each of three calls at once makes another layout the default.
        std::vector<std::thread> workers;
        for (int seqNo = 1; seqNo <= 3; ++seqNo) {
            workers.emplace_back([&, seqNo] {
                // Each call sends only its own layout and ticks it. If two calls cleared the other
                // marks before either had set its own, two defaults would remain and the count
                // below would be 2.
                const QString row = QStringList{form, grid, QString::number(seqNo), "x", "Y", "N"}.join(u'/');
                const QString e = m_fixture->errorOf(saveEditing, dataParams("CASHIER1", data({row})), "CASHIER1");
                if (e != QLatin1String("<no error>")) {
                    const QMutexLocker lock(&mutex);
                    errors.append(e);
                }
                // Comes after the call in every worker, because each round starts three new
                // threads.
                m_fixture->database().releaseThreadConnection();
            });
        }
        for (std::thread &w : workers)
            w.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM VRN_GRIDINFO WHERE DEFAULTYN = 'Y'"), QStringLiteral("1"));
    }
}

void TestGridInfoProcedures::editRefused_data()
{
    QTest::addColumn<QString>("pData");

    const QString g = form + "/" + grid + "/";
    // In these rows layout 1 also gets a new alias. Had a refused call stored part of its data,
    // "renamed" would appear in the list afterwards.
    QTest::newRow("two defaults in one grid") << data({g + "1/renamed/Y/N", g + "2/b/Y/N"});
    QTest::newRow("default other than Y or N") << data({g + "1/renamed/y/N"});
    QTest::newRow("no default mark") << data({g + "1/renamed/-/N"});
    // The first row is valid and only the second is refused, so this needs all rows to be checked
    // before one is written, or the write to be undone.
    QTest::newRow("empty alias") << data({g + "1/renamed/N/N", g + "2//N/N"});
    QTest::newRow("alias of 101 characters") << data({g + "1/" + QString(101, u'a') + "/N/N"});
    QTest::newRow("no number") << data({g + "-/renamed/N/N"});
    QTest::newRow("no form") << data({"-/" + grid + "/1/renamed/N/N"});
    // The row text still has its DEFAULTYN field, but the column is missing from the table sent.
    // That must be refused and not read as unticked.
    QTest::newRow("no DEFAULTYN column") << data({g + "1/renamed/N/N"}, {"CHOICE", "SEQNO", "GRIDALIAS", "PGMID", "GRIDNM"});
    QTest::newRow("malformed") << QStringLiteral("bm90IGpzb24=");
}

void TestGridInfoProcedures::editRefused()
{
    QFETCH(QString, pData);
    saveThree(*m_fixture);
    const QString e = m_fixture->errorOf(saveEditing, dataParams("CASHIER1", pData), "CASHIER1");
    QVERIFY2(e.startsWith("ORA-20001: [MSG_PARAM]"), qPrintable(e));
    // The error text has to name the procedure that refused the data.
    QVERIFY2(e.contains("PKG_FMAIN.PROC_SAVE_EDITINGGRIDINFO"), qPrintable(e));
    QCOMPARE(listed(*m_fixture, "CASHIER1"), (QStringList{"1 a N", "2 b N", "3 c Y"}));
}

void TestGridInfoProcedures::deleteTicked_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("nextSave");

    // CHOICE of layouts 1, 2 and 3; the next save takes a number never given, not that of a
    // deleted layout, which a session may still list.
    QTest::newRow("first and last") << QStringList{"Y", "N", "Y"} << QStringList{"2 b N"} << "4 d N";
    // With layout 3 deleted the highest number left is 2, yet the next save gets 4. Taking the
    // highest number plus one would give 3 again.
    QTest::newRow("the highest") << QStringList{"N", "N", "Y"} << QStringList{"1 a N", "2 b N"} << "4 d N";
    QTest::newRow("all") << QStringList{"Y", "Y", "Y"} << QStringList{} << "4 d N";
    QTest::newRow("none") << QStringList{"N", "N", "N"} << QStringList{"1 a N", "2 b N", "3 c Y"} << "4 d N";
    // Only Y deletes: layout 1 with a null mark and layout 3 with an empty one both stay.
    QTest::newRow("no mark is no tick") << QStringList{"-", "Y", ""} << QStringList{"1 a N", "3 c Y"} << "4 d N";
}

void TestGridInfoProcedures::deleteTicked()
{
    QFETCH(QStringList, choices);
    QFETCH(QStringList, after);
    QFETCH(QString, nextSave);
    saveThree(*m_fixture);
    save(*m_fixture, "CASHIER1", "pivot", form, "PivotGrid1");
    QStringList rows;
    // The position in the list gives the number, so Y, N, Y ticks layouts 1 and 3.
    for (int i = 0; i < choices.size(); ++i)
        rows.append(QStringList{form, grid, QString::number(i + 1), "", "", choices.at(i)}.join(u'/'));
    // This unticked row has the same number as a layout of the first grid. It must survive when
    // layout 1 there is ticked, which shows that form and grid count as well as the number.
    rows.append(QStringList{form, "PivotGrid1", "1", "", "", "N"}.join(u'/'));
    // Sends only the four columns a delete needs, in another order than the listing gives them, so
    // columns have to be found by name.
    m_fixture->run(deleteInfo, dataParams("CASHIER1", data(rows, {"CHOICE", "PGMID", "GRIDNM", "SEQNO"})), "CASHIER1");
    QCOMPARE(listed(*m_fixture, "CASHIER1"), after);
    QCOMPARE(listed(*m_fixture, "CASHIER1", form, "PivotGrid1"), QStringList{"1 pivot N"});
    save(*m_fixture, "CASHIER1", "d");
    QCOMPARE(listed(*m_fixture, "CASHIER1").last(), nextSave);
}

void TestGridInfoProcedures::deleteRefused_data()
{
    QTest::addColumn<QString>("pData");

    const QStringList columns{"CHOICE", "PGMID", "GRIDNM", "SEQNO"};
    QTest::newRow("no SEQNO column") << data({form + "/" + grid + "/1/-/-/Y"}, {"CHOICE", "PGMID", "GRIDNM"});
    // The first row alone would be a valid delete of layout 1. The second has no number, so the
    // whole call is refused and layout 1 must still be there.
    QTest::newRow("ticked row without a number") << data({form + "/" + grid + "/1/-/-/Y", form + "/" + grid + "/-/-/-/Y"}, columns);
    // JSON sent as it is, without the base64 step that data() does.
    QTest::newRow("not base64") << QStringLiteral("{\"columns\":[],\"rows\":[]}");
    // One column is declared but the row has two values.
    QTest::newRow("rows of the wrong length")
        << QString::fromLatin1(QByteArray(R"({"columns":[{"name":"CHOICE","type":"string"}],"rows":[["Y","N"]]})").toBase64());
}

void TestGridInfoProcedures::deleteRefused()
{
    QFETCH(QString, pData);
    saveThree(*m_fixture);
    const QString e = m_fixture->errorOf(deleteInfo, dataParams("CASHIER1", pData), "CASHIER1");
    QVERIFY2(e.startsWith("ORA-20001: [MSG_PARAM]"), qPrintable(e));
    // All three layouts are still there, including those a valid row of the refused data had
    // ticked.
    QCOMPARE(listed(*m_fixture, "CASHIER1"), (QStringList{"1 a N", "2 b N", "3 c Y"}));
}

void TestGridInfoProcedures::callerChecked_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("error");

    // One row that serves both procedures: it renames layout 1 for an edit and ticks it for a
    // delete, so a call wrongly let through would change the list.
    const QString pData = data({form + "/" + grid + "/1/x/N/Y"});
    const auto p = [](std::initializer_list<std::pair<QString, QString>> pairs) { return params(pairs); };
    // The three arguments vary the company, the owner and the writer one at a time; the other
    // values are valid, so each refusal has a single cause.
    const auto saveParams = [&](const QString &compCd, const QString &userId, const QString &updateId) {
        return p({{"P_COMPCD", compCd}, {"P_USERID", userId}, {"P_PGMID", form}, {"P_GRIDNM", grid}, {"P_GRIDALIAS", "x"},
                  {"P_GRIDCONTENT", "x"}, {"P_UPDATEID", updateId}});
    };
    const auto dataCall = [&](const QString &compCd, const QString &userId, const QString &updateId) {
        return p({{"P_COMPCD", compCd}, {"P_USERID", userId}, {"P_DATA", pData}, {"P_UPDATEID", updateId}});
    };

    // The calls are made as CASHIER1, so naming CASHIER2 as the owner is already an access error,
    // even for reading.
    QTest::newRow("list of another user") << openInfo << listParams("CASHIER2") << "MSG_ACCESS";
    QTest::newRow("list of another company") << openInfo << p({{"P_COMPCD", "11"}, {"P_USERID", "CASHIER1"}, {"P_PGMID", form},
                                                              {"P_GRIDNM", grid}})
                                             << "MSG_ACCESS";
    QTest::newRow("list without grid") << openInfo << p({{"P_COMPCD", "10"}, {"P_USERID", "CASHIER1"}, {"P_PGMID", form}})
                                       << "MSG_PARAM";
    QTest::newRow("list of a too long form key") << openInfo << listParams("CASHIER1", QString(101, u'F')) << "MSG_PARAM";
    QTest::newRow("save for another user") << saveInfo << saveParams("10", "CASHIER2", "CASHIER1") << "MSG_ACCESS";
    QTest::newRow("save by another writer") << saveInfo << saveParams("10", "CASHIER1", "CASHIER2") << "MSG_ACCESS";
    QTest::newRow("save in another company") << saveInfo << saveParams("11", "CASHIER1", "CASHIER1") << "MSG_ACCESS";
    // An empty writer is a parameter error, while a writer other than the caller is an access
    // error.
    QTest::newRow("save without writer") << saveInfo << saveParams("10", "CASHIER1", "") << "MSG_PARAM";
    // Edit and delete take the same parameters and must refuse them alike; the procedure name in
    // the row name tells the two apart in the test output.
    for (const QString &proc : {saveEditing, deleteInfo}) {
        QTest::addRow("%s for another user", qPrintable(proc)) << proc << dataCall("10", "CASHIER2", "CASHIER1") << "MSG_ACCESS";
        QTest::addRow("%s by another writer", qPrintable(proc)) << proc << dataCall("10", "CASHIER1", "CASHIER2") << "MSG_ACCESS";
        QTest::addRow("%s in another company", qPrintable(proc)) << proc << dataCall("11", "CASHIER1", "CASHIER1") << "MSG_ACCESS";
        QTest::addRow("%s without data", qPrintable(proc))
            << proc << p({{"P_COMPCD", "10"}, {"P_USERID", "CASHIER1"}, {"P_UPDATEID", "CASHIER1"}}) << "MSG_PARAM";
    }
}

void TestGridInfoProcedures::callerChecked()
{
    QFETCH(QString, proc);
    // The fetched value hides the params helper inside this function.
    QFETCH(QString, params);
    QFETCH(QString, error);
    saveThree(*m_fixture);
    const QString e = m_fixture->errorOf(proc, params, "CASHIER1");
    QVERIFY2(e.startsWith("ORA-20001: [" + error + "]"), qPrintable(e));
    // Checked for the list calls too, where it holds trivially; for the others it proves that the
    // refusal came before the write.
    QCOMPARE(listed(*m_fixture, "CASHIER1"), (QStringList{"1 a N", "2 b N", "3 c Y"}));
}

// Defines main, which needs only the class declaration above, so the member functions that follow
// can still be defined after it.
QTEST_GUILESS_MAIN(TestGridInfoProcedures)
void TestGridInfoProcedures::quota_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("keptSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QString>("error");

    // The limits are taken from the class under test, so the rows move along when a limit changes.
    const int layouts = GridInfoProcedures::maxLayoutsPerUser;
    const int mib = 1024 * 1024;
    // A whole number of MiB, so the rows below hit the border exactly only while the limit is a
    // multiple of 1 MiB.
    const int mibs = int(GridInfoProcedures::maxContentPerUser / mib);
    QTest::newRow("one layout short of the count") << layouts - 1 << 10 << 10 << "";
    QTest::newRow("count reached") << layouts << 10 << 10 << "MSG_QUOTA";
    // The kept layouts fill all but 1 MiB and the new one takes exactly the rest. Both this row
    // and the next need fewer layouts than the count limit, or the count would decide the result
    // instead of the size.
    QTest::newRow("characters up to the limit") << mibs - 1 << mib << mib << "";
    // The limit is already used up, so a single character more is refused.
    QTest::newRow("characters over the limit") << mibs << mib << 1 << "MSG_QUOTA";
}

void TestGridInfoProcedures::quota()
{
    QFETCH(int, kept);
    QFETCH(int, keptSize);
    QFETCH(int, newSize);
    QFETCH(QString, error);
    const QString keptText(keptSize, u'A');
    for (int i = 1; i <= kept; ++i) {
        // Written straight to the table, because the procedure under test would apply its quota to
        // the preparation as well. Each row gets its own form, FORM1, FORM2 and so on, so all of
        // them can have the number 1.
        m_fixture->database().query(QStringLiteral(
            "INSERT INTO VRN_GRIDINFO (COMPCD, USERID, PGMID, GRIDNM, SEQNO, GRIDALIAS, DEFAULTYN, GRIDCONTENT, UPDATEID,"
            " UPDATEIP, UPDATEDT) VALUES ('10', 'CASHIER1', ?, 'G', 1, 'kept', 'N', ?, 'CASHIER1', '', '')"),
            {QStringLiteral("FORM%1").arg(i), keptText});
    }
    // Saves to a form and grid that none of the kept rows use, so a first accepted layout is
    // numbered 1 there.
    const auto saved = [&](const QString &userId) {
        return m_fixture->errorOf(saveInfo,
                                  params({{"P_COMPCD", "10"}, {"P_USERID", userId}, {"P_PGMID", form}, {"P_GRIDNM", grid},
                                          {"P_GRIDALIAS", "new"}, {"P_GRIDCONTENT", QString(newSize, u'B')},
                                          {"P_UPDATEID", userId}, {"P_UPDATEIP", "10.0.0.7"}}),
                                  userId);
    };
    const QString e = saved("CASHIER1");
    if (error.isEmpty()) {
        QCOMPARE(e, QStringLiteral("<no error>"));
        QCOMPARE(listed(*m_fixture, "CASHIER1"), QStringList{"1 new N"});
        return;
    }
    QVERIFY2(e.startsWith("ORA-20001: [" + error + "]"), qPrintable(e));
    QCOMPARE(listed(*m_fixture, "CASHIER1"), QStringList());
    // The quota is the user's own.
    QCOMPARE(saved("CASHIER2"), QStringLiteral("<no error>"));
}

// With less than the server's reserve free on its disk, no layout is saved,
// while a delete still makes room.
void TestGridInfoProcedures::fullDiskKeepsDeletes()
{
    saveThree(*m_fixture);
    QTemporaryDir dir;
    // Simulates the full disk: the reserve is set 1 TiB above what is free now, so the free space
    // falls short without a file being written. The inner object, with a reserve of 0, only
    // measures. The cast matters, since shifting a plain int by 40 is undefined.
    const vrn::appserver::DiskReserve full(dir.path(),
                                           vrn::appserver::DiskReserve(dir.path(), 0).freeBytes() + (qint64(1) << 40));
    m_fixture->setDiskReserve(&full);
    // The fixture holds a pointer to a local object and outlives this function. A failed check
    // returns early, and the guard then clears the pointer; being declared after the reserve, it
    // runs before that object is destroyed.
    auto noReserve = qScopeGuard([&] { m_fixture->setDiskReserve(nullptr); });
    const QString e = m_fixture->errorOf(saveInfo,
                                         params({{"P_COMPCD", "10"}, {"P_USERID", "CASHIER1"}, {"P_PGMID", form},
                                                 {"P_GRIDNM", grid}, {"P_GRIDALIAS", "d"}, {"P_GRIDCONTENT", "e30="},
                                                 {"P_UPDATEID", "CASHIER1"}, {"P_UPDATEIP", "10.0.0.7"}}),
                                         "CASHIER1");
    QVERIFY2(e.startsWith(QStringLiteral("ORA-20001: [MSG_DISKFULL] ")), qPrintable(e));
    // The same reserve is still set, so this delete succeeds under the very condition that refused
    // the save.
    m_fixture->run(deleteInfo, dataParams("CASHIER1", data({form + "/" + grid + "/2/-/-/Y"})), "CASHIER1");
    QCOMPARE(listed(*m_fixture, "CASHIER1"), (QStringList{"1 a N", "3 c Y"}));

    // From here on the pointer is cleared by hand, because the next save has to run without the
    // reserve.
    noReserve.dismiss();
    m_fixture->setDiskReserve(nullptr);
    save(*m_fixture, "CASHIER1", "d");
    // Two layouts were left after the delete, and the save that now succeeds makes three.
    QCOMPARE(listed(*m_fixture, "CASHIER1").size(), 3);
}

#include "tst_gridinfoprocedures.moc"
