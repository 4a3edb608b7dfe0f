/*
 * Checks how a ClientDataSet logs the changes made to its rows after a load. Rows come from
 * loadedGoods(), apply() runs a list of worded steps on them, and changesOf() and codesOf() turn
 * the result into short texts that a data table can spell out. The remaining tests cover what a
 * new load does to the log, where the cursor stands after an insert, and which calls throw. Each
 * test loads its own rows, so no state passes from one to the next.
 */
#include "ClientDataSet.h"
#include "DataSet.h"
#include "Exception.h"

#include <QObject>
#include <QTest>

using namespace vrn;

namespace {

// Column positions, in the order in which loadedGoods() lists its fields.
enum Field { Code, Name };

ClientDataSet loadedGoods()
{
    ClientDataSet data;
    data.loadFrom(DataSet({{QStringLiteral("GOODSCD"), FieldType::String}, {QStringLiteral("GOODSNM"), FieldType::String}},
                          {{"G1", "water"}, {"G2", "milk"}, {"G3", "bread"}}));
    return data;
}

// Each step is "edit R", "back R" (writes the name row R had when loaded),
// "insert P CODE", "delete R" or "accept".
void apply(DataSet &data, const QStringList &steps)
{
    // Taken before the first step, so "back R" finds the loaded name by the row number of that
    // time. After an insert or delete above R, the same number means another row in data than in
    // this copy.
    const DataSet loaded = data;
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        // "accept" has no second word; value(1) then gives an empty text and n is 0, where at(1)
        // would be out of range.
        const int n = words.value(1).toInt();
        if (words.at(0) == QLatin1String("edit")) {
            data.setValue(n, Name, QStringLiteral("changed"));
        } else if (words.at(0) == QLatin1String("back")) {
            data.setValue(n, Name, loaded.rows().at(n).at(Name));
        } else if (words.at(0) == QLatin1String("insert")) {
            // One value for a row of two fields, so the name of an inserted row is left out.
            data.insertRow(n, {words.at(2)});
        } else if (words.at(0) == QLatin1String("delete")) {
            // deleteRecord() takes no row number and works at the cursor, so the cursor is first
            // walked from the top to row n.
            data.first();
            for (int i = 0; i < n; ++i)
                data.next();
            data.deleteRecord();
        } else {
            // A misspelt step ends here as a failed comparison instead of passing for an accept.
            QCOMPARE(words.at(0), QStringLiteral("accept"));
            data.acceptChanges();
        }
    }
}

// The rows as "CODE:state", the state "-" unchanged, "M" modified, "I" inserted.
QStringList changesOf(const DataSet &data)
{
    QStringList rows;
    for (int r = 0; r < data.recordCount(); ++r) {
        const RowChange change = data.rowChange(r);
        const char *state = change == RowChange::Modified ? "M" : change == RowChange::Inserted ? "I" : "-";
        rows << data.rows().at(r).at(Code).toString() + u':' + QLatin1String(state);
    }
    return rows;
}

// Reads with value(), so a row too short to hold a code gives an empty text.
QStringList codesOf(const QList<DataRow> &rows)
{
    QStringList codes;
    for (const DataRow &row : rows)
        codes << row.value(Code).toString();
    return codes;
}

} // namespace

class TestDataSetChanges : public QObject
{
    Q_OBJECT

private slots:
    void changesAreLogged_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("deleted");

