/*
 * Checks the functions that write sign-in parameters into a vrn::NameValueList: the values of an
 * attempt, the full set for a signed-in user, and the company rows laid over it. The tests start
 * from newline-separated NAME=value text, call the function and compare entries(), so the order of
 * the entries and the spelling of their names count as much as the values. The data-driven tests
 * hold their input as NAME=value strings, which a helper splits into the pairs the functions take.
 * The fixed sign-in values and the tail expected from them are written separately and must be
 * changed together.
 */
#include "NameValueList.h"
#include "SysParams.h"

#include <QTest>

namespace {

TSignInValues posValues()
{
    // The two form colours of the expected tail have no value set here; the fill is expected to
    // supply clWhite and clMedGray without one.
    TSignInValues v;
    v.CompCD = QStringLiteral("10");
    v.LangCD = QStringLiteral("1");
    v.FontName = QStringLiteral("GulimChe");
    v.FontSize = 9;
    // This one value feeds two entries, PGMGB and MENUGB. fill() replaces it, and UserIP, with the
    // values of the data row.
    v.ProgramKind = QStringLiteral("P");
    v.UserIP = QStringLiteral("192.168.0.7");
    v.AppPath = QStringLiteral("/c/VRN_POS/");
    v.LibPath = QStringLiteral("/c/VRN_POS/Lib/");
    v.ServerHost = QStringLiteral("127.0.0.1");
    v.ServerPort = QStringLiteral("23591");
    v.HeaderColor = QStringLiteral("cmDarkShadow");
    return v;
}

// The sign-in's own entries for posValues(), in their order.
const QStringList posTail{
    QStringLiteral("COMPCD=10"),        QStringLiteral("LANGCD=1"),
    QStringLiteral("FONTNAME=GulimChe"), QStringLiteral("FONTSIZE=9"),
    QStringLiteral("PGMGB=P"),          QStringLiteral("MENUGB=P"),
    QStringLiteral("USERIP=192.168.0.7"), QStringLiteral("APPPATH=/c/VRN_POS/"),
    QStringLiteral("LIBPATH=/c/VRN_POS/Lib/"), QStringLiteral("SERVERHOST=127.0.0.1"),
    QStringLiteral("SERVERPORT=23591"), QStringLiteral("CHILDFORMCOLOR=clWhite"),
    QStringLiteral("POPUPFORMCOLOR=clMedGray"), QStringLiteral("HEADERCOLOR=cmDarkShadow"),
};

TNameValuePairs pairs(const QStringList &entries)
{
    TNameValuePairs out;
    for (const QString &e : entries) {
        const qsizetype eq = e.indexOf(u'=');
        out.append({e.left(eq), e.mid(eq + 1)});
    }
    return out;
}

} // namespace

class TestSysParams : public QObject
{
    Q_OBJECT

private slots:
    void attemptKeepsOtherEntriesAndIsOverwritten()
    {
        vrn::NameValueList list;
        list.setText(QStringLiteral("SHOPCD=S001\nUSERID=OLD\n"));
        SetSignInAttemptParams(list, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("CASHIER1"));
        // USERID keeps its second place and only changes its value, while the names not yet in the
        // list are appended. SHOPCD is no attempt value and stays.
        QCOMPARE(list.entries(), (QStringList{"SHOPCD=S001", "USERID=CASHIER1", "COMPCD=10", "LANGCD=1"}));
        // A refused attempt leaves its values; the next one overwrites them.
        SetSignInAttemptParams(list, QStringLiteral("11"), QStringLiteral("2"), QStringLiteral("ADMIN"));
        // The lower-case names also check that a lookup ignores case.
        QCOMPARE(list.value(QStringLiteral("compcd")), QStringLiteral("11"));
        QCOMPARE(list.value(QStringLiteral("langcd")), QStringLiteral("2"));
        QCOMPARE(list.value(QStringLiteral("userid")), QStringLiteral("ADMIN"));
        // Still SHOPCD, USERID, COMPCD and LANGCD: the second attempt replaced its three values
        // and appended no duplicates.
        QCOMPARE(list.count(), 4);
    }

    void fill_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QString>("programKind");
        QTest::addColumn<QString>("userIP");
        QTest::addColumn<QStringList>("expected");

