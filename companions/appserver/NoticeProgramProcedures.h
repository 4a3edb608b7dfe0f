#pragma once

namespace vrn::appserver {

class ProcedureRegistry;

// The notice programs: the user's messages (SY03070) and alarms (SY03080),
// the board of the user's shop (SY03030) and the reader of announcements
// (SY03010), each with its list of a sending date range and the read mark
// its user sets on opening a notice.
class NoticeProgramProcedures
{
public:
    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver
