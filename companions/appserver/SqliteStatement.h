#pragma once

#include "Statement.h"

#include <QStringList>
#include <QVarLengthArray>

struct sqlite3;
struct sqlite3_stmt;

namespace vrn::appserver {

// A statement on SQLite's own API over the connection that Qt SQL opened,
// without Qt SQL's row cache and per-run bookkeeping. Values, column names
// and column types are the ones Qt SQL's SQLite driver gives, but for the
// name of an unnamed column that is a bound value ("?", where Qt SQL
// writes ":0").
class SqliteStatement final : public Statement
{
public:
    // Throws vrn::Exception when the text does not prepare.
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement() override;

    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void exec(const QVariantList &values) override;
    bool next() override;
    QVariant value(int column) const override;
    int numRowsAffected() const override;
    void finish() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    QMetaType columnType(int column) const override;

private:
    void bind(int index, const QVariant &value);
    [[noreturn]] void fail(int code);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    // The bound values: SQLite reads text and bytes from them in place.
    QVariantList m_bound;
    QVarLengthArray<QMetaType, 16> m_types;
    // The column names as last read, and how often SQLite had prepared the
    // statement again by then (a schema change can rename a column).
    mutable QStringList m_names;
    mutable int m_namesReprepared = -1;
    bool m_firstRowPending = false;
    bool m_onRow = false;
};

} // namespace vrn::appserver
