/*
 * Checks that dataSetToText and dataSetFromText undo each other, and that each refuses input it
 * cannot carry. Most tests build a small DataSet, encode it, decode the text and compare fields
 * and rows; the reader's refusals are tested with JSON written by hand and wrapped in base64. A
 * test with a _data twin runs once for each row the twin adds, and fetches its arguments by column
 * name. The third argument of dataSetToText chooses between all rows and the changed ones, the
 * second names the columns to send.
 */
#include "DataSetText.h"

#include <ClientDataSet.h>
#include <DataSet.h>
#include <Exception.h>
#include <NameValueList.h>

#include <QDateTime>
#include <QTest>

#include <functional>
#include <limits>

using vrn::DataSet;
using vrn::FieldType;
using vrn::common::dataSetFromText;
using vrn::common::dataSetToText;

// Lets a FieldType travel in a QVariant, as the "type" columns of the test tables need. The macro
// must stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(vrn::FieldType)

namespace {

// Returns the message of the vrn::Exception the call throws, or a null string if it returns
// normally, so a test that expects an error fails on its comparison when nothing is thrown.
// Exceptions of other types pass through to Qt Test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QString();
}

// Gives 256 bytes, 0x00 to 0xFF in order, so that NUL, control characters and bytes that are not
// valid UTF-8 all occur.
QByteArray everyByte()
{
    QByteArray bytes;
    // The counter is an int because an eight-bit char could never reach 256 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Adds the outer base64 layer to hand-written JSON, so that a refusal comes from the JSON or its
// contents. The argument is read as a C string and must hold no NUL.
QString base64Of(const char *json)
{
    return QString::fromLatin1(QByteArray(json).toBase64());
}

} // namespace

// Has no data members: each test makes its own datasets, so the tests do not depend on the order
// they run in.
class TestDataSetText : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void travelsUnquoted();
    void columnsSelectedAndOrdered_data();
    void columnsSelectedAndOrdered();
    void changedOnlySendsInsertedAndModified_data();
    void changedOnlySendsInsertedAndModified();
    void shortRowsReadAsMissing();
    void valuesRefused_data();
    void valuesRefused();
    void textRefused_data();
    void textRefused();
};

