#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace vrn {
class NameValueList;
}

// What the sign-in decides by application variant (TFMain::FAppNameIdx:
// 0 ERP, 1 POS, 9 local), kept apart from the windows.
namespace SignInRules {

inline constexpr int AppErp = 0;
inline constexpr int AppPos = 1;
inline constexpr int AppLocal = 9;

// "PKG_FMAIN.PROC_OPEN_POSUSER" for POS, "PKG_FMAIN.PROC_OPEN_ERPUSER" otherwise.
QString UserCheckProcedure(int appNameIdx);
// P_COMPCD, P_USERID, P_PASSWD; then P_USERGB "E" for ERP, or P_USERGB "P"
// and P_LOGINDT for POS; the local variant sends no user kind.
void FillUserCheckParams(vrn::NameValueList &params, int appNameIdx, const QString &compCD,
                         const QString &userID, const QString &password, const QString &loginDT);
// "P" (POS), "E" (ERP) or empty (local) for PGMGB and MENUGB.
QString ProgramKind(int appNameIdx);
// The main window's user caption: "ORGANNM (USERID)" for POS,
// "ORGANNM USERNM (USERID)" otherwise.
QString UserCaption(int appNameIdx, const QString &organNm, const QString &userNm,
                    const QString &userID);
// The main window's version caption: "Ver 1.00", or "Local Connect".
QString VersionCaption(int appNameIdx);
// An item of the company box: "COMPCD (COMPNM)".
QString CodeItemText(const QString &code, const QString &name);

// The top-left corner that centres a window of the size on the rectangle.
QPoint CentredOn(const QRect &on, QSize size);

} // namespace SignInRules
