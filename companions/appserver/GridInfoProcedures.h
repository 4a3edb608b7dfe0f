#pragma once

#include <QtGlobal>

namespace vrn::appserver {

class ProcedureRegistry;

// The saved grid layouts of the child windows: per company, user, module
// form and grid, numbered by the server, with at most one default a grid.
// A user sees and changes only the layouts of his own.
class GridInfoProcedures
{
public:
    static constexpr int keyLength = 100;
    static constexpr int aliasLength = 100;
    // The layout text is the client's own and opaque to the server.
    static constexpr int contentLength = 1024 * 1024;
    // What one user may keep in all, so that one user cannot fill the
    // database: layouts, and characters of their texts (MSG_QUOTA beyond).
    static constexpr int maxLayoutsPerUser = 200;
    static constexpr qint64 maxContentPerUser = 16LL * 1024 * 1024;

    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver
