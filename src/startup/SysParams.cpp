/*
 * Writes a signed-in user's settings into a name=value list in three stages.
 * SetSignInAttemptParams supplies the three identifying values for the attempt, FillSignInParams
 * then rebuilds the list from the accepted user's record, and ApplyCompanyEnvironment lays the
 * company's rows on top. The functions keep no state of their own; a later write wins, so the
 * order of the calls decides which value remains.
 */
#include "SysParams.h"

#include "NameValueList.h"

void SetSignInAttemptParams(vrn::NameValueList &sysParams, const QString &compCD,
                            const QString &langCD, const QString &userID)
{
    sysParams.setValue(SysParamKey::COMPCD, compCD);
    sysParams.setValue(SysParamKey::LANGCD, langCD);
    sysParams.setValue(SysParamKey::USERID, userID);
}

void FillSignInParams(vrn::NameValueList &sysParams, const TNameValuePairs &userRecord,
                      const TSignInValues &values)
{
    // Clearing also drops what the attempt wrote, so COMPCD and LANGCD are written again below,
    // while USERID remains only if the record has that column.
    sysParams.clear();
    for (const auto &[column, value] : userRecord)
        sysParams.setValue(column, value);

    sysParams.setValue(SysParamKey::COMPCD, values.CompCD);
    sysParams.setValue(SysParamKey::LANGCD, values.LangCD);
    sysParams.setValue(SysParamKey::FONTNAME, values.FontName);
    sysParams.setValue(SysParamKey::FONTSIZE, QString::number(values.FontSize));
    if (!values.ProgramKind.isEmpty()) {
        sysParams.setValue(SysParamKey::PGMGB, values.ProgramKind);
        sysParams.setValue(SysParamKey::MENUGB, values.ProgramKind);
    }
    sysParams.setValue(SysParamKey::USERIP, values.UserIP);
    sysParams.setValue(SysParamKey::APPPATH, values.AppPath);
    sysParams.setValue(SysParamKey::LIBPATH, values.LibPath);
    sysParams.setValue(SysParamKey::SERVERHOST, values.ServerHost);
    sysParams.setValue(SysParamKey::SERVERPORT, values.ServerPort);
    sysParams.setValue(SysParamKey::CHILDFORMCOLOR, values.ChildFormColor);
    sysParams.setValue(SysParamKey::POPUPFORMCOLOR, values.PopupFormColor);
    sysParams.setValue(SysParamKey::HEADERCOLOR, values.HeaderColor);
}

void ApplyCompanyEnvironment(vrn::NameValueList &sysParams, const TNameValuePairs &environmentRows)
{
    for (const auto &[codeName, contents] : environmentRows)
        sysParams.setValue(codeName, contents);
}
