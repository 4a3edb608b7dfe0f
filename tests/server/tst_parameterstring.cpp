/*
 * Checks that the comma text of a name=value list has one exact written form and reads back to the
 * same entries. The table tests fix writing and reading apart from each other, so a mistake made
 * alike in both directions still shows. The round trip tests then pass the commaText() of one list
 * to setCommaText() of another and compare the entries. Each test builds its own lists, so the
 * tests share no state and can run in any order.
 */
#include <NameValueList.h>

#include <QRandomGenerator>
#include <QTest>

using vrn::NameValueList;

namespace {

// Takes names and values in turn. The bound i + 1 < size() leaves out a last name that has no
// value. Each pair goes through setValue() in order, so a repeated name or an empty value acts as
// it would in separate calls.
NameValueList listOf(const QStringList &namesAndValues)
{
    NameValueList list;
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
        list.setValue(namesAndValues.at(i), namesAndValues.at(i + 1));
    return list;
}

} // namespace

// The parameter string of a server procedure call: how a name=value list is
// written and read back.
class TestParameterString : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the _data slot first and then calls the slot of the same name once for each
    // row, so the two names must stay in step.
    void write_data();
    void write();
    void read_data();
    void read();
    void roundTrip_data();
    void roundTrip();
    void roundTripRandom();
};

void TestParameterString::write_data()
{
    QTest::addColumn<QStringList>("namesAndValues");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty list") << QStringList{} << QString();
    QTest::newRow("plain entries in order")
        << QStringList{"P_COMPCD", "10", "P_USERID", "ADMIN", "P_USERGB", "P"}
        << "P_COMPCD=10,P_USERID=ADMIN,P_USERGB=P";
    QTest::newRow("blank quotes the whole entry")
        << QStringList{"P_COMPCD", "10", "P_USERNM", "Kim Minsu"}
        << "P_COMPCD=10,\"P_USERNM=Kim Minsu\"";
    QTest::newRow("comma") << QStringList{"P_LIST", "a,b"} << "\"P_LIST=a,b\"";
    // Each inner quote is doubled before the entry is wrapped. The value ends in a quote, so the
    // text ends in three: two for the value's own and one that closes the entry.
    QTest::newRow("double quotes doubled")
        << QStringList{"P_MEMO", "say \"hi\""} << "\"P_MEMO=say \"\"hi\"\"\"";
    QTest::newRow("quote alone") << QStringList{"P_Q", "\""} << "\"P_Q=\"\"\"";
    QTest::newRow("tab") << QStringList{"P_X", "a\tb"} << "\"P_X=a\tb\"";
    QTest::newRow("line break") << QStringList{"P_X", "a\r\nb"} << "\"P_X=a\r\nb\"";
    QTest::newRow("control character 0x01") << QStringList{"P_X", QString::fromUtf16(u"a\u0001")}
                                            << QString::fromUtf16(u"\"P_X=a\u0001\"");
    QTest::newRow("Korean needs no quotes") << QStringList{"P_USERNM", "김민수"} << "P_USERNM=김민수";
    QTest::newRow("Korean with a blank") << QStringList{"P_ORGANNM", "본사 전산팀"}
                                         << "\"P_ORGANNM=본사 전산팀\"";
    // U+3000 is a space to QChar::isSpace(), so a quoting rule built on that call would break this
    // row.
    QTest::newRow("ideographic space is no blank") << QStringList{"P_X", QString::fromUtf16(u"가\u3000나")}
                                                   << QString::fromUtf16(u"P_X=가\u3000나");
    QTest::newRow("equals sign in the value") << QStringList{"P_EXPR", "a=b"} << "P_EXPR=a=b";
    QTest::newRow("empty value omitted")
        << QStringList{"P_COMPCD", "10", "P_SHOPCD", "", "P_USERID", "ADMIN"}
        << "P_COMPCD=10,P_USERID=ADMIN";
    // An empty value deletes the entry that is already there, so P_COMPCD is gone and not written
    // as a bare name.
    QTest::newRow("empty value removes an earlier one")
        << QStringList{"P_COMPCD", "10", "P_USERID", "ADMIN", "P_COMPCD", ""} << "P_USERID=ADMIN";
    QTest::newRow("set twice keeps one entry in its place")
        << QStringList{"P_A", "1", "P_B", "2", "P_A", "3"} << "P_A=3,P_B=2";
    // The later spelling of the name wins, but the entry keeps its first place.
    QTest::newRow("names without regard to case, replaced in place")
        << QStringList{"P_COMPCD", "10", "P_USERID", "A", "p_compcd", "11"} << "p_compcd=11,P_USERID=A";
}

