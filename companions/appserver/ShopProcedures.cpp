/*
 * Answers the calls that list, save and delete the sales and the stock of a company's shops, and
 * the call that lists the shops. Each handler takes the company from the call and settles the shop
 * through callShop() or, for a write, writeShop(), before it touches the sales or stock rows.
 * Reads return a table, writes the value 1, and a call that may not go on ends in ctx.refuse().
 * registerAll() ties the handlers to their procedure names.
 */
#include "ShopProcedures.h"

#include "Database.h"
#include "ProcedureRegistry.h"
#include "StartUpProcedures.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include <limits>

namespace vrn::appserver {

namespace {

// Passed as the lower bound where a number may be negative; P_SAFEQTY and P_PRICE pass 0 in its
// place.
constexpr qint64 anyNumber = std::numeric_limits<qint64>::min();
constexpr int codeLength = 20;
constexpr int nameLength = 100;

// writeShop() hands these to the task check, so a handler that passes the wrong one is held to
// another program's permission.
constexpr char salesProgram[] = "PS02010";
constexpr char stockProgram[] = "PS05190";

enum class ShopUse { Read, Write };

// The shop a call works on. A shop's user works on that shop only, a user of
// the head office (without a shop) on every shop of the company. A read
// without P_SHOPCD covers every shop the user may see: empty for the head
// office.
QString callShop(ProcedureContext &ctx, const QString &compCd, ShopUse use)
{
    const std::optional<CallUser> user = ctx.callUser();
    // The user is dereferenced further down, so this code counts on refuse() not returning; the
    // other refusals here do the same.
    if (!user)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user is not known"));
    // A user of shop S1 gets S1 here and the head office gets the empty code, which the read
    // queries take as every shop. Neither is looked up in VRN_SHOP, so the sales and stock of a
    // shop no longer in use can still be read this way.
    if (use == ShopUse::Read && ctx.param(QStringLiteral("P_SHOPCD")).isEmpty())
        return user->shopCd;
    const QString shopCd = ctx.requiredParam(QStringLiteral("P_SHOPCD"));
    // Tested before the lookup, so that a shop's user gets the same refusal for another shop
    // whether it exists or not. The message takes only 20 characters of a code whose length
    // nothing has checked yet.
    if (!user->shopCd.isEmpty() && shopCd != user->shopCd)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user works for another shop than %1").arg(shopCd.left(codeLength)));
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT 1 FROM VRN_SHOP WHERE COMPCD = ? AND SHOPCD = ? AND USEYN = 'Y'"), {compCd, shopCd});
    if (!q->next())
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Unknown shop %1").arg(shopCd.left(codeLength)));
    return shopCd;
}

// The shop a write of the program works on. The shell hides what the task
// control does not allow, but the server does not take its word for it:
// while a task of the user's shop is pending, a write of another program is
// refused. Reads stay open.
QString writeShop(ProcedureContext &ctx, const QString &compCd, const char *pgmId)
{
    const QString shopCd = callShop(ctx, compCd, ShopUse::Write);
    // callShop() returns the shop written to, but the task check needs the user's own shop, which
    // is empty for the head office.
    const std::optional<CallUser> user = ctx.callUser();
    if (!user)
        ctx.refuse(QStringLiteral("MSG_ACCESS"), QStringLiteral("The call's user is not known"));
    if (!StartUpProcedures::taskAllows(ctx, compCd, user->shopCd, QLatin1String(pgmId))) {
        ctx.refuse(QStringLiteral("MSG_C35"),
                   QStringLiteral("A task of shop %1 is pending; program %2 may not write").arg(user->shopCd, QLatin1String(pgmId)));
    }
    return shopCd;
}

// A shop's business date is today's, as at the sign-in.
QString businessDate()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// No sale of another day than the business date is written or deleted.
void requireBusinessDate(const ProcedureContext &ctx, const QString &saleDt)
{
    // saveSale() calls this with the date sent. deleteSale() calls it only when nothing was
    // deleted, with the stored date, to give the right refusal.
    const QString today = businessDate();
    if (saleDt != today)
        ctx.refuse(QStringLiteral("MSG_BIZDATE"), QStringLiteral("The sale date %1 is not the business date %2").arg(saleDt, today));
}

// Refuses text that is no calendar date, such as 2023-02-30, and returns the text as sent. With
// the year first and a fixed width, string order is date order, which the range in openSales()
// needs: 2023-09-30 sorts before 2023-10-01.
QString dateParam(const ProcedureContext &ctx, const QString &name)
{
    const QString text = ctx.requiredParam(name);
    if (!QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter %1 is not a date (yyyy-MM-dd)").arg(name));
    return text;
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

ProcedureResult tableResult(Table table)
{
    ProcedureResult r;
    r.table = std::move(table);
    return r;
}

ProcedureResult done()
{
    ProcedureResult r;
    r.value = 1;
    return r;
}

ProcedureResult openSales(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString shopCd = callShop(ctx, compCd, ShopUse::Read);
    const QString fromDt = dateParam(ctx, QStringLiteral("P_FROMDT"));
    const QString toDt = dateParam(ctx, QStringLiteral("P_TODT"));

    // A receipt number is a shop's own: the rows of several shops tell
    // theirs apart by the shop.
    Table table;
    // The columns, the SELECT list and the values given to addRow() match by position, so a change
    // to one needs the same change in the other two.
    for (const char *name : {"SHOPCD", "SALEDT", "RECEIPTNO", "GOODSCD", "GOODSNM"})
        table.addColumn(QLatin1String(name));
    table.addColumn(QStringLiteral("QTY"), QStringLiteral("integer"));
    table.addColumn(QStringLiteral("AMOUNT"), QStringLiteral("integer"));
    // The shop is bound twice: once to switch the test off when it is empty, once to compare. Both
    // end dates are included, and a range with its dates reversed gives an empty table.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT SHOPCD, SALEDT, RECEIPTNO, GOODSCD, GOODSNM, QTY, AMOUNT FROM VRN_SALE"
        " WHERE COMPCD = ? AND (? = '' OR SHOPCD = ?) AND SALEDT >= ? AND SALEDT <= ?"
        " ORDER BY SALEDT DESC, RECEIPTNO DESC, SHOPCD"), {compCd, shopCd, shopCd, fromDt, toDt});
    while (q->next()) {
        table.addRow({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                      q->value(4).toString(), q->value(5).toLongLong(), q->value(6).toLongLong()});
    }
    return tableResult(std::move(table));
}

// The shops in use that the call's user may work on: the user's own, or
// every shop of the company for the head office.
ProcedureResult openShops(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString shopCd = callShop(ctx, compCd, ShopUse::Read);
    Table table;
    table.addColumn(QStringLiteral("SHOPCD"));
    table.addColumn(QStringLiteral("ORGANNM"));
    // A user whose own shop is no longer in use gets an empty list, since callShop() does not
    // check that when P_SHOPCD is left out.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT SHOPCD, ORGANNM FROM VRN_SHOP WHERE COMPCD = ? AND (? = '' OR SHOPCD = ?) AND USEYN = 'Y'"
        " ORDER BY SHOPCD"), {compCd, shopCd, shopCd});
    while (q->next())
        table.addRow({q->value(0).toString(), q->value(1).toString()});
    return tableResult(std::move(table));
}

