/*
 * Calls the notice, sales and stock procedures by their package names, the way a client would, and
 * checks the tables, values and error texts they answer with. Calls go through a fixture that is
 * built anew for each data row, so what one row writes is gone before the next. The signed-in user
 * and company are passed beside the parameter string, which lets a row make the two disagree and
 * expect a refusal. Expected dates and receipt numbers are computed from the current day, because
 * the demo data is laid out relative to today. Refused writes are also compared by a fingerprint
 * of the sale and stock tables taken before and after the call.
 */
#include "ProcedureFixture.h"
#include "ShopProcedures.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

namespace {

// These names serve twice: as the procedure to call, and as the name expected in the last line of
// an error text.
const QString openSales = QStringLiteral("PKG_FPS02010.PROC_OPEN");
const QString saveSale = QStringLiteral("PKG_FPS02010.PROC_SAVE");
const QString deleteSale = QStringLiteral("PKG_FPS02010.PROC_DELETE");
const QString openShops = QStringLiteral("PKG_FPS02010.PROC_OPEN_SHOP");
const QString openStock = QStringLiteral("PKG_FPS05190.PROC_OPEN");
const QString saveStock = QStringLiteral("PKG_FPS05190.PROC_SAVE");
const QString deleteStock = QStringLiteral("PKG_FPS05190.PROC_DELETE");

// Negative offsets lie in the past. The form has year, month and day at fixed widths, so comparing
// two such strings as text orders them by date.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// The demo receipt number of the day offset days from today.
QString receipt(int offset, int number)
{
    // The number is padded with zeros to four digits: on 1 February 2024, receipt(-1, 3) gives
    // 20240131-0003.
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("-%1").arg(number, 4, 10, QLatin1Char('0'));
}

// Collects one column as text in row order, so a single list comparison checks the values, their
// order and the number of rows together.
QStringList column(const Table &t, const QString &name)
{
    // Integer columns become text here too; tests that care about the type look at the table's
    // column description instead.
    QStringList values;
    for (int i = 0; i < t.rowCount(); ++i)
        values.append(t.value(i, name).toString());
    return values;
}

// What a refused write must leave as it was: the sums of both tables and
// the newest write stamp (empty while only the demo data is there).
QString tablesFingerprint(ProcedureFixture &f)
{
    // Counts, sums and newest stamp are joined into one string, so two states compare in one step.
    // Goods names, receipt numbers and sale dates are not part of it; a change to those alone can
    // show only through the stamp.
    return f.scalar("SELECT COUNT(*) || '/' || SUM(QTY) || '/' || SUM(AMOUNT) || '/' || MAX(UPDATEDT) FROM VRN_SALE") + u' '
        + f.scalar("SELECT COUNT(*) || '/' || SUM(STOCKQTY) || '/' || SUM(SAFEQTY) || '/' || SUM(PRICE) || '/' || MAX(UPDATEDT)"
                   " FROM VRN_STOCK");
}

} // namespace

// The procedures of the sample modules: the start program's notice lists
// and the sales and stock screens, against the demo database.
class TestModuleProcedures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each test function.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the slot of the same name plus _data, and runs it once for each
    // row defined there. Both must stay private slots, or they are not found. A slot without such
    // a partner runs once.
    void noticeLists_data();
    void noticeLists();
    void noticeReadMarksArePerUser();
    void noticeListsRefused_data();
    void noticeListsRefused();

    void salesOpen_data();
    void salesOpen();
    void saleRoundTrip_data();
    void saleRoundTrip();
    void saleKeepsTheGoodsNameOfItsTime();
    void shopsOpen_data();
    void shopsOpen();
    void stockOpen_data();
    void stockOpen();
    void stockRoundTrip_data();
    void stockRoundTrip();
    void containsPattern_data();
    void containsPattern();
    void readsRefused_data();
    void readsRefused();
    void writesRefused_data();
    void writesRefused();
    void writesFollowTheShopsTask_data();
    void writesFollowTheShopsTask();

private:
    // Owned by the test object but alive only from init to cleanup; the slots may use it without a
    // check.
    std::unique_ptr<ProcedureFixture> m_fixture;
};

void TestModuleProcedures::init()
{
    // The demo data is back in its first state after this, which the fixed row counts in the tests
    // (3 receipts a day, 25 goods) depend on.
    m_fixture = std::make_unique<ProcedureFixture>();
}

void TestModuleProcedures::cleanup()
{
    // Ends the old fixture before init builds the next one. Assigning over it in init alone would
    // build the new one while the old one still existed.
    m_fixture.reset();
}

// compCd and userId describe who is signed in, while params holds what the call claims. Here the
// two agree in each row; noticeListsRefused covers the rows where they don't.
void TestModuleProcedures::noticeLists_data()
{
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("readYn");

    // The titles stand in the expected order of the result, newest first, and the readYn lists of
    // the rows follow the same order.
    const QStringList messages{"오늘 매장 오픈 점검 부탁드립니다", "재고 실사 일정 안내", "신상품 입고 예정 알림"};
    const QStringList alarms{"안전재고 미달 상품이 있습니다", "어제 마감 정산이 끝나지 않았습니다"};
    const QStringList boards{"카드 단말기 정기 점검 일정", "개인정보 보호 교육 실시", "연휴 영업시간 안내"};
    const QString message = QStringLiteral("PKG_FSY01010.PROC_OPEN_MESSAGE");
    const QString alarm = QStringLiteral("PKG_FSY01010.PROC_OPEN_ALARM");
    const QString board = QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD");

    QTest::newRow("messages, newest first") << "10" << "CASHIER1" << message << "P_COMPCD=10,P_USERID=CASHIER1" << messages
                                            << QStringList{"N", "N", "Y"};
    // The two alarms differ in their read mark, so a list in the wrong order fails on both
    // columns.
    QTest::newRow("alarms") << "10" << "CASHIER1" << alarm << "P_COMPCD=10,P_USERID=CASHIER1" << alarms
                            << QStringList{"N", "Y"};
    // An office user gets the same three messages and marks as a cashier does.
    QTest::newRow("messages of the erp user") << "10" << "ADMIN" << message << "P_COMPCD=10,P_USERID=ADMIN" << messages
                                              << QStringList{"N", "N", "Y"};
    QTest::newRow("messages of the other company's user") << "11" << "CASHIER1" << message
                                                          << "P_COMPCD=11,P_USERID=CASHIER1" << messages
                                                          << QStringList{"N", "N", "Y"};
    // With a shop given, that shop's own announcement comes ahead of the three shared ones. That
    // makes four titles, so the marks get one more N at the front.
    QTest::newRow("announcements of a shop and of every shop")
        << "10" << "CASHIER1" << board << "P_COMPCD=10,P_USERID=CASHIER1,P_SHOPCD=S001"
        << QStringList{"강남점 냉장 설비 점검 안내"} + boards << QStringList{"N", "N", "N", "Y"};
    QTest::newRow("announcements of another shop") << "10" << "CASHIER2" << board
                                                   << "P_COMPCD=10,P_USERID=CASHIER2,P_SHOPCD=S002"
                                                   << QStringList{"역삼점 냉장 설비 점검 안내"} + boards
                                                   << QStringList{"N", "N", "N", "Y"};
    // Without P_SHOPCD the shops' own announcements drop out and just the three shared ones
    // remain.
    QTest::newRow("announcements without a shop") << "10" << "ADMIN" << board << "P_COMPCD=10,P_USERID=ADMIN" << boards
                                                  << QStringList{"N", "N", "Y"};
    QTest::newRow("announcements of the other company")
        << "11" << "CASHIER1" << board << "P_COMPCD=11,P_USERID=CASHIER1,P_SHOPCD=S101"
        << QStringList{"해운대점 냉장 설비 점검 안내"} + boards << QStringList{"N", "N", "N", "Y"};
}

