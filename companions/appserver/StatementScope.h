#pragma once

class QSqlQuery;

namespace vrn::appserver {

// A kept statement in use, its rows read through it; leaving the scope
// finishes it, so that it holds no read snapshot of the database.
class StatementScope
{
public:
    explicit StatementScope(QSqlQuery &query);
    StatementScope(StatementScope &&other) noexcept;
    ~StatementScope();

    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;
    StatementScope &operator=(StatementScope &&) = delete;

    QSqlQuery &operator*() const { return *m_query; }
    QSqlQuery *operator->() const { return m_query; }

private:
    QSqlQuery *m_query;
};

} // namespace vrn::appserver
