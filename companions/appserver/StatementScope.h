#pragma once

namespace vrn::appserver {

class Statement;

// A kept statement in use, its rows read through it; leaving the scope
// finishes it, so that it holds no read snapshot of the database.
class StatementScope
{
public:
    explicit StatementScope(Statement &statement);
    StatementScope(StatementScope &&other) noexcept;
    ~StatementScope();

    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;
    StatementScope &operator=(StatementScope &&) = delete;

    Statement &operator*() const { return *m_statement; }
    Statement *operator->() const { return m_statement; }

private:
    Statement *m_statement;
};

} // namespace vrn::appserver