// Checks one notice list: its columns, titles, read marks, time order and senders.
void TestModuleProcedures::noticeLists()
{
    QFETCH(QString, compCd);
    QFETCH(QString, userId);
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, readYn);
    const ProcedureResult r = m_fixture->run(proc, params, userId, compCd);
    // A failed QVERIFY leaves the test function at once, so the dereferences of r.table below are
    // reached only with a table.
    QVERIFY(r.table);
    QStringList names;
    for (const Table::Column &c : r.table->columns())
        names.append(c.name);
    // Compared as a list, so the order of the columns counts as well as their names.
    QCOMPARE(names, (QStringList{"NOTICENO", "TITLE", "SENDNM", "SENDDT", "READYN"}));
    QCOMPARE(r.table->columns().at(0).type, QStringLiteral("integer"));
    QCOMPARE(column(*r.table, QStringLiteral("TITLE")), titles);
    QCOMPARE(column(*r.table, QStringLiteral("READYN")), readYn);
    // Starts above any stamp of the present day: as text, "2024-..." sorts before "9999". The
    // first row therefore passes the order check.
    QString previous = QStringLiteral("9999");
    for (const QString &sendDt : column(*r.table, QStringLiteral("SENDDT"))) {
        // The form is checked before the order, because comparing stamps as text is right only
        // while they all have this fixed form.
        QVERIFY2(QDateTime::fromString(sendDt, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(), qPrintable(sendDt));
        // Equal stamps are allowed; two notices may have been sent in the same second.
        QVERIFY(sendDt <= previous);
        previous = sendDt;
    }
    for (const QString &sendNm : column(*r.table, QStringLiteral("SENDNM")))
        QVERIFY(!sendNm.isEmpty());
}

// Adds a read mark for one user by hand and expects it to change that user's list and nobody
// else's.
void TestModuleProcedures::noticeReadMarksArePerUser()
{
    const QString board = QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD");
    // No company is passed here, so the fixture's default applies. It has to be company 10: calls
    // with P_COMPCD=10 are expected to pass under it, and those with 11 to be refused.
    const ProcedureResult before = m_fixture->run(board, "P_COMPCD=10,P_USERID=CASHIER1,P_SHOPCD=S001", "CASHIER1");
    // The list is newest first, so row 0 is the newest announcement. Its number is taken from the
    // result rather than written down, and goes into the SQL below unquoted, as an integer.
    const QString newest = before.table->value(0, QStringLiteral("NOTICENO")).toString();
    m_fixture->exec("INSERT INTO VRN_NOTICEREAD (COMPCD, NOTICENO, USERID, READDT) VALUES ('10', " + newest
                    + ", 'CASHIER1', '2024-01-01 00:00:00')");
    const ProcedureResult mine = m_fixture->run(board, "P_COMPCD=10,P_USERID=CASHIER1,P_SHOPCD=S001", "CASHIER1");
    // The list was N, N, N, Y before the insert; the mark turns just the first N into Y.
    QCOMPARE(column(*mine.table, QStringLiteral("READYN")), (QStringList{"Y", "N", "N", "Y"}));
    // TESTER reads the same shop's list and must still see the first announcement as unread.
    const ProcedureResult other = m_fixture->run(board, "P_COMPCD=10,P_USERID=TESTER,P_SHOPCD=S001", "TESTER");
    QCOMPARE(column(*other.table, QStringLiteral("READYN")), (QStringList{"N", "N", "N", "Y"}));
}

// Three faults for each of the three procedures make nine rows. The signed-in user is CASHIER1 of
// the default company throughout.
void TestModuleProcedures::noticeListsRefused_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    // The tag is built in a temporary string; newRow keeps its own copy, so the temporary may end
    // with the statement.
    for (const char *proc : {"PKG_FSY01010.PROC_OPEN_MESSAGE", "PKG_FSY01010.PROC_OPEN_ALARM", "PKG_FSY01010.PROC_OPEN_BOARD"}) {
        const QString p = QLatin1String(proc);
        // A user or company that differs from the signed-in one is a matter of access, while a
        // missing user is a fault of the parameters. The keys keep the two apart.
        QTest::newRow(qPrintable(p + ", another user")) << p << "P_COMPCD=10,P_USERID=CASHIER2,P_SHOPCD=S001" << "MSG_ACCESS";
        QTest::newRow(qPrintable(p + ", another company")) << p << "P_COMPCD=11,P_USERID=CASHIER1,P_SHOPCD=S001" << "MSG_ACCESS";
        QTest::newRow(qPrintable(p + ", without user")) << p << "P_COMPCD=10,P_SHOPCD=S001" << "MSG_PARAM";
    }
}

