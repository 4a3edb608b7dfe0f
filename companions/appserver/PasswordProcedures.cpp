/*
 * Lets a user change the password by proving the current one. The procedure reads the stored hash,
 * checks the current password, reports the outcome to the context, tests the new password and only
 * then writes its hash. Each test relies on refuse leaving the procedure, so a refused call never
 * reaches the update.
 */
#include "PasswordProcedures.h"

#include "Database.h"
#include "PasswordHash.h"
#include "ProcedureRegistry.h"

#include <QDateTime>
#include <QSqlQuery>

namespace vrn::appserver {

namespace {

ProcedureResult savePassword(ProcedureContext &ctx)
{
    const QString compCd = ctx.requiredParam(QStringLiteral("P_COMPCD"));
    const QString userId = ctx.requiredParam(QStringLiteral("P_USERID")).toUpper();
    const QString current = ctx.requiredParam(QStringLiteral("P_CURRPWD"));
    const QString newPassword = ctx.requiredParam(QStringLiteral("P_NEWPWD"));
    const QString confirmation = ctx.requiredParam(QStringLiteral("P_NEWPWDCFM"));

    QString storedHash;
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT PWHASH FROM VRN_USER WHERE COMPCD = ? AND USERID = ? AND USEYN = 'Y'"), {compCd, userId});
        if (q->next())
            storedHash = q->value(0).toString();
    }
    // An unknown user gets the same answer as a wrong password.
    if (storedHash.isEmpty())
        PasswordHash::spendVerifyTime(current);
    // The empty test comes first so that verify is not run as well: an unknown user costs one
    // derivation, spent above, just as a wrong password does.
    if (storedHash.isEmpty() || !PasswordHash::verify(current, storedHash)) {
        // Has to precede refuse, which does not come back.
        ctx.reportCredentials(false);
        ctx.refuse(QStringLiteral("MSG_CURRPWD"), QStringLiteral("The current password is not correct"));
    }
    // The credentials count as correct from here on, even if the new password is refused below.
    ctx.reportCredentials(true);
    if (newPassword != confirmation)
        ctx.refuse(QStringLiteral("MSG_PWDCFM"), QStringLiteral("The new password and its confirmation differ"));
    if (newPassword == current)
        ctx.refuse(QStringLiteral("MSG_PWDSAME"), QStringLiteral("The new password must differ from the current one"));
    if (newPassword.size() < PasswordProcedures::minimumLength)
        ctx.refuse(QStringLiteral("MSG_PWDRULE"),
                   QStringLiteral("The new password must have at least %1 characters").arg(PasswordProcedures::minimumLength));

    // Without P_UPDATEID the change is recorded as made by the user.
    QString updateId = ctx.param(QStringLiteral("P_UPDATEID")).toUpper();
    if (updateId.isEmpty())
        updateId = userId;
    const QString updateIp = ctx.param(QStringLiteral("P_UPDATEIP")).left(64);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The new hash and the cleared CHGPASSYN go into one statement, so neither is stored without
    // the other.
    ctx.database().query(QStringLiteral(
        "UPDATE VRN_USER SET PWHASH = ?, CHGPASSYN = 'N', UPDATEID = ?, UPDATEIP = ?, UPDATEDT = ?"
        " WHERE COMPCD = ? AND USERID = ?"),
        {PasswordHash::create(newPassword), updateId.left(16), updateIp, now, compCd, userId});

    ProcedureResult result;
    result.value = 1;
    return result;
}

} // namespace

void PasswordProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FSY03120.PROC_SAVE"), savePassword);
}

} // namespace vrn::appserver
