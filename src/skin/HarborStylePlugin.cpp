/*
 * Gives the factory a new style for the skin's name, in any letter case, while registered,
 * otherwise null.
 */
#include "HarborStylePlugin.h"

#include "HarborStyle.h"

QStyle *HarborStylePlugin::create(const QString &key)
{
    if (!HarborStyle::IsRegistered() || key.compare(QLatin1String(HarborStyle::Name), Qt::CaseInsensitive) != 0)
        return nullptr;
    return new HarborStyle;
}
