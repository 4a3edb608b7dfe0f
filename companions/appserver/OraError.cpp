#include "OraError.h"

#include <Exception.h>

namespace vrn::appserver {

QString OraError::text(const QString &procName, const QString &key, const QString &explanation)
{
    // A name taken from the request is cut short so that an answer cannot be
    // made to grow with it.
    const QString where = procName.left(128).toUpper();
    return QStringLiteral("ORA-20001: [%1] %2\nORA-06512: at \"%3\", line 1").arg(key, explanation, where);
}

void OraError::raise(const QString &procName, const QString &key, const QString &explanation)
{
    throw Exception(text(procName, key, explanation));
}

bool OraError::isOraText(const QString &text)
{
    return text.startsWith(QLatin1String("ORA-"));
}

} // namespace vrn::appserver
