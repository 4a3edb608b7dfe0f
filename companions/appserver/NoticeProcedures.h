#pragma once

namespace vrn::appserver {

class ProcedureRegistry;

// The lists of the start program: the user's messages and alarms and the
// announcements for the user's shop.
class NoticeProcedures
{
public:
    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver
