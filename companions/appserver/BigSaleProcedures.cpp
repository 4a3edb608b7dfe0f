/*
 * Makes up a sales table in which a row depends on its number alone. openBigSale takes the row
 * count from rowCount, sets up the columns and returns a streamed table, whose callback picks each
 * row's values from the shared pools by a mixed form of the row number. rowsAsked reads the same
 * parameter straight from a call, without running the procedure.
 */
#include "BigSaleProcedures.h"

#include "ProcedureRegistry.h"

#include <QDate>
#include <QStringList>

#include <array>

namespace vrn::appserver {

namespace {

const char *const procedureName = "PKG_FPS05165.PROC_OPEN_BIGSALE";
constexpr int shopCount = 8;
constexpr int goodsCount = 1000;
constexpr int dayCount = 365;

const std::array<const char *, 12> categories = {"음료", "과자", "유제품", "라면", "생활용품", "냉동식품",
                                                 "주류", "문구", "과일", "채소", "빵", "커피"};

// Every text a row can hold, made once: a row then shares them instead of
// making strings of its own.
struct Pools
{
    QStringList shops;
    QStringList goodsCodes;
    QStringList goodsNames;
    QStringList goodsCategories;
    QList<qint64> prices;
    QStringList days;

    Pools()
    {
        for (int i = 1; i <= shopCount; ++i)
            shops.append(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        for (int i = 0; i < goodsCount; ++i) {
            const QString category = QString::fromUtf8(categories[size_t(i) % categories.size()]);
            goodsCodes.append(QStringLiteral("G%1").arg(i + 1, 5, 10, QLatin1Char('0')));
            goodsNames.append(QStringLiteral("%1 %2").arg(category).arg(i + 1, 4, 10, QLatin1Char('0')));
            goodsCategories.append(category);
            // Prices run from 500 to 50,000 in steps of 100: for i = 1, 7919 % 496 is 479, which
            // gives 500 + 47,900 = 48,400.
            prices.append(500 + qint64(i * 7919 % 496) * 100);
        }
        const QDate first(2026, 1, 1);
        for (int i = 0; i < dayCount; ++i)
            days.append(first.addDays(i).toString(Qt::ISODate));
    }
};

const Pools &pools()
{
    // Built on the first call; the language makes that thread-safe for a local static, and
    // afterwards the lists are only read.
    static const Pools p;
    return p;
}

// A well mixed 64-bit value of the row number (splitmix64), so that a row
// depends on its number alone.
quint64 mix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

int rowCount(const ProcedureContext &ctx)
{
    if (ctx.param(QStringLiteral("P_ROWS")).isEmpty())
        return BigSaleProcedures::defaultRows;
    const qint64 rows = ctx.wholeNumberParam(QStringLiteral("P_ROWS"), 0);
    if (rows > BigSaleProcedures::maxRows)
        ctx.refuse(QStringLiteral("MSG_PARAM"), QStringLiteral("Parameter P_ROWS is above %1").arg(BigSaleProcedures::maxRows));
    // At most 10,000,000 here, so the narrowing to int loses nothing.
    return int(rows);
}

ProcedureResult openBigSale(ProcedureContext &ctx)
{
    // The result is dropped, since the rows do not depend on the company.
    ctx.callCompany();
    const int rows = rowCount(ctx);

    QList<Table::Column> columns;
    columns.append({QStringLiteral("ROWNO"), QStringLiteral("integer")});
    columns.append({QStringLiteral("SALEDT"), QStringLiteral("datetime")});
    for (const char *name : {"SHOPCD", "CATEGORY", "GOODSCD", "GOODSNM"})
        columns.append({QLatin1String(name), QStringLiteral("string")});
    for (const char *name : {"QTY", "PRICE", "AMOUNT"})
        columns.append({QLatin1String(name), QStringLiteral("integer")});
    columns.append({QStringLiteral("DCRATE"), QStringLiteral("float")});

    // Each row is made as it is written: the answer holds no table.
    ProcedureResult result;
    // The position lives in next inside the callback, so the rows come once and in order; with 0
    // rows the first call already ends the table.
    result.table = Table::streamed(columns, [rows, next = 0](QVariantList &row) mutable {
        if (next >= rows)
            return false;
        const Pools &p = pools();
        const int i = next++;
        const quint64 h = mix(quint64(i));
        // Different parts of one mixed value pick the goods, quantity, day, shop and discount, so
        // that these do not move in step. h is unsigned, so no remainder is negative: QTY is 1 to
        // 20 and DCRATE 0.00 to 0.30.
        const int goods = int(h % goodsCount);
        const qint64 qty = qint64((h >> 12) % 20) + 1;
        const qint64 price = p.prices.at(goods);
        // The cells are set by index: row must come in with ten places, and the order must match
        // the columns appended above.
        row[0] = qint64(i) + 1;
        row[1] = p.days.at(int((h >> 20) % dayCount));
        row[2] = p.shops.at(int((h >> 32) % shopCount));
        row[3] = p.goodsCategories.at(goods);
        row[4] = p.goodsCodes.at(goods);
        row[5] = p.goodsNames.at(goods);
        row[6] = qty;
        row[7] = price;
        row[8] = qty * price;
        row[9] = double((h >> 40) % 31) / 100.0;
        return true;
    });
    return result;
}

} // namespace

qint64 BigSaleProcedures::rowsAsked(const ProcedureCall &call)
{
    if (call.procName.compare(QLatin1String(procedureName), Qt::CaseInsensitive) != 0)
        return 0;
    const QString text = call.params.value(QStringLiteral("P_ROWS"));
    if (text.isEmpty())
        return defaultRows;
    // Text that is no number or does not fit 64 bits leaves ok false, so this count gives 0 where
    // the procedure itself would have to refuse.
    bool ok = false;
    const qint64 rows = text.toLongLong(&ok);
    return ok && rows > 0 && rows <= maxRows ? rows : 0;
}

void BigSaleProcedures::registerAll(ProcedureRegistry &registry)
{
    registry.add(QLatin1String(procedureName), openBigSale);
}

} // namespace vrn::appserver
