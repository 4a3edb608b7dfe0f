#pragma once

#include <QtGlobal>

class QDateTime;
class QString;

namespace vrn::appserver {

class ProcedureContext;
class ProcedureRegistry;

// The procedures of the main window's start-up: the connection log, the
// shop's task control and the permitted sale time.
class StartUpProcedures
{
public:
    // Seconds a limited shop's program still gets once its closing time has
    // passed, so that it ends at the shell's next check instead of running on.
    static constexpr quint32 closedGraceSeconds = 60;

    static void registerAll(ProcedureRegistry &registry);

    // Seconds from now until the closing time, at least 1; closedGraceSeconds
    // when it is not after now.
    static quint32 saleSecondsLeft(const QDateTime &now, const QDateTime &closing);

    // Whether the shop's task control leaves the program usable, by the
    // rules the shell applies to its menu: while a task is pending only the
    // first task's programs, those allowed in any case and the start
    // program. Always true without a shop.
    static bool taskAllows(ProcedureContext &ctx, const QString &compCd, const QString &shopCd, const QString &pgmId);
};

} // namespace vrn::appserver