// A receipt number holds a single line. The INSERT itself settles whether the number is free,
// rather than a query before it, so two calls saving the same number at once cannot slip between a
// check and the write.
ProcedureResult saveSale(ProcedureContext &ctx)
{
    ctx.requireDiskRoom();
    const QString compCd = ctx.callCompany();
    const QString updateId = ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    const QString shopCd = writeShop(ctx, compCd, salesProgram);
    const QString saleDt = dateParam(ctx, QStringLiteral("P_SALEDT"));
    requireBusinessDate(ctx, saleDt);
    const QString receiptNo = ctx.textParam(QStringLiteral("P_RECEIPTNO"), codeLength);
    const QString goodsCd = ctx.textParam(QStringLiteral("P_GOODSCD"), codeLength);
    // A return is a line of negative quantity; a line of none is no sale.
    const qint64 qty = ctx.wholeNumberParam(QStringLiteral("P_QTY"), anyNumber);
    if (qty == 0)
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_QTY must not be 0"));
    const qint64 amount = ctx.wholeNumberParam(QStringLiteral("P_AMOUNT"), anyNumber);
    const QString updateIp = ctx.param(QStringLiteral("P_UPDATEIP")).left(64);

    // The line keeps the name the goods had when they were sold.
    QString goodsNm;
    {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT GOODSNM FROM VRN_STOCK WHERE COMPCD = ? AND SHOPCD = ? AND GOODSCD = ?"), {compCd, shopCd, goodsCd});
        if (!q->next())
            ctx.refuse(QStringLiteral("MSG_NODATA"), QStringLiteral("Goods %1 are not kept in shop %2").arg(goodsCd, shopCd));
        goodsNm = q->value(0).toString();
    }
    // A receipt belongs to its sale date: saving its number with another
    // date is a new receipt under a number already given.
    int changed = 0;
    {
        // Receipt R1 saved today with quantity 2 and again with 3 leaves one row with 3. If R1
        // exists with yesterday's date, the WHERE of the update does not hold, the row stays as it
        // was and no row counts as changed.
        const StatementScope q = ctx.database().query(QStringLiteral(
            "INSERT INTO VRN_SALE (COMPCD, SHOPCD, RECEIPTNO, SALEDT, GOODSCD, GOODSNM, QTY, AMOUNT, UPDATEID, UPDATEIP, UPDATEDT)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (COMPCD, SHOPCD, RECEIPTNO) DO UPDATE SET GOODSCD = excluded.GOODSCD, GOODSNM = excluded.GOODSNM,"
            " QTY = excluded.QTY, AMOUNT = excluded.AMOUNT, UPDATEID = excluded.UPDATEID, UPDATEIP = excluded.UPDATEIP,"
            " UPDATEDT = excluded.UPDATEDT WHERE VRN_SALE.SALEDT = excluded.SALEDT"),
            {compCd, shopCd, receiptNo, saleDt, goodsCd, goodsNm, qty, amount, updateId, updateIp, now()});
        changed = q->numRowsAffected();
    }
    // A receipt of another date is what brings 0 here. The query serves the message alone; should
    // the row have gone in the meantime, the date in the message stays empty.
    if (changed == 0) {
        QString existingDt;
        {
            const StatementScope q = ctx.database().query(QStringLiteral(
                "SELECT SALEDT FROM VRN_SALE WHERE COMPCD = ? AND SHOPCD = ? AND RECEIPTNO = ?"), {compCd, shopCd, receiptNo});
            if (q->next())
                existingDt = q->value(0).toString();
        }
        ctx.refuse(QStringLiteral("MSG_DUP"),
                   QStringLiteral("Receipt %1 of shop %2 already exists on %3").arg(receiptNo, shopCd, existingDt));
    }
    return done();
}

