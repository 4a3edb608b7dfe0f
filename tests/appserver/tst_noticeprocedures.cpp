/*
 * Runs the three notice list procedures and NoticeProcedures::addNotice in process through a
 * ProcedureFixture, then the server executable itself with --notify against the data folder of a
 * running server. A slot whose name ends in _data fills a table of rows, and the slot of the same
 * name without that ending runs once for each row. The in-process tests take their database from
 * m_fixture, which init() makes anew for each row. The command rows share one m_server, which the
 * first of them starts and cleanupTestCase() stops, and look for the result in that server's
 * database file.
 */
#include "AppServerProcess.h"
#include "NoticeProcedures.h"
#include "ProcedureFixture.h"

#include <Exception.h>

#include <QDateTime>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

namespace {

const QString openMsg = QStringLiteral("PKG_FSY01010.PROC_OPEN_MSG");
const QString openAlarm = QStringLiteral("PKG_FSY01010.PROC_OPEN_ALRAM");
const QString openBoard = QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD");

// The user comes first here but last in the text: shop1 fills %1, shop2 %2 and userId %3.
// boardParams("CASHIER1", "S001", "S002") ends in P_PWRCD1=S001,P_PWRCD2=S002,P_USERID=CASHIER1.
// The values go in without quotes, so they must not contain a comma.
QString boardParams(const QString &userId, const QString &shop1, const QString &shop2)
{
    return QStringLiteral("P_COMPCD=10,P_BOARDTYPE=1,P_BOARDKIND=2,P_PWRCD1=%1,P_PWRCD2=%2,P_USERID=%3")
        .arg(shop1, shop2, userId);
}

// Reads one column from top to bottom as text, so that a single comparison covers the values,
// their number and their order. Integers come out as digits, which is why READCNT is compared with
// "0" and "1". A table without rows gives an empty list.
QStringList column(const Table &t, const QString &name)
{
    QStringList values;
    for (int i = 0; i < t.rowCount(); ++i)
        values.append(t.value(i, name).toString());
    return values;
}

} // namespace

// The procedures of the shell's background notice check and the notice
// that the command line writes.
class TestNoticeProcedures : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProcedureFixture> m_fixture;

