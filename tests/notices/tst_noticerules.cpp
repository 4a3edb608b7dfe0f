/*
 * Compares the free functions that count notices, build their server calls and describe the popup
 * and its buttons with tables of expected results. In most tests a _data function fills a table,
 * and the function of the same name runs once for each row, fetching the inputs and checking the
 * result against the named columns. Counting cases are written as short TRow lists, which Result
 * turns into a data set. One further test passes the stamp returned by each check on to the next.
 */
#include "DataSet.h"
#include "NoticeRules.h"

#include <QTest>

using namespace NoticeRules;

namespace {

// The fields are QVariant so that a case can leave a value missing, which is what an invalid
// QVariant expresses here.
struct TRow
{
    QVariant ReadCnt;
    QVariant UpdateDt;
};

// A result as the server sends it: the counted columns among others.
vrn::DataSet Result(const QList<TRow> &rows)
{
    QList<vrn::DataRow> values;
    int no = 0;
    // The running number fills the first two columns and makes each row distinct. The values must
    // stand in the order of the field list below.
    for (const TRow &row : rows)
        values.append({++no, QStringLiteral("title %1").arg(no), row.ReadCnt, row.UpdateDt});
    return vrn::DataSet({{QStringLiteral("NOTICENO"), vrn::FieldType::Integer},
                         {QStringLiteral("TITLE"), vrn::FieldType::String},
                         {QStringLiteral("READCNT"), vrn::FieldType::Integer},
                         {QStringLiteral("UPDATEDT"), vrn::FieldType::String}},
                        values);
}

// The stamps are zero-padded from year down to second, so comparing them as text also gives their
// order in time: s1 < s2 < s3 < s4.
const QString s1 = QStringLiteral("2026-12-01 09:00:00");
const QString s2 = QStringLiteral("2026-12-01 10:00:00");
const QString s3 = QStringLiteral("2026-12-01 11:00:00");
const QString s4 = QStringLiteral("2026-12-02 08:00:00");

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed namespace
// that holds TRow.
Q_DECLARE_METATYPE(TRow)

class TestNoticeRules : public QObject
{
    Q_OBJECT

private slots:
    void countNotices_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("userGB");
        QTest::addColumn<QList<TRow>>("rows");
        QTest::addColumn<QString>("lastUpdated");
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("news");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("handOver");

        // The read row carries the latest stamp on purpose. The expected new stamp is s2, the
        // latest of the unread rows, so a read row must not move it to s3.
        const QList<TRow> first{{0, s1}, {0, s2}, {0, s2}, {1, s3}};
        // Only the second row changes, from s2 to s4. Against the stamp s2 it alone is later,
        // which gives 1 new out of 3 unread.
        const QList<TRow> restamped{{0, s1}, {0, s4}, {0, s2}, {1, s3}};
        QTest::newRow("first check: three unread, one read later") << 0 << "E" << first << "" << 3 << 3 << s2 << true;
        // Two unread rows equal the stamp s2 and still count as 0 new, so a row must be strictly
        // later than the stamp to be new.
        QTest::newRow("second check, same rows") << 0 << "E" << first << s2 << 3 << 0 << s2 << false;
        QTest::newRow("third check, one unread restamped") << 0 << "E" << restamped << s2 << 3 << 1 << s4 << true;
        QTest::newRow("empty result keeps the stamp") << 0 << "E" << QList<TRow>{} << s2 << 0 << 0 << s2 << false;
        // A READCNT of 2 counts as read just like 1, and with no unread row the stamp stays empty
        // although both rows carry s4.
        QTest::newRow("all read") << 0 << "E" << QList<TRow>{{1, s4}, {2, s4}} << "" << 0 << 0 << "" << false;
        QTest::newRow("missing READCNT is unread") << 0 << "E" << QList<TRow>{{QVariant(), s1}} << "" << 1 << 1 << s1
                                                  << true;
        // Both rows are unread, but neither is new: one has no stamp to compare, the other equals
        // the last stamp s1.
        QTest::newRow("missing UPDATEDT is never new")
            << 0 << "E" << QList<TRow>{{0, QVariant()}, {0, s1}} << s1 << 2 << 0 << s1 << false;
        QTest::newRow("an unread row older than the stamp counts only as unread")
            << 0 << "E" << QList<TRow>{{0, s1}, {0, s3}} << s2 << 2 << 1 << s3 << true;
        // The counts and the stamp come out as for other users; only HandOver differs. The three
        // rows after this one change the kind or the user, which ties the exception to kind 1
        // together with "P".
        QTest::newRow("alarm rows of a P user are counted, never handed over")
            << 1 << "P" << first << "" << 3 << 3 << s2 << false;
        QTest::newRow("alarm rows of another user kind are handed over")
            << 1 << "E" << first << "" << 3 << 3 << s2 << true;
        QTest::newRow("messages of a P user are handed over") << 0 << "P" << first << "" << 3 << 3 << s2 << true;
        QTest::newRow("announcements of a P user are handed over") << 2 << "P" << first << "" << 3 << 3 << s2 << true;
    }