ProcedureResult deleteSale(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    const QString shopCd = writeShop(ctx, compCd, salesProgram);
    const QString receiptNo = ctx.textParam(QStringLiteral("P_RECEIPTNO"), codeLength);
    int deleted = 0;
    {
        // The date stands in the condition itself, so no check has to come first and no other
        // day's receipt can be deleted.
        const StatementScope q = ctx.database().query(QStringLiteral(
            "DELETE FROM VRN_SALE WHERE COMPCD = ? AND SHOPCD = ? AND RECEIPTNO = ? AND SALEDT = ?"),
            {compCd, shopCd, receiptNo, businessDate()});
        deleted = q->numRowsAffected();
    }
    // The reason is looked up only now: a receipt of another day ends in MSG_BIZDATE inside
    // requireBusinessDate(), while a number without a row goes on to MSG_NODATA.
    if (deleted == 0) {
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT SALEDT FROM VRN_SALE WHERE COMPCD = ? AND SHOPCD = ? AND RECEIPTNO = ?"), {compCd, shopCd, receiptNo});
        if (q->next())
            requireBusinessDate(ctx, q->value(0).toString());
        ctx.refuse(QStringLiteral("MSG_NODATA"), QStringLiteral("Receipt %1 of shop %2 does not exist").arg(receiptNo, shopCd));
    }
    return done();
}

ProcedureResult openStock(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    const QString shopCd = callShop(ctx, compCd, ShopUse::Read);
    const QString goodsNm = ctx.param(QStringLiteral("P_GOODSNM"));
    // The name is optional, so its length is tested here. Empty text becomes the pattern %% and
    // puts no limit on the names listed.
    if (goodsNm.size() > nameLength)
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_GOODSNM is longer than %1 characters").arg(nameLength));

    Table table;
    table.addColumn(QStringLiteral("GOODSCD"));
    table.addColumn(QStringLiteral("GOODSNM"));
    for (const char *name : {"STOCKQTY", "SAFEQTY", "PRICE"})
        table.addColumn(QLatin1String(name), QStringLiteral("integer"));
    // Both sides of the LIKE are in capitals: UPPER() folds the column, containsPattern() the text
    // sought. The character after ESCAPE must stay the one that containsPattern() inserts.
    const StatementScope q = ctx.database().query(QStringLiteral(
        "SELECT GOODSCD, GOODSNM, STOCKQTY, SAFEQTY, PRICE FROM VRN_STOCK"
        " WHERE COMPCD = ? AND (? = '' OR SHOPCD = ?) AND UPPER(GOODSNM) LIKE ? ESCAPE '!'"
        " ORDER BY GOODSCD, SHOPCD"), {compCd, shopCd, shopCd, ShopProcedures::containsPattern(goodsNm)});
    while (q->next()) {
        table.addRow({q->value(0).toString(), q->value(1).toString(), q->value(2).toLongLong(), q->value(3).toLongLong(),
                      q->value(4).toLongLong()});
    }
    return tableResult(std::move(table));
}

