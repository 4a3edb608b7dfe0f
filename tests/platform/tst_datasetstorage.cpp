/*
 * Checks how a DataSet stores cells by the type of their field and gives them back unchanged. Most
 * tests start from milkRows(), whose equal names let pooledCount() show how many distinct texts
 * the name column holds. Cells are then written, deleted, inserted or appended and read again
 * through cell(), row() or deletedRows(). Where values of different types could compare equal, the
 * type or the time zone is compared as well.
 */
#include "DataSet.h"
#include "Exception.h"

#include <QDateTime>
#include <QObject>
#include <QTest>
#include <QTimeZone>

using namespace vrn;

namespace {

// Positions in goodsFields, in the same order. Photo has to stay last, because appendRefused()
// uses Photo + 1 as the first position out of range.
enum Field { Code, Name, Qty, Price, UseYn, SaleDt, Photo };

const QList<FieldDef> goodsFields{
    {QStringLiteral("GOODSCD"), FieldType::String}, {QStringLiteral("GOODSNM"), FieldType::String},
    {QStringLiteral("QTY"), FieldType::Integer},    {QStringLiteral("PRICE"), FieldType::Float},
    {QStringLiteral("USEYN"), FieldType::Boolean},  {QStringLiteral("SALEDT"), FieldType::DateTime},
    {QStringLiteral("PHOTO"), FieldType::Bytes}};

// Three rows that share a name, as a server's rows share their texts.
DataSet milkRows()
{
    const QDateTime day(QDate(2026, 1, 2), QTime(0, 0));
    return DataSet(goodsFields, {{"G1", "milk", qint64(1), 1.5, true, day, QByteArray("a")},
                                 {"G2", "milk", qint64(2), 2.5, false, day, QByteArray("a")},
                                 {"G3", "milk", qint64(3), 3.5, true, day, QByteArray("a")}});
}

// Reads through cell(), so the names come from the column and not from a list of whole rows.
QStringList namesOf(const DataSet &data)
{
    QStringList names;
    for (int row = 0; row < data.recordCount(); ++row)
        names << data.cell(row, Name).toString();
    return names;
}

} // namespace

class TestDataSetStorage : public QObject
{
    Q_OBJECT

private slots:
    // A missing value is told apart from the value a type reads as by
    // default (0, false, empty text), in every storage.
    void missingValuesStayApart_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");

        // An empty text that is not a null one, so it has to come back as a value.
        QTest::newRow("text") << int(Name) << QVariant(QString(""));
        QTest::newRow("integer") << int(Qty) << QVariant(qint64(0));
        QTest::newRow("float") << int(Price) << QVariant(0.0);
        QTest::newRow("boolean") << int(UseYn) << QVariant(false);
        // Local midnight of the epoch day, whose count of milliseconds is zero or one zone offset
        // away from it.
        QTest::newRow("datetime") << int(SaleDt) << QVariant(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        QTest::newRow("bytes") << int(Photo) << QVariant(QByteArray(""));
    }

    void missingValuesStayApart()
    {
        QFETCH(int, field);
        QFETCH(QVariant, value);

        DataSet data(goodsFields);
        // Rows 0 and 2 get the value, rows 1 and 3 stay missing.
        for (int row = 0; row < 4; ++row) {
            DataRow cells(goodsFields.size());
            if (row % 2 == 0)
                cells[field] = value;
            data.appendRow(cells);
        }
        // A delete moves the cells after it, missing ones with them.
        data.open();
        // Row 0 goes, which leaves missing, value, missing. A null mark that stayed at its old row
        // while the cells moved would show in the checks below.
        data.deleteRecord();
        QCOMPARE(data.recordCount(), 3);
        QVERIFY(data.isNullCell(0, field));
        QVERIFY(data.cell(0, field).isNull());
        QVERIFY(!data.isNullCell(1, field));
        QCOMPARE(data.cell(1, field), value);
        QCOMPARE(data.cell(1, field).typeId(), value.typeId());
        QVERIFY(data.isNullCell(2, field));

        // Swaps the two states, a value over a missing cell and a missing one over a value, while
        // row 2 must stay as it is.
        data.setValue(0, field, value);
        data.setValue(1, field, QVariant());
        QCOMPARE(data.cell(0, field), value);
        QVERIFY(data.cell(1, field).isNull());
        QVERIFY(data.cell(2, field).isNull());
    }

