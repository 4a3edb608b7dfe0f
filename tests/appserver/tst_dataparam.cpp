/*
 * Feeds base64 text to DataParam::decode() and checks the table that comes out, or that an
 * exception does. The JSON names its columns with their types first and holds each row as a bare
 * list, so a value is judged by its position and the type declared there. The tests cover every
 * type with ordinary, null and edge values, then tables without rows, then input with one thing
 * wrong at a time. They share no state, as decode() is called without an object.
 */
#include "DataParam.h"

#include <Exception.h>

#include <QTest>

using namespace vrn::appserver;

namespace {

QString encoded(const QByteArray &json)
{
    return QString::fromLatin1(json.toBase64());
}

} // namespace

// The rows a client sends in P_DATA, read back from their text.
class TestDataParam : public QObject
{
    Q_OBJECT

private slots:
    void valuesOfEveryType();
    void emptyTables_data();
    void emptyTables();
    void malformedRefused_data();
    void malformedRefused();
};

void TestDataParam::valuesOfEveryType()
{
    // Three rows with separate jobs: ordinary values, null in every column, and values near to
    // nothing such as "", 0 and false. toUtf8() is needed because the text holds Korean letters
    // and JSON is read as UTF-8.
    const QByteArray json = QStringLiteral(
        R"({"columns":[{"name":"S","type":"string"},{"name":"I","type":"integer"},{"name":"F","type":"float"},)"
        R"({"name":"B","type":"boolean"},{"name":"D","type":"datetime"},{"name":"X","type":"bytes"}],)"
        R"("rows":[["그리드, \"별칭\"=1",9007199254740993,-2.5,true,"2026-12-21T10:00:00","AP8="],)"
        R"([null,null,null,null,null,null],["",-3,0,false,"",""]]})").toUtf8();
    const Table t = DataParam::decode(encoded(json));

    QStringList columns;
    for (const Table::Column &c : t.columns())
        columns.append(c.name + u':' + c.type);
    QCOMPARE(columns, (QStringList{"S:string", "I:integer", "F:float", "B:boolean", "D:datetime", "X:bytes"}));
    QCOMPARE(t.rowCount(), 3);

    QCOMPARE(t.value(0, "S"), QVariant(QStringLiteral("그리드, \"별칭\"=1")));
    // This is 2^53 + 1, which a double cannot hold; an integer read by way of a double would come
    // back as 9007199254740992.
    QCOMPARE(t.value(0, "I"), QVariant(qint64(9007199254740993LL)));
    QCOMPARE(t.value(0, "F"), QVariant(-2.5));
    QCOMPARE(t.value(0, "B"), QVariant(true));
    QCOMPARE(t.value(0, "D"), QVariant(QStringLiteral("2026-12-21T10:00:00")));
    // The length is given because the first byte is zero, where a plain C string would end.
    QCOMPARE(t.value(0, "X"), QVariant(QByteArray("\x00\xff", 2)));
    // Null gives an invalid variant whatever the column's type, and the column name is printed for
    // the one that fails.
    for (const char *c : {"S", "I", "F", "B", "D", "X"})
        QVERIFY2(!t.value(1, c).isValid(), c);
    // An empty string is a value and stays distinct from the null of the row before.
    QCOMPARE(t.value(2, "S"), QVariant(QString("")));
    QCOMPARE(t.value(2, "I"), QVariant(qint64(-3)));
    QCOMPARE(t.value(2, "B"), QVariant(false));
    QCOMPARE(t.value(2, "X"), QVariant(QByteArray()));
}

void TestDataParam::emptyTables_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("columnCount");

    QTest::newRow("no columns, no rows") << QByteArray(R"({"columns":[],"rows":[]})") << 0;
    QTest::newRow("columns without rows") << QByteArray(R"({"columns":[{"name":"CHOICE","type":"string"}],"rows":[]})") << 1;
    // Besides the white space, "rows" comes before "columns" and "type" before "name": JSON
    // objects have no order, so the reader may not count on one.
    QTest::newRow("white space between the tokens")
        << QByteArray(" {\n \"rows\" : [ ] ,\n \"columns\" : [ {\"type\":\"integer\",\"name\":\"SEQNO\"} ] }\n") << 1;
}

