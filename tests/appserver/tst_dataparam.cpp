/*
 * Feeds DataParam::decode with tables written as JSON and wrapped in Base64, and compares the
 * Table that comes back or the exception thrown. Good input is checked for values, columns and row
 * counts, and bad input must end in a vrn::Exception. The size tests build their tables with
 * sizedTable, which can put wrong values in the cells to show that the size is refused before the
 * values are read.
 */
#include "DataParam.h"

#include <Exception.h>

#include <QTest>

using namespace vrn::appserver;

namespace {

QString encoded(const QByteArray &json)
{
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing, even where the JSON holds
    // Korean text in UTF-8.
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
    void sizeLimits_data();
    void sizeLimits();
};

void TestDataParam::valuesOfEveryType()
{
    // The integer 9007199254740993 is 2^53 + 1, which a double cannot hold: read by way of a
    // double it would come back as 9007199254740992. The second row is null in all columns, and
    // the third holds empty or zero values that must stay apart from null.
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
    QCOMPARE(t.value(0, "I"), QVariant(qint64(9007199254740993LL)));
    QCOMPARE(t.value(0, "F"), QVariant(-2.5));
    QCOMPARE(t.value(0, "B"), QVariant(true));
    QCOMPARE(t.value(0, "D"), QVariant(QStringLiteral("2026-12-21T10:00:00")));
    // The length is given because the first byte is zero, where a plain C string would end.
    QCOMPARE(t.value(0, "X"), QVariant(QByteArray("\x00\xff", 2)));
    // A null in the JSON becomes an invalid QVariant whatever the type of its column. The column
    // name is passed as the message, so that a failure tells which type broke.
    for (const char *c : {"S", "I", "F", "B", "D", "X"})
        QVERIFY2(!t.value(1, c).isValid(), c);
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
    // Besides the white space, this row puts the rows before the columns and the type before the
    // name, so the order of the keys must not matter.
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

    // Wraps column and row fragments in an otherwise valid table, so that the fault in the
    // fragment is the one reason for a refusal.
    const auto table = [](const char *columns, const char *rows) {
        return encoded(QByteArray(R"({"columns":[)") + columns + R"(],"rows":[)" + rows + "]}");
    };
    // A row that fits these five columns is ["a",1,1.5,true,""]. The rows of values below depart
    // from it in one place at a time.
    const char *oneOfEach = R"({"name":"S","type":"string"},{"name":"I","type":"integer"},{"name":"F","type":"float"},)"
                            R"({"name":"B","type":"boolean"},{"name":"X","type":"bytes"})";

    QTest::newRow("empty text") << QString();
    QTest::newRow("not base64") << QStringLiteral("{\"columns\":[],\"rows\":[]}");
    // What follows the Korean text is a valid empty table, so a decoder that skipped the foreign
    // characters would wrongly accept it.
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
    // The names differ in case alone, S and s, and still count as the same column.
    QTest::newRow("one column twice") << table(R"({"name":"S","type":"string"},{"name":"s","type":"string"})", "");
    QTest::newRow("row not a list") << table(R"({"name":"S","type":"string"})", R"("a")");
    QTest::newRow("row short of a value") << table(oneOfEach, R"(["a",1,1.5,true])");
    QTest::newRow("row with a value too many") << table(oneOfEach, R"(["a",1,1.5,true,"",""])");
    // The first row is good, so the check has to reach beyond it.
    QTest::newRow("a later row wrong") << table(oneOfEach, R"(["a",1,1.5,true,""],["a",1,1.5,true])");
    QTest::newRow("number as string") << table(oneOfEach, R"([1,1,1.5,true,""])");
    QTest::newRow("fraction as integer") << table(oneOfEach, R"(["a",1.5,1.5,true,""])");
    QTest::newRow("text as integer") << table(oneOfEach, R"(["a","1",1.5,true,""])");
    // 1e19 is a whole number, but it lies above the largest signed 64-bit value, about 9.22e18, so
    // it is refused for its range and not for a fraction.
    QTest::newRow("integer beyond 64 bits") << table(oneOfEach, R"(["a",1e19,1.5,true,""])");
    QTest::newRow("text as float") << table(oneOfEach, R"(["a",1,"1.5",true,""])");
    QTest::newRow("text as boolean") << table(oneOfEach, R"(["a",1,1.5,"Y",""])");
    QTest::newRow("bytes not base64") << table(oneOfEach, R"(["a",1,1.5,true,"%%"])");
}

void TestDataParam::malformedRefused()
{
    QFETCH(QString, text);
    // Passes if a vrn::Exception is thrown; a silent return or an exception of an unrelated type
    // fails the row.
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, DataParam::decode(text));
}

