#pragma once

#include <QString>

namespace vrn::appserver {

class Database;
class ProcedureRegistry;

// The lists of the start program (the user's messages and alarms and the
// announcements for the user's shop) and the same lists as the shell's
// background check asks for them, with READCNT and UPDATEDT.
class NoticeProcedures
{
public:
    static void registerAll(ProcedureRegistry &registry);

    // The kinds of addNotice, as the command line numbers them.
    enum class Kind { Message = 0, Alarm = 1, Announcement = 2 };

    // Writes one unread notice stamped now: a message or an alarm to the
    // user, an announcement for the user's shop (for every shop when the
    // user has none). Throws vrn::Exception for an unknown user, an empty
    // or too long title.
    static void addNotice(Database &database, const QString &compCd, const QString &userId, Kind kind,
                            const QString &title);
};

} // namespace vrn::appserver
