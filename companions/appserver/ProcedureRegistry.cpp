/*
 * Maps procedure names to handlers and runs the one that a call names. Names are put in upper case
 * when added and when looked up, so adding a name again in another case replaces the handler.
 */
#include "ProcedureRegistry.h"

#include "OraError.h"

namespace vrn::appserver {

void ProcedureRegistry::add(const QString &name, Handler handler)
{
    m_handlers.insert(name.toUpper(), std::move(handler));
}

bool ProcedureRegistry::contains(const QString &name) const
{
    return m_handlers.contains(name.toUpper());
}

ProcedureResult ProcedureRegistry::run(const ProcedureCall &call, Database &database) const
{
    const auto it = m_handlers.constFind(call.procName.toUpper());
    if (it == m_handlers.constEnd())
        OraError::raise(call.procName, QStringLiteral("MSG_NOPROC"),
                        QStringLiteral("Unknown procedure %1").arg(call.procName.left(128)));
    ProcedureContext context(call, database);
    return (*it)(context);
}

} // namespace vrn::appserver
