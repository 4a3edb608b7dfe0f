/*
 * Tests the list procedure and the read mark of the notice packages PKG_FSY03010, PKG_FSY03030,
 * PKG_FSY03070 and PKG_FSY03080. init() adds nine notices with fixed dates to the fixture's
 * database, and a read mark for one of them, before each data row. The tests list by date or by
 * number, or mark a notice through unreadAfterMarking() and then list it again, in its own package
 * or through the background check of PKG_FSY01010. The expected titles and flags depend on the
 * exact times, shops and receivers in ownNotices, so a change there reaches most of the tests.
 */
#include "ProcedureFixture.h"

#include <QTest>

#include <memory>

using namespace vrn::appserver;

namespace {

// Notices of the test's own, sent long before the demo notices (which are
// dated from now) or long after, so that a date range picks only these.
const char *const ownNotices[] = {
    "900, 'M', 'CASHIER1', '', 'message 1', '2020-03-01 09:00:00'",
    "901, 'M', 'CASHIER1', '', 'message 2', '2020-03-03 23:59:59'",
    "902, 'M', 'CASHIER1', '', 'message 3', '2020-03-05 08:00:00'",
    "903, 'M', 'CASHIER2', '', 'message of another', '2020-03-03 10:00:00'",
    "904, 'A', 'CASHIER1', '', 'alarm 1', '2020-03-02 12:00:00'",
    "905, 'B', '', 'S001', 'board of S001', '2020-03-02 08:00:00'",
    "906, 'B', '', '', 'board of every shop', '2020-03-04 08:00:00'",
    "907, 'B', '', 'S002', 'board of S002', '2020-03-04 09:00:00'",
    "908, 'M', 'CASHIER1', '', 'message to come', '2099-01-01 09:00:00'",
};

// Gives one column as text in row order, so that a list can be compared whole. READCNT therefore
// appears as "0" or "1", and a result without rows as an empty list.
QStringList column(const Table &t, const QString &name)
{
    QStringList values;
    for (int i = 0; i < t.rowCount(); ++i)
        values.append(t.value(i, name).toString());
    return values;
}

// The part of the parameters that the calls have in common. Further entries are appended with a
// comma of their own, as in caller("CASHIER1") + ",P_NOTICENO=900".
QString caller(const QString &userId)
{
    return QStringLiteral("P_COMPCD=10,P_USERID=") + userId;
}

} // namespace

// The procedures of the notice programs against the demo database and
// notices of the test's own.
class TestNoticeProgramProcedures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listByDate_data();
    void listByDate();
    void readerOpensOneAnnouncement_data();
    void readerOpensOneAnnouncement();
    void markReadOnce();
    void readMarksArePerUser();
    void checkSeesTheMark_data();
    void checkSeesTheMark();
    void refused_data();
    void refused();

private:
    // The default user is the receiver of all own messages but 903.
    QString unreadAfterMarking(const QString &package, int noticeNo, const QString &userId = QStringLiteral("CASHIER1"));

    std::unique_ptr<ProcedureFixture> m_fixture;
};

// Each entry of ownNotices supplies the first six columns, from NOTICENO to SENDDT. The other
// three are the same for all nine: company 10, the sender name "sender" and one stamp, which
// listByDate() compares. That stamp differs from each SENDDT, so a list that mixed up the two
// columns would be noticed.
void TestNoticeProgramProcedures::init()
{
    m_fixture = std::make_unique<ProcedureFixture>();
    // The entries already carry their SQL quotes and are pasted into the statement as they stand,
    // so a title with a single quote would have to double it.
    for (const char *values : ownNotices) {
        m_fixture->exec(QStringLiteral("INSERT INTO VRN_NOTICE (NOTICENO, NOTICEGB, RECVID, SHOPCD, TITLE, SENDDT, "
                                       "COMPCD, SENDNM, UPDATEDT) VALUES (%1, '10', 'sender', '2020-03-06 00:00:00')")
                            .arg(QLatin1String(values)));
    }
    // 901, "message 2", is the one own notice that is read from the start. The fixed READDT lets
    // markReadOnce() see whether a later mark overwrites it.
    m_fixture->exec(QStringLiteral(
        "INSERT INTO VRN_NOTICEREAD (COMPCD, NOTICENO, USERID, READDT) VALUES ('10', 901, 'CASHIER1', '2020-03-04 10:00:00')"));
}

void TestNoticeProgramProcedures::cleanup()
{
    m_fixture.reset();
}

