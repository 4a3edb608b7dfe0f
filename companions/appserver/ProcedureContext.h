#pragma once

#include "Table.h"

#include <NameValueList.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace vrn::appserver {

class Database;

// What a procedure call arrives with: the caller's company, language and
// user, the procedure name as written and its parsed parameter string.
struct ProcedureCall
{
    QString compCd;
    QString langCd;
    QString userId;
    QString procName;
    NameValueList params;
};

// What a procedure hands back: rows, output parameters, a value, and the
// user whose check succeeded (the caller then issues a session).
struct ProcedureResult
{
    std::optional<Table> table;
    NameValueList outParams;
    QVariant value;
    std::optional<QString> signedInUser;
    QString signedInCompCd;
};

// A running procedure's view of its call and its database.
class ProcedureContext
{
public:
    ProcedureContext(const ProcedureCall &call, Database &database);

    const ProcedureCall &call() const { return m_call; }
    Database &database() { return m_database; }

    // Value of a P_ parameter; empty when absent.
    QString param(const QString &name) const;
    // Value of a P_ parameter that must be given; raises MSG_PARAM otherwise.
    QString requiredParam(const QString &name) const;
    // Raises the procedure's own refusal in the database's error form.
    [[noreturn]] void refuse(const QString &key, const QString &explanation) const;

private:
    const ProcedureCall &m_call;
    Database &m_database;
};

} // namespace vrn::appserver
