#pragma once

#include "vrnplatform_export.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace vrn {

// The one error type of the system: it carries the message text that the
// user is shown (or that a handler inspects, e.g. for "ORA-20001").
class VRNPLATFORM_EXPORT Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: ends the action where it is raised, and no error display
// shows it.
class VRNPLATFORM_EXPORT Abort : public Exception
{
public:
    Abort();
};

} // namespace vrn
