/*
 * Encodes small datasets with dataSetToText and reads them back with the server's
 * DataParam::decode, then checks columns, types and cells of the resulting Table. Because the two
 * sides share no decoder here, this shows what a round trip through dataSetFromText cannot: that
 * the text means the same to both. Each row of the test table is one value sent in a two-row
 * dataset.
 */
#include "DataSetText.h"

#include <DataParam.h>
#include <Table.h>

#include <DataSet.h>

#include <QDateTime>
#include <QTest>

using vrn::DataSet;
using vrn::FieldType;

// Needed for the "type" column of the test table, as QVariant must be able to hold a FieldType.
Q_DECLARE_METATYPE(vrn::FieldType)

// P_DATA as the client makes it, read by the reference server's own decoder,
// which was written apart from the client's.
class TestDataSetTextServer : public QObject
{
    Q_OBJECT

private slots:
    void serverReadsIt_data();
    void serverReadsIt();
};

// "read" is what the server's table should hold; it differs from "value" only for dates and times.
void TestDataSetTextServer::serverReadsIt_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("read");

    const auto same = [](const char *name, FieldType type, const QVariant &value) {
        QTest::newRow(name) << type << value << value;
    };
    same("text with comma, quotes, = and a line break", FieldType::String,
         QStringLiteral("a,\"b\"=c\r\nd"));
    same("NUL", FieldType::String, QString(QStringLiteral("a%1b")).arg(QChar(u'\0')));
    same("Hangul", FieldType::String, QStringLiteral("한글 상품명"));
    same("empty text", FieldType::String, QString(QLatin1String("")));
    same("missing", FieldType::String, QVariant());
    same("integer", FieldType::Integer, qint64(-42));
    // Past what a double holds exactly.
    same("2^53 + 1", FieldType::Integer, (qint64(1) << 53) + 1);
    same("float", FieldType::Float, 0.1 + 0.2);
    same("boolean", FieldType::Boolean, true);
    // The length is given because the data starts with a NUL, where a C string would end.
    same("bytes", FieldType::Bytes, QByteArray("\0\x01\xff,\"", 5));
    same("empty bytes", FieldType::Bytes, QByteArray(""));
    // The server keeps dates and times as their ISO text.
    QTest::newRow("date and time") << FieldType::DateTime
                                   << QVariant(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 123)))
                                   << QVariant(QStringLiteral("2024-05-01T09:30:15.123"));
}

void TestDataSetTextServer::serverReadsIt()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, read);

    // The second row leaves VALUE missing, so each type is also tested with a null.
    const DataSet sent({{"CHOICE", FieldType::String}, {"VALUE", type}}, {{"Y", value}, {"N", QVariant()}});
    const vrn::appserver::Table table =
        vrn::appserver::DataParam::decode(vrn::common::dataSetToText(sent, QString(), false));

    QCOMPARE(table.columns().size(), 2);
    QCOMPARE(table.columns().at(1).name, QStringLiteral("VALUE"));
    // The server keeps column types as text, and that text must equal the client's name for the
    // type.
    QCOMPARE(table.columns().at(1).type, DataSet::typeName(type));
    QCOMPARE(table.rowCount(), 2);
    const QVariant got = table.value(0, QStringLiteral("VALUE"));
    QCOMPARE(got.isNull(), read.isNull());
    // For a missing value only its being null counts, not the type the server gives it.
    if (!read.isNull())
        QCOMPARE(got.typeId(), read.typeId());
    QCOMPARE(got, read);
    QVERIFY(table.value(1, QStringLiteral("VALUE")).isNull());
    QCOMPARE(table.value(1, QStringLiteral("CHOICE")), QVariant(QStringLiteral("N")));
}

QTEST_GUILESS_MAIN(TestDataSetTextServer)
#include "tst_datasettextserver.moc"
