#pragma once

namespace vrn::appserver {

class ProcedureRegistry;

// The procedures of the main window's menu: the menu granted to the user
// and the user's recent programs.
class MenuProcedures
{
public:
    // The fifteen command buttons in the order of the menu columns: the menu
    // key names the caption column and, with "YN", the enabled column.
    struct CommandButton
    {
        const char *menuKey;
        const char *defaultCaption;
    };
    static const CommandButton commandButtons[15];

    // Levels below this are not listed: the shell's menu has slots for no more.
    static constexpr int maxMenuLevel = 8;

    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver
