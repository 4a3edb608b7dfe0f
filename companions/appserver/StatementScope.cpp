#include "StatementScope.h"

#include "Statement.h"

#include <utility>

namespace vrn::appserver {

StatementScope::StatementScope(Statement &statement)
    : m_statement(&statement)
{
}

StatementScope::StatementScope(StatementScope &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
{
}

StatementScope::~StatementScope()
{
    // A statement left stepping keeps its read transaction open: later
    // reads would see an old snapshot, and a write on this connection could
    // not start.
    if (m_statement)
        m_statement->finish();
}

} // namespace vrn::appserver
