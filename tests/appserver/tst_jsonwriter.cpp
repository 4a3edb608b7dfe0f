/*
 * Checks the text JsonWriter produces, and the form in which a Table writes itself through that
 * writer. The single-value tests go through inArray, which wraps one write in an array and hands
 * back the bare value for a byte by byte comparison. The text tests also read the result back with
 * Qt's JSON parser, so an escape has to mean the right character as well as be valid. Each check
 * writes to a buffer of its own, so no state passes between tests.
 */
#include "JsonWriter.h"
#include "Table.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using vrn::appserver::JsonWriter;
using vrn::appserver::Table;

namespace {

// The text of one value inside an array, without the brackets.
template<typename Write>
QByteArray inArray(Write write)
{
    // For number(0.1) the buffer holds [0.1], five bytes, and mid(1, 3) leaves 0.1. The callback
    // has to write exactly one value, or separating commas end up in the result.
    QByteArray out;
    JsonWriter w(out);
    w.beginArray();
    write(w);
    w.endArray();
    return out.mid(1, out.size() - 2);
}

} // namespace

class TestJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data to fill a table, then runs the slot of the same name
    // once per row.
    void strings_data();
    void strings();
    void unpairedSurrogate();
    void commasAndNesting();
    void numbers_data();
    void numbers();
    void variants_data();
    void variants();
    void tableForm();
};

void TestJsonWriter::strings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("empty") << QString() << QByteArray(R"("")");
    QTest::newRow("plain") << QStringLiteral("P_COMPCD=10,P_LANGCD=1") << QByteArray(R"("P_COMPCD=10,P_LANGCD=1")");
    QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("named controls") << QStringLiteral("\n\t\r\b\f") << QByteArray(R"("\n\t\r\b\f")");
    // Controls below 0x20 that have no short JSON escape take the four-digit form. The zero
    // character comes last, so text cut off at it would miss the final escape.
    QTest::newRow("other controls") << QString(QChar(1)) + QChar(0x1f) + QChar(0) << QByteArray(R"("\u0001\u001f\u0000")");
    QTest::newRow("DEL passes") << QString(QChar(0x7f)) << QByteArray("\"\x7f\"");
    QTest::newRow("Korean") << QStringLiteral("강남점 \"1\"") << QByteArray("\"\xea\xb0\x95\xeb\x82\xa8\xec\xa0\x90 \\\"1\\\"\"");
    // Two UTF-16 units have to become one four-byte UTF-8 sequence; encoding each half by itself
    // would give invalid UTF-8.
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xf0\x9f\x98\x80") << QByteArray("\"\xf0\x9f\x98\x80\"");
    // The ASCII path narrows in chunks of 256: escapes on both sides of a
    // chunk's end.
    const QString longText = QString(255, u'x') + u'"' + u'\n' + QString(300, u'y') + u'\\';
    // Counting from 0, the quote is character 255, the last of the first 256, and the newline is
    // 256, the first of the next. The backslash follows at 557, in the third block.
    QTest::newRow("escapes across chunks") << longText
                                           << "\"" + QByteArray(255, 'x') + "\\\"\\n" + QByteArray(300, 'y') + "\\\\\"";
}

void TestJsonWriter::strings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    const QByteArray written = inArray([&](JsonWriter &w) { w.string(text); });
    QCOMPARE(written, json);
    const QJsonArray back = QJsonDocument::fromJson("[" + written + "]").array();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.at(0).toString(), text);
}

void TestJsonWriter::unpairedSurrogate()
{
    // Not UTF-16 text, but the answer must still be valid JSON.
    const QString broken = QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b");
    const QByteArray written = inArray([&](JsonWriter &w) { w.string(broken); });
    QJsonParseError error;
    const QJsonArray back = QJsonDocument::fromJson("[" + written + "]", &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QString text = back.at(0).toString();
    // The replacement character is left open: any single unit that is not a surrogate passes, but
    // dropping the broken one or doubling it does not.
    QCOMPARE(text.size(), 3);
    QVERIFY(text.startsWith(u'a') && text.endsWith(u'b'));
    QVERIFY(!text.at(1).isSurrogate());
}

void TestJsonWriter::commasAndNesting()
{
    // The callers write no commas, so the writer has to place them itself: after the empty [] and
    // {} as after plain values, but not between a key and its value.
    QByteArray out;
    JsonWriter w(out);
    w.beginObject();
    w.key("a");
    w.beginArray();
    w.integer(1);
    w.beginArray();
    w.endArray();
    w.beginObject();
    w.endObject();
    w.boolean(false);
    w.endArray();
    w.key("b");
    w.null();
    w.key("c");
    w.beginObject();
    w.key("d");
    w.string(u"e");
    w.endObject();
    w.endObject();
    QCOMPARE(out, QByteArray(R"({"a":[1,[],{},false],"b":null,"c":{"d":"e"}})"));
}

void TestJsonWriter::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
    QTest::newRow("negative") << -2.5 << QByteArray("-2.5");
    QTest::newRow("whole") << 3.0 << QByteArray("3");
    QTest::newRow("huge") << 1e300 << QByteArray("1e+300");
    // JSON has no notation for NaN or infinity, so both become null.
    QTest::newRow("NaN") << std::nan("") << QByteArray("null");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("null");
}