void TestModuleProcedures::noticeListsRefused()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QString, key);
    const QString error = m_fixture->errorOf(proc, params, "CASHIER1");
    // The brackets and the space after them pin the whole key, so a longer key with the same
    // beginning would not pass. The message text itself is left open.
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
}

// firstReceipts and firstShops hold only the head of their columns, and rows gives the full count.
// Receipts are expected by date and then number, both descending, and by shop code where these are
// equal: for the head office, number 3 of S001, S002 and S003 comes before any number 2.
void TestModuleProcedures::salesOpen_data()
{
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("firstReceipts");
    QTest::addColumn<QStringList>("firstShops");

    // The demo has three receipts a day for the last ten days in every shop.
    const QString t = day(0);
    QTest::newRow("today") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + t + ",P_TODT=" + t << 3
                           << QStringList{receipt(0, 3), receipt(0, 2), receipt(0, 1)} << QStringList{"S001", "S001"};
    // Both ends of the range belong to it, so a range of one day still finds that day's three
    // receipts.
    QTest::newRow("yesterday") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + day(-1) + ",P_TODT=" + day(-1)
                               << 3 << QStringList{receipt(-1, 3), receipt(-1, 2), receipt(-1, 1)} << QStringList{"S001"};
    // From day(-9) to day(0) are ten days with three receipts each, which makes 30. The fourth
    // entry is the step over to yesterday's last receipt.
    QTest::newRow("the last ten days") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + day(-9) + ",P_TODT=" + t
                                       << 30 << QStringList{receipt(0, 3), receipt(0, 2), receipt(0, 1), receipt(-1, 3)}
                                       << QStringList{"S001"};
    // The wider range still gives 30, since the demo data reaches back no further than ten days.
    QTest::newRow("a month") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + day(-30) + ",P_TODT=" + t << 30
                             << QStringList{receipt(0, 3)} << QStringList{"S001"};
    // An end before the start is not refused; it simply matches nothing and gives an empty table.
    QTest::newRow("reversed range") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + t + ",P_TODT=" + day(-1)
                                    << 0 << QStringList{} << QStringList{};
    QTest::newRow("before the data") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=2000-01-01,P_TODT=2000-12-31"
                                     << 0 << QStringList{} << QStringList{};
    // A shop's user who names no shop gets the shop they belong to, not the whole company as the
    // head office does.
    QTest::newRow("own shop without the shop parameter") << "10" << "CASHIER2" << "P_COMPCD=10,P_FROMDT=" + t + ",P_TODT=" + t
                                                         << 3 << QStringList{receipt(0, 3)} << QStringList{"S002"};
    QTest::newRow("head office, one shop") << "10" << "ADMIN" << "P_COMPCD=10,P_SHOPCD=S003,P_FROMDT=" + t + ",P_TODT=" + t
                                           << 3 << QStringList{receipt(0, 3)} << QStringList{"S003"};
    // The same receipt number in each shop, told apart by the shop.
    QTest::newRow("head office, every shop of the company") << "10" << "ADMIN" << "P_COMPCD=10,P_FROMDT=" + t + ",P_TODT=" + t
                                                            << 9 << QStringList{receipt(0, 3), receipt(0, 3), receipt(0, 3)}
                                                            << QStringList{"S001", "S002", "S003"};
    QTest::newRow("other company") << "11" << "CASHIER1" << "P_COMPCD=11,P_SHOPCD=S101,P_FROMDT=" + t + ",P_TODT=" + t << 3
                                   << QStringList{receipt(0, 3)} << QStringList{"S101"};
}

// Checks the exact columns and count, then the head of the list, then rules that hold for each
// demo row.
void TestModuleProcedures::salesOpen()
{
    QFETCH(QString, compCd);
    QFETCH(QString, userId);
    QFETCH(QString, params);
    QFETCH(int, rows);
    QFETCH(QStringList, firstReceipts);
    QFETCH(QStringList, firstShops);
    const ProcedureResult r = m_fixture->run(openSales, params, userId, compCd);
    QVERIFY(r.table);
    QStringList names;
    // Name and type are joined, so a column that turns from integer into string fails here as
    // well.
    for (const Table::Column &c : r.table->columns())
        names.append(c.name + u':' + c.type);
    QCOMPARE(names, (QStringList{"SHOPCD:string", "SALEDT:string", "RECEIPTNO:string", "GOODSCD:string", "GOODSNM:string",
                                 "QTY:integer", "AMOUNT:integer"}));
    QCOMPARE(r.table->rowCount(), rows);
    // mid cuts the column to the length of the expected head. With fewer rows than that it returns
    // what there is, and the comparison fails; an empty head matches an empty table.
    QCOMPARE(column(*r.table, QStringLiteral("RECEIPTNO")).mid(0, firstReceipts.size()), firstReceipts);
    QCOMPARE(column(*r.table, QStringLiteral("SHOPCD")).mid(0, firstShops.size()), firstShops);
    // Not a real date, only a text that sorts after the sale dates, so that the first row passes.
    QString previous = QStringLiteral("9999-99-99");
    for (int i = 0; i < r.table->rowCount(); ++i) {
        const QString saleDt = r.table->value(i, QStringLiteral("SALEDT")).toString();
        QVERIFY(saleDt <= previous);
        previous = saleDt;
        // A demo receipt number starts with its sale date without hyphens. The copy is needed
        // because remove changes the string it is called on, and saleDt is const. Receipts such as
        // T-0001 would break this rule, but other tests' writes never reach this fixture.
        QVERIFY(r.table->value(i, QStringLiteral("RECEIPTNO")).toString().startsWith(QString(saleDt).remove(u'-')));
        QVERIFY(!r.table->value(i, QStringLiteral("GOODSNM")).toString().isEmpty());
        // Compared with zero rather than required to be positive, because a return has a negative
        // quantity.
        QVERIFY(r.table->value(i, QStringLiteral("QTY")).toLongLong() != 0);
    }
}

