/*
 * Runs the big sale procedure through a fixture and checks the columns, row counts, error answers
 * and contents of the table it returns. Qt Test calls init() before and cleanup() after every test
 * function, and again for each row of a _data() table, so no case sees what an earlier one left in
 * the fixture. Each _data() function feeds the test of the same name through QFETCH. The
 * rowsAsked() test instead hands a call straight to the static row estimate and makes no table.
 */
#include "BigSaleProcedures.h"
#include "ProcedureFixture.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

namespace {

const QString openBigSale = QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE");

// A null string leaves P_ROWS out, so the procedure falls back on its default; an empty but
// non-null string would still send "P_ROWS=". For "25" the result is "P_COMPCD=10,P_ROWS=25".
QString rowsParams(const QString &rows)
{
    return rows.isNull() ? QStringLiteral("P_COMPCD=10") : QStringLiteral("P_COMPCD=10,P_ROWS=") + rows;
}

// Flattens a row to text in column order, so two rows from different tables can be compared with
// one QCOMPARE.
QStringList rowText(const Table &t, int row)
{
    QStringList values;
    for (const Table::Column &c : t.columns())
        values.append(t.value(row, c.name).toString());
    return values;
}

} // namespace

// The generated sales table of the grid figures.
class TestBigSaleProcedures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columns();
    void rowCounts_data();
    void rowCounts();
    void refused_data();
    void refused();
    void rowsAsked_data();
    void rowsAsked();
    void sameRowsEveryCall();
    void rowsHoldTogether();

private:
    std::unique_ptr<ProcedureFixture> m_fixture;
};

void TestBigSaleProcedures::init()
{
    m_fixture = std::make_unique<ProcedureFixture>();
}

void TestBigSaleProcedures::cleanup()
{
    m_fixture.reset();
}

void TestBigSaleProcedures::columns()
{
    const ProcedureResult r = m_fixture->run(openBigSale, rowsParams("1"), "CASHIER1");
    QVERIFY(r.table);
    QStringList columns;
    for (const Table::Column &c : r.table->columns())
        columns.append(c.name + u':' + c.type);
    // The comparison covers order as well as names and types, so moving a column fails the test
    // too.
    QCOMPARE(columns, (QStringList{"ROWNO:integer", "SALEDT:datetime", "SHOPCD:string", "CATEGORY:string", "GOODSCD:string",
                                   "GOODSNM:string", "QTY:integer", "PRICE:integer", "AMOUNT:integer", "DCRATE:float"}));
}

void TestBigSaleProcedures::rowCounts_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("count");

    QTest::newRow("default") << QString() << BigSaleProcedures::defaultRows;
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("a few") << "25" << 25;
    QTest::newRow("a million") << "1000000" << 1000000;
}

void TestBigSaleProcedures::rowCounts()
{
    QFETCH(QString, rows);
    QFETCH(int, count);
    const ProcedureResult r = m_fixture->run(openBigSale, rowsParams(rows), "CASHIER1");
    QCOMPARE(r.table->rowCount(), count);
    // Row numbers start at 1, so the last of 25 rows, at index 24, must hold 25. An empty table
    // has no last row to read.
    if (count > 0)
        QCOMPARE(r.table->value(count - 1, "ROWNO"), QVariant(qint64(count)));
}

void TestBigSaleProcedures::refused_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("error");

    QTest::newRow("one row too many") << rowsParams("10000001") << "MSG_PARAM";
    QTest::newRow("below none") << rowsParams("-1") << "MSG_PARAM";
    QTest::newRow("not a number") << rowsParams("many") << "MSG_PARAM";
    QTest::newRow("a fraction") << rowsParams("1.5") << "MSG_PARAM";
    // Five rows is an acceptable count, so the company alone causes this refusal, and with a
    // different code from a missing company.
    QTest::newRow("another company") << "P_COMPCD=11,P_ROWS=5" << "MSG_ACCESS";
    QTest::newRow("no company") << "P_ROWS=5" << "MSG_PARAM";
}

void TestBigSaleProcedures::refused()
{
    QFETCH(QString, params);
    QFETCH(QString, error);
    const QString e = m_fixture->errorOf(openBigSale, params, "CASHIER1");
    // Only the start is compared, for example "ORA-20001: [MSG_PARAM]", which leaves the wording
    // after the code free to change.
    QVERIFY2(e.startsWith("ORA-20001: [" + error + "]"), qPrintable(e));
}

