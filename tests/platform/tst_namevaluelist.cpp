/*
 * Checks an ordered list of "name=value" entries whose names are compared without regard to case.
 * Small tables cover reading, writing, line text, comma text and duplicates. A further test
 * compares the list's name lookup with a plain scan after removals, replacements and appends, and
 * the last one works with 40000 names. Entries keep their order and duplicates may be loaded, so a
 * position is good only until an entry before it is removed.
 */
#include "NameValueList.h"

#include <QTest>

using vrn::NameValueList;

namespace {

// Loads the entries as line text, so an entry must not contain a line break. Going through setText
// rather than setValue allows duplicates and entries without "=", which writing by name could not
// set up.
NameValueList listOf(const QStringList &entries)
{
    NameValueList list;
    list.setText(entries.join(u'\n'));
    return list;
}

} // namespace

class TestNameValueList : public QObject
{
    Q_OBJECT

private slots:
    void value_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        // The last entry has further "=" signs in its value; only the first one separates name and
        // value.
        const QStringList sys{QStringLiteral("COMPCD=10"), QStringLiteral("LANGCD=1"),
                              QStringLiteral("DOWNURL=http://host/files?a=1&b=2")};
        QTest::newRow("exact name") << sys << QStringLiteral("COMPCD") << QStringLiteral("10");
        QTest::newRow("lower case finds upper case") << sys << QStringLiteral("compcd") << QStringLiteral("10");
        QTest::newRow("mixed case") << sys << QStringLiteral("LangCd") << QStringLiteral("1");
        QTest::newRow("value holds =") << sys << QStringLiteral("DOWNURL")
                                       << QStringLiteral("http://host/files?a=1&b=2");
        // An absent name and an empty value both read as empty, so value() cannot tell them apart;
        // contains() or indexOfName() can.
        QTest::newRow("absent reads empty") << sys << QStringLiteral("USERID") << QString();
        // Names must match in full: neither "COMP" nor "COMPCD2" may find "COMPCD".
        QTest::newRow("prefix is not a match") << sys << QStringLiteral("COMP") << QString();
        QTest::newRow("longer name is not a match") << sys << QStringLiteral("COMPCD2") << QString();
        // "A" and "a" are the same name, and the lowest position wins.
        QTest::newRow("first of duplicates")
            << QStringList{QStringLiteral("A=first"), QStringLiteral("a=second")}
            << QStringLiteral("A") << QStringLiteral("first");
        // The first entry equals the name sought but has no "=", so it is passed over and the
        // second one answers.
        QTest::newRow("entry without = has no name")
            << QStringList{QStringLiteral("COMPCD"), QStringLiteral("COMPCD=11")}
            << QStringLiteral("COMPCD") << QStringLiteral("11");
        QTest::newRow("empty value after =") << QStringList{QStringLiteral("A=")}
                                             << QStringLiteral("A") << QString();
        QTest::newRow("Korean value") << QStringList{QStringLiteral("COMPNM=(주)V&R")}
                                      << QStringLiteral("compnm") << QStringLiteral("(주)V&R");
    }

    void value()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const NameValueList list = listOf(entries);
        QCOMPARE(list.value(name), expected);
    }

    // Each row applies writes in order and states the entries that result.
    void setValue_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("writes"); // "name=value" pairs; split at the first "="
        QTest::addColumn<QStringList>("expected");

        // New names go to the end in the order written; nothing is sorted.
        QTest::newRow("append in order")
            << QStringList{} << QStringList{QStringLiteral("B=2"), QStringLiteral("A=1")}
            << QStringList{QStringLiteral("B=2"), QStringLiteral("A=1")};
        QTest::newRow("replace in place keeps position")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")}
            << QStringList{QStringLiteral("B=20")}
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=20"), QStringLiteral("C=3")};
        // The whole entry is rewritten, so it takes on the spelling of the name passed in the
        // latest write.
        QTest::newRow("replace through another case")
            << QStringList{QStringLiteral("COMPCD=10")} << QStringList{QStringLiteral("compcd=11")}
            << QStringList{QStringLiteral("compcd=11")};
        // Writing an empty value is a removal, and the name is matched without case here too: "a="
        // deletes "A=1".
        QTest::newRow("empty value removes")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}
            << QStringList{QStringLiteral("a=")} << QStringList{QStringLiteral("B=2")};
        QTest::newRow("empty value of an absent name adds nothing")
            << QStringList{QStringLiteral("A=1")} << QStringList{QStringLiteral("Z=")}
            << QStringList{QStringLiteral("A=1")};
        QTest::newRow("value with =")
            << QStringList{} << QStringList{QStringLiteral("P=x=y=z")}
            << QStringList{QStringLiteral("P=x=y=z")};
        // The old position is not remembered: once removed, A is appended behind B like a new
        // name.
        QTest::newRow("removed then written again goes to the end")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}
            << QStringList{QStringLiteral("A="), QStringLiteral("A=3")}
            << QStringList{QStringLiteral("B=2"), QStringLiteral("A=3")};
    }

    void setValue()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, expected);
        NameValueList list = listOf(start);
        for (const QString &w : writes) {
            // Splits at the first "=", which each write in the table has: "P=x=y=z" gives the name
            // "P" and the value "x=y=z".
            const qsizetype eq = w.indexOf(u'=');
            list.setValue(w.left(eq), w.mid(eq + 1));
        }
        QCOMPARE(list.entries(), expected);
    }

    // Writing, finding, removing and checking use different spellings of one name, so each of
    // these calls has to ignore case.
    void removedNameReadsEmptyAndIsAbsent()
    {
        NameValueList list;
        list.setValue(QStringLiteral("USERID"), QStringLiteral("CASHIER1"));
        QVERIFY(list.contains(QStringLiteral("userid")));
        list.remove(QStringLiteral("UserID"));
        QVERIFY(!list.contains(QStringLiteral("USERID")));
        QCOMPARE(list.value(QStringLiteral("USERID")), QString());
        QVERIFY(list.isEmpty());
    }

    void namesAndValuesAt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("A=1") << QStringLiteral("A") << QStringLiteral("1");
        QTest::newRow("second = belongs to the value") << QStringLiteral("A=b=c") << QStringLiteral("A")
                                                       << QStringLiteral("b=c");
        // Without "=" the entry has neither name nor value, although its text is still kept in the
        // list.
        QTest::newRow("no =") << QStringLiteral("plain") << QString() << QString();
        // This name is empty as well, but here the value is readable. nameAt() alone does not tell
        // the two cases apart.
        QTest::newRow("leading =") << QStringLiteral("=v") << QString() << QStringLiteral("v");
    }

    void namesAndValuesAt()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The braces make a list of one entry, so position 0 below is the entry of the row.
        const NameValueList list = listOf({entry});
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.nameAt(0), name);
        QCOMPARE(list.valueAt(0), value);
    }

    // Reading accepts LF, CRLF and a missing last line break; writing ends each entry with LF. The
    // text written can therefore differ from the text read.
    void lineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("written");
        QTest::newRow("LF") << QStringLiteral("A=1\nB=2\n")
                            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}
                            << QStringLiteral("A=1\nB=2\n");
        QTest::newRow("CRLF") << QStringLiteral("A=1\r\nB=2\r\n")
                              << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}
                              << QStringLiteral("A=1\nB=2\n");
        QTest::newRow("no final line break") << QStringLiteral("A=1\nB=2")
                                             << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}
                                             << QStringLiteral("A=1\nB=2\n");
        QTest::newRow("blanks and commas stay in the entry")
            << QStringLiteral("P_NAME=a, b\n")
            << QStringList{QStringLiteral("P_NAME=a, b")} << QStringLiteral("P_NAME=a, b\n");
        // Empty text means no entries, not one empty entry, and it is written back as empty text.
        QTest::newRow("empty text") << QString() << QStringList{} << QString();
    }

    void lineText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(QString, written);
        NameValueList list;
        // Gives the list something to lose: setText must replace the contents, not add to them.
        list.setValue(QStringLiteral("OLD"), QStringLiteral("gone"));
        list.setText(text);
        QCOMPARE(list.entries(), entries);
        QCOMPARE(list.text(), written);
    }

    void koreanCommaTextRoundTrip_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain Korean") << QStringList{QStringLiteral("P_USERNM=홍길동")};
        // The comma and blanks inside the first entry must be protected by the comma text;
        // otherwise it would come back as several entries.
        QTest::newRow("Korean with blank and comma")
            << QStringList{QStringLiteral("P_MSG=오래된 비밀번호, 변경"), QStringLiteral("P_COMPCD=10")};
        QTest::newRow("Korean with quotes") << QStringList{QStringLiteral("P_NM=\"(주)V&R\" 본사")};
    }

    void koreanCommaTextRoundTrip()
    {
        QFETCH(QStringList, entries);
        const NameValueList list = listOf(entries);
        NameValueList back;
        // Reads into a fresh list, so the entries compared can only come from the comma text.
        back.setCommaText(list.commaText());
        QCOMPARE(back.entries(), entries);
    }

    // The index must find what a comparison of every entry's name finds,
    // after each kind of change.
    void lookUpAfterChanges_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("writes"); // name and value separated by a tab
        QTest::addColumn<QStringList>("names");  // looked up afterwards

        const QStringList abc{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")};
        // With A gone, B moves from 1 to 0 and C from 2 to 1. Positions remembered from before the
        // removal would now be wrong by one.
        QTest::newRow("removal moves later entries up")
            << abc << QStringList{QStringLiteral("A\t")} << QStringList{"A", "B", "C", "c"};
        QTest::newRow("removal in the middle")
            << abc << QStringList{QStringLiteral("b\t")} << QStringList{"A", "B", "C"};
        // Removal takes only the first match. "a=3" then sits at position 1 and must be found
        // under "A", which a lookup that simply forgot the name would miss.
        QTest::newRow("removing the first of duplicates uncovers the second")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("a=3")}
            << QStringList{QStringLiteral("A\t")} << QStringList{"A", "B"};
        // The result is B, C, D, a, so "A" must now be found at position 3 rather than at its old
        // 0.
        QTest::newRow("append after removal")
            << abc << QStringList{QStringLiteral("A\t"), QStringLiteral("D\t4"), QStringLiteral("a\t5")}
            << QStringList{"A", "B", "C", "D"};
        // The tab lets the written name itself contain "=". Read back, a name ends at the first
        // "=", so looking up "A=B" must find nothing even after writing it.
        QTest::newRow("written name holding =")
            << QStringList{QStringLiteral("A=1")} << QStringList{QStringLiteral("A=B\tx")}
            << QStringList{"A", "A=B", "B"};
        QTest::newRow("written name holding = names an absent entry")
            << QStringList{} << QStringList{QStringLiteral("X=Y\tz")} << QStringList{"X", "X=Y", "Y"};
        // The empty name is a name like others: it finds "=v" at position 0, but not "plain",
        // which has no name.
        QTest::newRow("empty name")
            << QStringList{QStringLiteral("=v"), QStringLiteral("plain")} << QStringList{}
            << QStringList{"", "plain", "v"};
        // Lookup must fold case exactly as QString's comparison does. The title-case letter
        // matches its upper and lower forms, "STRASSE" does not match "STRAßE" because the ß stays
        // one letter, and U+10400 matches U+10428 although both are surrogate pairs.
        QTest::newRow("letters beyond ASCII")
            << QStringList{QStringLiteral("ÄPFEL=1"), QStringLiteral("ǅ=2"), QStringLiteral("STRAßE=3"),
                           QStringLiteral("이름=4"), QStringLiteral("\U00010400=5")}
            << QStringList{}
            << QStringList{"äpfel", "ǆ", "Ǆ", "straße", "STRASSE", "이름", "\U00010428", "\U00010400"};
    }

    void lookUpAfterChanges()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, names);
        NameValueList list = listOf(start);
        for (const QString &w : writes) {
            const qsizetype tab = w.indexOf(u'\t');
            list.setValue(w.left(tab), w.mid(tab + 1));
        }
        for (const QString &name : names) {
            // The reference answer comes from a scan that stops at the first match, so it also
            // settles which of several duplicates counts. -1 stands for absent, as in
            // indexOfName().
            int expected = -1;
            for (int i = 0; i < list.count() && expected < 0; ++i) {
                const QString &e = list.entry(i);
                const qsizetype eq = e.indexOf(u'=');
                // The test for eq comes first because left() needs a length that is not negative,
                // and because an entry without "=" must not match the empty name.
                if (eq >= 0 && QStringView(e).left(eq).compare(name, Qt::CaseInsensitive) == 0)
                    expected = i;
            }
            // QVERIFY2 is used so that a failure prints the name and the whole list, which two
            // bare positions would not explain.
            QVERIFY2(list.indexOfName(name) == expected, qPrintable(name + u' ' + list.entries().join(u',')));
            QCOMPARE(list.value(name), expected < 0 ? QString() : list.valueAt(expected));
        }
    }

    // The result is the position of the first entry whose name has occurred before it, or -1 if
    // there is none. It points to the repeat, not to the original.
    void firstDuplicate_data()
    {
        QTest::addColumn<QString>("commaText");
        QTest::addColumn<int>("duplicate");
        QTest::newRow("none") << "P_COMPCD=10,P_USERID=CASHIER1" << -1;
        QTest::newRow("same name twice") << "P_USERID=CASHIER1,P_COMPCD=10,P_USERID=ADMIN" << 2;
        QTest::newRow("another case") << "P_USERID=CASHIER1,p_userid=ADMIN" << 1;
        // B repeats at position 2 and A only at 3, so 2 is right even though A's first occurrence
        // comes earlier.
        QTest::newRow("the first repeat counts") << "A=1,B=2,B=3,A=4" << 2;
        QTest::newRow("entries without = have no name") << "plain,plain,A=1" << -1;
        // Two empty names are equal and count as a repeat, unlike the entries without "=" in the
        // row above.
        QTest::newRow("empty names") << "=a,=b" << 1;
        // The quoted comma does not split, so the text holds two entries and the repeat is at 1,
        // not 2.
        QTest::newRow("quoted entry") << "\"P_MEMO=a, b\",P_MEMO=c" << 1;
        QTest::newRow("empty") << "" << -1;
    }

    void firstDuplicate()
    {
        QFETCH(QString, commaText);
        QFETCH(int, duplicate);
        NameValueList list;
        list.setCommaText(commaText);
        QCOMPARE(list.firstDuplicate(), duplicate);
        // Removing the repeated entry's first occurrence leaves one of it.
        if (duplicate >= 0) {
            // The earlier entry goes and the repeat moves up by one. In "A=1,B=2,B=3,A=4" the
            // repeat is at 2; removing "B" deletes position 1, and "B=3" must then be found there.
            list.remove(list.nameAt(duplicate));
            QCOMPARE(list.indexOfName(list.nameAt(duplicate - 1)), duplicate - 1);
        }
    }

    void splitCommaTextLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<QStringList>("entries");
        // A limit of -1 means no limit, while 0 below returns nothing at all.
        QTest::newRow("all") << "A=1,B=2,C=3" << -1 << QStringList{"A=1", "B=2", "C=3"};
        // Text beyond the limit is dropped, not kept as part of the last entry.
        QTest::newRow("cut") << "A=1,B=2,C=3" << 2 << QStringList{"A=1", "B=2"};
        QTest::newRow("exactly") << "A=1,B=2" << 2 << QStringList{"A=1", "B=2"};
        QTest::newRow("none") << "A=1" << 0 << QStringList{};
        // Empty entries, the quoted one included, are left out and do not use up the limit.
        QTest::newRow("empty entries are not counted") << ",,A=1,\"\",,B=2,C=3" << 2 << QStringList{"A=1", "B=2"};
        // Inside quotes a comma is plain text and a doubled quote stands for one quote character.
        QTest::newRow("quoted with commas") << "\"A=1,2\",\"B=\"\"x\"\"\",C=3" << 2 << QStringList{"A=1,2", "B=\"x\""};
        // A quote may also open in the middle of an entry: it protects the comma up to the closing
        // quote, and the quotes themselves disappear.
        QTest::newRow("quote inside an entry") << "A=x\"y,z\"w,B=2" << -1 << QStringList{"A=xy,zw", "B=2"};
        QTest::newRow("unclosed quote runs to the end") << "A=1,\"B=2,C=3" << -1 << QStringList{"A=1", "B=2,C=3"};
    }

    void splitCommaTextLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, maxEntries);
        QFETCH(QStringList, entries);
        QCOMPARE(NameValueList::splitCommaText(text, maxEntries), entries);
    }

    // Tens of thousands of names, as a parameter string of an attacker
    // brings them: reading, looking up, copying entry by entry and
    // replacing must each stay proportional to the list.
    void manyDistinctNames()
    {
        constexpr int count = 40000;
        QStringList entries;
        entries.reserve(count);
        for (int i = 0; i < count; ++i)
            entries.append(QStringLiteral("P_N%1=%2").arg(i).arg(i * 7));
        // The generated entries contain no blanks, commas or quotes, so joining them with commas
        // is already valid comma text.
        NameValueList list;
        list.setCommaText(entries.join(u','));
        QCOMPARE(list.count(), count);
        QCOMPARE(list.firstDuplicate(), -1);

        // Copying by setValue makes the list look up each name before appending it. A scan per
        // write would need about 800 million comparisons for 40000 names.
        NameValueList copy;
        for (int i = 0; i < list.count(); ++i)
            copy.setValue(list.nameAt(i), list.valueAt(i));
        // The names differ only in case, so these writes replace entries in place; the count must
        // stay at 40000.
        for (int i = 0; i < count; ++i)
            copy.setValue(QStringLiteral("p_n%1").arg(i), QString::number(i));
        QCOMPARE(copy.count(), count);
        // A step of 997 samples 41 positions spread over the list. The value i * 7 in one list and
        // i in the other show which write is being read.
        for (int i = 0; i < count; i += 997) {
            QCOMPARE(list.value(QStringLiteral("P_N%1").arg(i)), QString::number(i * 7));
            QCOMPARE(copy.entry(i), QStringLiteral("p_n%1=%2").arg(i).arg(i));
        }
        // Checks both ends of the range: 39999 is the last name present, stored in lower case by
        // now, and 40000 is the first one absent.
        QCOMPARE(copy.value(QStringLiteral("P_N39999")), QStringLiteral("39999"));
        QCOMPARE(copy.indexOfName(QStringLiteral("P_N40000")), -1);
    }
};

QTEST_GUILESS_MAIN(TestNameValueList)
#include "tst_namevaluelist.moc"
