#pragma once

#include "Table.h"

#include <NameValueList.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace vrn::appserver {

class Database;
class DiskReserve;

// What a procedure that checks a password found, for the throttling of
// guesses.
enum class CredentialCheck { NotMade, Accepted, Refused };

// What a procedure call arrives with: the caller's company, language and
// user, the procedure name as written and its parsed parameter string.
struct ProcedureCall
{
    QString compCd;
    QString langCd;
    QString userId;
    QString procName;
    NameValueList params;
    // Where a procedure that checks a password tells what it found; none
    // when the caller does not ask.
    CredentialCheck *credentialCheck = nullptr;
    // The room the server keeps free on its disk; none: no reserve.
    const DiskReserve *diskReserve = nullptr;
};

// What a procedure hands back: rows, output parameters, a value, and the
// user whose check succeeded (the caller then issues a session).
struct ProcedureResult
{
    std::optional<Table> table;
    NameValueList outParams;
    QVariant value;
    std::optional<QString> signedInUser;
    QString signedInCompCd;
};

// The signed-in user as the procedures see it.
struct CallUser
{
    QString userGb;
    // Empty for a user of the head office, who may work on every shop.
    QString shopCd;
};

// A running procedure's view of its call and its database.
class ProcedureContext
{
public:
    ProcedureContext(const ProcedureCall &call, Database &database);

    const ProcedureCall &call() const { return m_call; }
    Database &database() { return m_database; }

    // Value of a P_ parameter; empty when absent.
    QString param(const QString &name) const;
    // Value of a P_ parameter that must be given; raises MSG_PARAM otherwise.
    QString requiredParam(const QString &name) const;
    // Tells the caller whether the user and password given were right.
    void reportCredentials(bool accepted) const;
    // Raises the procedure's own refusal in the database's error form.
    [[noreturn]] void refuse(const QString &key, const QString &explanation) const;
    // For a call that adds content: refuses with MSG_DISKFULL while the disk
    // has less than the server's reserve free, which deletes and sign-ins
    // keep for themselves.
    void requireDiskRoom() const;

    // P_COMPCD, which must be the call's company (MSG_ACCESS otherwise).
    QString callCompany() const;
    // A required parameter naming a user, in upper case; it must be the
    // call's user (MSG_ACCESS otherwise): the session vouches for no one else.
    QString callUserParam(const QString &name) const;
    // A required whole number of at most 15 digits, at least minimum
    // (MSG_PARAM otherwise).
    qint64 wholeNumberParam(const QString &name, qint64 minimum) const;
    // A required text of at most maxLength characters (MSG_PARAM otherwise).
    QString textParam(const QString &name, int maxLength) const;
    // The record of the call's user, when that user exists and is in use.
    std::optional<CallUser> callUser();
    // The shop a parameter names (empty when absent), which must be the call
    // user's own shop unless the user belongs to the head office
    // (MSG_ACCESS otherwise, or for an unknown user).
    QString callShopParam(const QString &name);

private:
    const ProcedureCall &m_call;
    Database &m_database;
};

} // namespace vrn::appserver
