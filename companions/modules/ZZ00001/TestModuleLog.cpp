/*
 * Collects the call lines in one shared byte buffer, which callLog() creates at its first use.
 */
#include "TestModuleLog.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace vrn::modules {

namespace {

QByteArray &callLog()
{
    // A local static outlives each form, so a form's destructor can still log.
    static QByteArray log;
    return log;
}

} // namespace

void logCall(const QString &line)
{
    callLog().append(line.toUtf8()).append('\n');
}

void logCommand(const char *method, const QObject *sender)
{
    logCall(QLatin1String(method) + u' ' + (sender ? sender->objectName() : QStringLiteral("null")));
}

const char *callLogText()
{
    return callLog().constData();
}

void clearCallLog()
{
    callLog().clear();
}

} // namespace vrn::modules
