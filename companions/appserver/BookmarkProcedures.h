#pragma once

class QSqlDatabase;

namespace vrn::appserver {

class ProcedureRegistry;

// The user's bookmarks: folders at the top level and the programs in them
// or beside them, in the order of SEQNO. A user reads and writes only his
// own, and bookmarks only programs that his menu shows.
class BookmarkProcedures
{
public:
    static constexpr int nameLength = 100;
    static constexpr int maxRows = 1000;

    static void registerAll(ProcedureRegistry &registry);

    // Two folders and a program beside them for the demo users.
    static void seedDemo(QSqlDatabase &db);
};

} // namespace vrn::appserver
