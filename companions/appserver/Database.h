#pragma once

#include "DatabaseSettings.h"
#include "Statement.h"
#include "StatementScope.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QSqlDatabase;
class QSqlQuery;

namespace vrn::appserver {

// The server's database with one connection per thread, as Qt SQL requires:
// a thread opens its connection on first use and gives it back with
// releaseThreadConnection() (or when it ends).
class Database
{
public:
    explicit Database(DatabaseSettings settings);
    // Gives back the calling thread's connection; other threads must have
    // released theirs.
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const DatabaseSettings &settings() const { return m_settings; }
    bool isSqlite() const;

    // The calling thread's open connection. Throws vrn::Exception when it
    // cannot be opened.
    QSqlDatabase connection();
    void releaseThreadConnection();

    // Runs a statement on the calling thread's connection with its values
    // bound in order (a null QString as empty text, an invalid QVariant as
    // NULL). The statement is prepared once per thread and kept; it must
    // not run again on this thread while its scope lives. On SQLite it runs
    // on SQLite's own API, elsewhere through Qt SQL. A statement that never
    // reached the database because it had ended the connection (a restart
    // of it) runs once more on a new connection, unless it is part of a
    // transaction or other statements of the thread are being read. Throws
    // vrn::Exception with the driver's text on failure.
    StatementScope query(const QString &sql, const QVariantList &values = {});

    // Runs a statement once, prepared when it has values (DDL is never
    // prepared: PostgreSQL cannot); the same binding rules and errors.
    static QSqlQuery exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    // Runs the writes as one transaction, so that a failure midway leaves
    // none of them behind; the failure travels on. A connection found ended
    // at the start is opened again.
    static void inTransaction(QSqlDatabase db, const std::function<void()> &writes);

private:
    QSqlDatabase open();

    DatabaseSettings m_settings;
    quint64 m_id;
};

} // namespace vrn::appserver
