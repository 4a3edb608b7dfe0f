#pragma once

#include <QString>

#include <exception>

class ICommon;
class QObject;

namespace vrn {
class SqlConnection;
}

// The message's text, preceded by the Korean "cannot connect to the server"
// lines when it names a connection or socket failure. Such a failure also
// closes sqlConn so that the next call connects afresh; when that close
// fails, the text is the message alone. A null sqlConn has nothing to close.
QString ConnectionErrorText(const QString &message, vrn::SqlConnection *sqlConn);

// The application-wide handler of errors that escape a user interface event.
// With common services present a server error "ORA-20001 ... [KEY] rest" is
// shown through ShowMsg as the key's translation and the rest, cut before the
// database's "ORA-06512" call stack, with the whole message as detail;
// without them the text goes to a plain "Application Error" box.
void AppException(QObject *Sender, const std::exception &E, ICommon *common,
                  vrn::SqlConnection *sqlConn);