    void sharedTextsStayApartAfterEdits()
    {
        DataSet data = milkRows();
        // Three cells hold "milk", yet the column keeps the text once.
        QCOMPARE(data.column(Name).pooledCount(), 1);
        const DataSet before = data;

        data.setValue(1, Name, QStringLiteral("water"));
        QCOMPARE(namesOf(data), (QStringList{"milk", "water", "milk"}));
        // The copy taken before the edit keeps its own cells.
        QCOMPARE(namesOf(before), (QStringList{"milk", "milk", "milk"}));

        // Written back, the text is the one the other rows share.
        data.setValue(1, Name, QStringLiteral("milk"));
        QCOMPARE(namesOf(data), (QStringList{"milk", "milk", "milk"}));
        // "milk" was found again and not added a second time, while "water" stays in the pool
        // although no cell uses it any more.
        QCOMPARE(data.column(Name).pooledCount(), 2);
        // Writing the old value back does not take the mark away.
        QCOMPARE(data.rowChange(1), RowChange::Modified);
    }

    void deletedRowsKeepTheirSharedTexts()
    {
        DataSet data = milkRows();
        data.setValue(1, Name, QStringLiteral("water"));
        data.open();
        data.next();
        data.deleteRecord();
        // The first delete took G2 and moved G3 up to the cursor at row 1, so this one takes G3.
        // The log keeps that order: "water" first, then "milk".
        data.deleteRecord();
        QCOMPARE(namesOf(data), QStringList{"milk"});
        QCOMPARE(data.deletedRows().size(), 2);
        QCOMPARE(data.deletedRows().at(0).at(Name), QVariant(QStringLiteral("water")));
        QCOMPARE(data.deletedRows().at(1).at(Name), QVariant(QStringLiteral("milk")));

        // Put back as they were, the rows read as before the delete.
        data.insertRow(1, data.deletedRows().at(1));
        // The later deleted row went in first. G2 now goes in at the same position and pushes G3
        // to row 2, which restores G1, G2, G3.
        data.insertRow(1, data.deletedRows().at(0));
        QCOMPARE(namesOf(data), (QStringList{"milk", "water", "milk"}));
        // Compares the whole row with a fresh one, so the cells of the other types are checked
        // too.
        QCOMPARE(data.row(2), milkRows().row(2));
    }

    void valuesTakeTheFieldsType_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");