    void countNotices()
    {
        QFETCH(int, kind);
        QFETCH(QString, userGB);
        QFETCH(QList<TRow>, rows);
        QFETCH(QString, lastUpdated);

        const TNoticeCount count = CountNotices(kind, userGB, Result(rows), lastUpdated);
        QTEST(count.Unread, "unread");
        QTEST(count.New, "news");
        QTEST(count.LastUpdated, "stamp");
        QTEST(count.HandOver, "handOver");
    }

    // The stamp that one check leaves is what the next one counts against.
    void threeChecksCarryTheStamp()
    {
        // Starts empty, as before a first check. The first pass finds 3 new and leaves s2, the
        // second finds 0, and the third finds only the row moved to s4.
        QString stamp;
        const QList<QList<TRow>> checks{{{0, s1}, {0, s2}, {0, s2}, {1, s3}},
                                        {{0, s1}, {0, s2}, {0, s2}, {1, s3}},
                                        {{0, s4}, {0, s2}, {0, s2}, {1, s3}}};
        QList<int> news;
        for (const QList<TRow> &rows : checks) {
            const TNoticeCount count = CountNotices(KindMessage, QStringLiteral("P"), Result(rows), stamp);
            stamp = count.LastUpdated;
            news.append(count.New);
        }
        QCOMPARE(news, (QList<int>{3, 0, 1}));
        QCOMPARE(stamp, s4);
    }

    void noticeCall_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("procName");
        QTest::addColumn<QString>("params");