void TestParameterString::write()
{
    QFETCH(QStringList, namesAndValues);
    QFETCH(QString, expected);
    QCOMPARE(listOf(namesAndValues).commaText(), expected);
}

void TestParameterString::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("literal of the settings window")
        << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=Y"
        << QStringList{"P_COMPCD=10", "P_LANGCD=1", "P_CODEGB=SY0060", "P_USEYN=Y"};
    QTest::newRow("quoted entry with blank and comma")
        << "\"P_USERNM=Kim, Minsu\",P_USERID=ADMIN"
        << QStringList{"P_USERNM=Kim, Minsu", "P_USERID=ADMIN"};
    QTest::newRow("doubled quotes") << "\"P_MEMO=say \"\"hi\"\"\"" << QStringList{"P_MEMO=say \"hi\""};
    // The commas bound five pieces, of which the first, third and last are empty; two entries
    // remain.
    QTest::newRow("empty entries skipped") << ",P_A=1,,P_B=2," << QStringList{"P_A=1", "P_B=2"};
    QTest::newRow("output parameters") << "P_EXPGMID=SY01010,P_RESULT=OK"
                                       << QStringList{"P_EXPGMID=SY01010", "P_RESULT=OK"};
}

void TestParameterString::read()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    NameValueList list;
    // The old entry shows that setCommaText() replaces the content: if it added to it, P_OLD would
    // turn up in each row, the empty text included.
    list.setValue(QStringLiteral("P_OLD"), QStringLiteral("gone"));
    list.setCommaText(text);
    QCOMPARE(list.entries(), entries);
}

void TestParameterString::roundTrip_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "10";
    QTest::newRow("blank inside") << "two words";
    QTest::newRow("leading and trailing blanks") << "  padded  ";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("commas only") << ",,,";
    QTest::newRow("quote first") << "\"start";
    QTest::newRow("quote last") << "end\"";
    QTest::newRow("quotes only") << "\"\"\"";
    QTest::newRow("quote comma quote") << "\",\"";
    // The zero character is added on its own because fromUtf16() without a length stops at the
    // first zero.
    QTest::newRow("control characters") << QString::fromUtf16(u"\u0001\u001f\t\r\n") + QChar(0) + QStringLiteral("x");
    QTest::newRow("Korean") << "(주)V&R 강남점, \"본점\"";
    QTest::newRow("equals signs") << "==a=b==";
    QTest::newRow("non-BMP") << QString::fromUtf16(u"\U0001F600 ok");
}

void TestParameterString::roundTrip()
{
    QFETCH(QString, value);
    NameValueList written;
    // Entries on both sides show that the quoting of the middle value does not swallow or split
    // its neighbours.
    written.setValue(QStringLiteral("P_FIRST"), QStringLiteral("1"));
    written.setValue(QStringLiteral("P_VALUE"), value);
    written.setValue(QStringLiteral("P_LAST"), QStringLiteral("2"));

    NameValueList read;
    read.setCommaText(written.commaText());
    QCOMPARE(read.entries(), written.entries());
    QCOMPARE(read.value(QStringLiteral("P_VALUE")), value);
}

void TestParameterString::roundTripRandom()
{
    // Values drawn from the characters that matter to the quoting.
    const QString alphabet = QString::fromUtf16(u"aZ09 ,\"=\t\r\n\u0001\u001f가나\u3000_-'");
    // The fixed seed gives the same 2000 rounds in each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        NameValueList written;
        // The upper bound is excluded: one to five entries here, and values of 0 to 11 characters
        // below.
        const int entries = random.bounded(1, 6);
        for (int e = 0; e < entries; ++e) {
            QString value;
            const int length = random.bounded(0, 12);
            for (int i = 0; i < length; ++i)
                value += alphabet.at(random.bounded(int(alphabet.size())));
            // A value of length 0 leaves no entry, so a written list can be shorter than the
            // number drawn, or empty.
            written.setValue(QStringLiteral("P_%1").arg(e), value);
        }
        NameValueList read;
        read.setCommaText(written.commaText());
        // QFAIL leaves the test at the first differing round and shows both lists, which a plain
        // true or false check would not.
        if (read.entries() != written.entries())
            QFAIL(qPrintable(QStringLiteral("round trip of %1 gave %2")
                                 .arg(written.entries().join(u'|'), read.entries().join(u'|'))));
    }
}

// Runs under a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestParameterString)
#include "tst_parameterstring.moc"