// Each row gives a field type, the value stored and the value expected back. The last two differ
// only where the stored value is not yet in its field's form.
void TestDataSetText::roundTrip_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    const auto same = [](const char *name, FieldType type, const QVariant &value) {
        QTest::newRow(name) << type << value << value;
    };
    same("comma", FieldType::String, QStringLiteral("a,b,,c"));
    same("quotes", FieldType::String, QStringLiteral("say \"hi\" and 'bye'"));
    same("equals sign", FieldType::String, QStringLiteral("P_A=1,P_B=2"));
    same("line breaks", FieldType::String, QStringLiteral("one\r\ntwo\nthree\r"));
    same("tab and backslash", FieldType::String, QStringLiteral("a\tb\\n\\"));
    // The argument replaces %1 with U+0000, giving the three characters a, NUL, b. Code that took
    // the text for a C string would stop after the a.
    same("NUL", FieldType::String, QString(QStringLiteral("a%1b")).arg(QChar(u'\0')));
    same("Hangul", FieldType::String, QStringLiteral("한글 상품명 (대)"));
    // Both symbols lie above U+FFFF and take two QChars each, so their surrogate pairs must stay
    // together.
    same("outside the basic plane", FieldType::String, QStringLiteral("😀 𝄞"));
    // Looks like the format itself, so it must be escaped as plain text. The end is a backslash
    // followed by u0000, six characters and not a NUL.
    same("JSON and base64 look-alikes", FieldType::String, QStringLiteral("{\"rows\":[null]}==\\u0000"));
    // Empty and missing are different values: this one must come back as a QString of length 0,
    // the next as a null QVariant.
    same("empty text", FieldType::String, QString(QLatin1String("")));
    same("missing text", FieldType::String, QVariant());
    same("zero", FieldType::Integer, qint64(0));
    same("negative", FieldType::Integer, qint64(-1));
    // This is 2^63 - 1. A double holds every integer only up to 2^53 and would round this one to
    // 2^63, which no longer fits a qint64.
    same("largest integer", FieldType::Integer, std::numeric_limits<qint64>::max());
    same("smallest integer", FieldType::Integer, std::numeric_limits<qint64>::min());
    same("missing integer", FieldType::Integer, QVariant());
    same("fraction", FieldType::Float, 1.5);
    // As a double the sum is 0.30000000000000004, so it takes 17 significant digits to write it
    // without loss.
    same("not exact in binary", FieldType::Float, 0.1 + 0.2);
    same("huge", FieldType::Float, 1e300);
    // Rounds to the negative double closest to zero, a subnormal, which must not turn into 0.
    same("tiny negative", FieldType::Float, -4.9e-324);
    // Must come back as a double, even though 2.0 can be written like an integer; the column's
    // type decides, not the look of the number.
    same("whole float", FieldType::Float, 2.0);
    same("true", FieldType::Boolean, true);
    same("false", FieldType::Boolean, false);
    // A QDateTime made without a time spec is local time. QDateTime compares moments, so together
    // with the UTC row below this needs a text that tells local time from UTC, except on a machine
    // whose own zone is UTC.
    same("local date and time with milliseconds", FieldType::DateTime,
         QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 123)));
    same("UTC date and time", FieldType::DateTime, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    same("missing date and time", FieldType::DateTime, QVariant());
    same("every byte value", FieldType::Bytes, everyByte());
    same("empty bytes", FieldType::Bytes, QByteArray(""));
    same("missing bytes", FieldType::Bytes, QVariant());

    // Values held in another form than their field's are sent in the field's.
    QTest::newRow("integer as text") << FieldType::Integer << QVariant(QStringLiteral("42")) << QVariant(qint64(42));
    // Integer fields come back as qint64 whatever integer type was stored, so an int 7 is expected
    // as qint64(7).
    QTest::newRow("int") << FieldType::Integer << QVariant(7) << QVariant(qint64(7));
    QTest::newRow("float as text") << FieldType::Float << QVariant(QStringLiteral("-2.25")) << QVariant(-2.25);
    QTest::newRow("check box Y") << FieldType::Boolean << QVariant(QStringLiteral("Y")) << QVariant(true);
    QTest::newRow("check box N") << FieldType::Boolean << QVariant(QStringLiteral("N")) << QVariant(false);
    QTest::newRow("number in a text field") << FieldType::String << QVariant(12) << QVariant(QStringLiteral("12"));
    // A QDate without a time comes back as midnight of that day.
    QTest::newRow("date alone") << FieldType::DateTime << QVariant(QDate(2024, 2, 29))
                                << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    QTest::newRow("date and time as text") << FieldType::DateTime << QVariant(QStringLiteral("2024-05-01T09:30:00"))
                                           << QVariant(QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
}

// Sends the value in two rows, once between filled cells and once between missing ones, and checks
// the neighbours too, so that a cell lost or shifted is noticed.
void TestDataSetText::roundTrip()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    // The value between two others, so that its cell is neither first nor last.
    const DataSet sent({{"BEFORE", FieldType::String}, {"VALUE", type}, {"AFTER", FieldType::Integer}},
                       {{"x", value, 1}, {QVariant(), value, QVariant()}});
    // An empty field list sends all columns, and false sends all rows, changed or not.
    const DataSet received = dataSetFromText(dataSetToText(sent, QString(), false));

    QCOMPARE(received.fields(), sent.fields());
    QCOMPARE(received.recordCount(), 2);
    for (const vrn::DataRow &row : received.rows()) {
        QCOMPARE(row.size(), 3);
        const QVariant got = row.at(1);
        // A missing value must come back as an invalid QVariant in any type of field, since the
        // expected value is a plain QVariant().
        QCOMPARE(got.isNull(), expected.isNull());
        // QVariant's equality lets numbers of different types match, such as 7 as an int and 7 as
        // a qint64, so the type needs a check of its own.
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }
    QCOMPARE(received.rows().at(0).at(0), QVariant(QStringLiteral("x")));
    QCOMPARE(received.rows().at(0).at(2), QVariant(qint64(1)));
    QVERIFY(received.rows().at(1).at(0).isNull());
    QVERIFY(received.rows().at(1).at(2).isNull());
}

