// The data grid's row index over 1,000,000 rows of 10 columns: sorting by one
// column, grouping by two and filtering by a value, each against a bare
// std::sort or a bare pass over the same keys in the same run; and the pivot
// grid's engine summing by two row fields and one column field against a bare
// std::unordered_map pass over the same keys. The bare forms read the cells
// in place, as well as code that knows their types can.
#include "Median.h"
#include "DataSet.h"
#include "GridRowIndex.h"
#include "PivotEngine.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

constexpr int rowCount = 1'000'000;
// With an odd count Median returns one measured run, not a mean of two.
constexpr int rounds = 3;

// The values index the cells of a row, so their order must match both the field list and the row
// literal in makeRows.
enum Column { Shop, Goods, Qty, Price, SaleDt, Memo, Code, Unit, Maker, UseYn };

vrn::DataSet makeRows()
{
    // The texts are built once and the rows share them, since copying a QString copies a reference
    // to its data and not the characters.
    QStringList shops, goods, makers;
    for (int i = 0; i < 40; ++i)
        shops.append(QStringLiteral("매장 %1").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 5000; ++i)
        goods.append(QStringLiteral("상품 %1").arg(i));
    for (int i = 0; i < 200; ++i)
        makers.append(QStringLiteral("maker%1").arg(i));
    const QList<vrn::FieldDef> fields{
        {QStringLiteral("SHOPNM"), vrn::FieldType::String}, {QStringLiteral("GOODSNM"), vrn::FieldType::String},
        {QStringLiteral("QTY"), vrn::FieldType::Integer},   {QStringLiteral("PRICE"), vrn::FieldType::Float},
        {QStringLiteral("SALEDT"), vrn::FieldType::DateTime}, {QStringLiteral("MEMO"), vrn::FieldType::String},
        {QStringLiteral("CODE"), vrn::FieldType::Integer},  {QStringLiteral("UNIT"), vrn::FieldType::String},
        {QStringLiteral("MAKER"), vrn::FieldType::String},  {QStringLiteral("USEYN"), vrn::FieldType::String}};
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    QList<vrn::DataRow> rows;
    rows.reserve(rowCount);
    // A fixed seed gives the same rows on each run, so figures from different runs describe the
    // same data.
    quint32 seed = 20240101;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after
        // short periods, so the shift drops eight of them. The first step gives 1444551424,
        // returned as 5642779, and modulo 40 that picks shop 19.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < rowCount; ++i) {
        // The braces evaluate from left to right, which fixes the draw each column gets. The bare
        // forms cast the cells' storage without a check, so quantity must stay an int, shop and
        // the Y/N flag a QString and the sale date a QDateTime.
        rows.append({shops.at(int(next() % 40)), goods.at(int(next() % 5000)), int(next() % 100000),
                     double(next() % 1000000) / 100.0, start.addSecs(qint64(next() % 31'536'000)),
                     QString(), i, QStringLiteral("EA"), makers.at(int(next() % 200)),
                     next() % 2 ? QStringLiteral("Y") : QStringLiteral("N")});
    }
    return vrn::DataSet(fields, rows);
}

// Runs the work three times and takes the median, so one slow run does not count: 9, 7 and 8 ms
// give 8.
double millisecondsOf(const std::function<void()> &work)
{
    std::vector<double> figures;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        figures.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Median(figures);
}

// The ratio is grid over bare, so 30 ms against 10 ms prints 3.00x. The target is printed for the
// reader; missing it does not change the exit code.
void report(const char *what, double grid, double bare)
{
    std::printf("%-28s grid %9.1f ms  bare %9.1f ms  ratio %5.2fx (target <= 3x)\n", what, grid, bare,
                grid / bare);
}

} // namespace

