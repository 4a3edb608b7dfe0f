#pragma once

#include "ProcedureContext.h"

#include <QHash>
#include <QString>

#include <functional>

namespace vrn::appserver {

// The stored procedures that the server knows, by name without regard to
// case.
class ProcedureRegistry
{
public:
    using Handler = std::function<ProcedureResult(ProcedureContext &)>;

    void add(const QString &name, Handler handler);
    bool contains(const QString &name) const;

    // Runs the named procedure; an unknown name raises MSG_NOPROC in the
    // database's error form.
    ProcedureResult run(const ProcedureCall &call, Database &database) const;

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace vrn::appserver
