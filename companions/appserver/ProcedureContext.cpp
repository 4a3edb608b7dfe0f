#include "ProcedureContext.h"

#include "Database.h"
#include "OraError.h"

namespace vrn::appserver {

ProcedureContext::ProcedureContext(const ProcedureCall &call, Database &database)
    : m_call(call)
    , m_database(database)
{
}

QString ProcedureContext::param(const QString &name) const
{
    return m_call.params.value(name);
}

QString ProcedureContext::requiredParam(const QString &name) const
{
    const QString v = param(name);
    if (v.isEmpty())
        refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is missing").arg(name));
    return v;
}

void ProcedureContext::refuse(const QString &key, const QString &explanation) const
{
    OraError::raise(m_call.procName, key, explanation);
}

} // namespace vrn::appserver
