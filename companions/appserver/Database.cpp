#include "Database.h"

#include "QtSqlStatement.h"
#include "SqliteStatement.h"

#include <Exception.h>

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <unordered_map>

namespace vrn::appserver {

namespace {

std::atomic<quint64> nextDatabaseId{1};
std::atomic<quint64> nextConnectionId{1};

// What the current thread holds of one database: its connection and the
// statements prepared on it.
struct ThreadConnection
{
    QString name;
    // Kept, so that a query needs no look-up of the connection by name.
    QSqlDatabase db;
    // The connection's own handle when it is SQLite's.
    sqlite3 *sqlite = nullptr;
    std::unordered_map<QString, std::unique_ptr<Statement>> statements;
    // Inside inTransaction(): a lost statement takes the transaction's
    // earlier ones with it, so it is never run again on its own.
    bool inTransaction = false;
    // Statements whose rows are being read: a new connection would take
    // them away under their readers.
    int scopes = 0;

    // The statements go first: SQLite does not close a connection that
    // still has statements, and Qt SQL removes no connection still held.
    void remove()
    {
        statements.clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// A thread that ends without releasing its connections removes them here.
struct ThreadConnections
{
    std::unordered_map<quint64, ThreadConnection> byDatabase;

    ~ThreadConnections()
    {
        for (auto &[id, c] : byDatabase)
            c.remove();
    }
};

thread_local ThreadConnections threadConnections;

ThreadConnection *threadConnectionNamed(const QString &name)
{
    for (auto &[id, c] : threadConnections.byDatabase) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

constexpr int walSizeLimit = 4 * 1024 * 1024;

// Moves the log into the database and empties it. Failing (a disk still
// full, a reader in the way) it leaves both as they are, to be tried again.
void checkpoint(sqlite3 *db)
{
    if (db)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

} // namespace

Database::Database(DatabaseSettings settings)
    : m_settings(std::move(settings))
    , m_id(nextDatabaseId++)
{
}

Database::~Database()
{
    releaseThreadConnection();
}

bool Database::isSqlite() const
{
    return m_settings.driver == QLatin1String("QSQLITE");
}

QSqlDatabase Database::connection()
{
    const auto it = threadConnections.byDatabase.find(m_id);
    if (it != threadConnections.byDatabase.end() && it->second.db.isOpen())
        return it->second.db;
    return open();
}

QSqlDatabase Database::open()
{
    releaseThreadConnection();
    ThreadConnection &c = threadConnections.byDatabase[m_id];
    c.name = QStringLiteral("vrn-appserver-%1-%2").arg(m_id).arg(nextConnectionId++);
    c.db = QSqlDatabase::addDatabase(m_settings.driver, c.name);
    QSqlDatabase &db = c.db;
    db.setDatabaseName(m_settings.databaseName);
    if (!m_settings.host.isEmpty())
        db.setHostName(m_settings.host);
    if (m_settings.port > 0)
        db.setPort(m_settings.port);
    if (!m_settings.user.isEmpty())
        db.setUserName(m_settings.user);
    if (!m_settings.password.isEmpty())
        db.setPassword(m_settings.password);
    db.setConnectOptions(m_settings.connectOptions);
    if (!db.open())
        throw Exception(QStringLiteral("Cannot open the database: %1").arg(db.lastError().text()));
    if (isSqlite()) {
        // Qt reads and binds text as UTF-16: stored so, no call converts it.
        // Only a new database takes it; an existing one keeps its encoding.
        exec(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
        // WAL lets readers of other threads go on while one thread writes.
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        // The log is cut back to this once a checkpoint has emptied it, so
        // that space it took on a full disk comes back.
        exec(db, QStringLiteral("PRAGMA journal_size_limit=%1").arg(walSizeLimit));
        c.sqlite = sqliteHandle(db);
        // A log left large by an earlier run (a full disk) goes back into
        // the database now.
        checkpoint(c.sqlite);
    }
    return db;
}

void Database::releaseThreadConnection()
{
    const auto it = threadConnections.byDatabase.find(m_id);
    if (it == threadConnections.byDatabase.end())
        return;
    it->second.remove();
    threadConnections.byDatabase.erase(it);
}

void Database::inTransaction(QSqlDatabase db, const std::function<void()> &writes)
{
    ThreadConnection *c = threadConnectionNamed(db.connectionName());
    if (!db.transaction()) {
        // A connection that the database ended while it was idle is opened
        // again under its name; its statements went with it.
        if (!c || c->scopes > 0 || !QtSqlStatement::isUnsent(db.lastError(), true))
            throw Exception(QStringLiteral("Cannot start a transaction: %1").arg(db.lastError().text()));
        c->statements.clear();
        db.close();
        if (!db.open() || !db.transaction())
            throw Exception(QStringLiteral("Cannot start a transaction: %1").arg(db.lastError().text()));
    }
    if (c)
        c->inTransaction = true;
    auto rollback = qScopeGuard([&db, c] {
        if (c)
            c->inTransaction = false;
        db.rollback();
    });
    writes();
    if (c)
        c->inTransaction = false;
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        if (c && c->sqlite && sqlite3_errcode(c->sqlite) == SQLITE_FULL)
            checkpoint(c->sqlite);
        throw Exception(QStringLiteral("Cannot commit: %1").arg(error));
    }
    rollback.dismiss();
}

QSqlQuery Database::exec(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // PostgreSQL prepares no DDL; a statement without values has nothing to
    // bind and runs as it is.
    if (values.isEmpty()) {
        if (!query.exec(sql))
            throw Exception(QStringLiteral("SQL failed: %1").arg(query.lastError().text()));
        return query;
    }
    if (!query.prepare(sql))
        throw Exception(QStringLiteral("SQL prepare failed: %1").arg(query.lastError().text()));
    QtSqlStatement::bindAll(query, values);
    if (!query.exec())
        throw Exception(QStringLiteral("SQL failed: %1").arg(query.lastError().text()));
    return query;
}

StatementScope Database::query(const QString &sql, const QVariantList &values)
{
    for (bool retried = false;; retried = true) {
        auto found = threadConnections.byDatabase.find(m_id);
        if (found == threadConnections.byDatabase.end() || !found->second.db.isOpen()) {
            open();
            found = threadConnections.byDatabase.find(m_id);
        }
        ThreadConnection &c = found->second;
        auto it = c.statements.find(sql);
        if (it == c.statements.end()) {
            std::unique_ptr<Statement> statement;
            if (c.sqlite)
                statement = std::make_unique<SqliteStatement>(c.sqlite, sql);
            else
                statement = std::make_unique<QtSqlStatement>(c.db, sql);
            it = c.statements.emplace(sql, std::move(statement)).first;
        }
        Statement &statement = *it->second;
        try {
            statement.exec(values);
            return StatementScope(statement, &c.scopes);
        } catch (const Exception &) {
            // A statement that never reached the database goes once more on
            // a new connection, as after a restart of the database every
            // idle connection is gone.
            const bool again = !retried && !c.sqlite && !c.inTransaction && c.scopes == 0
                && static_cast<const QtSqlStatement &>(statement).failedUnsent();
            // On a full disk the log may have grown with the failed write:
            // given back, it is there for the deletes that free space.
            if (c.sqlite && sqlite3_errcode(c.sqlite) == SQLITE_FULL)
                checkpoint(c.sqlite);
            c.statements.erase(it);
            if (!again)
                throw;
            open();
        }
    }
}

} // namespace vrn::appserver