void TestJsonWriter::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, json);
    QCOMPARE(inArray([&](JsonWriter &w) { w.number(value); }), json);
}

void TestJsonWriter::variants_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("invalid") << QVariant() << QByteArray("null");
    // This variant has a type but no value, and gives null. A variant made from an empty QString
    // does hold a value, and gives "" in tableForm.
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << QByteArray("null");
    QTest::newRow("Boolean") << QVariant(true) << QByteArray("true");
    QTest::newRow("int") << QVariant(1) << QByteArray("1");
    QTest::newRow("qint64 min") << QVariant(std::numeric_limits<qint64>::min()) << QByteArray("-9223372036854775808");
    // This is 2^63, one more than qint64 can hold, so the expected digits are the rounded ones of
    // a double. The row above has the same magnitude but fits, and keeps every digit.
    QTest::newRow("quint64 above qint64") << QVariant(quint64(1) << 63) << QByteArray("9223372036854776000");
    QTest::newRow("double") << QVariant(1.25) << QByteArray("1.25");
    QTest::newRow("text") << QVariant(QStringLiteral("x\"y")) << QByteArray(R"("x\"y")");
    QTest::newRow("date as text") << QVariant(QDate(2026, 1, 2)) << QByteArray(R"("2026-01-02")");
}

void TestJsonWriter::variants()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);
    QCOMPARE(inArray([&](JsonWriter &w) { w.variant(value); }), json);
}

void TestJsonWriter::tableForm()
{
    Table t;
    t.addColumn(QStringLiteral("CODENM"));
    t.addColumn(QStringLiteral("SORTNO"), QStringLiteral("integer"));
    t.addColumn(QStringLiteral("RATE"), QStringLiteral("float"));
    t.addColumn(QStringLiteral("USEYN"), QStringLiteral("boolean"));
    t.addColumn(QStringLiteral("LOGINDT"), QStringLiteral("datetime"));
    t.addColumn(QStringLiteral("IMAGE"), QStringLiteral("bytes"));
    t.addRow({QStringLiteral("점포\n1"), 3, 0.5, true, QDateTime(QDate(2026, 12, 21), QTime(9, 30)), QByteArray("\x01\x02")});
    t.addRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // The column type decides the output, not the type of the cell: "7" becomes 7, "2.5" becomes
    // 2.5 and 0 becomes false. A QDate in a datetime column stays a date without a time, and an
    // empty byte array is "" where an unset cell is null.
    t.addRow({QString(), QStringLiteral("7"), QStringLiteral("2.5"), 0, QDate(2026, 1, 2), QByteArray()});
    QByteArray out;
    JsonWriter w(out);
    t.writeJson(w);
    QCOMPARE(out, QByteArray(R"({"columns":[{"name":"CODENM","type":"string"},{"name":"SORTNO","type":"integer"},)"
                             R"({"name":"RATE","type":"float"},{"name":"USEYN","type":"boolean"},)"
                             R"({"name":"LOGINDT","type":"datetime"},{"name":"IMAGE","type":"bytes"}],)"
                             "\"rows\":[[\"\xec\xa0\x90\xed\x8f\xac\\n1\",3,0.5,true,\"2026-12-21T09:30:00\",\"AQI=\"],"
                             R"([null,null,null,null,null,null],["",7,2.5,false,"2026-01-02",""]]})"));

    // A table without columns or rows still writes both keys with empty arrays.
    QByteArray empty;
    JsonWriter e(empty);
    Table().writeJson(e);
    QCOMPARE(empty, QByteArray(R"({"columns":[],"rows":[]})"));
}

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
