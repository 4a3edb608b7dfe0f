// Test business module: ExecuteParam records its arguments, which the test
// reads back through LastExecuteParam.
#include <QString>
#include <QVariant>

namespace {
// Lives as long as the module stays loaded.
QString lastCall;
}

extern "C" __attribute__((visibility("default"))) void ExecuteParam(QVariant *result, qint32 paramInt,
                                                                    const QString *paramStr, bool autoOpen)
{
    // For example 1|2024-05-01|auto|result; a null paramStr is recorded as (none).
    lastCall = QStringLiteral("%1|%2|%3|%4")
                   .arg(paramInt)
                   .arg(paramStr ? *paramStr : QStringLiteral("(none)"))
                   .arg(autoOpen ? QStringLiteral("auto") : QStringLiteral("manual"))
                   .arg(result ? QStringLiteral("result") : QStringLiteral("no result"));
    if (result)
        *result = lastCall;
}

extern "C" __attribute__((visibility("default"))) const QString *LastExecuteParam()
{
    // The address stays the same, so a caller reads the newest record through a pointer it got
    // earlier.
    return &lastCall;
}