// The text goes as the value of P_DATA in a parameter string; it must come
// out of the string as it went in, without quotes around it.
void TestDataSetText::travelsUnquoted()
{
    // The values hold double quotes, commas, an equals sign, blanks and a line break, characters
    // that would disturb a parameter string if they stood in it openly.
    const DataSet sent({{"ITEMNM", FieldType::String}, {"MEMO", FieldType::String}},
                       {{QStringLiteral("\"우유\", 1L"), QStringLiteral("A=1\r\n B")}});
    const QString text = dataSetToText(sent, QString(), false);
    for (const QChar c : text)
        QVERIFY2(c.isLetterOrNumber() || c == u'+' || c == u'/' || c == u'=', qPrintable(QString(c)));
    // Padded base64 comes in groups of four characters, so the padding must be present.
    QCOMPARE(text.size() % 4, 0);

    vrn::NameValueList params;
    params.setValue(QStringLiteral("P_COMPCD"), QStringLiteral("10"));
    params.setValue(QStringLiteral("P_DATA"), text);
    QVERIFY(!params.commaText().contains(u'"'));
    vrn::NameValueList received;
    received.setCommaText(params.commaText());
    QCOMPARE(dataSetFromText(received.value(QStringLiteral("P_DATA"))).rows(), sent.rows());
}

// The "fields" column is the list given to dataSetToText; "names" and "firstRow" are what the
// reader should then return, in that order.
void TestDataSetText::columnsSelectedAndOrdered_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("firstRow");

    QTest::newRow("all") << "" << QStringList{"CHOICE", "PGMID", "SEQNO"}
                         << QVariantList{"Y", "SY01010", qint64(1)};
    QTest::newRow("blank is all") << "  " << QStringList{"CHOICE", "PGMID", "SEQNO"}
                                  << QVariantList{"Y", "SY01010", qint64(1)};
    QTest::newRow("chosen, in the list's order") << "SEQNO,CHOICE" << QStringList{"SEQNO", "CHOICE"}
                                                 << QVariantList{qint64(1), "Y"};
    // Splitting at the commas gives " pgmid ", " ", "seqno" and "". Trimmed and without the empty
    // entries, pgmid and seqno remain; they match without regard to case and come back in the
    // dataset's own spelling.
    QTest::newRow("blanks, other case, empty entries")
        << " pgmid , ,seqno," << QStringList{"PGMID", "SEQNO"} << QVariantList{"SY01010", qint64(1)};
}

// Compares headings and cells separately, so a reordering that moved the names but left the values
// in place would fail.
void TestDataSetText::columnsSelectedAndOrdered()
{
    QFETCH(QString, fields);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, firstRow);

    const DataSet sent({{"CHOICE", FieldType::String}, {"PGMID", FieldType::String}, {"SEQNO", FieldType::Integer}},
                       {{"Y", "SY01010", 1}, {"N", "SY01020", 2}});
    const DataSet received = dataSetFromText(dataSetToText(sent, fields, false));
    QStringList got;
    for (const vrn::FieldDef &field : received.fields())
        got.append(field.name);
    QCOMPARE(got, names);
    QCOMPARE(received.recordCount(), 2);
    QCOMPARE(received.rows().at(0), firstRow);
}

// Steps: "edit R" writes a new name into row R, "back R" writes the name it
// already holds, "insert P SEQNO" puts a new row before P, "delete R",
// "accept" and "load" (the rows as they are, loaded again).
void TestDataSetText::changedOnlySendsInsertedAndModified_data()
{
    // Row numbers in the steps count from 0 at the moment of the step, while "sent" names rows by
    // SEQNO and NAME: "edit 2" on the loaded rows gives "3 changed".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("as loaded") << QStringList{} << QStringList{};
    // Rows go in the dataset's order, not in the order of the edits, and a row edited twice goes
    // once.
    QTest::newRow("edits") << QStringList{"edit 2", "edit 0", "edit 2"} << QStringList{"1 changed", "3 changed"};
    // The first step appends 9 after the three loaded rows, the second puts 7 in front, giving 7,
    // 1, 2, 3, 9. New rows have no NAME, hence the blank at the end of "7 " and "9 ".
    QTest::newRow("inserts in the dataset's order")
        << QStringList{"insert 3 9", "insert 0 7"} << QStringList{"7 ", "9 "};
    QTest::newRow("an inserted row edited") << QStringList{"insert 1 7", "edit 1"} << QStringList{"7 changed"};
    // Writing a value marks the row as modified even when the value is the one it already holds.
    QTest::newRow("an edit back to the old value") << QStringList{"back 1"} << QStringList{"2 two"};
    // A deleted row is not sent, even if it was edited before.
    QTest::newRow("deleted rows") << QStringList{"edit 1", "delete 1", "delete 0"} << QStringList{};
    QTest::newRow("a load empties the log") << QStringList{"edit 0", "insert 0 7", "load"} << QStringList{};
    QTest::newRow("changes after a load") << QStringList{"edit 0", "load", "edit 1"} << QStringList{"2 changed"};
    // After the insert the rows are 7, 1, 2, 3, so "edit 2" reaches SEQNO 2. The accepted row 7 no
    // longer counts as inserted.
    QTest::newRow("accept empties the log") << QStringList{"insert 0 7", "accept", "edit 2"}
                                            << QStringList{"2 changed"};
}