        QTest::newRow("nothing") << QStringList{} << QStringList{"G1:-", "G2:-", "G3:-"} << QStringList{};
        QTest::newRow("edit") << QStringList{"edit 1"} << QStringList{"G1:-", "G2:M", "G3:-"} << QStringList{};
        // A write is a change; the log keeps no old values to compare with.
        QTest::newRow("edit back to the old value")
            << QStringList{"edit 0", "back 0"} << QStringList{"G1:M", "G2:-", "G3:-"} << QStringList{};
        QTest::newRow("the old value written alone")
            << QStringList{"back 2"} << QStringList{"G1:-", "G2:-", "G3:M"} << QStringList{};
        QTest::newRow("insert in the middle")
            << QStringList{"insert 1 N1"} << QStringList{"G1:-", "N1:I", "G2:-", "G3:-"} << QStringList{};
        QTest::newRow("append") << QStringList{"insert 3 N1"} << QStringList{"G1:-", "G2:-", "G3:-", "N1:I"}
                                << QStringList{};
        QTest::newRow("an inserted row written stays inserted")
            << QStringList{"insert 0 N1", "edit 0"} << QStringList{"N1:I", "G1:-", "G2:-", "G3:-"} << QStringList{};
        QTest::newRow("marks follow their rows past an insert")
            << QStringList{"edit 1", "insert 0 N1"} << QStringList{"N1:I", "G1:-", "G2:M", "G3:-"} << QStringList{};
        // G3 is marked at row 2; once G1 is gone it stands at row 1 and must still carry the mark
        // there.
        QTest::newRow("marks follow their rows past a delete")
            << QStringList{"edit 2", "delete 0"} << QStringList{"G2:-", "G3:M"} << QStringList{"G1"};
        QTest::newRow("a modified row deleted keeps its last values")
            << QStringList{"edit 1", "delete 1"} << QStringList{"G1:-", "G3:-"} << QStringList{"G2"};
        // The row never existed for the source of the data, so it must show neither as a mark nor
        // among the deleted rows.
        QTest::newRow("an inserted row deleted leaves no trace")
            << QStringList{"insert 1 N1", "delete 1"} << QStringList{"G1:-", "G2:-", "G3:-"} << QStringList{};
        // After the insert the rows are N1, G1, G2, G3, so "delete 3" takes G3. Accept then clears
        // all three kinds of entry and leaves the rows as they stand.
        QTest::newRow("accept empties the log")
            << QStringList{"edit 0", "insert 0 N1", "delete 3", "accept"} << QStringList{"N1:-", "G1:-", "G2:-"}
            << QStringList{};
        // Accept makes N1 an ordinary row, so writing it now gives "M" where the case without
        // accept gives "I".
        QTest::newRow("changes after accept") << QStringList{"insert 0 N1", "accept", "edit 0"}
                                              << QStringList{"N1:M", "G1:-", "G2:-", "G3:-"} << QStringList{};
    }

    void changesAreLogged()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, deleted);

        ClientDataSet data = loadedGoods();
        apply(data, steps);
        QCOMPARE(changesOf(data), rows);
        QCOMPARE(codesOf(data.deletedRows()), deleted);
        QCOMPARE(data.hasChanges(), rows.join(u' ').contains(u'I') || rows.join(u' ').contains(u'M') || !deleted.isEmpty());
    }

    void deletedRowsKeepTheirLastValues()
    {
        ClientDataSet data = loadedGoods();
        apply(data, {"edit 1", "delete 1"});
        QCOMPARE(data.deletedRows(), (QList<DataRow>{{"G2", "changed"}}));
    }

    void loadEmptiesTheLog_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("shared") << false;
        QTest::newRow("moved") << true;
    }

    void loadEmptiesTheLog()
    {
        QFETCH(bool, moved);
        ClientDataSet data = loadedGoods();
        // Leaves G1 modified and G3, with G2 in the log of deleted rows, so the load below has
        // both kinds of entry to clear.
        apply(data, {"edit 0", "delete 1"});
        // The source's own changes do not come along either.
        DataSet source = data;
        // Changes the copy alone: source now starts with N1, which is how the final check tells
        // the loaded rows from those data held before.
        apply(source, {"insert 0 N1"});
        if (moved)
            data.loadFrom(std::move(source));
        else
            data.loadFrom(source);
        QVERIFY(!data.hasChanges());
        QCOMPARE(changesOf(data), (QStringList{"N1:-", "G1:-", "G3:-"}));
        QVERIFY(data.deletedRows().isEmpty());
        QCOMPARE(data.recNo(), 0);
        // A moved source gives up its rows and its fields, while a shared one stays as it was, its
        // own log included.
        if (moved) {
            QCOMPARE(source.recordCount(), 0);
            QCOMPARE(source.fieldCount(), 0);
        } else {
            QVERIFY(source.hasChanges());
        }
    }

    void insertKeepsTheCursorOnItsRow_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("current");
        QTest::newRow("before the current row") << 1 << "G2";
        QTest::newRow("after the current row") << 2 << "G2";
        QTest::newRow("at the start") << 0 << "G2";
    }

    void insertKeepsTheCursorOnItsRow()
    {
        QFETCH(int, position);
        QFETCH(QString, current);
        ClientDataSet data = loadedGoods();
        // Puts the cursor on G2 at row 1. An insert at 0 or 1 shifts G2 to row 2 and the cursor
        // has to follow; an insert at 2 leaves both in place.
        data.next();
        data.insertRow(position, {QStringLiteral("N1"), QStringLiteral("new")});
        QCOMPARE(data.text(QStringLiteral("GOODSCD")), current);
    }

    void insertPastTheEndKeepsEof()
    {
        ClientDataSet data = loadedGoods();
        // Steps past the last row, since eof() becomes true there and not on the last row itself.
        for (; !data.eof(); data.next()) {
        }
        data.insertRow(data.recordCount(), {QStringLiteral("N1")});
        QVERIFY(data.eof());
        QCOMPARE(data.recordCount(), 4);
        // A row reads a value a field, the cells not given as missing values.
        QCOMPARE(data.rows().at(3), (DataRow{QStringLiteral("N1"), QVariant()}));
        QCOMPARE(data.rowChange(3), RowChange::Inserted);
    }

    void refused()
    {
        ClientDataSet data = loadedGoods();
        // With three rows the positions 0 to 3 are valid for an insert, 3 being an append, so -1
        // and 4 are the nearest refused ones.
        QVERIFY_THROWS_EXCEPTION(Exception, data.insertRow(-1, {}));
        QVERIFY_THROWS_EXCEPTION(Exception, data.insertRow(4, {}));
        QVERIFY_THROWS_EXCEPTION(Exception, data.insertRow(0, {"a", "b", "c"}));
        // Reading or writing needs an existing row, so 3 is refused here although insertRow()
        // would accept it.
        QVERIFY_THROWS_EXCEPTION(Exception, data.rowChange(3));
        QVERIFY_THROWS_EXCEPTION(Exception, data.setValue(3, Name, QStringLiteral("x")));
        // A refused call must leave neither a row nor a log entry behind.
        QCOMPARE(data.recordCount(), 3);
        QVERIFY(!data.hasChanges());
    }
};

QTEST_GUILESS_MAIN(TestDataSetChanges)
#include "tst_datasetchanges.moc"
