#pragma once

namespace vrn::appserver {

class Statement;

// A kept statement in use, its rows read through it; leaving the scope
// finishes it, so that it holds no read snapshot of the database.
class StatementScope
{
public:
    // inUse, when given, counts the scopes that live, one up for this one.
    explicit StatementScope(Statement &statement, int *inUse = nullptr);
    StatementScope(StatementScope &&other) noexcept;
    ~StatementScope();

    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;
    StatementScope &operator=(StatementScope &&) = delete;

    Statement &operator*() const { return *m_statement; }
    Statement *operator->() const { return m_statement; }

private:
    Statement *m_statement;
    int *m_inUse;
};

} // namespace vrn::appserver