// What the answer budget reserves for: up to the most rows the procedure
// makes, which are too many to make in a test.
void TestBigSaleProcedures::rowsAsked_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<qint64>("asked");

    QTest::newRow("default") << openBigSale << QString() << qint64(BigSaleProcedures::defaultRows);
    QTest::newRow("the most") << openBigSale << "10000000" << qint64(10000000);
    // A count over the limit reserves nothing rather than being cut down to the limit, in line
    // with the procedure refusing the same value.
    QTest::newRow("one row too many") << openBigSale << "10000001" << qint64(0);
    QTest::newRow("another procedure") << "PKG_FMAIN.PROC_OPEN_MENU" << "5" << qint64(0);
}

void TestBigSaleProcedures::rowsAsked()
{
    QFETCH(QString, procedure);
    QFETCH(QString, rows);
    QFETCH(qint64, asked);
    // The call carries no company, so the estimate has to come from the procedure name and P_ROWS
    // alone.
    ProcedureCall call;
    call.procName = procedure;
    if (!rows.isNull())
        call.params.setValue(QStringLiteral("P_ROWS"), rows);
    QCOMPARE(BigSaleProcedures::rowsAsked(call), asked);
}

void TestBigSaleProcedures::sameRowsEveryCall()
{
    // The rows must depend neither on the user nor on the count asked for: a request for 10 rows
    // gives the first 10 of the default table.
    const ProcedureResult all = m_fixture->run(openBigSale, rowsParams(QString()), "CASHIER1");
    const ProcedureResult again = m_fixture->run(openBigSale, rowsParams(QString()), "ADMIN");
    const ProcedureResult few = m_fixture->run(openBigSale, rowsParams("10"), "CASHIER1");
    for (int i = 0; i < all.table->rowCount(); ++i)
        QCOMPARE(rowText(*again.table, i), rowText(*all.table, i));
    for (int i = 0; i < few.table->rowCount(); ++i)
        QCOMPARE(rowText(*few.table, i), rowText(*all.table, i));
}

void TestBigSaleProcedures::rowsHoldTogether()
{
    const ProcedureResult r = m_fixture->run(openBigSale, rowsParams("2000"), "CASHIER1");
    const Table &t = *r.table;
    QHash<QString, QStringList> goods;
    QSet<QString> shops;
    QSet<QString> categories;
    QSet<QString> days;
    for (int i = 0; i < t.rowCount(); ++i) {
        const auto v = [&](const char *c) { return t.value(i, QLatin1String(c)); };
        QCOMPARE(v("ROWNO").toLongLong(), qint64(i) + 1);
        QVERIFY(v("QTY").toLongLong() >= 1);
        QVERIFY(v("PRICE").toLongLong() > 0);
        // The amount is the plain product, so 3 pieces at 500 give 1500; DCRATE is not taken off.
        QCOMPARE(v("AMOUNT").toLongLong(), v("QTY").toLongLong() * v("PRICE").toLongLong());
        QVERIFY(v("DCRATE").toDouble() >= 0.0 && v("DCRATE").toDouble() <= 0.3);
        QVERIFY(QDate::fromString(v("SALEDT").toString(), Qt::ISODate).isValid());
        // A goods code has one name, category and price in every row.
        const QStringList item{v("GOODSNM").toString(), v("CATEGORY").toString(), v("PRICE").toString()};
        // The second argument of value() is the fallback for a code not seen yet, so a first
        // sighting compares the item with itself and passes. Later sightings compare with what was
        // stored.
        QCOMPARE(goods.value(v("GOODSCD").toString(), item), item);
        goods.insert(v("GOODSCD").toString(), item);
        QVERIFY(v("GOODSNM").toString().startsWith(v("CATEGORY").toString()));
        shops.insert(v("SHOPCD").toString());
        categories.insert(v("CATEGORY").toString());
        days.insert(v("SALEDT").toString());
    }
    // Enough distinct keys for grouping by two columns and for a pivot.
    QVERIFY(shops.size() > 1);
    QVERIFY(categories.size() > 1);
    QVERIFY(days.size() > 1);
    // Repeated codes overwrite their own entry, so the size counts distinct goods and not rows.
    QVERIFY(goods.size() > 100);
}

// Starts the tests under a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(TestBigSaleProcedures)
#include "tst_bigsaleprocedures.moc"