// Marks a notice as read through the package's PROC_SAVE_READ and returns its P_UNREADCNT, the
// number still unread, as text. userId is both the caller and P_USERID, because a mark for another
// user is refused. The result is empty if the procedure does not set the parameter, so comparing
// it with a number catches that too.
QString TestNoticeProgramProcedures::unreadAfterMarking(const QString &package, int noticeNo, const QString &userId)
{
    const ProcedureResult result = m_fixture->run(package + QStringLiteral(".PROC_SAVE_READ"),
                                                  caller(userId) + QStringLiteral(",P_NOTICENO=%1").arg(noticeNo), userId);
    return result.outParams.value(QStringLiteral("P_UNREADCNT"));
}

// range is appended to the company and the user. titles fixes the number and the order of the
// rows, and readCnt goes with it place by place.
void TestNoticeProgramProcedures::listByDate_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("readCnt");

    // "message 2" was sent at 23:59:59 on the day of P_TODT and is still listed, so the end date
    // covers its whole day and not just its midnight. Its "1" comes from the mark that init()
    // inserts.
    QTest::newRow("messages, newest first, the last day whole")
        << "CASHIER1" << "PKG_FSY03070" << "P_FROMDT=2020-03-01,P_TODT=2020-03-03"
        << QStringList{"message 2", "message 1"} << QStringList{"1", "0"};
    // From and to on the same day still span that day: "message 3" was sent at 08:00.
    QTest::newRow("messages of one day") << "CASHIER1" << "PKG_FSY03070" << "P_FROMDT=2020-03-05,P_TODT=2020-03-05"
                                         << QStringList{"message 3"} << QStringList{"0"};
    // Without P_TODT the list has no end. The start lies far enough ahead to leave out the demo
    // notices, so the one of 2099 remains.
    QTest::newRow("messages from a day on") << "CASHIER1" << "PKG_FSY03070" << "P_FROMDT=2098-12-31"
                                            << QStringList{"message to come"} << QStringList{"0"};
    // CASHIER1 has three messages in this month, and none of them may appear here.
    QTest::newRow("messages of the other user") << "CASHIER2" << "PKG_FSY03070" << "P_FROMDT=2020-03-01,P_TODT=2020-03-31"
                                                << QStringList{"message of another"} << QStringList{"0"};
    QTest::newRow("alarms") << "CASHIER1" << "PKG_FSY03080" << "P_FROMDT=2020-03-01,P_TODT=2020-03-31"
                            << QStringList{"alarm 1"} << QStringList{"0"};
    // 906 of March 4 comes before 905 of March 2, and 907, which belongs to S002, is left out.
    QTest::newRow("board of the user's shop and every shop")
        << "CASHIER1" << "PKG_FSY03030" << "P_FROMDT=2020-03-01,P_TODT=2020-03-31"
        << QStringList{"board of every shop", "board of S001"} << QStringList{"0", "0"};
    // Both announcements are of March 4, so the time decides the order: 09:00 for S002 comes
    // before 08:00 for every shop.
    QTest::newRow("board of another shop") << "CASHIER2" << "PKG_FSY03030" << "P_FROMDT=2020-03-01,P_TODT=2020-03-31"
                                           << QStringList{"board of S002", "board of every shop"}
                                           << QStringList{"0", "0"};
    // The notices for S001 and S002 fall into the range too, but ADMIN gets just the one with an
    // empty SHOPCD.
    QTest::newRow("head office sees the boards for every shop")
        << "ADMIN" << "PKG_FSY03030" << "P_FROMDT=2020-03-01,P_TODT=2020-03-31" << QStringList{"board of every shop"}
        << QStringList{"0"};
    // The range starts on March 3, so 905 of March 2 drops out although it is for the user's own
    // shop.
    QTest::newRow("reader of announcements") << "CASHIER1" << "PKG_FSY03010" << "P_FROMDT=2020-03-03,P_TODT=2020-03-31"
                                             << QStringList{"board of every shop"} << QStringList{"0"};
}

void TestNoticeProgramProcedures::listByDate()
{
    QFETCH(QString, userId);
    QFETCH(QString, package);
    QFETCH(QString, range);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, readCnt);

    const ProcedureResult result =
        m_fixture->run(package + QStringLiteral(".PROC_OPEN"), caller(userId) + u',' + range, userId);
    QVERIFY(result.table);
    // Compared before the other columns, so a missing or surplus notice is reported by its title.
    QCOMPARE(column(*result.table, QStringLiteral("TITLE")), titles);
    QCOMPARE(column(*result.table, QStringLiteral("READCNT")), readCnt);
    // Builds a list with as many copies of the sender as titles are expected.
    QCOMPARE(column(*result.table, QStringLiteral("SENDNM")), QStringList(titles.size(), QStringLiteral("sender")));
    // The column has to show the stamp of the notice and not the time it was read: "message 2" was
    // read on March 4 and still shows March 6.
    QCOMPARE(column(*result.table, QStringLiteral("UPDATEDT")),
             QStringList(titles.size(), QStringLiteral("2020-03-06 00:00:00")));
}

