#include "Database.h"

#include <Exception.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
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
    std::unordered_map<QString, QSqlQuery> statements;
};

// A thread that ends without releasing its connections removes them here,
// the statements first, as Qt SQL requires.
struct ThreadConnections
{
    std::unordered_map<quint64, ThreadConnection> byDatabase;

    ~ThreadConnections()
    {
        for (auto &[id, c] : byDatabase)
            c.statements.clear();
        for (const auto &[id, c] : byDatabase)
            QSqlDatabase::removeDatabase(c.name);
    }
};

thread_local ThreadConnections threadConnections;

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // An absent parameter reads as a null QString, which would bind as
        // SQL NULL; the columns and comparisons want empty text.
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
            query.bindValue(i, QStringLiteral(""));
        else
            query.bindValue(i, v);
    }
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
    if (it != threadConnections.byDatabase.end()) {
        QSqlDatabase db = QSqlDatabase::database(it->second.name, false);
        if (db.isOpen())
            return db;
    }
    return open();
}

QSqlDatabase Database::open()
{
    releaseThreadConnection();
    const QString name = QStringLiteral("vrn-appserver-%1-%2").arg(m_id).arg(nextConnectionId++);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_settings.driver, name);
    threadConnections.byDatabase[m_id].name = name;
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
    }
    return db;
}

void Database::releaseThreadConnection()
{
    const auto it = threadConnections.byDatabase.find(m_id);
    if (it == threadConnections.byDatabase.end())
        return;
    const QString name = it->second.name;
    threadConnections.byDatabase.erase(it);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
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
    bindAll(query, values);
    if (!query.exec())
        throw Exception(QStringLiteral("SQL failed: %1").arg(query.lastError().text()));
    return query;
}

StatementScope Database::query(const QString &sql, const QVariantList &values)
{
    const QSqlDatabase db = connection();
    ThreadConnection &c = threadConnections.byDatabase[m_id];
    auto it = c.statements.find(sql);
    if (it == c.statements.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw Exception(QStringLiteral("SQL prepare failed: %1").arg(query.lastError().text()));
        it = c.statements.emplace(sql, std::move(query)).first;
    }
    QSqlQuery &query = it->second;
    bindAll(query, values);
    if (!query.exec()) {
        const QString error = query.lastError().text();
        c.statements.erase(it);
        throw Exception(QStringLiteral("SQL failed: %1").arg(error));
    }
    return StatementScope(query);
}

} // namespace vrn::appserver
