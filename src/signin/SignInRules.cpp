/*
 * Maps the application variant index to what differs between variants: the check procedure, its
 * parameters, the program kind and the captions. The functions keep no state and are independent
 * of each other, so a new variant has to be considered in each place that branches on the index.
 */
#include "SignInRules.h"

#include "NameValueList.h"

namespace SignInRules {

QString UserCheckProcedure(int appNameIdx)
{
    // An index that is neither POS nor ERP also gets the ERP procedure, although ProgramKind()
    // gives it an empty kind.
    return appNameIdx == AppPos ? QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER")
                                : QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER");
}

void FillUserCheckParams(vrn::NameValueList &params, int appNameIdx, const QString &compCD,
                         const QString &userID, const QString &password, const QString &loginDT)
{
    params.setValue(QStringLiteral("P_COMPCD"), compCD);
    params.setValue(QStringLiteral("P_USERID"), userID);
    params.setValue(QStringLiteral("P_PASSWD"), password);
    if (appNameIdx == AppErp) {
        params.setValue(QStringLiteral("P_USERGB"), QStringLiteral("E"));
    } else if (appNameIdx == AppPos) {
        params.setValue(QStringLiteral("P_USERGB"), QStringLiteral("P"));
        params.setValue(QStringLiteral("P_LOGINDT"), loginDT);
    }
}

QString ProgramKind(int appNameIdx)
{
    switch (appNameIdx) {
    case AppPos:
        return QStringLiteral("P");
    case AppErp:
        return QStringLiteral("E");
    default:
        return QString();
    }
}

QString UserCaption(int appNameIdx, const QString &organNm, const QString &userNm,
                    const QString &userID)
{
    if (appNameIdx == AppPos)
        return QStringLiteral("%1 (%2)").arg(organNm, userID);
    // One arg() call with all the strings replaces the markers in a single pass, so a name that
    // contains "%3" stays as it is.
    return QStringLiteral("%1 %2 (%3)").arg(organNm, userNm, userID);
}

QString VersionCaption(int appNameIdx)
{
    if (appNameIdx == AppErp || appNameIdx == AppPos)
        return QStringLiteral("Ver %1").arg(QStringLiteral("1.00"));
    return QStringLiteral("Local Connect");
}

QString CodeItemText(const QString &code, const QString &name)
{
    return code + QStringLiteral(" (") + name + u')';
}

QPoint CentredOn(const QRect &on, QSize size)
{
    // A 480 by 320 window on a 1920 by 1080 screen at (0, 0) lands at (720, 380). A window larger
    // than the rectangle gets a negative offset and overlaps it on both sides.
    return {on.x() + (on.width() - size.width()) / 2, on.y() + (on.height() - size.height()) / 2};
}

} // namespace SignInRules
