#include "QtSqlStatement.h"

#include <Exception.h>

#include <QSqlError>
#include <QSqlField>

namespace vrn::appserver {

QtSqlStatement::QtSqlStatement(const QSqlDatabase &db, const QString &sql)
    : m_query(db)
    , m_sql(sql)
{
    m_query.setForwardOnly(true);
}

bool QtSqlStatement::isUnsent(const QSqlError &error, bool runsNothing)
{
    // PostgreSQL's admin_shutdown, crash_shutdown and cannot_connect_now: a
    // backend ended by the server, which rolls back whatever it ran; and the
    // client library's refusal to send on a connection it knows is gone.
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    if (code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String("57P03")
        || text.contains(QLatin1String("no connection to the server")))
        return true;
    // A connection closed under a run may have carried it out.
    return runsNothing && (code.startsWith(QLatin1String("08")) || text.contains(QLatin1String("server closed the connection")));
}

void QtSqlStatement::bindAll(QSqlQuery &query, const QVariantList &values)
{
    // Positions count from zero, so the first value goes to the first placeholder.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // An absent parameter reads as a null QString, which would bind as
        // SQL NULL; the columns and comparisons want empty text.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.bindValue(i, QStringLiteral(""));
        else
            query.bindValue(i, v);
    }
}

void QtSqlStatement::exec(const QVariantList &values)
{
    m_failedUnsent = false;
    if (!m_prepared) {
        if (!m_query.prepare(m_sql)) {
            m_failedUnsent = isUnsent(m_query.lastError(), true);
            throw Exception(QStringLiteral("SQL prepare failed: %1").arg(m_query.lastError().text()));
        }
        m_prepared = true;
    }
    bindAll(m_query, values);
    if (!m_query.exec()) {
        m_failedUnsent = isUnsent(m_query.lastError());
        throw Exception(QStringLiteral("SQL failed: %1").arg(m_query.lastError().text()));
    }
    m_record = m_query.record();
}

bool QtSqlStatement::next()
{
    if (m_query.next())
        return true;
    // A row that fails while the result is read ends it as its last row
    // would: only the error tells them apart.
    if (m_query.lastError().type() != QSqlError::NoError)
        throw Exception(QStringLiteral("SQL failed: %1").arg(m_query.lastError().text()));
    return false;
}

QVariant QtSqlStatement::value(int column) const
{
    return m_query.value(column);
}

int QtSqlStatement::numRowsAffected() const
{
    return m_query.numRowsAffected();
}

void QtSqlStatement::finish()
{
    m_query.finish();
}

int QtSqlStatement::columnCount() const
{
    return m_record.count();
}

QString QtSqlStatement::columnName(int column) const
{
    return m_record.fieldName(column);
}

QMetaType QtSqlStatement::columnType(int column) const
{
    return m_record.field(column).metaType();
}

} // namespace vrn::appserver