ProcedureResult saveStock(ProcedureContext &ctx)
{
    ctx.requireDiskRoom();
    const QString compCd = ctx.callCompany();
    const QString updateId = ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    const QString shopCd = writeShop(ctx, compCd, stockProgram);
    const QString goodsCd = ctx.textParam(QStringLiteral("P_GOODSCD"), codeLength);
    const QString goodsNm = ctx.textParam(QStringLiteral("P_GOODSNM"), nameLength);
    // Stock runs below zero when sales are booked before the delivery.
    const qint64 stockQty = ctx.wholeNumberParam(QStringLiteral("P_STOCKQTY"), anyNumber);
    const qint64 safeQty = ctx.wholeNumberParam(QStringLiteral("P_SAFEQTY"), 0);
    const qint64 price = ctx.wholeNumberParam(QStringLiteral("P_PRICE"), 0);
    const QString updateIp = ctx.param(QStringLiteral("P_UPDATEIP")).left(64);

    {
        // Within a shop a name belongs to one goods code. The last condition leaves out the goods
        // being saved, so that saving G1 again under its own name is no duplicate; another shop
        // may use the same name.
        const StatementScope q = ctx.database().query(QStringLiteral(
            "SELECT GOODSCD FROM VRN_STOCK WHERE COMPCD = ? AND SHOPCD = ? AND GOODSNM = ? AND GOODSCD <> ?"),
            {compCd, shopCd, goodsNm, goodsCd});
        if (q->next()) {
            ctx.refuse(QStringLiteral("MSG_DUP"), QStringLiteral("The goods name %1 is already used by %2 in shop %3")
                                                      .arg(goodsNm, q->value(0).toString(), shopCd));
        }
    }
    // The quantity sent replaces the stored one and is not added to it: 5 in the row and 8 sent
    // leave 8.
    ctx.database().query(QStringLiteral(
        "INSERT INTO VRN_STOCK (COMPCD, SHOPCD, GOODSCD, GOODSNM, STOCKQTY, SAFEQTY, PRICE, UPDATEID, UPDATEIP, UPDATEDT)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (COMPCD, SHOPCD, GOODSCD) DO UPDATE SET GOODSNM = excluded.GOODSNM, STOCKQTY = excluded.STOCKQTY,"
        " SAFEQTY = excluded.SAFEQTY, PRICE = excluded.PRICE, UPDATEID = excluded.UPDATEID, UPDATEIP = excluded.UPDATEIP,"
        " UPDATEDT = excluded.UPDATEDT"),
        {compCd, shopCd, goodsCd, goodsNm, stockQty, safeQty, price, updateId, updateIp, now()});
    return done();
}

ProcedureResult deleteStock(ProcedureContext &ctx)
{
    const QString compCd = ctx.callCompany();
    ctx.callUserParam(QStringLiteral("P_UPDATEID"));
    const QString shopCd = writeShop(ctx, compCd, stockProgram);
    const QString goodsCd = ctx.textParam(QStringLiteral("P_GOODSCD"), codeLength);
    int deleted = 0;
    {
        // The sales stay, as each line has its own copy of the name. New sales of the goods are
        // refused by saveSale() until a stock row for them is saved again.
        const StatementScope q = ctx.database().query(QStringLiteral(
            "DELETE FROM VRN_STOCK WHERE COMPCD = ? AND SHOPCD = ? AND GOODSCD = ?"), {compCd, shopCd, goodsCd});
        deleted = q->numRowsAffected();
    }
    if (deleted == 0)
        ctx.refuse(QStringLiteral("MSG_NODATA"), QStringLiteral("Goods %1 of shop %2 do not exist").arg(goodsCd, shopCd));
    return done();
}

} // namespace

// Builds the LIKE pattern that finds the text anywhere in a name. Wildcards and the escape
// character itself get a ! in front, so that they match literally: 5%_a! becomes %5!%!_A!!%.
QString ShopProcedures::containsPattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern.append(u'%');
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'!')
            pattern.append(u'!');
        // Only a to z are turned into capitals; other letters pass unchanged.
        pattern.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - 'a' + 'A') : c);
    }
    pattern.append(u'%');
    return pattern;
}

// The number in a package name is that of the program its writes pass to writeShop(): PS02010 for
// the sales, PS05190 for the stock. A write added to a package has to keep to that pairing.
void ShopProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QStringLiteral("PKG_FPS02010.PROC_OPEN"), openSales);
    registry.add(QStringLiteral("PKG_FPS02010.PROC_SAVE"), saveSale);
    registry.add(QStringLiteral("PKG_FPS02010.PROC_DELETE"), deleteSale);
    registry.add(QStringLiteral("PKG_FPS02010.PROC_OPEN_SHOP"), openShops);
    registry.add(QStringLiteral("PKG_FPS05190.PROC_OPEN"), openStock);
    registry.add(QStringLiteral("PKG_FPS05190.PROC_SAVE"), saveStock);
    registry.add(QStringLiteral("PKG_FPS05190.PROC_DELETE"), deleteStock);
}

} // namespace vrn::appserver