        // Integers are read back as 64-bit ones, whatever width they were written with.
        QTest::newRow("int into integer") << int(Qty) << QVariant(7) << QVariant(qint64(7));
        QTest::newRow("unsigned into integer") << int(Qty) << QVariant(7u) << QVariant(qint64(7));
        QTest::newRow("int into float") << int(Price) << QVariant(7) << QVariant(7.0);
        QTest::newRow("64-bit into float") << int(Price) << QVariant(qint64(-3)) << QVariant(-3.0);
        // What the field's type cannot hold as it is stays as it was given.
        QTest::newRow("text into integer") << int(Qty) << QVariant(QStringLiteral("7kg")) << QVariant(QStringLiteral("7kg"));
        // Neither rounded nor cut to 2: the cell keeps the fraction.
        QTest::newRow("fraction into integer") << int(Qty) << QVariant(2.5) << QVariant(2.5);
        // The largest unsigned 64-bit number is above the signed limit of 9223372036854775807, so
        // a conversion would change it.
        QTest::newRow("beyond 64 bits into integer")
            << int(Qty) << QVariant(Q_UINT64_C(18446744073709551615)) << QVariant(Q_UINT64_C(18446744073709551615));
        QTest::newRow("number into text") << int(Name) << QVariant(12) << QVariant(12);
        QTest::newRow("date into datetime") << int(SaleDt) << QVariant(QDate(2026, 3, 1)) << QVariant(QDate(2026, 3, 1));
        QTest::newRow("text into bytes") << int(Photo) << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("a"));
        // A 1 is not taken for true.
        QTest::newRow("number into boolean") << int(UseYn) << QVariant(1) << QVariant(1);
    }

    void valuesTakeTheFieldsType()
    {
        QFETCH(int, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);

        DataSet data = milkRows();
        // An untouched copy to compare the neighbours of the written cell with.
        const DataSet loaded = data;
        data.setValue(1, field, written);
        QCOMPARE(data.cell(1, field), read);
        // QVariant compares numbers by value, so an int 7 equals a 64-bit 7 or 7.0. Without the
        // type check a value kept in the wrong type would pass.
        QCOMPARE(data.cell(1, field).typeId(), read.typeId());
        // The other cells of the field keep their values and types.
        for (int row : {0, 2}) {
            QCOMPARE(data.cell(row, field), loaded.cell(row, field));
            QCOMPARE(data.cell(row, field).typeId(), loaded.cell(row, field).typeId());
        }
        // And so do cells written after it.
        data.setValue(2, field, loaded.cell(0, field));
        QCOMPARE(data.cell(2, field), loaded.cell(0, field));
        // An empty list gives a row of missing cells. The written cell moves from row 1 to row 2
        // and must keep its value there.
        data.insertRow(0, {});
        QVERIFY(data.cell(0, field).isNull());
        QCOMPARE(data.cell(2, field), read);
    }

    // Equal moments of different zones show as different texts, so a column
    // never takes one for the other.
    void momentsKeepTheirZone()
    {
        // One moment in three forms: local time, UTC, and an offset of 3600 seconds, which is one
        // hour.
        const QDateTime local(QDate(2026, 1, 2), QTime(9, 0));
        const QDateTime utc = local.toUTC();
        const QDateTime offset = local.toTimeZone(QTimeZone(3600));
        DataSet data(goodsFields);
        // The local form comes a second time after the two others, and must not come back in the
        // form of one of them.
        for (const QDateTime &moment : {local, utc, offset, local, QDateTime()}) {
            data.appendRow();
            data.appendDateTime(SaleDt, moment);
        }
        // QDateTime calls equal moments equal whatever their zone, so the checks look at the time
        // specification, the offset and the text instead.
        QCOMPARE(data.cell(0, SaleDt).toDateTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(data.cell(1, SaleDt).toDateTime().timeSpec(), Qt::UTC);
        QCOMPARE(data.cell(2, SaleDt).toDateTime().offsetFromUtc(), 3600);
        QCOMPARE(data.cell(3, SaleDt).toDateTime().toString(Qt::ISODateWithMs),
                 local.toString(Qt::ISODateWithMs));
        // An invalid moment is a value, not a missing one, as the server's
        // reader makes it of a date it cannot read.
        QVERIFY(!data.isNullCell(4, SaleDt));
        QVERIFY(!data.cell(4, SaleDt).toDateTime().isValid());
    }

    void appendedRowsAreLoadedOnes()
    {
        DataSet data = milkRows();
        // Marks row 0 before the appends, to show that appending neither clears this mark nor adds
        // one to the new rows.
        data.setValue(0, Qty, 10);
        // Starts a row of missing cells, which the typed appends below fill by field. SaleDt is
        // left out on purpose and has to read as missing.
        data.appendRow();
        data.appendText(Code, QStringLiteral("G4"));
        data.appendText(Name, QStringLiteral("milk"));
        data.appendInteger(Qty, 4);
        data.appendFloat(Price, 4.5);
        data.appendBoolean(UseYn, true);
        data.appendBytes(Photo, QByteArray("b"));
        data.appendRow({QStringLiteral("G5")});

        QCOMPARE(data.recordCount(), 5);
        QCOMPARE(data.row(3), (DataRow{"G4", "milk", qint64(4), 4.5, true, QVariant(), QByteArray("b")}));
        QCOMPARE(data.row(4), (DataRow{"G5", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}));
        // The appended "milk" joined the text already in the pool.
        QCOMPARE(data.column(Name).pooledCount(), 1);
        QCOMPARE(data.rowChange(0), RowChange::Modified);
        QCOMPARE(data.rowChange(3), RowChange::None);
        QCOMPARE(data.rowChange(4), RowChange::None);

        // A typed append of a value the field does not hold keeps the value.
        data.appendRow();
        data.appendText(Qty, QStringLiteral("many"));
        data.appendInteger(Name, 5);
        QCOMPARE(data.cell(5, Qty), QVariant(QStringLiteral("many")));
        QCOMPARE(data.cell(5, Name), QVariant(qint64(5)));
        // The integer in row 3 keeps its value and type although a text now stands in the same
        // column.
        QCOMPARE(data.cell(3, Qty), QVariant(qint64(4)));
    }

    void appendRefused()
    {
        DataSet data(goodsFields);
        // A typed append fills the last row, and there is none yet.
        QVERIFY_THROWS_EXCEPTION(Exception, data.appendInteger(Qty, 1));
        data.appendRow();
        // Seven fields take the positions 0 to 6, so 7 and -1 are the nearest ones outside.
        QVERIFY_THROWS_EXCEPTION(Exception, data.appendInteger(Photo + 1, 1));
        QVERIFY_THROWS_EXCEPTION(Exception, data.appendText(-1, QString()));
        QVERIFY_THROWS_EXCEPTION(Exception, data.appendRow(DataRow(goodsFields.size() + 1)));
        // The one row is that of the plain appendRow() above; the list of eight values added
        // nothing.
        QCOMPARE(data.recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataSetStorage)
#include "tst_datasetstorage.moc"
