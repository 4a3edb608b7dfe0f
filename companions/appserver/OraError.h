#pragma once

#include <QString>

namespace vrn::appserver {

// Errors in the database's own form, which the shell takes apart:
//   ORA-20001: [MSG_KEY] explanation
//   ORA-06512: at "PKG_FMAIN.PROC_OPEN_POSUSER", line 1
class OraError
{
public:
    static QString text(const QString &procName, const QString &key, const QString &explanation);
    // Throws vrn::Exception with text().
    [[noreturn]] static void raise(const QString &procName, const QString &key, const QString &explanation);
    // True for a text of that form, which may travel to the client as it is.
    static bool isOraText(const QString &text);
};

} // namespace vrn::appserver