        // The parameter text is compared whole, so names, order and separators are all fixed. The
        // user id goes under a different name for each kind: P_RECVID, P_TARGETID or P_USERID.
        QTest::newRow("message") << 0 << "PKG_FSY01010.PROC_OPEN_MSG" << "P_COMPCD=10,P_RECVID=CASHIER1";
        QTest::newRow("alarm") << 1 << "PKG_FSY01010.PROC_OPEN_ALRAM" << "P_COMPCD=10,P_TARGETID=CASHIER1";
        QTest::newRow("announcement")
            << 2 << "PKG_FSY01010.PROC_OPEN_BOARD"
            << "P_COMPCD=10,P_BOARDTYPE=1,P_BOARDKIND=2,P_PWRCD1=S001,P_PWRCD2=S001,P_USERID=CASHIER1";
    }

    void noticeCall()
    {
        QFETCH(int, kind);
        // The last argument, S001, shows up only in the announcement's parameters, where it fills
        // both P_PWRCD1 and P_PWRCD2.
        const TNoticeCall call =
            NoticeCall(kind, QStringLiteral("10"), QStringLiteral("CASHIER1"), QStringLiteral("S001"));
        QTEST(call.ProcName, "procName");
        QTEST(call.Params, "params");
    }

    void kindChecked_data()
    {
        QTest::addColumn<QString>("userGB");
        QTest::addColumn<QList<bool>>("checked");
        // The position in the list is the kind. Only an upper-case "P" turns on the third one, so
        // the comparison is case-sensitive.
        QTest::newRow("P") << "P" << QList<bool>{true, true, true};
        QTest::newRow("E") << "E" << QList<bool>{true, true, false};
        QTest::newRow("lower-case p") << "p" << QList<bool>{true, true, false};
        QTest::newRow("none") << "" << QList<bool>{true, true, false};
    }

    void kindChecked()
    {
        QFETCH(QString, userGB);
        QList<bool> checked;
        for (int kind = 0; kind < KindCount; ++kind)
            checked.append(KindChecked(kind, userGB));
        QTEST(checked, "checked");
    }

    void noticeLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        // Names are padded on the left to eight characters after "New ": "Alarm" gets three extra
        // spaces. The Korean name below has three characters and gets five, so characters are
        // counted, not bytes.
        QTest::newRow("seven characters") << "Message" << 3 << "New  Message : 3";
        QTest::newRow("five characters") << "Alarm" << 12 << "New    Alarm : 12";
        QTest::newRow("eight characters") << "Announce" << 1 << "New Announce : 1";
        QTest::newRow("longer names are not cut") << "Announcement" << 2 << "New Announcement : 2";
        QTest::newRow("Korean") << "메시지" << 4 << "New      메시지 : 4";
    }

    void noticeLine()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QTEST(NoticeLine(name, count), "line");
    }

    void popupGeometry_data()
    {
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QRect>("geometry");
        // The given point (12, 700) is the bottom left corner, and the popup grows upwards. The
        // height is 30 for each kind plus 30, so two kinds give 90 and a top of 700 - 90 = 610.
        QTest::newRow("one kind") << 1 << QRect(12, 640, 240, 60);
        QTest::newRow("two kinds") << 2 << QRect(12, 610, 240, 90);
        QTest::newRow("three kinds") << 3 << QRect(12, 580, 240, 120);
    }

    void popupGeometry()
    {
        QFETCH(int, kinds);
        QTEST(PopupGeometry(QPoint(12, 700), kinds), "geometry");
    }

    void blinkButtonOfRequest_data()
    {
        QTest::addColumn<quintptr>("wParam");
        QTest::addColumn<QString>("button");
        // Requests are numbered from 1 and in another order than the kinds: request 1 names the
        // button of kind 2, and requests 2 and 3 those of kinds 0 and 1.
        QTest::newRow("1") << quintptr(1) << "BtnSY03030";
        QTest::newRow("2") << quintptr(2) << "BtnSY03070";
        QTest::newRow("3") << quintptr(3) << "BtnSY03080";
        QTest::newRow("0") << quintptr(0) << "";
        QTest::newRow("4") << quintptr(4) << "";
    }

    void blinkButtonOfRequest()
    {
        QFETCH(quintptr, wParam);
        QTEST(BlinkButtonOfRequest(wParam), "button");
    }

    void kindTable()
    {
        QStringList names;
        // Runs one step past both ends, so -1 and KindCount show that an unknown kind gives four
        // empty texts, joined as "///". For announcements the button and the program carry
        // different numbers, so neither can be derived from the other.
        for (int kind = -1; kind <= KindCount; ++kind)
            names << KindNameKey(kind) + u'/' + BlinkButtonName(kind) + u'/' + ProgramOfKind(kind) + u'/'
                         + StartProgramDataSet(kind);
        QCOMPARE(names, (QStringList{"///", "Message/BtnSY03070/SY03070/CDS4", "Alarm/BtnSY03080/SY03080/CDS5",
                                     "Announce/BtnSY03030/SY03010/CDS2", "///"}));
    }
};

QTEST_GUILESS_MAIN(TestNoticeRules)
#include "tst_noticerules.moc"