// Each expected shop is its code and name joined by a space, listed in the order of the codes.
void TestModuleProcedures::shopsOpen_data()
{
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("shops");
    QTest::newRow("head office: every shop of the company")
        << "10" << "ADMIN" << "P_COMPCD=10" << QStringList{"S001 강남점", "S002 역삼점", "S003 선릉점"};
    // A shop's user is offered a list of one, matching the sales list, which refuses them any
    // other shop.
    QTest::newRow("a shop's user: that shop") << "10" << "CASHIER2" << "P_COMPCD=10" << QStringList{"S002 역삼점"};
    QTest::newRow("other company") << "11" << "CASHIER1" << "P_COMPCD=11" << QStringList{"S101 해운대점"};
}

// The shops a user may choose on the sales screen.
void TestModuleProcedures::shopsOpen()
{
    QFETCH(QString, compCd);
    QFETCH(QString, userId);
    QFETCH(QString, params);
    const ProcedureResult r = m_fixture->run(openShops, params, userId, compCd);
    QVERIFY(r.table);
    QStringList shops;
    for (int i = 0; i < r.table->rowCount(); ++i)
        shops.append(r.table->value(i, QStringLiteral("SHOPCD")).toString() + u' '
                     + r.table->value(i, QStringLiteral("ORGANNM")).toString());
    // QTEST fetches the expected value from the data row's column by its name, which is why shops
    // has no QFETCH above.
    QTEST(shops, "shops");
}

// The second row writes to S002, whose pending task stops CASHIER2 from saving sales (see
// writesRefused_data). It passing means that the task does not hold back the head office.
void TestModuleProcedures::saleRoundTrip_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("shopCd");
    QTest::newRow("the shop's cashier") << "CASHIER1" << "S001";
    QTest::newRow("the head office for a shop") << "ADMIN" << "S002";
}

