#include "NameValueList.h"

#include <QTest>

using vrn::NameValueList;

namespace {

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

        const QStringList sys{QStringLiteral("COMPCD=10"), QStringLiteral("LANGCD=1"),
                              QStringLiteral("DOWNURL=http://host/files?a=1&b=2")};
        QTest::newRow("exact name") << sys << QStringLiteral("COMPCD") << QStringLiteral("10");
        QTest::newRow("lower case finds upper case") << sys << QStringLiteral("compcd") << QStringLiteral("10");
        QTest::newRow("mixed case") << sys << QStringLiteral("LangCd") << QStringLiteral("1");
        QTest::newRow("value holds =") << sys << QStringLiteral("DOWNURL")
                                       << QStringLiteral("http://host/files?a=1&b=2");
        QTest::newRow("absent reads empty") << sys << QStringLiteral("USERID") << QString();
        QTest::newRow("prefix is not a match") << sys << QStringLiteral("COMP") << QString();
        QTest::newRow("longer name is not a match") << sys << QStringLiteral("COMPCD2") << QString();
        QTest::newRow("first of duplicates")
            << QStringList{QStringLiteral("A=first"), QStringLiteral("a=second")}
            << QStringLiteral("A") << QStringLiteral("first");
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

        QTest::newRow("append in order")
            << QStringList{} << QStringList{QStringLiteral("B=2"), QStringLiteral("A=1")}
            << QStringList{QStringLiteral("B=2"), QStringLiteral("A=1")};
        QTest::newRow("replace in place keeps position")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")}
            << QStringList{QStringLiteral("B=20")}
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=20"), QStringLiteral("C=3")};
        QTest::newRow("replace through another case")
            << QStringList{QStringLiteral("COMPCD=10")} << QStringList{QStringLiteral("compcd=11")}
            << QStringList{QStringLiteral("compcd=11")};
        QTest::newRow("empty value removes")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}
            << QStringList{QStringLiteral("a=")} << QStringList{QStringLiteral("B=2")};
        QTest::newRow("empty value of an absent name adds nothing")
            << QStringList{QStringLiteral("A=1")} << QStringList{QStringLiteral("Z=")}
            << QStringList{QStringLiteral("A=1")};
        QTest::newRow("value with =")
            << QStringList{} << QStringList{QStringLiteral("P=x=y=z")}
            << QStringList{QStringLiteral("P=x=y=z")};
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
            const qsizetype eq = w.indexOf(u'=');
            list.setValue(w.left(eq), w.mid(eq + 1));
        }
        QCOMPARE(list.entries(), expected);
    }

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
        QTest::newRow("no =") << QStringLiteral("plain") << QString() << QString();
        QTest::newRow("leading =") << QStringLiteral("=v") << QString() << QStringLiteral("v");
    }

    void namesAndValuesAt()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const NameValueList list = listOf({entry});
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.nameAt(0), name);
        QCOMPARE(list.valueAt(0), value);
    }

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
        QTest::newRow("empty text") << QString() << QStringList{} << QString();
    }

    void lineText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(QString, written);
        NameValueList list;
        list.setValue(QStringLiteral("OLD"), QStringLiteral("gone"));
        list.setText(text);
        QCOMPARE(list.entries(), entries);
        QCOMPARE(list.text(), written);
    }

    void koreanCommaTextRoundTrip_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain Korean") << QStringList{QStringLiteral("P_USERNM=홍길동")};
        QTest::newRow("Korean with blank and comma")
            << QStringList{QStringLiteral("P_MSG=오래된 비밀번호, 변경"), QStringLiteral("P_COMPCD=10")};
        QTest::newRow("Korean with quotes") << QStringList{QStringLiteral("P_NM=\"(주)V&R\" 본사")};
    }

    void koreanCommaTextRoundTrip()
    {
        QFETCH(QStringList, entries);
        const NameValueList list = listOf(entries);
        NameValueList back;
        back.setCommaText(list.commaText());
        QCOMPARE(back.entries(), entries);
    }
};

QTEST_GUILESS_MAIN(TestNameValueList)
#include "tst_namevaluelist.moc"