void TestDataParam::emptyTables()
{
    QFETCH(QByteArray, json);
    QFETCH(int, columnCount);
    const Table t = DataParam::decode(encoded(json));
    QCOMPARE(t.columns().size(), columnCount);
    QCOMPARE(t.rowCount(), 0);
}

void TestDataParam::malformedRefused_data()
{
    QTest::addColumn<QString>("text");

    // Wraps fragments of columns and rows into a complete table, so each case below shows just the
    // part that is wrong.
    const auto table = [](const char *columns, const char *rows) {
        return encoded(QByteArray(R"({"columns":[)") + columns + R"(],"rows":[)" + rows + "]}");
    };
    // Five columns, for which ["a",1,1.5,true,""] is a good row. The cases below with these
    // columns depart from it in one value or in the number of values.
    const char *oneOfEach = R"({"name":"S","type":"string"},{"name":"I","type":"integer"},{"name":"F","type":"float"},)"
                            R"({"name":"B","type":"boolean"},{"name":"X","type":"bytes"})";

    QTest::newRow("empty text") << QString();
    // Well-formed JSON of an empty table, refused because braces and quotes are not base64
    // characters.
    QTest::newRow("not base64") << QStringLiteral("{\"columns\":[],\"rows\":[]}");
    // The part after the Korean letters is a good table, so letters that do not belong must cause
    // a refusal and not be skipped.
    QTest::newRow("characters beyond latin-1") << QStringLiteral("그리드") + encoded(R"({"columns":[],"rows":[]})");
    QTest::newRow("base64 of no JSON") << encoded("columns, rows");
    QTest::newRow("JSON cut short") << encoded(R"({"columns":[],"rows":[)");
    QTest::newRow("an array, not a table") << encoded("[[1,2]]");
    QTest::newRow("no rows") << encoded(R"({"columns":[]})");
    QTest::newRow("no columns") << encoded(R"({"rows":[]})");
    QTest::newRow("columns not a list") << encoded(R"({"columns":{"name":"S"},"rows":[]})");
    QTest::newRow("column without a name") << table(R"({"type":"string"})", "");
    QTest::newRow("column with an empty name") << table(R"({"name":"","type":"string"})", "");
    QTest::newRow("column without a type") << table(R"({"name":"S"})", "");
    QTest::newRow("unknown type") << table(R"({"name":"S","type":"varchar"})", "");
    // "S" and "s" count as the same column, so names are compared without regard to case.
    QTest::newRow("one column twice") << table(R"({"name":"S","type":"string"},{"name":"s","type":"string"})", "");
    QTest::newRow("row not a list") << table(R"({"name":"S","type":"string"})", R"("a")");
    QTest::newRow("row short of a value") << table(oneOfEach, R"(["a",1,1.5,true])");
    QTest::newRow("row with a value too many") << table(oneOfEach, R"(["a",1,1.5,true,"",""])");
    // The first row is good; a wrong one after it must still refuse the whole table and not give
    // back the rows read so far.
    QTest::newRow("a later row wrong") << table(oneOfEach, R"(["a",1,1.5,true,""],["a",1,1.5,true])");
    QTest::newRow("number as string") << table(oneOfEach, R"([1,1,1.5,true,""])");
    QTest::newRow("fraction as integer") << table(oneOfEach, R"(["a",1.5,1.5,true,""])");
    QTest::newRow("text as integer") << table(oneOfEach, R"(["a","1",1.5,true,""])");
    // 1e19 is a whole number but above 9223372036854775807, the largest a signed 64-bit integer
    // holds.
    QTest::newRow("integer beyond 64 bits") << table(oneOfEach, R"(["a",1e19,1.5,true,""])");
    QTest::newRow("text as float") << table(oneOfEach, R"(["a",1,"1.5",true,""])");
    QTest::newRow("text as boolean") << table(oneOfEach, R"(["a",1,1.5,"Y",""])");
    QTest::newRow("bytes not base64") << table(oneOfEach, R"(["a",1,1.5,true,"%%"])");
}

void TestDataParam::malformedRefused()
{
    QFETCH(QString, text);
    // An exception of an unrelated type fails the test as well, so errors from below have to
    // arrive as vrn::Exception.
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, DataParam::decode(text));
}

QTEST_GUILESS_MAIN(TestDataParam)
#include "tst_dataparam.moc"