// A table of the given size; every value is an integer column holding text,
// so a table whose values were read is refused for the wrong type.
QString sizedTable(qsizetype columns, qsizetype rows, bool wrongValues)
{
    // sizedTable(2, 1, false) gives the integer columns C0 and C1 and the single row [1,1]; with
    // wrongValues set the row is ["x","x"].
    QByteArray json = "{\"columns\":[";
    for (qsizetype c = 0; c < columns; ++c)
        json += (c ? ",{\"name\":\"C" : "{\"name\":\"C") + QByteArray::number(c) + "\",\"type\":\"integer\"}";
    json += "],\"rows\":[";
    // The rows are all alike, so the text of one is built once and repeated.
    QByteArray row = "[";
    for (qsizetype c = 0; c < columns; ++c)
        row += (c ? "," : "") + QByteArray(wrongValues ? "\"x\"" : "1");
    row += "]";
    for (qsizetype r = 0; r < rows; ++r)
        json += (r ? "," : "") + row;
    json += "]}";
    return encoded(json);
}

void TestDataParam::sizeLimits_data()
{
    QTest::addColumn<qsizetype>("columns");
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<qsizetype>("maxRows");
    QTest::addColumn<bool>("wrongValues");
    QTest::addColumn<QString>("error");

    const qsizetype cols = DataParam::maxColumns;
    // The limits are inclusive: 256 columns are read and 257 refused, 50 rows are read and 51
    // refused when maxRows is 50.
    QTest::newRow("the most columns") << cols << qsizetype(2) << DataParam::defaultMaxRows << false << QString();
    // The cells hold text in integer columns, so an error about the number of columns shows that
    // the count was checked before the values.
    QTest::newRow("a column too many") << cols + 1 << qsizetype(1) << DataParam::defaultMaxRows << true
                                       << QStringLiteral("The data has more than 256 columns");
    QTest::newRow("the most rows") << qsizetype(2) << qsizetype(50) << qsizetype(50) << false << QString();
    QTest::newRow("a row too many, refused before its values")
        << qsizetype(2) << qsizetype(51) << qsizetype(50) << true << QStringLiteral("The data has more than 50 rows");
    QTest::newRow("the default row limit") << qsizetype(1) << DataParam::defaultMaxRows + 1 << DataParam::defaultMaxRows
                                           << true << QStringLiteral("The data has more than 10000 rows");
}

void TestDataParam::sizeLimits()
{
    QFETCH(qsizetype, columns);
    QFETCH(qsizetype, rows);
    QFETCH(qsizetype, maxRows);
    QFETCH(bool, wrongValues);
    QFETCH(QString, error);

    const QString text = sizedTable(columns, rows, wrongValues);
    if (error.isEmpty()) {
        const Table t = DataParam::decode(text, maxRows);
        QCOMPARE(qsizetype(t.columns().size()), columns);
        QCOMPARE(qsizetype(t.rowCount()), rows);
        // Looks at the last cell, such as C255 of row 1 for the widest table, to show that the
        // table was read to its end.
        QCOMPARE(t.value(int(rows - 1), QStringLiteral("C%1").arg(columns - 1)), QVariant(qint64(1)));
        return;
    }
    try {
        DataParam::decode(text, maxRows);
        QFAIL("the table was read");
    } catch (const vrn::Exception &e) {
        // The exact message matters: a table refused for its wrong values would also throw, but
        // with another text.
        QCOMPARE(e.message(), error);
    }
}

QTEST_GUILESS_MAIN(TestDataParam)
#include "tst_dataparam.moc"