// Takes one receipt through insert, change, delete and a second delete, reading the list back in
// between. The steps build on each other and can't be reordered.
void TestModuleProcedures::saleRoundTrip()
{
    QFETCH(QString, userId);
    QFETCH(QString, shopCd);
    // The writer's id has to be the signed-in user; any other id is refused with MSG_ACCESS.
    const QString writer = QStringLiteral(",P_UPDATEID=%1,P_UPDATEIP=10.0.0.7").arg(userId);
    const QString shop = "P_COMPCD=10,P_SHOPCD=" + shopCd;
    const QString today = shop + ",P_FROMDT=" + day(0) + ",P_TODT=" + day(0);
    // Reads the list again on each call and returns the receipt's row, or -1 if it is missing. The
    // index fits the table in r only while nothing has been written since r was read.
    const auto rowOf = [&](const QString &receiptNo) {
        const ProcedureResult r = m_fixture->run(openSales, today, userId);
        return column(*r.table, QStringLiteral("RECEIPTNO")).indexOf(receiptNo);
    };

    // The save sends a goods code but no name. It answers with the value 1, not with a list.
    QCOMPARE(m_fixture->run(saveSale, shop + ",P_SALEDT=" + day(0)
                                          + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0003,P_QTY=2,P_AMOUNT=4800" + writer, userId)
                 .value.toInt(), 1);
    ProcedureResult r = m_fixture->run(openSales, today, userId);
    // Three demo receipts of today plus the new one.
    QCOMPARE(r.table->rowCount(), 4);
    int row = rowOf(QStringLiteral("T-0001"));
    // Stops here on -1, before the index is used to read values.
    QVERIFY(row >= 0);
    // The name was not sent with the save, so it must have been found through the goods code
    // G0003.
    QCOMPARE(r.table->value(row, QStringLiteral("GOODSNM")).toString(), QStringLiteral("사이다 1.5L"));
    QCOMPARE(r.table->value(row, QStringLiteral("QTY")).toLongLong(), 2);
    QCOMPARE(r.table->value(row, QStringLiteral("AMOUNT")).toLongLong(), 4800);
    // The sales list has no column for the writer, so the stored id is read straight from the
    // table.
    QCOMPARE(m_fixture->scalar("SELECT UPDATEID FROM VRN_SALE WHERE RECEIPTNO = 'T-0001'"), userId);

    // Saved again on its date, the receipt changes in place: a return of one.
    m_fixture->run(saveSale, shop + ",P_SALEDT=" + day(0) + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0004,P_QTY=-1,P_AMOUNT=-2800" + writer,
                   userId);
    r = m_fixture->run(openSales, today, userId);
    // Still four: a second insert in place of a change would give five.
    QCOMPARE(r.table->rowCount(), 4);
    // Looked up again, since the row is found by its number and not assumed to have kept its
    // place.
    row = rowOf(QStringLiteral("T-0001"));
    QCOMPARE(r.table->value(row, QStringLiteral("GOODSNM")).toString(), QStringLiteral("우유 1L"));
    QCOMPARE(r.table->value(row, QStringLiteral("QTY")).toLongLong(), -1);
    QCOMPARE(r.table->value(row, QStringLiteral("AMOUNT")).toLongLong(), -2800);

    // The delete names shop and receipt but no date; the count falls back to the three demo
    // receipts.
    QCOMPARE(m_fixture->run(deleteSale, shop + ",P_RECEIPTNO=T-0001" + writer, userId).value.toInt(), 1);
    QCOMPARE(m_fixture->run(openSales, today, userId).table->rowCount(), 3);
    // Deleting what is already gone is an error, not a success that touched nothing.
    const QString again = m_fixture->errorOf(deleteSale, shop + ",P_RECEIPTNO=T-0001" + writer, userId);
    QVERIFY2(again.startsWith(QStringLiteral("ORA-20001: [MSG_NODATA] ")), qPrintable(again));
    // The error text closes with a line of its own that names the procedure that was called.
    QVERIFY(again.endsWith(QStringLiteral("\nORA-06512: at \"PKG_FPS02010.PROC_DELETE\", line 1")));
}

// A receipt must keep showing the goods name that was valid when it was saved. The goods are
// created, sold, renamed and then deleted; a name looked up in the stock at reading time would
// come out changed or missing.
void TestModuleProcedures::saleKeepsTheGoodsNameOfItsTime()
{
    const QString writer = QStringLiteral(",P_UPDATEID=CASHIER1");
    // The goods must exist first, because a sale of goods the shop does not keep is refused with
    // MSG_NODATA. A parameter whose value contains a space is put in double quotes as a whole.
    m_fixture->run(saveStock, "P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G0100,\"P_GOODSNM=도시락 A\",P_STOCKQTY=5,P_SAFEQTY=1,P_PRICE=4500"
                                  + writer, "CASHIER1");
    m_fixture->run(saveSale, "P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=" + day(0)
                                 + ",P_RECEIPTNO=T-0002,P_GOODSCD=G0100,P_QTY=1,P_AMOUNT=4500" + writer, "CASHIER1");
    // The same code with another name renames the goods in place; the receipt is already stored by
    // now.
    m_fixture->run(saveStock, "P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G0100,\"P_GOODSNM=도시락 B\",P_STOCKQTY=4,P_SAFEQTY=1,P_PRICE=4500"
                                  + writer, "CASHIER1");
    // Goods that have been sold can still be deleted; the sale does not hold them.
    m_fixture->run(deleteStock, "P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G0100" + writer, "CASHIER1");
    const ProcedureResult r = m_fixture->run(openSales, "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + day(0) + ",P_TODT=" + day(0),
                                             "CASHIER1");
    const int row = column(*r.table, QStringLiteral("RECEIPTNO")).indexOf(QStringLiteral("T-0002"));
    QVERIFY(row >= 0);
    // The name from the first save, neither the later 도시락 B nor an empty one.
    QCOMPARE(r.table->value(row, QStringLiteral("GOODSNM")).toString(), QStringLiteral("도시락 A"));
}

// Each row gives the complete list of goods codes in the expected order, so a match too many fails
// just like one too few.
void TestModuleProcedures::stockOpen_data()
{
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("goods");

    // The demo goods of a shop, G0001 to G0025, in ascending order.
    QStringList all;
    for (int i = 1; i <= 25; ++i)
        all.append(QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')));
    QTest::newRow("every goods of the shop") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001" << all;
    // The text is searched anywhere within the name, not only at its start.
    QTest::newRow("part of a name") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=우유"
                                    << QStringList{"G0004", "G0005"};
    // A match at the very end of a name has to count too.
    QTest::newRow("a name's end") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=1송이" << QStringList{"G0015"};
    // Latin letters match regardless of case, so ML also finds names that spell it ml.
    QTest::newRow("letters in another case") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=ML"
                                             << QStringList{"G0001", "G0005", "G0019", "G0020"};
    // Only one demo name contains a percent sign. Taken as a LIKE wildcard, it would bring back
    // all 25 goods.
    QTest::newRow("percent sign stands for itself") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=%"
                                                    << QStringList{"G0025"};
    // As a wildcard, an underscore would match any single character and so nearly everything; as
    // itself it occurs in no demo name.
    QTest::newRow("underscore stands for itself") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=_"
                                                  << QStringList{};
    // The quotes belong to the searched name. The empty list shows that they are compared as text
    // and are no error either.
    QTest::newRow("quote in the name") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,\"P_GOODSNM=' OR ''='\""
                                       << QStringList{};
    QTest::newRow("no such goods") << "10" << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=없는상품" << QStringList{};
    QTest::newRow("own shop without the shop parameter") << "10" << "CASHIER2" << "P_COMPCD=10,P_GOODSNM=우유"
                                                         << QStringList{"G0004", "G0005"};
    // Two kinds of goods in three shops make six rows. They are ordered by goods code, and codes
    // repeat because the list has no shop column.
    QTest::newRow("head office, every shop") << "10" << "ADMIN" << "P_COMPCD=10,P_GOODSNM=우유"
                                             << QStringList{"G0004", "G0004", "G0004", "G0005", "G0005", "G0005"};
    QTest::newRow("other company") << "11" << "CASHIER1" << "P_COMPCD=11,P_SHOPCD=S101" << all;
}

// Checks the columns with their types, then the codes in full, then that the demo prices are
// positive.
void TestModuleProcedures::stockOpen()
{
    QFETCH(QString, compCd);
    QFETCH(QString, userId);
    QFETCH(QString, params);
    QFETCH(QStringList, goods);
    const ProcedureResult r = m_fixture->run(openStock, params, userId, compCd);
    QVERIFY(r.table);
    QStringList names;
    for (const Table::Column &c : r.table->columns())
        names.append(c.name + u':' + c.type);
    QCOMPARE(names, (QStringList{"GOODSCD:string", "GOODSNM:string", "STOCKQTY:integer", "SAFEQTY:integer", "PRICE:integer"}));
    // Compares the whole column, so no separate check of the row count is needed.
    QCOMPARE(column(*r.table, QStringLiteral("GOODSCD")), goods);
    // True of the demo goods only; a price of 0 can be saved, as stockRoundTrip does.
    for (int i = 0; i < r.table->rowCount(); ++i)
        QVERIFY(r.table->value(i, QStringLiteral("PRICE")).toLongLong() > 0);
}

// One row writes to the user's own shop, the other lets the head office write to a shop it names.
void TestModuleProcedures::stockRoundTrip_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("shopCd");
    QTest::newRow("the shop's cashier") << "CASHIER1" << "S001";
    QTest::newRow("the head office for a shop") << "ADMIN" << "S003";
}

// The stock counterpart of saleRoundTrip: create, change, delete, and delete once more.
void TestModuleProcedures::stockRoundTrip()
{
    QFETCH(QString, userId);
    QFETCH(QString, shopCd);
    const QString writer = QStringLiteral(",P_UPDATEID=%1,P_UPDATEIP=10.0.0.7").arg(userId);
    const QString shop = "P_COMPCD=10,P_SHOPCD=" + shopCd;
    // The search matches part of a name, so it finds the goods both as 도시락 and, after the
    // renaming, as 도시락 세트.
    const QString find = shop + ",P_GOODSNM=도시락";

    QCOMPARE(m_fixture->run(saveStock, shop + ",P_GOODSCD=G0100,P_GOODSNM=도시락,P_STOCKQTY=10,P_SAFEQTY=5,P_PRICE=4500" + writer,
                            userId).value.toInt(), 1);
    ProcedureResult r = m_fixture->run(openStock, find, userId);
    // One hit also tells that no demo goods carry this word in their name; the checks of row 0
    // below rely on that.
    QCOMPARE(r.table->rowCount(), 1);
    QCOMPARE(r.table->value(0, QStringLiteral("GOODSCD")).toString(), QStringLiteral("G0100"));
    QCOMPARE(r.table->value(0, QStringLiteral("STOCKQTY")).toLongLong(), 10);
    QCOMPARE(r.table->value(0, QStringLiteral("SAFEQTY")).toLongLong(), 5);
    QCOMPARE(r.table->value(0, QStringLiteral("PRICE")).toLongLong(), 4500);

    // Saved again, the goods change in place; stock may run below zero.
    m_fixture->run(saveStock, shop + ",P_GOODSCD=G0100,\"P_GOODSNM=도시락 세트\",P_STOCKQTY=-2,P_SAFEQTY=0,P_PRICE=0" + writer, userId);
    r = m_fixture->run(openStock, find, userId);
    QCOMPARE(r.table->rowCount(), 1);
    QCOMPARE(r.table->value(0, QStringLiteral("GOODSNM")).toString(), QStringLiteral("도시락 세트"));
    QCOMPARE(r.table->value(0, QStringLiteral("STOCKQTY")).toLongLong(), -2);
    QCOMPARE(r.table->value(0, QStringLiteral("PRICE")).toLongLong(), 0);
    // The 25 demo goods and the new one. The renaming must not have left a second row behind.
    QCOMPARE(m_fixture->run(openStock, shop, userId).table->rowCount(), 26);

    QCOMPARE(m_fixture->run(deleteStock, shop + ",P_GOODSCD=G0100" + writer, userId).value.toInt(), 1);
    // An empty table rather than an error: searching for goods that are gone is a normal read.
    QCOMPARE(m_fixture->run(openStock, find, userId).table->rowCount(), 0);
    const QString again = m_fixture->errorOf(deleteStock, shop + ",P_GOODSCD=G0100" + writer, userId);
    QVERIFY2(again.startsWith(QStringLiteral("ORA-20001: [MSG_NODATA] ")), qPrintable(again));
}

// The search text is wrapped in % on both sides, its ASCII letters are raised, and the characters
// %, _ and ! get a ! in front. So 10%_! becomes 10, !%, !_ and !! between the outer signs.
void TestModuleProcedures::containsPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    // An empty text leaves the two outer signs alone, a pattern that fits a name of any length.
    QTest::newRow("empty") << "" << "%%";
    QTest::newRow("hangul") << "우유" << "%우유%";
    QTest::newRow("ascii letters") << "Ml 1.5l" << "%ML 1.5L%";
    // The escape sign has to be escaped as well, or a ! in a name would swallow the character
    // after it. The pattern works only in a LIKE that declares ! as its escape.
    QTest::newRow("wildcards and the escape") << "10%_!" << "%10!%!_!!%";
}

