/*
 * Runs one prepared statement through Qt SQL and turns its prepare and exec failures into an
 * Exception with the driver's text. The order of use is construction, exec, then next before each
 * row's values.
 */
#include "QtSqlStatement.h"

#include <Exception.h>

#include <QSqlError>
#include <QSqlField>

namespace vrn::appserver {

QtSqlStatement::QtSqlStatement(const QSqlDatabase &db, const QString &sql)
    : m_query(db)
{
    // Set before the query runs: rows are then read forward only, which lets the driver do without
    // caching the whole result.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw Exception(QStringLiteral("SQL prepare failed: %1").arg(m_query.lastError().text()));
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
    bindAll(m_query, values);
    if (!m_query.exec())
        throw Exception(QStringLiteral("SQL failed: %1").arg(m_query.lastError().text()));
    // The column methods read this copy, so they describe a result only after a successful exec.
    m_record = m_query.record();
}

bool QtSqlStatement::next()
{
    return m_query.next();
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