// A notice that the user may not open gives a table without rows and no error. 907 belongs to S002
// and CASHIER1 to S001; 900 is the user's own, but a message and not an announcement.
void TestNoticeProgramProcedures::readerOpensOneAnnouncement_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("noticeNo");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("of the user's shop") << "CASHIER1" << 905 << QStringList{"board of S001"};
    QTest::newRow("for every shop") << "CASHIER2" << 906 << QStringList{"board of every shop"};
    QTest::newRow("of another shop") << "CASHIER1" << 907 << QStringList{};
    QTest::newRow("a message is none") << "CASHIER1" << 900 << QStringList{};
}

void TestNoticeProgramProcedures::readerOpensOneAnnouncement()
{
    QFETCH(QString, userId);
    QFETCH(int, noticeNo);
    QFETCH(QStringList, titles);

    // The number takes the place of the dates: the call has no P_FROMDT.
    const ProcedureResult result = m_fixture->run(QStringLiteral("PKG_FSY03010.PROC_OPEN"),
                                                  caller(userId) + QStringLiteral(",P_NOTICENO=%1").arg(noticeNo), userId);
    QVERIFY(result.table);
    QCOMPARE(column(*result.table, QStringLiteral("TITLE")), titles);
}

// A second mark leaves the first as it was; the count is of the kind's
// unread notices of every date.
void TestNoticeProgramProcedures::markReadOnce()
{
    // Joins the number of marks and their latest time into one text such as "1 2020-03-04
    // 10:00:00", so one comparison shows both that there is a single mark and that its time has
    // not moved.
    const QString readDt = QStringLiteral(
        "SELECT COUNT(*) || ' ' || MAX(READDT) FROM VRN_NOTICEREAD WHERE COMPCD = '10' AND NOTICENO = %1");
    // Counted from the tables first, because unread demo messages of the user belong to the count
    // as well. Looking for a mark by anyone is enough, since a message has one receiver.
    const int unread = m_fixture
                           ->scalar(QStringLiteral("SELECT COUNT(*) FROM VRN_NOTICE N WHERE COMPCD = '10' AND NOTICEGB = 'M'"
                                                   " AND RECVID = 'CASHIER1' AND NOT EXISTS (SELECT 1 FROM VRN_NOTICEREAD R"
                                                   " WHERE R.COMPCD = N.COMPCD AND R.NOTICENO = N.NOTICENO)"))
                           .toInt();
    // 900, 902 and 908 are unread at this point; 901 was marked by init(). Demo messages can only
    // add to these three.
    QVERIFY(unread >= 3);

    // With 5 unread at the start, marking 900 gives 4, marking it again 4, marking 901, which was
    // read before, 4, and marking 902 gives 3.
    QCOMPARE(unreadAfterMarking(QStringLiteral("PKG_FSY03070"), 900), QString::number(unread - 1));
    // Kept to compare after the second call. A mark that was written anew could show another time
    // or a count of 2.
    const QString firstMark = m_fixture->scalar(readDt.arg(900));
    QVERIFY2(firstMark.startsWith(QStringLiteral("1 ")), qPrintable(firstMark));
    QCOMPARE(unreadAfterMarking(QStringLiteral("PKG_FSY03070"), 900), QString::number(unread - 1));
    QCOMPARE(m_fixture->scalar(readDt.arg(900)), firstMark);
    // A notice read before stays read and changes nothing.
    QCOMPARE(unreadAfterMarking(QStringLiteral("PKG_FSY03070"), 901), QString::number(unread - 1));
    QCOMPARE(m_fixture->scalar(readDt.arg(901)), QStringLiteral("1 2020-03-04 10:00:00"));
    QCOMPARE(unreadAfterMarking(QStringLiteral("PKG_FSY03070"), 902), QString::number(unread - 2));

    // The range leaves out 908 of 2099, which is still unread, so the three messages of March 2020
    // remain and all of them are read by now.
    const ProcedureResult list = m_fixture->run(QStringLiteral("PKG_FSY03070.PROC_OPEN"),
                                                caller(QStringLiteral("CASHIER1"))
                                                    + QStringLiteral(",P_FROMDT=2020-03-01,P_TODT=2020-03-31"),
                                                QStringLiteral("CASHIER1"));
    QCOMPARE(column(*list.table, QStringLiteral("READCNT")), (QStringList{"1", "1", "1"}));
    QCOMPARE(column(*list.table, QStringLiteral("READYN")), (QStringList{"Y", "Y", "Y"}));
    // The notice itself is not touched: it keeps its stamp.
    QCOMPARE(m_fixture->scalar(QStringLiteral("SELECT UPDATEDT FROM VRN_NOTICE WHERE NOTICENO = 900")),
             QStringLiteral("2020-03-06 00:00:00"));
}