// Tests the pattern function on its own, without a query; stockOpen covers its effect on a search.
void TestModuleProcedures::containsPattern()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(ShopProcedures::containsPattern(text), pattern);
}

// Each row has one thing wrong. The calls run under the fixture's default company, so P_COMPCD=11
// alone is already a mismatch.
void TestModuleProcedures::readsRefused_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    // A valid range, so that the rows using it are refused for the shop, company or user and not
    // for their dates.
    const QString range = ",P_FROMDT=" + day(-1) + ",P_TODT=" + day(0);
    QTest::newRow("sales of another shop") << openSales << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S002" + range << "MSG_ACCESS";
    QTest::newRow("sales of another company") << openSales << "CASHIER1" << "P_COMPCD=11,P_SHOPCD=S101" + range
                                              << "MSG_ACCESS";
    // The head office may read any shop of its company, so an unknown code is reported as a wrong
    // parameter and not as missing access.
    QTest::newRow("sales of an unknown shop") << openSales << "ADMIN" << "P_COMPCD=10,P_SHOPCD=S999" + range << "MSG_PARAM";
    QTest::newRow("sales without an end date") << openSales << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=" + day(0)
                                               << "MSG_PARAM";
    // A readable date without hyphens is refused too; only the form that day() produces is taken.
    QTest::newRow("sales from a date of another form")
        << openSales << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=20240101,P_TODT=" + day(0) << "MSG_PARAM";
    // The form is right but February has no 30th, so the check has to look at the calendar and not
    // just at the pattern.
    QTest::newRow("sales to no such day") << openSales << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=2024-02-01,P_TODT=2024-02-30"
                                          << "MSG_PARAM";
    QTest::newRow("sales of an unknown user") << openSales << "NOBODY" << "P_COMPCD=10,P_SHOPCD=S001" + range << "MSG_ACCESS";
    QTest::newRow("stock of another shop") << openStock << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S003" << "MSG_ACCESS";
    // The search text has a limit of its own; a name of the same length is refused on saving as
    // well.
    QTest::newRow("stock by a name too long") << openStock << "CASHIER1"
                                              << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=" + QString(101, u'가') << "MSG_PARAM";
}

// Expects both ends of the error text: the key in front and the called procedure in the last line.
void TestModuleProcedures::readsRefused()
{
    QFETCH(QString, proc);
    QFETCH(QString, userId);
    QFETCH(QString, params);
    QFETCH(QString, key);
    const QString error = m_fixture->errorOf(proc, params, userId);
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("\nORA-06512: at \"%1\", line 1").arg(proc)));
}

