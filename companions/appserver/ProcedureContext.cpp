/*
 * Reads the parameters of one procedure call and checks them against the identity the call itself
 * carries. The checks start from param() and end in refuse(), which throws, so a value they return
 * has already passed and the handler needs no test of its own. Company and user are compared with
 * the call in memory, while the shop check first reads the user's row from the database.
 */
#include "ProcedureContext.h"

#include "Database.h"
#include "DiskReserve.h"
#include "OraError.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace vrn::appserver {

// Call and database are held by reference, so both must outlive the context.
ProcedureContext::ProcedureContext(const ProcedureCall &call, Database &database)
    : m_call(call)
    , m_database(database)
{
}

QString ProcedureContext::param(const QString &name) const
{
    return m_call.params.value(name);
}

QString ProcedureContext::requiredParam(const QString &name) const
{
    const QString v = param(name);
    if (v.isEmpty())
        refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is missing").arg(name));
    return v;
}

void ProcedureContext::reportCredentials(bool accepted) const
{
    if (m_call.credentialCheck)
        *m_call.credentialCheck = accepted ? CredentialCheck::Accepted : CredentialCheck::Refused;
}

void ProcedureContext::refuse(const QString &key, const QString &explanation) const
{
    OraError::raise(m_call.procName, key, explanation);
}

void ProcedureContext::requireDiskRoom() const
{
    if (m_call.diskReserve && !m_call.diskReserve->hasRoom())
        refuse(QStringLiteral("MSG_DISKFULL"),
               QStringLiteral("The server's disk is nearly full; nothing more can be saved until room is made"));
}

QString ProcedureContext::callCompany() const
{
    const QString compCd = requiredParam(QStringLiteral("P_COMPCD"));
    // Compared exactly, case included, unlike the user in callUserParam().
    if (compCd != m_call.compCd)
        refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("P_COMPCD names another company than the call"));
    return compCd;
}

QString ProcedureContext::callUserParam(const QString &name) const
{
    // Upper case is the form callUser() looks up too, so "kim" and "KIM" reach the same rows.
    const QString userId = requiredParam(name).toUpper();
    if (userId.compare(m_call.userId, Qt::CaseInsensitive) != 0)
        refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("%1 names another user than the call").arg(name));
    return userId;
}

qint64 ProcedureContext::wholeNumberParam(const QString &name, qint64 minimum) const
{
    // Fifteen digits always fit a qint64, so the conversion below cannot overflow and needs no
    // success flag. With minimum 1, "1.5" fails here, while "-5" passes and is refused by the
    // range check.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,15}$"));
    const QString text = requiredParam(name);
    if (!wholeNumber.match(text).hasMatch())
        refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is not a whole number of at most 15 digits").arg(name));
    const qint64 number = text.toLongLong();
    if (number < minimum)
        refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is below %2").arg(name).arg(minimum));
    return number;
}

QString ProcedureContext::textParam(const QString &name, int maxLength) const
{
    const QString text = requiredParam(name);
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > maxLength)
        refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is longer than %2 characters").arg(name).arg(maxLength));
    return text;
}

std::optional<CallUser> ProcedureContext::callUser()
{
    // Queried anew on each call, so a user taken out of use is noticed at the next check.
    const StatementScope q = m_database.query(QStringLiteral(
        "SELECT USERGB, SHOPCD FROM VRN_USER WHERE COMPCD = ? AND USERID = ? AND USEYN = 'Y'"),
        {m_call.compCd, m_call.userId.toUpper()});
    if (!q->next())
        return std::nullopt;
    return CallUser{q->value(0).toString(), q->value(1).toString()};
}

QString ProcedureContext::callShopParam(const QString &name)
{
    const std::optional<CallUser> user = callUser();
    if (!user)
        refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user is not known"));
    const QString shopCd = param(name);
    // A shop user must name the shop: for a user of "S1" an absent parameter is empty, differs
    // from "S1" and is refused. For a user without a shop, whatever was given is returned, even
    // empty.
    if (!user->shopCd.isEmpty() && shopCd != user->shopCd)
        refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("%1 names another shop than the call user's").arg(name));
    return shopCd;
}

} // namespace vrn::appserver
