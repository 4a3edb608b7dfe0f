/*
 * Turns the application title into a variant number, and that number into the host to connect to
 * by default.
 */
#include "UAppVariant.h"

#include "AppPaths.h"

#include <QtGlobal>

int AppNameIdxOf(const QString &title)
{
    // A title shorter than seven characters is compared whole and so ends up local; "vrn_pos 2" is
    // cut to "vrn_pos" and selects POS.
    const QStringView head = QStringView(title).left(7);
    if (head.compare(QLatin1String(kAppNameErp), Qt::CaseInsensitive) == 0)
        return kAppVariantERP;
    if (head.compare(QLatin1String(kAppName), Qt::CaseInsensitive) == 0)
        return kAppVariantPOS;
    return kAppVariantLocal;
}

QString DefaultServerHost(int appNameIdx)
{
    // A variable that holds only blanks counts as unset and gives the fallback.
    const auto setting = [](const char *name, const char *fallback) {
        const QString value = qEnvironmentVariable(name).trimmed();
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    switch (appNameIdx) {
    case kAppVariantERP:
        return setting("VRN_ERP_HOST", VRN_ERP_HOST_DEFAULT);
    case kAppVariantPOS:
        return setting("VRN_POS_HOST", VRN_POS_HOST_DEFAULT);
    default:
        return QStringLiteral("127.0.0.1");
    }
}
