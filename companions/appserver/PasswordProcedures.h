#pragma once

namespace vrn::appserver {

class ProcedureRegistry;

// The password change of the user administration (PKG_FSY03120).
class PasswordProcedures
{
public:
    static constexpr int minimumLength = 4;

    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver
