#include "Database.h"
#include "QtSqlStatement.h"
#include "TestDatabase.h"

#include <Exception.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>

#include <memory>

using namespace vrn::appserver;

// The per-thread connections of the server's database: what happens to a
// connection that the database ends while it is idle.
class TestDatabaseConnections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unsentFailures_data();
    void unsentFailures();
    void idleConnectionEndedByTheServer();
    void transactionEndedByTheServer();
    void lostStatementInTransactionNotRetried();
    void largeLogGivenBackAtOpen();

private:
    // Ends every other connection of the test's database, as a restart of
    // the server does, and waits until they are gone.
    void endOtherConnections();
    void createTable();

    std::unique_ptr<TestDatabase> m_testDatabase;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Database> m_admin;
};

void TestDatabaseConnections::init()
{
    m_testDatabase = std::make_unique<TestDatabase>();
    m_database = std::make_unique<Database>(m_testDatabase->settings());
    m_admin = std::make_unique<Database>(m_testDatabase->settings());
}

void TestDatabaseConnections::cleanup()
{
    m_admin.reset();
    m_database.reset();
    m_testDatabase.reset();
}

void TestDatabaseConnections::endOtherConnections()
{
    // OFFSET 0 keeps the planner from ending connections before it has
    // left out its own.
    const StatementScope q = m_admin->query(QStringLiteral(
        "SELECT pg_terminate_backend(pid, 10000) FROM (SELECT pid FROM pg_stat_activity"
        " WHERE datname = current_database() AND pid <> pg_backend_pid() OFFSET 0) AS others"));
    int ended = 0;
    while (q->next())
        ended += q->value(0).toBool() ? 1 : 0;
    QVERIFY(ended >= 1);
}

void TestDatabaseConnections::createTable()
{
    QSqlDatabase db = m_database->connection();
    Database::exec(db, QStringLiteral("CREATE TABLE T (N INTEGER)"));
}

void TestDatabaseConnections::unsentFailures_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("runsNothing");
    QTest::addColumn<bool>("unsent");

    QTest::newRow("administrator ended the connection")
        << "57P01" << "FATAL:  terminating connection due to administrator command" << false << true;
    QTest::newRow("crash of another backend") << "57P02" << "terminating connection because of crash" << false << true;
    QTest::newRow("server starting") << "57P03" << "the database system is starting up" << false << true;
    QTest::newRow("no connection") << "" << "no connection to the server" << false << true;
    // The statement may have run: the server went while it worked.
    QTest::newRow("closed while running") << "" << "server closed the connection unexpectedly" << false << false;
    QTest::newRow("closed while preparing") << "" << "server closed the connection unexpectedly" << true << true;
    QTest::newRow("connection failure while preparing") << "08006" << "connection failure" << true << true;
    QTest::newRow("serialization") << "40001" << "could not serialize access" << false << false;
    QTest::newRow("constraint") << "23505" << "duplicate key value violates unique constraint" << false << false;
    QTest::newRow("syntax while preparing") << "42601" << "syntax error at or near" << true << false;
}

void TestDatabaseConnections::unsentFailures()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, runsNothing);
    QFETCH(bool, unsent);
    QCOMPARE(QtSqlStatement::isUnsent(QSqlError(QStringLiteral("Unable to create query"), text, QSqlError::StatementError, code),
                                      runsNothing),
             unsent);
}

void TestDatabaseConnections::idleConnectionEndedByTheServer()
{
    if (!m_testDatabase->isPostgres())
        QSKIP("SQLite has no server to end a connection");
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = pg_backend_pid()");
    QVERIFY(m_database->query(sql)->next());
    endOtherConnections();
    // The kept statement and a new one both find a new connection.
    {
        const StatementScope kept = m_database->query(sql);
        QVERIFY(kept->next());
        QCOMPARE(kept->value(0).toInt(), 1);
    }
    endOtherConnections();
    QVERIFY(m_database->query(QStringLiteral("SELECT 2"))->next());
}

void TestDatabaseConnections::transactionEndedByTheServer()
{
    if (!m_testDatabase->isPostgres())
        QSKIP("SQLite has no server to end a connection");
    createTable();
    endOtherConnections();
    Database::inTransaction(m_database->connection(),
                            [this] { m_database->query(QStringLiteral("INSERT INTO T (N) VALUES (?)"), {1}); });
    const StatementScope q = m_admin->query(QStringLiteral("SELECT COUNT(*) FROM T"));
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toInt(), 1);
}

void TestDatabaseConnections::lostStatementInTransactionNotRetried()
{
    if (!m_testDatabase->isPostgres())
        QSKIP("SQLite has no server to end a connection");
    createTable();
    // The second insert alone, on a new connection, would leave half of the
    // transaction behind.
    bool failed = false;
    try {
        Database::inTransaction(m_database->connection(), [this] {
            m_database->query(QStringLiteral("INSERT INTO T (N) VALUES (?)"), {1});
            endOtherConnections();
            m_database->query(QStringLiteral("INSERT INTO T (N) VALUES (?)"), {2});
        });
    } catch (const vrn::Exception &) {
        failed = true;
    }
    QVERIFY(failed);
    const StatementScope q = m_admin->query(QStringLiteral("SELECT COUNT(*) FROM T"));
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toInt(), 0);
    // The connection serves again afterwards.
    QVERIFY(m_database->query(QStringLiteral("SELECT COUNT(*) FROM T"))->next());
}

void TestDatabaseConnections::largeLogGivenBackAtOpen()
{
    if (m_testDatabase->isPostgres())
        QSKIP("The write-ahead log of SQLite");
    const QString wal = m_testDatabase->settings().databaseName + QStringLiteral("-wal");
    createTable();
    // A reader holds its snapshot, so that the log cannot be moved back
    // while the rows go in, as a full disk keeps it from being.
    const StatementScope reader = m_admin->query(QStringLiteral("SELECT N FROM T"));
    Database::inTransaction(m_database->connection(), [this] {
        for (int i = 0; i < 2000; ++i)
            m_database->query(QStringLiteral("INSERT INTO T (N) VALUES (?)"), {QByteArray(4096, 'x')});
    });
    QVERIFY(QFileInfo(wal).size() > 4 * 1024 * 1024);
    reader->finish();
    // The next connection, as at the next start, gives the space back.
    Database again(m_testDatabase->settings());
    QVERIFY(again.query(QStringLiteral("SELECT COUNT(*) FROM T"))->next());
    QCOMPARE(QFileInfo(wal).size(), qint64(0));
}

QTEST_GUILESS_MAIN(TestDatabaseConnections)
#include "tst_database.moc"