// An announcement for every shop carries a read mark for each user.
void TestNoticeProgramProcedures::readMarksArePerUser()
{
    // On this day there are 906 for every shop and 907 for S002, so users of other shops find one
    // announcement.
    const QString range = QStringLiteral(",P_FROMDT=2020-03-04,P_TODT=2020-03-04");
    // CASHIER2 marks first, so that the mark of CASHIER1 below meets one that exists for the same
    // notice. If marks were kept by notice alone, the second would be taken for a repetition.
    const QString before = unreadAfterMarking(QStringLiteral("PKG_FSY03030"), 906, QStringLiteral("CASHIER2"));
    // The count depends on the demo data, so the check is just that there is one; "0" would pass
    // too.
    QVERIFY(!before.isEmpty());
    // Marks for CASHIER1, the default user.
    unreadAfterMarking(QStringLiteral("PKG_FSY03030"), 906);
    const ProcedureResult own = m_fixture->run(QStringLiteral("PKG_FSY03030.PROC_OPEN"),
                                               caller(QStringLiteral("CASHIER1")) + range, QStringLiteral("CASHIER1"));
    QCOMPARE(column(*own.table, QStringLiteral("READCNT")), QStringList{"1"});
    // CASHIER3 has marked nothing and must still see 0 after the marks of two others. The marks
    // were made through PKG_FSY03030 and this list comes from PKG_FSY03010, so the announcement is
    // the same in both packages.
    const ProcedureResult other = m_fixture->run(QStringLiteral("PKG_FSY03010.PROC_OPEN"),
                                                 caller(QStringLiteral("CASHIER3")) + range, QStringLiteral("CASHIER3"));
    QCOMPARE(column(*other.table, QStringLiteral("TITLE")), QStringList{"board of every shop"});
    QCOMPARE(column(*other.table, QStringLiteral("READCNT")), QStringList{"0"});
}

// Pairs the package that sets the mark with the check that lists the same kind of notice. The
// checks name the user differently: P_RECVID for messages, P_TARGETID for alarms and P_USERID,
// together with the shops, for announcements.
void TestNoticeProgramProcedures::checkSeesTheMark_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<int>("noticeNo");
    QTest::addColumn<QString>("checkProc");
    QTest::addColumn<QString>("checkParams");

    QTest::newRow("message") << "PKG_FSY03070" << 900 << "PKG_FSY01010.PROC_OPEN_MSG" << "P_COMPCD=10,P_RECVID=CASHIER1";
    QTest::newRow("alarm") << "PKG_FSY03080" << 904 << "PKG_FSY01010.PROC_OPEN_ALRAM"
                           << "P_COMPCD=10,P_TARGETID=CASHIER1";
    QTest::newRow("announcement") << "PKG_FSY03010" << 906 << "PKG_FSY01010.PROC_OPEN_BOARD"
                                  << "P_COMPCD=10,P_BOARDTYPE=1,P_BOARDKIND=2,P_PWRCD1=S001,P_PWRCD2=S001,P_USERID=CASHIER1";
}

// The background check counts the notices whose READCNT is 0: a notice read
// in its program is no longer among them.
void TestNoticeProgramProcedures::checkSeesTheMark()
{
    QFETCH(QString, package);
    QFETCH(int, noticeNo);
    QFETCH(QString, checkProc);
    QFETCH(QString, checkParams);

    // Runs the check anew at each call, so it shows the state before and after the mark. The
    // notice is searched by its number because demo notices are in the list as well.
    const auto readCnt = [&] {
        const ProcedureResult result = m_fixture->run(checkProc, checkParams, QStringLiteral("CASHIER1"));
        for (int row = 0; row < result.table->rowCount(); ++row) {
            if (result.table->value(row, QStringLiteral("NOTICENO")).toInt() == noticeNo)
                return result.table->value(row, QStringLiteral("READCNT")).toString();
        }
        // This text equals neither "0" nor "1", so a notice that has dropped out of the list fails
        // the comparison instead of passing for unread.
        return QStringLiteral("(not listed)");
    };
    // Checked first, so that the 1 below is known to come from the mark.
    QCOMPARE(readCnt(), QStringLiteral("0"));
    unreadAfterMarking(package, noticeNo);
    QCOMPARE(readCnt(), QStringLiteral("1"));
}

