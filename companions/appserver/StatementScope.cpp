#include "StatementScope.h"

#include <QSqlQuery>

#include <utility>

namespace vrn::appserver {

StatementScope::StatementScope(QSqlQuery &query)
    : m_query(&query)
{
}

StatementScope::StatementScope(StatementScope &&other) noexcept
    : m_query(std::exchange(other.m_query, nullptr))
{
}

StatementScope::~StatementScope()
{
    // A statement left stepping keeps its read transaction open: later
    // reads would see an old snapshot, and a write on this connection could
    // not start.
    if (m_query)
        m_query->finish();
}

} // namespace vrn::appserver
