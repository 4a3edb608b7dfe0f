/*
 * Runs the same SQL through two statement paths on one SQLite connection and requires equal column
 * names, types, values and table JSON. Each test function, and each data row of one, gets a fresh
 * database file from init(), filled with three rows that the expected counts build on. compare()
 * takes one Reading through QtSqlStatement as the expected answer and a second through
 * Database::query(), so most expectations come from the first path and are not written out. The
 * other tests cover what a kept statement must survive: a run left half read, a renamed column and
 * a failed insert.
 */
#include "Database.h"
#include "DatabaseSettings.h"
#include "JsonWriter.h"
#include "QtSqlStatement.h"
#include "Table.h"

#include <Exception.h>

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace vrn::appserver;

namespace {

// What a run of a statement reads, with each value's type.
struct Reading
{
    QStringList names;
    QList<int> types;
    // One list for each entry of rows, each number being the type ID doubled, plus one for a null:
    // an int (ID 2) gives 4, a null int 5.
    QList<QList<int>> valueTypes;
    QList<QVariantList> rows;
    QByteArray tableJson;
};

// The statement must have been executed and not yet stepped, as reading starts with the next row.
// The caller's rerun executes it again with the same values, because the row loop leaves nothing
// for the table.
Reading read(Statement &statement, const std::function<void()> &rerun)
{
    Reading r;
    for (int i = 0; i < statement.columnCount(); ++i) {
        r.names.append(statement.columnName(i));
        r.types.append(statement.columnType(i).id());
    }
    while (statement.next()) {
        QVariantList row;
        QList<int> types;
        // Types are kept apart from the values because QVariant compares numbers across types: an
        // int 1 equals a qint64 1, so comparing rows alone would miss a changed type.
        for (int i = 0; i < statement.columnCount(); ++i) {
            const QVariant v = statement.value(i);
            row.append(v);
            // A null value reads as a null QString in both.
            types.append(v.typeId() * 2 + (v.isNull() ? 1 : 0));
        }
        r.rows.append(row);
        r.valueTypes.append(types);
    }
    rerun();
    JsonWriter out(r.tableJson);
    Table::fromQuery(statement).writeJson(out);
    return r;
}

} // namespace

// The statements on SQLite's own API against Qt SQL's SQLite driver on the
// same connection: the answers must not change with the path they take.
class TestStatement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsAsQtSql_data();
    void readsAsQtSql();
    void bindsAsQtSql_data();
    void bindsAsQtSql();
    void abandonedRunHoldsNoSnapshot();
    void namesAfterRename();
    void failures();

private:
    void compare(const QString &sql, const QVariantList &values);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_database;
};

void TestStatement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_database = std::make_unique<Database>(DatabaseSettings::sqliteFile(m_dir->filePath(QStringLiteral("t.db"))));
    QSqlDatabase db = m_database->connection();
    // X has no declared type, so its column type cannot come from the declaration.
    Database::exec(db, QStringLiteral("CREATE TABLE T (I INTEGER, J INT, B BIGINT, V VARCHAR(10), R REAL,"
                                      " N NUMERIC(10,2), L BLOB, F BOOLEAN, X)"));
    const QString insert = QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The first row fits the declared types. Its B is 2^53 + 1, which a double cannot hold, so a
    // detour through floating point would show. The blob starts with a zero byte and therefore
    // needs its length given.
    Database::exec(db, insert,
                   {1, 2, qint64(9007199254740993), QStringLiteral("강남점"), 0.5, 1.25, QByteArray("\x00\x01", 2), true,
                    QStringLiteral("free")});
    Database::exec(db, QStringLiteral("INSERT INTO T VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // SQLite keeps text that does not convert to the column's type, so this row puts text into
    // number columns, while the 7 becomes text in V.
    Database::exec(db, insert,
                   {-3, QStringLiteral("text"), QStringLiteral("b"), 7, QStringLiteral("r"), QStringLiteral("n"),
                    QStringLiteral(""), false, 4.5});
}

void TestStatement::cleanup()
{
    // The database goes first, so that its file is closed before the directory holding it is
    // removed.
    m_database.reset();
    m_dir.reset();
}

void TestStatement::compare(const QString &sql, const QVariantList &values)
{
    QtSqlStatement viaQt(m_database->connection(), sql);
    viaQt.exec(values);
    const Reading expected = read(viaQt, [&] { viaQt.exec(values); });
    // Ends the first run, so that the second starts with no other read open on the shared
    // connection.
    viaQt.finish();

    // The lambda confines the StatementScope: it is gone before the comparisons, which return from
    // compare() at the first difference.
    const Reading actual = [&] {
        const StatementScope q = m_database->query(sql, values);
        return read(*q, [&] { q->exec(values); });
    }();
    QCOMPARE(actual.names, expected.names);
    QCOMPARE(actual.types, expected.types);
    QCOMPARE(actual.valueTypes, expected.valueTypes);
    QCOMPARE(actual.rows, expected.rows);
    QCOMPARE(actual.tableJson, expected.tableJson);
}

void TestStatement::readsAsQtSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("declared types, values of other kinds, nulls") << QStringLiteral("SELECT * FROM T ORDER BY rowid");
    QTest::newRow("expressions take the first row's kinds")
        << QStringLiteral("SELECT COUNT(*), 1.5, 'x', NULL, x'00ff', MAX(I) AS \"a\"\"b\" FROM T");
    // GROUP BY matters here: without it COUNT(*) would still yield one row for WHERE 0.
    QTest::newRow("empty result") << QStringLiteral("SELECT I, X, COUNT(*) AS n FROM T WHERE 0 GROUP BY I");
    // I IS NOT NULL is 0 for the row of nulls and 1 for the others, so that row sorts first.
    QTest::newRow("first row null") << QStringLiteral("SELECT X, lower(V) AS lv FROM T ORDER BY I IS NOT NULL, rowid");
}

