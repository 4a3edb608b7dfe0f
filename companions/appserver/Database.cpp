#include "Database.h"

#include <Exception.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace vrn::appserver {

namespace {

std::atomic<quint64> nextDatabaseId{1};
std::atomic<quint64> nextConnectionId{1};

// The connection names that the current thread holds, by database. A thread
// that ends without releasing its connections removes them here.
struct ThreadConnections
{
    QHash<quint64, QString> names;

    ~ThreadConnections()
    {
        for (const QString &name : std::as_const(names))
            QSqlDatabase::removeDatabase(name);
    }
};

thread_local ThreadConnections threadConnections;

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
    const auto it = threadConnections.names.constFind(m_id);
    if (it != threadConnections.names.constEnd()) {
        QSqlDatabase db = QSqlDatabase::database(*it, false);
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
    threadConnections.names.insert(m_id, name);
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
        // WAL lets readers of other threads go on while one thread writes.
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return db;
}

void Database::releaseThreadConnection()
{
    const auto it = threadConnections.names.find(m_id);
    if (it == threadConnections.names.end())
        return;
    const QString name = *it;
    threadConnections.names.erase(it);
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
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // An absent parameter reads as a null QString, which would bind as
        // SQL NULL; the columns and comparisons want empty text.
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
            query.bindValue(i, QStringLiteral(""));
        else
            query.bindValue(i, v);
    }
    if (!query.exec())
        throw Exception(QStringLiteral("SQL failed: %1").arg(query.lastError().text()));
    return query;
}

} // namespace vrn::appserver