int main()
{
    const vrn::DataSet data = makeRows();
    const QList<vrn::DataRow> &rows = data.rows();
    std::printf("%d rows x %d columns\n", data.recordCount(), data.fieldCount());
    // Each measured block adds something from its result here and the sum is printed at the end,
    // so the compiler cannot drop the work as unused.
    size_t sink = 0;

    const double sortGrid = millisecondsOf([&] {
        // The index is created inside the block, so setting it up and freeing it count in each
        // round.
        vrn::GridRowIndex index(&data);
        index.setSortKeys({{Qty, Qt::AscendingOrder}});
        index.rebuild();
        sink += index.orderedRows().front();
    });
    const double sortBare = millisecondsOf([&] {
        // Row numbers are sorted and the rows stay in place, so a swap moves one int. Rows with
        // equal quantities end up in no particular order.
        std::vector<int> order(rows.size());
        for (int i = 0; i < int(order.size()); ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return *static_cast<const int *>(rows.at(a).at(Qty).constData())
                   < *static_cast<const int *>(rows.at(b).at(Qty).constData());
        });
        sink += order.front();
    });
    report("sort by one column", sortGrid, sortBare);

    const double groupGrid = millisecondsOf([&] {
        vrn::GridRowIndex index(&data);
        index.setGroupColumns({Shop, UseYn});
        index.rebuild();
        sink += size_t(index.groupCount());
    });
    const double groupBare = millisecondsOf([&] {
        std::vector<int> order(rows.size());
        for (int i = 0; i < int(order.size()); ++i)
            order[size_t(i)] = i;
        const auto text = [&](int row, int column) -> const QString & {
            return *static_cast<const QString *>(rows.at(row).at(column).constData());
        };
        // Shop decides first and the Y/N flag breaks ties, both without regard to case.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int shop = QString::compare(text(a, Shop), text(b, Shop), Qt::CaseInsensitive);
            if (shop != 0)
                return shop < 0;
            return QString::compare(text(a, UseYn), text(b, UseYn), Qt::CaseInsensitive) < 0;
        });
        size_t groups = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            // Sorting has put equal pairs side by side, so a group starts wherever either text
            // differs from the row before. The pairs (001, N), (001, N), (001, Y), (002, N) count
            // as three groups. With 40 shops and two flags there are at most 80.
            if (i == 0 || text(order[i], Shop) != text(order[i - 1], Shop)
                || text(order[i], UseYn) != text(order[i - 1], UseYn))
                ++groups;
        }
        sink += groups;
    });
    report("group by two columns", groupGrid, groupBare);

    const QString wanted = QStringLiteral("매장 007");
    const double filterGrid = millisecondsOf([&] {
        vrn::GridRowIndex index(&data);
        index.setFilter(Shop, {true, {wanted}, {}});
        index.rebuild();
        sink += index.orderedRows().size();
    });
    const double filterBare = millisecondsOf([&] {
        std::vector<int> passing;
        passing.reserve(rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            // An exact comparison that keeps the row numbers in their original order. One shop in
            // 40 matches, so about 25,000 rows are expected.
            if (*static_cast<const QString *>(rows.at(i).at(Shop).constData()) == wanted)
                passing.push_back(i);
        }
        sink += passing.size();
    });
    report("filter by a value", filterGrid, filterBare);

    const double pivotGrid = millisecondsOf([&] {
        vrn::PivotEngine engine(&data);
        engine.setRowFields({{Shop}, {UseYn}});
        engine.setColumnFields({{SaleDt, vrn::PivotInterval::Month}});
        engine.setDataFields({{Qty}});
        engine.rebuild();
        sink += size_t(engine.value(0, 0, 0).toLongLong());
    });
    const double pivotBare = millisecondsOf([&] {
        struct Key
        {
            QString shop;
            QString useYn;
            // Year times 12 plus month, so the same month of two years stays apart: January 2024
            // is 24289, January 2025 is 24301.
            int month;
            bool operator==(const Key &other) const = default;
        };
        struct KeyHash
        {
            size_t operator()(const Key &k) const
            {
                // Built from the same three members that the equality compares, so equal keys hash
                // alike. The multipliers keep the parts from entering the XOR on equal terms.
                return qHash(k.shop) ^ (qHash(k.useYn) * 31) ^ (size_t(k.month) * 1000003);
            }
        };
        // A new key starts at zero. The sums are 64-bit because a million quantities of up to
        // 99,999 could total about 100 billion, far beyond an int.
        std::unordered_map<Key, qint64, KeyHash> sums;
        const auto text = [&](int row, int column) -> const QString & {
            return *static_cast<const QString *>(rows.at(row).at(column).constData());
        };
        for (int i = 0; i < int(rows.size()); ++i) {
            const QDate date = static_cast<const QDateTime *>(rows.at(i).at(SaleDt).constData())->date();
            sums[{text(i, Shop), text(i, UseYn), date.year() * 12 + date.month()}]
                += *static_cast<const int *>(rows.at(i).at(Qty).constData());
        }
        sink += sums.size();
    });
    report("pivot 2 rows x 1 column", pivotGrid, pivotBare);

    std::printf("(checksum %zu)\n", sink);
    return 0;
}