private slots:
    // Qt Test calls this before each data row, not just once for a test function, so the rows do
    // not share a fixture object.
    void init() { m_fixture = std::make_unique<ProcedureFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // readCnt is the expected READCNT column from the first row to the last, so it also fixes how
    // many notices are listed. The caller is the user named in the parameters too, because
    // refused() shows that the two have to agree.
    void checkLists_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("readCnt");

        QTest::newRow("messages") << "CASHIER1" << openMsg << "P_COMPCD=10,P_RECVID=CASHIER1" << QStringList{"0", "0", "1"};
        QTest::newRow("alarms") << "CASHIER1" << openAlarm << "P_COMPCD=10,P_TARGETID=CASHIER1" << QStringList{"0", "1"};
        QTest::newRow("board of a shop and of every shop")
            << "CASHIER1" << openBoard << boardParams("CASHIER1", "S001", "S001") << QStringList{"0", "0", "0", "1"};
        // The same S002 is refused with MSG_ACCESS when CASHIER1 asks for it in refused(); ADMIN
        // gets a list.
        QTest::newRow("board of the head office, any shop")
            << "ADMIN" << openBoard << boardParams("ADMIN", "S002", "S002") << QStringList{"0", "0", "0", "1"};
    }

    // The start program's columns and READCNT (1 read, 0 unread) with the
    // stamp of the last change, newest first.
    void checkLists()
    {
        QFETCH(QString, userId);
        QFETCH(QString, proc);
        QFETCH(QString, params);
        const ProcedureResult r = m_fixture->run(proc, params, userId);
        // QVERIFY leaves the function on failure, so the table is not dereferenced below when
        // there is none.
        QVERIFY(r.table);
        // Name and type are joined, as in READCNT:integer, so that one comparison covers the
        // names, the types and the order of the columns.
        QStringList names;
        for (const Table::Column &c : r.table->columns())
            names.append(c.name + u':' + c.type);
        QCOMPARE(names, (QStringList{"NOTICENO:integer", "TITLE:string", "SENDNM:string", "SENDDT:string",
                                     "READYN:string", "READCNT:integer", "UPDATEDT:string"}));
        // QTEST compares with the readCnt entry of the current row, so no QFETCH is needed for it.
        QTEST(column(*r.table, QStringLiteral("READCNT")), "readCnt");
        const QStringList readYn = column(*r.table, QStringLiteral("READYN"));
        const QStringList readCnt = column(*r.table, QStringLiteral("READCNT"));
        // Comparing two booleans ties the flags together row by row: Y has to stand beside 1, and
        // any other READYN beside something other than 1.
        for (int i = 0; i < readYn.size(); ++i)
            QCOMPARE(readYn[i] == u"Y", readCnt[i] == u"1");
        QStringList stamps = column(*r.table, QStringLiteral("UPDATEDT"));
        // The set drops duplicates, so equal sizes mean that no two notices share a stamp. Four
        // rows with one stamp repeated would give 3 against 4.
        QCOMPARE(QSet<QString>(stamps.begin(), stamps.end()).size(), stamps.size());
        for (const QString &stamp : stamps)
            QVERIFY2(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(), qPrintable(stamp));
    }

    // key is the word in brackets at the start of the expected error. MSG_ACCESS answers a
    // company, user or shop that is not the caller's, MSG_PARAM a parameter that is missing or
    // contradicts another.
    void refused_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("key");

        QTest::newRow("messages of another user") << openMsg << "P_COMPCD=10,P_RECVID=CASHIER2" << "MSG_ACCESS";
        QTest::newRow("messages of another company") << openMsg << "P_COMPCD=11,P_RECVID=CASHIER1" << "MSG_ACCESS";
        QTest::newRow("messages without a user") << openMsg << "P_COMPCD=10" << "MSG_PARAM";
        // A real user of the demo data, but not the caller, who is CASHIER1 in all these rows.
        QTest::newRow("alarms of another user") << openAlarm << "P_COMPCD=10,P_TARGETID=ADMIN" << "MSG_ACCESS";
        QTest::newRow("alarms by the start program's name of the user")
            << openAlarm << "P_COMPCD=10,P_USERID=CASHIER1" << "MSG_PARAM";
        QTest::newRow("board of another user") << openBoard << boardParams("CASHIER2", "S001", "S001") << "MSG_ACCESS";
        QTest::newRow("board of another shop") << openBoard << boardParams("CASHIER1", "S002", "S002") << "MSG_ACCESS";
        // S001 alone would be allowed. It is the difference between the two shop values that is
        // refused, hence MSG_PARAM and not MSG_ACCESS.
        QTest::newRow("board of two shops") << openBoard << boardParams("CASHIER1", "S001", "S002") << "MSG_PARAM";
        // The key is MSG_ACCESS and not MSG_PARAM: leaving out P_PWRCD1 and P_PWRCD2 is no
        // parameter error when P_SHOPCD names the shop.
        QTest::newRow("start program's board of another shop")
            << openBoard << "P_COMPCD=10,P_USERID=CASHIER1,P_SHOPCD=S002" << "MSG_ACCESS";
    }

    void refused()
    {
        QFETCH(QString, proc);
        QFETCH(QString, params);
        QFETCH(QString, key);
        const QString error = m_fixture->errorOf(proc, params, QStringLiteral("CASHIER1"));
        // The text after the key is left open, so a message can be reworded without breaking the
        // test, while another key or error number fails it.
        QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    }

    // %1 in params stands for a user and %2 for that user's shop. They are filled in by
    // addNotice(), which uses the same text for the notice's own user and for the others. An empty
    // alsoSeenBy skips that check; notSeenBy is needed in each row.
    void addNotice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("params");
        // Another user who sees it, and one who does not.
        QTest::addColumn<QString>("alsoSeenBy");
        QTest::addColumn<QString>("notSeenBy");

        QTest::newRow("message") << 0 << "CASHIER1" << openMsg << "P_COMPCD=10,P_RECVID=%1" << "" << "TESTER";
        QTest::newRow("alarm") << 1 << "CASHIER1" << openAlarm << "P_COMPCD=10,P_TARGETID=%1" << "" << "TESTER";
        // An announcement goes to a shop and not to a receiver, so TESTER finds it as well, while
        // CASHIER2 does not.
        QTest::newRow("announcement for the user's shop")
            << 2 << "CASHIER1" << openBoard << "P_COMPCD=10,P_BOARDTYPE=1,P_BOARDKIND=2,P_PWRCD1=%2,P_PWRCD2=%2,P_USERID=%1"
            << "TESTER" << "CASHIER2";
    }

    // One unread notice, newest of its list, stamped now.
    void addNotice()
    {
        QFETCH(int, kind);
        QFETCH(QString, userId);
        QFETCH(QString, proc);
        QFETCH(QString, params);
        QFETCH(QString, alsoSeenBy);
        QFETCH(QString, notSeenBy);
        // Taken before the call and in whole seconds like UPDATEDT, so that a notice written
        // within the same second does not look older than this.
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The user id goes in lower case although the lists are asked for in upper case, so the
        // user has to be found in either spelling. The quotes in the title would end a literal
        // early in a statement that had the text pasted in.
        NoticeProcedures::addNotice(m_fixture->database(), QStringLiteral("10"), userId.toLower(),
                                    NoticeProcedures::Kind(kind), QStringLiteral("새 알림 'quoted'"));

        // Lists the notices as the given user sees them: looks up the user's shop, fills both
        // places in a copy of params and makes the call as that user. Messages and alarms have no
        // %2, so the shop is then unused.
        const auto listOf = [&](const QString &user) {
            const QString shop = m_fixture->scalar("SELECT SHOPCD FROM VRN_USER WHERE COMPCD = '10' AND USERID = '" + user + "'");
            return m_fixture->run(proc, QString(params).replace(QStringLiteral("%1"), user).replace(QStringLiteral("%2"), shop), user);
        };
        const ProcedureResult mine = listOf(userId);
        // Row 0 is enough because the lists run from the newest notice to the oldest.
        QCOMPARE(mine.table->value(0, QStringLiteral("TITLE")).toString(), QStringLiteral("새 알림 'quoted'"));
        QCOMPARE(mine.table->value(0, QStringLiteral("READCNT")).toInt(), 0);
        // Comparing text works as comparing times, since yyyy-MM-dd HH:mm:ss runs from the largest
        // unit to the smallest with fixed widths.
        QVERIFY(mine.table->value(0, QStringLiteral("UPDATEDT")).toString() >= before);
        const QStringList numbers = column(*mine.table, QStringLiteral("NOTICENO"));
        // The new notice must have the highest number of its company. first() needs a non-empty
        // list, which the TITLE check above has already established.
        QCOMPARE(m_fixture->scalar("SELECT MAX(NOTICENO) FROM VRN_NOTICE WHERE COMPCD = '10'"), numbers.first());
        if (!alsoSeenBy.isEmpty())
            QCOMPARE(listOf(alsoSeenBy).table->value(0, QStringLiteral("TITLE")).toString(),
                     QStringLiteral("새 알림 'quoted'"));
        // The whole column is searched and not just row 0, because the notice may not appear
        // anywhere in this user's list.
        QVERIFY(!column(*listOf(notSeenBy).table, QStringLiteral("TITLE")).contains(QStringLiteral("새 알림 'quoted'")));
    }

    void addNoticeRefused_data()
    {
        QTest::addColumn<QString>("compCd");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("title");
        QTest::newRow("unknown user") << "10" << "NOBODY" << "text";
        // TESTER exists in company 10, as addNotice() shows, so a user has to be found together
        // with the company.
        QTest::newRow("user of another company") << "11" << "TESTER" << "text";
        // Two blanks count as no text.
        QTest::newRow("empty text") << "10" << "CASHIER1" << "  ";
        QTest::newRow("text too long") << "10" << "CASHIER1" << QString(201, u'가');
    }

    void addNoticeRefused()
    {
        QFETCH(QString, compCd);
        QFETCH(QString, userId);
        QFETCH(QString, title);
        // Counted over all companies, so a refused notice that was stored under any of them would
        // still show.
        const QString count = m_fixture->scalar("SELECT COUNT(*) FROM VRN_NOTICE");
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, NoticeProcedures::addNotice(m_fixture->database(), compCd, userId,
                                                                            NoticeProcedures::Kind::Message, title));
        QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM VRN_NOTICE"), count);
    }

    // --data stands without its value, because notifyCommand() adds the folder. It comes first in
    // some rows and last in others, so both orders of the options are tried. An empty added means
    // that no notice with the text may exist afterwards.
    void notifyCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // NOTICEGB/RECVID/SHOPCD/UPDATEDT is not empty, of the row with the text.
        QTest::addColumn<QString>("added");

        QTest::newRow("message") << QStringList{"--notify", "10", "CASHIER1", "0", "점검 요청", "--data"} << 0
                                 << "M/CASHIER1//Y";
        // The user id is given in lower case and stored in upper case.
        QTest::newRow("alarm") << QStringList{"--notify", "10", "cashier1", "1", "정산 확인", "--data"} << 0
                               << "A/CASHIER1//Y";
        // RECVID stays empty and the shop of CASHIER2, S002, is stored in its place.
        QTest::newRow("announcement") << QStringList{"--data", "--notify", "10", "CASHIER2", "2", "휴무 안내"} << 0
                                      << "B//S002/Y";
        QTest::newRow("kind out of range") << QStringList{"--notify", "10", "CASHIER1", "3", "범위 밖", "--data"} << 1
                                           << "";
        QTest::newRow("unknown user") << QStringList{"--notify", "10", "NOBODY", "0", "없는 사용자", "--data"} << 1 << "";
        // The text is left out: --notify has three values here instead of four.
        QTest::newRow("too few values") << QStringList{"--data", "--notify", "10", "CASHIER1", "0"} << 1 << "";
        QTest::newRow("folder without a server") << QStringList{"--notify", "10", "CASHIER1", "0", "빈 폴더", "--data"}
                                                 << 1 << "";
    }

    // The command writes into the database of a server's data folder and
    // ends; a wrong command line or user is told on the error output.
    void notifyCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, added);
        // init() and cleanup() leave m_server alone, so one server lasts for all the rows. Their
        // texts differ, so no row finds the notice of another.
        if (!m_server) {
            m_server = std::make_unique<vrn::test::AppServerProcess>();
            QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        }
        QTemporaryDir empty;
        // The row is recognised by its name, so renaming it means changing this text too;
        // otherwise it would get the server's folder and the command would succeed.
        const bool noServer = QByteArray(QTest::currentDataTag()) == "folder without a server";
        const QString dataDir = noServer ? empty.path() : m_server->dataDir();
        // With --data last the folder ends the list; with --data first it goes in at position 1,
        // before --notify.
        arguments.insert(arguments.indexOf(QStringLiteral("--data")) + 1, dataDir);

        QProcess notify;
        notify.start(vrn::test::AppServerProcess::executablePath(), arguments);
        QVERIFY(notify.waitForFinished(30000));
        // Checked before the exit code, which has a meaning only after a normal end.
        QCOMPARE(notify.exitStatus(), QProcess::NormalExit);
        QCOMPARE(notify.exitCode(), exitCode);
        if (exitCode != 0)
            QVERIFY(notify.readAllStandardError().startsWith("vrn-appserver: "));

        // This is the server's folder in all rows, so the row with the empty folder also shows
        // that its notice did not end up here.
        Database database(DatabaseSettings::sqliteFile(m_server->dataDir() + QStringLiteral("/appserver.db")));
        // Looked up after the folder has been inserted. With --data first, --notify is at 2 and
        // the text at 6. In the row with too few values the list ends at 5, so text stays empty
        // instead of reading past the end.
        const int index = arguments.indexOf(QStringLiteral("--notify"));
        const QString text = index + 4 < arguments.size() ? arguments.at(index + 4) : QString();
        const StatementScope q = database.query(
            QStringLiteral("SELECT NOTICEGB, RECVID, SHOPCD, UPDATEDT FROM VRN_NOTICE WHERE COMPCD = '10' AND TITLE = ?"),
            {text});
        // Stays empty when no notice has the title, which matches the empty added of the refused
        // rows. An empty shop leaves two slashes side by side, as in M/CASHIER1//Y.
        QString row;
        if (q->next())
            row = QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                              q->value(3).toString().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y")}
                      .join(u'/');
        QCOMPARE(row, added);
    }

    // Runs once after the last test. In cleanup() the reset would cost a new server for each row
    // of notifyCommand().
    void cleanupTestCase() { m_server.reset(); }

private:
    std::unique_ptr<vrn::test::AppServerProcess> m_server;
};

QTEST_GUILESS_MAIN(TestNoticeProcedures)
#include "tst_noticeprocedures.moc"