// The caller is CASHIER1 in all rows. MSG_ACCESS answers a foreign user or company in the
// parameters, MSG_PARAM a missing or unusable value, and MSG_NODATA a notice that this user cannot
// mark in this package.
void TestNoticeProgramProcedures::refused_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    const QString open = QStringLiteral("PKG_FSY03070.PROC_OPEN");
    const QString read = QStringLiteral("PKG_FSY03070.PROC_SAVE_READ");
    QTest::newRow("list of another user") << open << "P_COMPCD=10,P_USERID=CASHIER2,P_FROMDT=2020-03-01" << "MSG_ACCESS";
    QTest::newRow("list of another company") << open << "P_COMPCD=11,P_USERID=CASHIER1,P_FROMDT=2020-03-01"
                                             << "MSG_ACCESS";
    QTest::newRow("board of another user") << "PKG_FSY03030.PROC_OPEN"
                                           << "P_COMPCD=10,P_USERID=CASHIER2,P_FROMDT=2020-03-01" << "MSG_ACCESS";
    QTest::newRow("no start date") << open << "P_COMPCD=10,P_USERID=CASHIER1" << "MSG_PARAM";
    // The form is right, but February has no 30th day, so checking the pattern alone would not be
    // enough.
    QTest::newRow("not a date") << open << "P_COMPCD=10,P_USERID=CASHIER1,P_FROMDT=2020-02-30" << "MSG_PARAM";
    QTest::newRow("end before start") << open << "P_COMPCD=10,P_USERID=CASHIER1,P_FROMDT=2020-03-02,P_TODT=2020-03-01"
                                      << "MSG_PARAM";
    QTest::newRow("mark for another user") << read << "P_COMPCD=10,P_USERID=CASHIER2,P_NOTICENO=903" << "MSG_ACCESS";
    // 903 exists but belongs to CASHIER2. The answer is the same as for 99999 below, which does
    // not exist, so the error does not tell the two apart.
    QTest::newRow("mark of another's message") << read << "P_COMPCD=10,P_USERID=CASHIER1,P_NOTICENO=903" << "MSG_NODATA";
    // 904 is the caller's own notice, but an alarm, and PKG_FSY03070 handles messages.
    QTest::newRow("mark of an alarm as a message") << read << "P_COMPCD=10,P_USERID=CASHIER1,P_NOTICENO=904"
                                                   << "MSG_NODATA";
    QTest::newRow("mark of another shop's board") << "PKG_FSY03030.PROC_SAVE_READ"
                                                  << "P_COMPCD=10,P_USERID=CASHIER1,P_NOTICENO=907" << "MSG_NODATA";
    QTest::newRow("mark of no notice") << read << "P_COMPCD=10,P_USERID=CASHIER1,P_NOTICENO=99999" << "MSG_NODATA";
    QTest::newRow("mark without a number") << read << "P_COMPCD=10,P_USERID=CASHIER1" << "MSG_PARAM";
    // The middle character is the letter O and not a zero, so the value must be refused as a whole
    // and not read as 9.
    QTest::newRow("mark of a number that is none") << read << "P_COMPCD=10,P_USERID=CASHIER1,P_NOTICENO=9O0"
                                                   << "MSG_PARAM";
}

void TestNoticeProgramProcedures::refused()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QString, key);

    // Counted before and after the call, so that a refused mark is known to have left no row
    // behind.
    const QString marks = QStringLiteral("SELECT COUNT(*) FROM VRN_NOTICEREAD");
    const QString before = m_fixture->scalar(marks);
    const QString error = m_fixture->errorOf(proc, params, QStringLiteral("CASHIER1"));
    // The key is searched anywhere in the text, with its brackets, so the rest of the message may
    // change.
    QVERIFY2(error.contains(QStringLiteral("[%1]").arg(key)), qPrintable(error));
    QCOMPARE(m_fixture->scalar(marks), before);
}

QTEST_MAIN(TestNoticeProgramProcedures)
#include "tst_noticeprogramprocedures.moc"