        const QString pos = QStringLiteral("P");
        const QString ip = QStringLiteral("192.168.0.7");
        QTest::newRow("record columns first, in their order, then the sign-in's")
            << QStringList{} << QStringList{"USERID=CASHIER1", "USERNM=홍길동", "SHOPCD=S001", "USERGB=P"}
            << pos << ip
            << QStringList{"USERID=CASHIER1", "USERNM=홍길동", "SHOPCD=S001", "USERGB=P"} + posTail;
        // An empty column must leave no entry at all, not "ORGANNM=" with nothing after it.
        QTest::newRow("empty record columns are absent")
            << QStringList{} << QStringList{"USERID=CASHIER1", "ORGANNM=", "SHOPCD=S001", "PASSWD="}
            << pos << ip << QStringList{"USERID=CASHIER1", "SHOPCD=S001"} + posTail;
        QTest::newRow("earlier entries are cleared")
            << QStringList{"COMPNM=old company", "LOGINDT=2020-01-01", "USERID=TYPED"}
            << QStringList{"USERID=CASHIER1"} << pos << ip << QStringList{"USERID=CASHIER1"} + posTail;
        // COMPCD=99 keeps its first place but takes the sign-in's 10, and headercolor also takes
        // the sign-in's spelling. Both therefore stand among the record columns, and mid(1, 14 -
        // 2) drops the first and last of the 14 tail entries, leaving LANGCD to POPUPFORMCOLOR.
        QTest::newRow("record column of a sign-in key is replaced in place")
            << QStringList{} << QStringList{"COMPCD=99", "USERID=CASHIER1", "headercolor=cmBlue"} << pos << ip
            << QStringList{"COMPCD=10", "USERID=CASHIER1", "HEADERCOLOR=cmDarkShadow"}
                   + posTail.mid(1, posTail.size() - 2);
        // An empty program kind is skipped, not written as an empty value, so MENUGB=E from the
        // record survives. This differs from an empty user IP, which removes its entry.
        QTest::newRow("local variant writes neither PGMGB nor MENUGB")
            << QStringList{} << QStringList{"USERID=LOCAL", "MENUGB=E"} << QString() << ip
            << QStringList{"USERID=LOCAL", "MENUGB=E", "COMPCD=10", "LANGCD=1", "FONTNAME=GulimChe",
                           "FONTSIZE=9", "USERIP=192.168.0.7", "APPPATH=/c/VRN_POS/", "LIBPATH=/c/VRN_POS/Lib/",
                           "SERVERHOST=127.0.0.1", "SERVERPORT=23591", "CHILDFORMCOLOR=clWhite",
                           "POPUPFORMCOLOR=clMedGray", "HEADERCOLOR=cmDarkShadow"};
        // replaceInStrings() changes the list it is called on, hence the copy of the const tail.
        // "GB=P" occurs only in PGMGB=P and MENUGB=P, so just these two turn into E.
        QTest::newRow("ERP variant")
            << QStringList{} << QStringList{"USERID=ADMIN"} << QStringLiteral("E") << ip
            << (QStringList{"USERID=ADMIN"} + QStringList(posTail).replaceInStrings("GB=P", "GB=E"));
        QStringList withoutIP = posTail;
        withoutIP.removeAll(QStringLiteral("USERIP=192.168.0.7"));
        QTest::newRow("an empty sign-in value removes the record column")
            << QStringList{} << QStringList{"USERIP=10.0.0.5", "USERID=CASHIER1"} << pos << QString()
            << QStringList{"USERID=CASHIER1"} + withoutIP;
    }

    void fill()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, record);
        QFETCH(QString, programKind);
        QFETCH(QString, userIP);
        QFETCH(QStringList, expected);
        vrn::NameValueList list;
        // Rows with no earlier entries join to an empty text. The others prove that the fill
        // clears the list first, for example that USERID=TYPED is gone.
        list.setText(before.join(u'\n'));
        TSignInValues values = posValues();
        values.ProgramKind = programKind;
        values.UserIP = userIP;
        FillSignInParams(list, pairs(record), values);
        QCOMPARE(list.entries(), expected);
    }

    void companyEnvironment_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        // Must match the text that companyEnvironment() loads before it applies the rows.
        const QStringList base{"USERID=CASHIER1", "COMPCD=10", "HEADERCOLOR=cmDarkShadow"};
        QTest::newRow("rows are added in order")
            << QStringList{"DOWNURL=http://127.0.0.1:23591/files/", "RFIDYN=N", "COMPNM=(주)V&R"}
            << base + QStringList{"DOWNURL=http://127.0.0.1:23591/files/", "RFIDYN=N", "COMPNM=(주)V&R"};
        QTest::newRow("a row named like a sign-in key replaces it")
            << QStringList{"HEADERCOLOR=cmBlue"}
            << QStringList{"USERID=CASHIER1", "COMPCD=10", "HEADERCOLOR=cmBlue"};
        // The entry keeps its place but takes the spelling of the row, so COMPCD=10 becomes
        // compcd=11.
        QTest::newRow("names match without regard to case")
            << QStringList{"compcd=11"} << QStringList{"USERID=CASHIER1", "compcd=11", "HEADERCOLOR=cmDarkShadow"};
        // The second row replaces the entry the first one added, so REMOTEURL appears once, with
        // b.
        QTest::newRow("the later of two rows wins")
            << QStringList{"REMOTEURL=a", "REMOTEURL=b"} << base + QStringList{"REMOTEURL=b"};
        // An empty value deletes the entry, here one that was in the list before the rows came.
        QTest::newRow("empty contents remove the key")
            << QStringList{"HEADERCOLOR="} << QStringList{"USERID=CASHIER1", "COMPCD=10"};
        QTest::newRow("value holding =") << QStringList{"DOWNURL=http://h/get?file="}
                                         << base + QStringList{"DOWNURL=http://h/get?file="};
    }

    void companyEnvironment()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        vrn::NameValueList list;
        list.setText(QStringLiteral("USERID=CASHIER1\nCOMPCD=10\nHEADERCOLOR=cmDarkShadow\n"));
        ApplyCompanyEnvironment(list, pairs(rows));
        QCOMPARE(list.entries(), expected);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSysParams)
#include "tst_sysparams.moc"