// Most rows start from a complete, valid write and spoil one part of it, so that the expected key
// can come from that part alone.
void TestModuleProcedures::writesRefused_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    // With numbers and writer appended, this is the save that saleRoundTrip expects to succeed.
    // Rows either leave one of the two out or replace it.
    const QString sale = "P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=" + day(0) + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0003";
    const QString numbers = QStringLiteral(",P_QTY=2,P_AMOUNT=4800");
    const QString writer = QStringLiteral(",P_UPDATEID=CASHIER1,P_UPDATEIP=10.0.0.7");
    // Yesterday's first receipt is in the demo data. Saving its number for today must neither move
    // that receipt nor add a second one; only a save on its own date changes it.
    QTest::newRow("sale: receipt number given on another day")
        << saveSale << "CASHIER1"
        << "P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=" + day(0) + ",P_RECEIPTNO=" + receipt(-1, 1) + ",P_GOODSCD=G0003" + numbers
               + writer
        << "MSG_DUP";
    // Negative quantities are returns and allowed; zero is neither a sale nor a return.
    QTest::newRow("sale: quantity 0") << saveSale << "CASHIER1" << sale + ",P_QTY=0,P_AMOUNT=0" + writer << "MSG_PARAM";
    // The number in front must not be picked out of the text: the whole value has to be a number.
    QTest::newRow("sale: quantity in words") << saveSale << "CASHIER1" << sale + ",P_QTY=2개,P_AMOUNT=4800" + writer << "MSG_PARAM";
    QTest::newRow("sale: amount with a fraction") << saveSale << "CASHIER1" << sale + ",P_QTY=2,P_AMOUNT=4800.5" + writer
                                                  << "MSG_PARAM";
    // The value would fit a 64-bit integer, so the refusal comes from a limit on the digits and
    // not from an overflow.
    QTest::newRow("sale: amount of 16 digits") << saveSale << "CASHIER1" << sale + ",P_QTY=2,P_AMOUNT=1234567890123456" + writer
                                               << "MSG_PARAM";
    QTest::newRow("sale: without amount") << saveSale << "CASHIER1" << sale + ",P_QTY=2" + writer << "MSG_PARAM";
    QTest::newRow("sale: goods the shop does not keep")
        << saveSale << "CASHIER1"
        << "P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=" + day(0) + ",P_RECEIPTNO=T-0001,P_GOODSCD=G9999" + numbers + writer
        << "MSG_NODATA";
    // The date is stripped of its hyphens here, the same form that the sales list refuses.
    QTest::newRow("sale: date of another form")
        << saveSale << "CASHIER1"
        << "P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=" + QString(day(0)).remove(u'-') + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0003" + numbers
               + writer
        << "MSG_PARAM";
    QTest::newRow("sale: receipt number of 21 characters")
        << saveSale << "CASHIER1"
        << "P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=" + day(0) + ",P_RECEIPTNO=" + QString(21, u'1') + ",P_GOODSCD=G0003" + numbers
               + writer
        << "MSG_PARAM";
    // The name comes from an existing user of the same company, and is refused all the same
    // because it is not the signed-in one.
    QTest::newRow("sale: written in another user's name") << saveSale << "CASHIER1"
                                                          << sale + numbers + ",P_UPDATEID=CASHIER2" << "MSG_ACCESS";
    QTest::newRow("sale: without writer") << saveSale << "CASHIER1" << sale + numbers << "MSG_PARAM";
    QTest::newRow("sale: another shop's")
        << saveSale << "CASHIER1"
        << "P_COMPCD=10,P_SHOPCD=S002,P_SALEDT=" + day(0) + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0003" + numbers + writer
        << "MSG_ACCESS";
    // The head office may leave out the shop when reading, which then means all of them. A write
    // needs exactly one.
    QTest::newRow("sale: head office without a shop")
        << saveSale << "ADMIN"
        << "P_COMPCD=10,P_SALEDT=" + day(0) + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0003" + numbers + ",P_UPDATEID=ADMIN" << "MSG_PARAM";
    // replace changes its string in place, so the rows work on a copy of the const base text.
    QTest::newRow("sale: another company") << saveSale << "CASHIER1" << QString(sale).replace("P_COMPCD=10", "P_COMPCD=11")
                                                                           + numbers + writer
                                           << "MSG_ACCESS";
    // The date occurs once in the base text, so the replacement moves the sale date alone.
    // Yesterday and tomorrow are both refused, which leaves today.
    QTest::newRow("sale: of yesterday") << saveSale << "CASHIER1"
                                        << QString(sale).replace(day(0), day(-1)) + numbers + writer << "MSG_BIZDATE";
    QTest::newRow("sale: of tomorrow") << saveSale << "CASHIER1" << QString(sale).replace(day(0), day(1)) + numbers + writer
                                       << "MSG_BIZDATE";
    // The head office is bound to the business date too, although the shop's task does not stop
    // it.
    QTest::newRow("sale: of a past year, by the head office")
        << saveSale << "ADMIN" << QString(sale).replace(day(0), "2020-01-01") + numbers + ",P_UPDATEID=ADMIN" << "MSG_BIZDATE";
    // CASHIER2 writes to their own shop with valid values; only the task of S002 in the demo data
    // stands in the way. writesFollowTheShopsTask switches that task on and off.
    QTest::newRow("sale: while the shop's task allows only other programs")
        << saveSale << "CASHIER2" << QString(sale).replace("S001", "S002") + numbers + ",P_UPDATEID=CASHIER2" << "MSG_C35";
    // A delete carries no date, so the day has to come from the stored receipt.
    QTest::newRow("sale delete: of yesterday") << deleteSale << "CASHIER1"
                                               << "P_COMPCD=10,P_SHOPCD=S001,P_RECEIPTNO=" + receipt(-1, 1) + writer
                                               << "MSG_BIZDATE";
    QTest::newRow("sale delete: while the shop's task allows only other programs")
        << deleteSale << "CASHIER2" << "P_COMPCD=10,P_SHOPCD=S002,P_RECEIPTNO=" + receipt(0, 1) + ",P_UPDATEID=CASHIER2"
        << "MSG_C35";
    QTest::newRow("sale delete: no such receipt") << deleteSale << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_RECEIPTNO=T-9999"
                                                                                 + writer
                                                  << "MSG_NODATA";
    // S002 has a receipt of this number, but the access check decides, and the answer does not
    // tell whether it exists.
    QTest::newRow("sale delete: in another shop") << deleteSale << "CASHIER1"
                                                  << "P_COMPCD=10,P_SHOPCD=S002,P_RECEIPTNO=" + receipt(0, 1) + writer
                                                  << "MSG_ACCESS";
    QTest::newRow("sale delete: in another user's name")
        << deleteSale << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001,P_RECEIPTNO=" + receipt(0, 1) + ",P_UPDATEID=ADMIN"
        << "MSG_ACCESS";
    QTest::newRow("sale delete: without receipt number") << deleteSale << "CASHIER1" << "P_COMPCD=10,P_SHOPCD=S001" + writer
                                                         << "MSG_PARAM";

    // G0100 lies outside the demo codes, so saves based on this text would create new goods.
    const QString goods = QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G0100");
    // 우유 1L is the name of G0004 in the demo data; a name may occur once in a shop, whatever the
    // code.
    QTest::newRow("stock: a name other goods have") << saveStock << "CASHIER1"
                                                    << goods + ",\"P_GOODSNM=우유 1L\",P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=1" + writer
                                                    << "MSG_DUP";
    // The same rule on the path that changes existing goods instead of adding new ones.
    QTest::newRow("stock: renamed to a name other goods have")
        << saveStock << "CASHIER1"
        << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G0001,\"P_GOODSNM=우유 1L\",P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=1" + writer
        << "MSG_DUP";
    // Safety stock and price may not fall below zero, unlike the stock itself, which
    // stockRoundTrip saves as -2.
    QTest::newRow("stock: negative safety stock") << saveStock << "CASHIER1"
                                                  << goods + ",P_GOODSNM=도시락,P_STOCKQTY=1,P_SAFEQTY=-1,P_PRICE=1" + writer
                                                  << "MSG_PARAM";
    QTest::newRow("stock: negative price") << saveStock << "CASHIER1"
                                           << goods + ",P_GOODSNM=도시락,P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=-100" + writer
                                           << "MSG_PARAM";
    // Many number parsers read 1e3 as 1000; here only plain digits count.
    QTest::newRow("stock: quantity not a number") << saveStock << "CASHIER1"
                                                  << goods + ",P_GOODSNM=도시락,P_STOCKQTY=1e3,P_SAFEQTY=1,P_PRICE=1" + writer
                                                  << "MSG_PARAM";
    QTest::newRow("stock: without name") << saveStock << "CASHIER1" << goods + ",P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=1" + writer
                                         << "MSG_PARAM";
    QTest::newRow("stock: name of 101 characters")
        << saveStock << "CASHIER1" << goods + ",P_GOODSNM=" + QString(101, u'가') + ",P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=1" + writer
        << "MSG_PARAM";
    QTest::newRow("stock: another shop's") << saveStock << "CASHIER1"
                                           << "P_COMPCD=10,P_SHOPCD=S003,P_GOODSCD=G0100,P_GOODSNM=도시락,P_STOCKQTY=1,P_SAFEQTY=1,"
                                              "P_PRICE=1" + writer
                                           << "MSG_ACCESS";
    QTest::newRow("stock: written in another user's name")
        << saveStock << "CASHIER1" << goods + ",P_GOODSNM=도시락,P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=1,P_UPDATEID=TESTER"
        << "MSG_ACCESS";
    QTest::newRow("stock delete: no such goods") << deleteStock << "CASHIER1" << goods + writer << "MSG_NODATA";
    QTest::newRow("stock delete: in another user's name") << deleteStock << "CASHIER1"
                                                          << "P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G0001,P_UPDATEID=CASHIER2"
                                                          << "MSG_ACCESS";
    QTest::newRow("stock delete: head office without a shop") << deleteStock << "ADMIN"
                                                              << "P_COMPCD=10,P_GOODSCD=G0001,P_UPDATEID=ADMIN" << "MSG_PARAM";
}