// Plays the steps on a ClientDataSet, which keeps track of changes, then encodes it with the flag
// set and compares the rows that arrive.
void TestDataSetText::changedOnlySendsInsertedAndModified()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);

    vrn::ClientDataSet data;
    data.loadFrom(DataSet({{"SEQNO", FieldType::Integer}, {"NAME", FieldType::String}},
                          {{1, "one"}, {2, "two"}, {3, "three"}}));
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        // "accept" and "load" have no number: value(1) then gives an empty string and n is 0,
        // which those steps do not use.
        const int n = words.value(1).toInt();
        if (words.at(0) == QLatin1String("edit")) {
            data.setValue(n, 1, QStringLiteral("changed"));
        } else if (words.at(0) == QLatin1String("back")) {
            data.setValue(n, 1, data.rows().at(n).at(1));
        } else if (words.at(0) == QLatin1String("insert")) {
            data.insertRow(n, {words.at(2).toInt()});
        } else if (words.at(0) == QLatin1String("delete")) {
            // deleteRecord() takes no row number and works on the current record, so the cursor
            // first goes to row n: n calls of next() from the first row.
            data.first();
            for (int i = 0; i < n; ++i)
                data.next();
            data.deleteRecord();
        } else if (words.at(0) == QLatin1String("load")) {
            data.loadFrom(DataSet(data));
        } else {
            // Any step not matched above must be "accept", so a misspelled step fails the test
            // here.
            QCOMPARE(words.at(0), QStringLiteral("accept"));
            data.acceptChanges();
        }
    }

    const DataSet received = dataSetFromText(dataSetToText(data, QString(), true));
    // The columns are sent in full even when no row has changed.
    QCOMPARE(received.fields(), data.fields());
    QStringList got;
    for (const vrn::DataRow &row : received.rows())
        got << row.at(0).toString() + u' ' + row.at(1).toString();
    QCOMPARE(got, sent);
    // Without the flag every row goes.
    QCOMPARE(dataSetFromText(dataSetToText(data, QString(), false)).recordCount(), data.recordCount());
}

// The first row lacks its second cell and the second row lacks both. The reader refuses short
// rows, as textRefused shows, so the writer has to fill the gaps with nulls.
void TestDataSetText::shortRowsReadAsMissing()
{
    const DataSet sent({{"A", FieldType::String}, {"B", FieldType::Float}}, {{"a"}, {}});
    const DataSet received = dataSetFromText(dataSetToText(sent, QString(), false));
    QCOMPARE(received.rows(), (QList<vrn::DataRow>{{"a", QVariant()}, {QVariant(), QVariant()}}));
}

// Lists input that dataSetToText must refuse, with the exact message. The first two rows fail on
// the field list, the others on the value.
void TestDataSetText::valuesRefused_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown field") << FieldType::String << QVariant("x") << "VALUE,GRIDNM"
                                   << "Field 'GRIDNM' not found";
    // The second entry matches VALUE after trimming and without regard to case; the message quotes
    // it as the list spells it.
    QTest::newRow("field twice") << FieldType::String << QVariant("x") << "VALUE, value"
                                 << "Field 'value' is given twice";
    // Messages count rows from 1: the missing value in front is row 1, the bad one row 2.
    QTest::newRow("text in an integer field") << FieldType::Integer << QVariant("12a") << ""
                                              << "Field 'VALUE' of row 2 holds a value that is no integer: 12a";
    // JSON has no number for NaN or infinity, so both are refused.
    QTest::newRow("NaN") << FieldType::Float << QVariant(std::numeric_limits<double>::quiet_NaN()) << ""
                         << "Field 'VALUE' of row 2 holds a value that is no float: nan";
    QTest::newRow("infinity") << FieldType::Float << QVariant(std::numeric_limits<double>::infinity()) << ""
                              << "Field 'VALUE' of row 2 holds a value that is no float: inf";
    QTest::newRow("not a date") << FieldType::DateTime << QVariant("yesterday") << ""
                                << "Field 'VALUE' of row 2 holds a value that is no datetime: yesterday";
    QTest::newRow("not a check box value") << FieldType::Boolean << QVariant("maybe") << ""
                                           << "Field 'VALUE' of row 2 holds a value that is no boolean: maybe";
}

