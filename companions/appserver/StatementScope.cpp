#include "StatementScope.h"

#include "Statement.h"

#include <utility>

namespace vrn::appserver {

StatementScope::StatementScope(Statement &statement, int *inUse)
    : m_statement(&statement)
    , m_inUse(inUse)
{
    if (m_inUse)
        ++*m_inUse;
}

StatementScope::StatementScope(StatementScope &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_inUse(std::exchange(other.m_inUse, nullptr))
{
}

StatementScope::~StatementScope()
{
    // A statement left stepping keeps its read transaction open: later
    // reads would see an old snapshot, and a write on this connection could
    // not start.
    if (m_statement)
        m_statement->finish();
    if (m_inUse)
        --*m_inUse;
}

} // namespace vrn::appserver
