#pragma once

#include "Statement.h"

#include <QSqlQuery>
#include <QSqlRecord>

class QSqlDatabase;
class QSqlError;

namespace vrn::appserver {

// A statement through Qt SQL, for the databases other than SQLite.
class QtSqlStatement final : public Statement
{
public:
    // Prepared at its first run, so that a failure to prepare is told as
    // that of a run.
    QtSqlStatement(const QSqlDatabase &db, const QString &sql);

    // True when the last failure came from a connection that the database
    // had ended before the statement reached it (a restart of the server),
    // so that the statement did not run and may go again on a new one.
    bool failedUnsent() const { return m_failedUnsent; }
    // runsNothing: the failed request was one without effects (a prepare, a
    // BEGIN), for which any loss of the connection leaves nothing done.
    static bool isUnsent(const QSqlError &error, bool runsNothing = false);

    void exec(const QVariantList &values) override;
    bool next() override;
    QVariant value(int column) const override;
    int numRowsAffected() const override;
    void finish() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    QMetaType columnType(int column) const override;

    // Binds the values in order, a null QString as empty text and an
    // invalid QVariant as NULL.
    static void bindAll(QSqlQuery &query, const QVariantList &values);

private:
    QSqlQuery m_query;
    QString m_sql;
    bool m_prepared = false;
    QSqlRecord m_record;
    bool m_failedUnsent = false;
};

} // namespace vrn::appserver