void TestDataSetText::valuesRefused()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, fields);
    QFETCH(QString, error);

    // The missing value in the first row is valid for every type, so the error has to come from
    // the second row.
    const DataSet sent({{"VALUE", type}}, {{QVariant()}, {value}});
    QCOMPARE(errorOf([&] { dataSetToText(sent, fields, false); }), error);
}

// Lists texts that dataSetFromText must refuse, roughly from the outside in: base64, JSON, overall
// shape, columns, rows, cells, and last the base64 layer again.
void TestDataSetText::textRefused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("not base64") << "not base64!";
    QTest::newRow("Hangul") << "한글";
    QTest::newRow("not JSON") << base64Of("columns,rows");
    // The brackets that close the row list and the object are left out.
    QTest::newRow("cut short") << base64Of(R"({"columns":[{"name":"A","type":"string"}],"rows":[["a"])");
    QTest::newRow("an array") << base64Of("[1,2]");
    QTest::newRow("no rows") << base64Of(R"({"columns":[]})");
    QTest::newRow("column without type") << base64Of(R"({"columns":[{"name":"A"}],"rows":[]})");
    QTest::newRow("unknown type") << base64Of(R"({"columns":[{"name":"A","type":"money"}],"rows":[]})");
    // Two columns but one cell: the reader does not fill up short rows.
    QTest::newRow("row too short") << base64Of(R"({"columns":[{"name":"A","type":"string"},)"
                                               R"({"name":"B","type":"string"}],"rows":[["a"]]})");
    QTest::newRow("row not an array") << base64Of(R"({"columns":[{"name":"A","type":"string"}],"rows":["a"]})");
    QTest::newRow("text in an integer column")
        << base64Of(R"({"columns":[{"name":"A","type":"integer"}],"rows":[["1"]]})");
    QTest::newRow("fraction in an integer column")
        << base64Of(R"({"columns":[{"name":"A","type":"integer"}],"rows":[[1.5]]})");
    QTest::newRow("number in a text column")
        << base64Of(R"({"columns":[{"name":"A","type":"string"}],"rows":[[1]]})");
    QTest::newRow("number in a boolean column")
        << base64Of(R"({"columns":[{"name":"A","type":"boolean"}],"rows":[[1]]})");
    QTest::newRow("bad date") << base64Of(R"({"columns":[{"name":"A","type":"datetime"}],"rows":[["2024-13-01"]]})");
    // Cells of a bytes column are base64 inside the JSON, and the asterisk is not in that
    // alphabet.
    QTest::newRow("bytes not base64")
        << base64Of(R"({"columns":[{"name":"A","type":"bytes"}],"rows":[["**"]]})");
    // AP8 stands for the two bytes 00 FF; the padded form is AP8=, and the padding is required.
    QTest::newRow("bytes without padding")
        << base64Of(R"({"columns":[{"name":"A","type":"bytes"}],"rows":[["AP8"]]})");
    // These 24 bytes of JSON make exactly 32 base64 characters without padding, so chopping one
    // leaves 31, which is no multiple of four.
    const QString whole = base64Of(R"({"columns":[],"rows":[]})");
    QTest::newRow("text cut short") << whole.chopped(1);
    // The break falls between two groups of four characters, so only a decoder that refuses
    // foreign characters, rather than skipping them, notices it.
    QTest::newRow("line break inside") << whole.left(8) + u'\n' + whole.mid(8);
}

// Compares only the start of the message, since the reason after it differs by case. If nothing is
// thrown the error is empty and the check fails.
void TestDataSetText::textRefused()
{
    QFETCH(QString, text);
    const QString error = errorOf([&] { dataSetFromText(text); });
    QVERIFY2(error.startsWith(QStringLiteral("The text is not a dataset's text: ")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestDataSetText)
#include "tst_datasettext.moc"