// Checks the error as readsRefused does, and in addition that the refused call left both tables
// alone.
void TestModuleProcedures::writesRefused()
{
    QFETCH(QString, proc);
    QFETCH(QString, userId);
    QFETCH(QString, params);
    QFETCH(QString, key);
    // Taken within the same fixture right before the call, so the comparison does not depend on
    // what the demo data holds.
    const QString before = tablesFingerprint(*m_fixture);
    const QString error = m_fixture->errorOf(proc, params, userId);
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("\nORA-06512: at \"%1\", line 1").arg(proc)));
    // Without this, a procedure that wrote first and raised its error afterwards would still pass.
    QCOMPARE(tablesFingerprint(*m_fixture), before);
}

// taskEnd is the state the shop's task is put in before the call. An empty key means that the call
// has to go through.
void TestModuleProcedures::writesFollowTheShopsTask_data()
{
    QTest::addColumn<QString>("taskEnd");
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    const QString writer = QStringLiteral(",P_UPDATEID=CASHIER2");
    // The same complete sale is used with the task pending and ended, so only the task can make
    // the difference between the two results.
    const QString sale = "P_COMPCD=10,P_SHOPCD=S002,P_SALEDT=" + day(0) + ",P_RECEIPTNO=T-0001,P_GOODSCD=G0003,P_QTY=2,P_AMOUNT=4800"
        + writer;
    const QString stock = "P_COMPCD=10,P_SHOPCD=S002,P_GOODSCD=G0100,P_GOODSNM=도시락,P_STOCKQTY=1,P_SAFEQTY=1,P_PRICE=1" + writer;
    QTest::newRow("sale, task pending") << "N" << saveSale << sale << "MSG_C35";
    QTest::newRow("sale, task ended") << "Y" << saveSale << sale << "";
    // The pending task lets the stock procedures through, for saving as well as deleting, while it
    // stops sales.
    QTest::newRow("stock, one of the task's programs") << "N" << saveStock << stock << "";
    QTest::newRow("stock delete, one of the task's programs") << "N" << deleteStock
                                                              << "P_COMPCD=10,P_SHOPCD=S002,P_GOODSCD=G0001" + writer << "";
    // Reading sales is not held back, only writing them.
    QTest::newRow("sales read, task pending")
        << "N" << openSales << "P_COMPCD=10,P_SHOPCD=S002,P_FROMDT=" + day(-7) + ",P_TODT=" + day(0) << "";
}

// Sets the task's state first and then makes the call as the cashier of that shop.
void TestModuleProcedures::writesFollowTheShopsTask()
{
    QFETCH(QString, taskEnd);
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QString, key);
    // Written for N as well as Y, so that a row does not lean on the state the demo data happens
    // to start with.
    m_fixture->exec("UPDATE VRN_TASK SET ENDYN = '" + taskEnd + "' WHERE COMPCD = '10' AND SHOPCD = 'S002'");
    const QString error = m_fixture->errorOf(proc, params, QStringLiteral("CASHIER2"));
    // errorOf answers a call that went through with the text <no error>, not with an empty string.
    // The Qt Test macros expand to single statements, so the branches work without braces.
    if (key.isEmpty())
        QCOMPARE(error, QStringLiteral("<no error>"));
    else
        QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
}

// Builds a main with a QCoreApplication only, so the tests run without a display. The moc output
// has to be included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestModuleProcedures)
#include "tst_moduleprocedures.moc"
