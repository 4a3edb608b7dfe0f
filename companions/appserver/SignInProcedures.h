#pragma once

namespace vrn::appserver {

class ProcedureRegistry;

// The procedures of the sign-in: company list, user checks, company
// environment, download list and the common code look-up.
class SignInProcedures
{
public:
    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver
