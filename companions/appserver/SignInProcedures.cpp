/*
 * Answers the calls made around a sign-in: each handler reads its parameters from the context,
 * runs one SELECT and returns the rows as a table. The user check goes further: it verifies the
 * password against the stored hash, reports to the context how the credentials fared, and names
 * the signed-in user in the result only when nothing else stands in the way. Two registered names
 * share that check and differ by a Variant fixed at registration. The handlers keep no state
 * between calls.
 */
#include "SignInProcedures.h"

#include "Database.h"
#include "PasswordHash.h"
#include "ProcedureRegistry.h"

#include <QDate>
#include <QSqlQuery>

namespace vrn::appserver {

namespace {

// Pos adds the login date columns and completes a sign-in only for today's date; Erp does neither.
enum class Variant { Pos, Erp };

ProcedureResult tableResult(Table table)
{
    ProcedureResult r;
    r.table = std::move(table);
    return r;
}

ProcedureResult helpCompCd(ProcedureContext &ctx)
{
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT COMPCD, COMPNM FROM VRN_COMPANY WHERE USEYN = 'Y' ORDER BY COMPCD"));
    // Passing *q picks the fromQuery() that reads the rows at once, so the scope can finish the
    // statement on return.
    return tableResult(Table::fromQuery(*q));
}

// Failed credentials give a table with columns but no row. Right ones give the user's row even
// when the sign-in is not complete (CHGPASSYN is "Y", or a Pos date other than today's);
// signedInUser is then left unset.
ProcedureResult userCheck(ProcedureContext &ctx, Variant variant)
{
    const QString compCd = ctx.requiredParam(QStringLiteral("P_COMPCD"));
    const QString userId = ctx.requiredParam(QStringLiteral("P_USERID")).toUpper();
    const QString password = ctx.requiredParam(QStringLiteral("P_PASSWD"));
    const QString userGb = ctx.param(QStringLiteral("P_USERGB"));

    Table table;
    // These nine names follow the order of the SELECT below, because the row is filled by
    // position. A new column also moves the loop bound and the indexes 4, 8 and 9.
    for (const char *name : {"COMPCD", "COMPNM", "USERID", "USERNM", "USERGB", "SHOPCD", "ORGANNM", "RFIDYN", "CHGPASSYN"})
        table.addColumn(QLatin1String(name));
    if (variant == Variant::Pos) {
        table.addColumn(QStringLiteral("LOGINDT"));
        table.addColumn(QStringLiteral("LOGINYN"));
    }

    QVariantList row;
    QString storedHash;
    QString chgPassYn;
    QString rowUserGb;
    {
        // The inner block finishes the statement before the password work starts, so no read
        // snapshot is held meanwhile.
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT C.COMPCD, C.COMPNM, U.USERID, U.USERNM, U.USERGB, U.SHOPCD, U.ORGANNM, U.RFIDYN, U.CHGPASSYN, U.PWHASH"
            " FROM VRN_USER U JOIN VRN_COMPANY C ON C.COMPCD = U.COMPCD"
            " WHERE U.COMPCD = ? AND U.USERID = ? AND U.USEYN = 'Y' AND C.USEYN = 'Y'"),
            {compCd, userId});
        if (q->next()) {
            for (int i = 0; i < 9; ++i)
                row.append(q->value(i).toString());
            rowUserGb = q->value(4).toString();
            chgPassYn = q->value(8).toString();
            storedHash = q->value(9).toString();
        }
    }

    ProcedureResult result;
    // An unknown user, a disabled user or company and an empty hash all end here, with the same
    // empty table as a wrong password.
    if (storedHash.isEmpty()) {
        PasswordHash::spendVerifyTime(password);
        ctx.reportCredentials(false);
        result.table = std::move(table);
        return result;
    }
    const bool passwordOk = PasswordHash::verify(password, storedHash);
    // A user of another kind signs in through the other variant only.
    if (!passwordOk || (!userGb.isEmpty() && userGb != rowUserGb)) {
        // A right password with another P_USERGB is reported as a failure too; an empty P_USERGB
        // accepts any kind.
        ctx.reportCredentials(false);
        result.table = std::move(table);
        return result;
    }
    // Reported before the checks below, so a pending password change or a wrong login date does
    // not count as failed credentials.
    ctx.reportCredentials(true);

    bool accepted = chgPassYn != QLatin1String("Y");
    if (variant == Variant::Pos) {
        const QString loginDt = ctx.param(QStringLiteral("P_LOGINDT"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Compared as text with the server's local date: yesterday's date, an empty one or another
        // format gives "N".
        const QString loginYn = loginDt == today ? QStringLiteral("Y") : QStringLiteral("N");
        row.append(loginDt);
        row.append(loginYn);
        accepted = accepted && loginYn != QLatin1String("N");
    }
    // addRow() throws unless the values match the columns: 9 for Erp, 9 + 2 = 11 for Pos.
    table.addRow(row);
    result.table = std::move(table);
    if (accepted) {
        result.signedInUser = row.at(2).toString();
        result.signedInCompCd = compCd;
    }
    return result;
}

ProcedureResult openCompEnv(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT CODENM, CONTENTS FROM VRN_COMPENV WHERE COMPCD = ? ORDER BY SORTNO, CODENM"), {compCd});
    return tableResult(Table::fromQuery(*q));
}

ProcedureResult openDownload(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    // The local variant sends no program kind: it gets the rows of every kind.
    const QString pgmGb = ctx.param(QStringLiteral("P_PGMGB"));
    // An empty kind makes the first test true and lets every row through; otherwise the rows of
    // that kind and those marked '*' match. The kind is bound twice, once for each placeholder.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT PGMID, VERSION, PGMPATH FROM VRN_DOWNLOAD"
        " WHERE COMPCD = ? AND USEYN = 'Y' AND (? = '' OR PGMGB = ? OR PGMGB = '*')"
        " ORDER BY SORTNO, PGMID"), {compCd, pgmGb, pgmGb});
    return tableResult(Table::fromQuery(*q));
}

ProcedureResult helpCommInfo(ProcedureContext &ctx)
{
    const QString codeGb = ctx.requiredParam(QStringLiteral("P_CODEGB"));
    QString langCd = ctx.param(QStringLiteral("P_LANGCD"));
    // The language comes from the parameter, else from the call, else it is "1".
    if (langCd.isEmpty())
        langCd = ctx.call().langCd.isEmpty() ? QStringLiteral("1") : ctx.call().langCd;
    const QString useYn = ctx.param(QStringLiteral("P_USEYN"));
    // Without P_USEYN the codes come back whatever their USEYN.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT CODE, CODENM FROM VRN_COMMINFO"
        " WHERE CODEGB = ? AND LANGCD = ? AND (? = '' OR USEYN = ?)"
        " ORDER BY SORTNO, CODE"), {codeGb, langCd, useYn, useYn});
    return tableResult(Table::fromQuery(*q));
}

} // namespace

void SignInProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), helpCompCd);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER"),
                 [](ProcedureContext &ctx) { return userCheck(ctx, Variant::Pos); });
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER"),
                 [](ProcedureContext &ctx) { return userCheck(ctx, Variant::Erp); });
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), openCompEnv);
    registry.add(QStringLiteral("PKG_FMAIN.PROC_OPEN_DOWNLOAD"), openDownload);
    registry.add(QStringLiteral("PROC_HELP_COMMINFO"), helpCommInfo);
}

} // namespace vrn::appserver
