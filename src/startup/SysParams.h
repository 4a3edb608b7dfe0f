#pragma once

#include "vrnstartup_export.h"

#include <QLatin1String>
#include <QList>
#include <QPair>
#include <QString>

namespace vrn {
class NameValueList;
}

// SysParamList is the main window's name=value list of the signed-in
// user's settings; these are the keys the shell itself writes or reads.
namespace SysParamKey {
inline constexpr QLatin1String COMPCD{"COMPCD"};
inline constexpr QLatin1String LANGCD{"LANGCD"};
inline constexpr QLatin1String USERID{"USERID"};
inline constexpr QLatin1String FONTNAME{"FONTNAME"};
inline constexpr QLatin1String FONTSIZE{"FONTSIZE"};
inline constexpr QLatin1String PGMGB{"PGMGB"};
inline constexpr QLatin1String MENUGB{"MENUGB"};
inline constexpr QLatin1String USERIP{"USERIP"};
inline constexpr QLatin1String APPPATH{"APPPATH"};
inline constexpr QLatin1String LIBPATH{"LIBPATH"};
inline constexpr QLatin1String SERVERHOST{"SERVERHOST"};
inline constexpr QLatin1String SERVERPORT{"SERVERPORT"};
inline constexpr QLatin1String CHILDFORMCOLOR{"CHILDFORMCOLOR"};
inline constexpr QLatin1String POPUPFORMCOLOR{"POPUPFORMCOLOR"};
inline constexpr QLatin1String HEADERCOLOR{"HEADERCOLOR"};
// Supplied by the server through the user record or the company environment.
inline constexpr QLatin1String USERNM{"USERNM"};
inline constexpr QLatin1String ORGANNM{"ORGANNM"};
inline constexpr QLatin1String CHGPASSYN{"CHGPASSYN"};
inline constexpr QLatin1String LOGINYN{"LOGINYN"};
inline constexpr QLatin1String USERGB{"USERGB"};
inline constexpr QLatin1String PASSWD{"PASSWD"};
inline constexpr QLatin1String SHOPCD{"SHOPCD"};
inline constexpr QLatin1String LOGINDT{"LOGINDT"};
inline constexpr QLatin1String COMPNM{"COMPNM"};
inline constexpr QLatin1String DOWNURL{"DOWNURL"};
inline constexpr QLatin1String REMOTEURL{"REMOTEURL"};
inline constexpr QLatin1String RFIDYN{"RFIDYN"};
} // namespace SysParamKey

// Column name and value pairs in their order: a user record, or the company
// environment rows as CODENM and CONTENTS.
using TNameValuePairs = QList<QPair<QString, QString>>;

// What the sign-in writes after the user record, in this order.
struct VRNSTARTUP_EXPORT TSignInValues
{
    QString CompCD;
    QString LangCD;
    QString FontName;
    int FontSize = 0;
    // "P" (POS) or "E" (ERP) for both PGMGB and MENUGB; empty in the local
    // variant, which writes neither.
    QString ProgramKind;
    QString UserIP;
    QString AppPath;
    QString LibPath;
    QString ServerHost;
    QString ServerPort;
    QString ChildFormColor = QStringLiteral("clWhite");
    QString PopupFormColor = QStringLiteral("clMedGray");
    QString HeaderColor;
};

// The start of a sign-in attempt: the values the user query carries.
VRNSTARTUP_EXPORT void SetSignInAttemptParams(vrn::NameValueList &sysParams, const QString &compCD,
                                              const QString &langCD, const QString &userID);

// After the user has been accepted: clears the list, writes every column of
// the user record (empty ones are therefore absent), then the sign-in's own
// values, which replace record columns of the same names.
VRNSTARTUP_EXPORT void FillSignInParams(vrn::NameValueList &sysParams,
                                        const TNameValuePairs &userRecord,
                                        const TSignInValues &values);

// Writes each company environment row (CODENM, CONTENTS), replacing any
// earlier entry of that name.
VRNSTARTUP_EXPORT void ApplyCompanyEnvironment(vrn::NameValueList &sysParams,
                                               const TNameValuePairs &environmentRows);