void TestStatement::readsAsQtSql()
{
    QFETCH(QString, sql);
    compare(sql, {});
}

void TestStatement::bindsAsQtSql_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QVariant(QStringLiteral("강남 \"1\""));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("null text binds as empty") << QVariant(QString());
    QTest::newRow("invalid binds as NULL") << QVariant();
    QTest::newRow("int") << QVariant(7);
    // 2^40 needs more than 32 bits, and the uint below is beyond the largest int, 2147483647;
    // cutting either down would change the answer.
    QTest::newRow("qint64") << QVariant(qint64(1) << 40);
    QTest::newRow("uint") << QVariant(4000000000u);
    QTest::newRow("double") << QVariant(2.5);
    QTest::newRow("Boolean") << QVariant(true);
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\x02", 3));
    QTest::newRow("null bytes") << QVariant(QByteArray());
    QTest::newRow("date") << QVariant(QDate(2026, 1, 2));
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(9, 30, 1, 5)));
    QTest::newRow("invalid date and time") << QVariant(QDateTime());
}

void TestStatement::bindsAsQtSql()
{
    QFETCH(QVariant, value);
    // Each value is bound three times: read back as it is, named by its storage class, and
    // compared with a text column. The int 7 is turned into text for that comparison and finds the
    // third row of init(), so N is 1.
    compare(QStringLiteral("SELECT ? AS V, typeof(?) AS T, (SELECT COUNT(*) FROM T WHERE V = ?) AS N"),
            {value, value, value});
}

void TestStatement::abandonedRunHoldsNoSnapshot()
{
    const QString all = QStringLiteral("SELECT I FROM T ORDER BY rowid");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T");
    {
        // One of three rows is read, then the scope ends with the statement unfinished. A read
        // still open here would hide the other connection's insert from the count below, or block
        // it.
        const StatementScope q = m_database->query(all);
        QVERIFY(q->next());
    }
    Database other(m_database->settings());
    other.query(QStringLiteral("INSERT INTO T (I) VALUES (?)"), {10});
    {
        const StatementScope q = m_database->query(count);
        QVERIFY(q->next());
        // The three rows of init() and the one inserted through the other connection.
        QCOMPARE(q->value(0).toLongLong(), 4);
    }
    // The kept statement runs again from its first row.
    const StatementScope q = m_database->query(all);
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toLongLong(), 1);
}

void TestStatement::namesAfterRename()
{
    const QString all = QStringLiteral("SELECT * FROM T");
    // The temporary scope ends with this line, so the statement is not in use when the table
    // changes.
    QCOMPARE(m_database->query(all)->columnName(3), QStringLiteral("V"));
    QSqlDatabase db = m_database->connection();
    Database::exec(db, QStringLiteral("ALTER TABLE T RENAME COLUMN V TO W"));
    // The kept statement, prepared again by SQLite, names the column anew.
    const StatementScope q = m_database->query(all);
    QCOMPARE(q->columnName(3), QStringLiteral("W"));
    QVERIFY(q->next());
    QCOMPARE(q->value(3).toString(), QStringLiteral("강남점"));
}

void TestStatement::failures()
{
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_database->query(QStringLiteral("SELEC 1")));
    // One placeholder and no value must throw, not run with the placeholder left as NULL.
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_database->query(QStringLiteral("SELECT ?"), {}));

    QSqlDatabase db = m_database->connection();
    Database::exec(db, QStringLiteral("CREATE TABLE K (ID INTEGER PRIMARY KEY, NM VARCHAR(10) NOT NULL)"));
    const QString insert = QStringLiteral("INSERT INTO K (ID, NM) VALUES (?, ?)");
    QCOMPARE(m_database->query(insert, {1, QStringLiteral("a")})->numRowsAffected(), 1);
    // The key 1 is taken; the next insert breaks NOT NULL, as an invalid QVariant binds as NULL.
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_database->query(insert, {1, QStringLiteral("b")}));
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_database->query(insert, {2, QVariant()}));
    // A failed run leaves the connection usable, the statement prepared again.
    m_database->query(insert, {2, QStringLiteral("b")});
    const StatementScope q = m_database->query(QStringLiteral("SELECT group_concat(NM) FROM K"));
    QVERIFY(q->next());
    // Exactly two names: neither failed insert left a row behind.
    QCOMPARE(q->value(0).toString(), QStringLiteral("a,b"));
}

QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
