// The data grid's row index over 1,000,000 rows of 10 columns: sorting by one
// column against a bare std::sort, grouping by two against a bare ranking of
// each column's distinct values and a counting sort of the rows by them,
// filtering by a value against a bare pass, all in the same run; and the pivot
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
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

constexpr int rowCount = 1'000'000;
// An odd count, so that one slow or fast run is neither the median nor able to shift it.
constexpr int rounds = 3;

// The enumerators are used as cell indexes, as in rows.at(i).at(Qty), so their order has to match
// both the field list and the order of the cells appended in makeRows.
enum Column { Shop, Goods, Qty, Price, SaleDt, Memo, Code, Unit, Maker, UseYn };

vrn::DataSet makeRows()
{
    QStringList shops, goods, makers;
    // Padded to three digits: i = 7 gives "매장 007", the text the filter benchmark looks for.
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
    quint32 seed = 20240101;
    // A linear congruential generator that relies on unsigned wrap-around at 2^32. The low eight
    // bits are dropped because they repeat with short periods in such a generator, which leaves
    // values from 0 to 16,777,215. The fixed seed gives the same rows on each run.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < rowCount; ++i) {
        // A braced list is evaluated from left to right, so the calls of next() fall to the cells
        // in a fixed order. The C++ type of each cell matters too: the bare forms cast constData()
        // straight to int, QString or QDateTime, so Qty must stay an int here.
        rows.append({shops.at(int(next() % 40)), goods.at(int(next() % 5000)), int(next() % 100000),
                     double(next() % 1000000) / 100.0, start.addSecs(qint64(next() % 31'536'000)),
                     QString(), i, QStringLiteral("EA"), makers.at(int(next() % 200)),
                     next() % 2 ? QStringLiteral("Y") : QStringLiteral("N")});
    }
    return vrn::DataSet(fields, rows);
}

// Times each run of the work on its own and returns the median in milliseconds. Whatever the work
// builds is built again in each round, so setup inside the lambda is part of the figure.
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

void report(const char *what, double grid, double bare, double target)
{
    // The ratio is grid time over bare time: 30 ms against 10 ms prints 3.00x. The target is
    // printed beside it and does not change the exit code.
    std::printf("%-28s grid %9.1f ms  bare %9.1f ms  ratio %5.2fx (target <= %gx)\n", what, grid, bare,
                grid / bare, target);
}

} // namespace

int main()
{
    const vrn::DataSet data = makeRows();
    const QList<vrn::DataRow> &rows = data.rows();
    std::printf("%d rows x %d columns\n", data.recordCount(), data.fieldCount());
    // Takes something from the result of each measured body and is printed at the end, so the
    // compiler cannot drop the work as unused.
    size_t sink = 0;

    const double sortGrid = millisecondsOf([&] {
        vrn::GridRowIndex index(&data);
        index.setSortKeys({{Qty, Qt::AscendingOrder}});
        index.rebuild();
        sink += index.orderedRows().front();
    });
    const double sortBare = millisecondsOf([&] {
        // Row numbers are sorted and the rows stay where they are, so a swap moves one int.
        std::vector<int> order(rows.size());
        for (int i = 0; i < int(order.size()); ++i)
            order[size_t(i)] = i;
        // Reads the int inside the variant without a conversion. Rows of equal quantity end in no
        // particular order, as std::sort is not stable.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return *static_cast<const int *>(rows.at(a).at(Qty).constData())
                   < *static_cast<const int *>(rows.at(b).at(Qty).constData());
        });
        sink += order.front();
    });
    report("sort by one column", sortGrid, sortBare, 3);

    const double groupGrid = millisecondsOf([&] {
        vrn::GridRowIndex index(&data);
        index.setGroupColumns({Shop, UseYn});
        index.rebuild();
        sink += size_t(index.groupCount());
    });
    // What a competent hand-written grouping does: each column's distinct
    // texts are hashed once, only those are sorted with the grid's collation,
    // and the rows then go into buckets by their two ranks in one stable
    // counting pass.
    const double groupBare = millisecondsOf([&] {
        // Returns a reference into the cell, so no string is copied; it holds for columns whose
        // cells are QString, as Shop and UseYn are.
        const auto text = [&](int row, int column) -> const QString & {
            return *static_cast<const QString *>(rows.at(row).at(column).constData());
        };
        // Replaces each row's text by its rank and returns the number of ranks. Rows first get a
        // slot number in order of first sight, then the slots are sorted and turned into ranks.
        // For Y, N, Y the slots are 0, 1, 0, the sorted slots 1, 0, and the ranks 1, 0, 1, with 2
        // returned.
        const auto rankColumn = [&](int column, std::vector<quint32> &rank) {
            QHash<QString, quint32> seen;
            QStringList distinct;
            rank.resize(rows.size());
            for (int i = 0; i < int(rows.size()); ++i) {
                const QString &value = text(i, column);
                auto found = seen.constFind(value);
                if (found == seen.cend()) {
                    // The slot is the size of distinct before the append, which makes it the index
                    // of the value appended next.
                    found = seen.insert(value, quint32(distinct.size()));
                    distinct.append(value);
                }
                rank[size_t(i)] = found.value();
            }
            std::vector<quint32> byValue(size_t(distinct.size()));
            for (quint32 i = 0; i < quint32(byValue.size()); ++i)
                byValue[i] = i;
            const auto compare = [&](quint32 a, quint32 b) {
                return QString::compare(distinct.at(a), distinct.at(b), Qt::CaseInsensitive);
            };
            std::sort(byValue.begin(), byValue.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
            std::vector<quint32> rankOfSlot(byValue.size());
            quint32 next = 0;
            for (size_t i = 0; i < byValue.size(); ++i) {
                // The hash keeps texts apart that differ in case alone, but the collation calls
                // them equal, so they share a rank: a, A, b get 0, 0, 1.
                if (i > 0 && compare(byValue[i - 1], byValue[i]) != 0)
                    ++next;
                rankOfSlot[byValue[i]] = next;
            }
            for (quint32 &r : rank)
                r = rankOfSlot[r];
            // next is 0 both for no value and for one, so the empty case is told apart here.
            return byValue.empty() ? 0u : next + 1;
        };
        std::vector<quint32> shopRank, useYnRank;
        const quint32 shops = rankColumn(Shop, shopRank);
        const quint32 useYns = rankColumn(UseYn, useYnRank);
        const size_t count = size_t(rows.size());
        // One counter for each pair of ranks and one more in front. A pair's bucket is shopRank *
        // useYns + useYnRank: with 2 flags, shop 3 and flag 1 give bucket 7.
        std::vector<size_t> starts(size_t(shops) * useYns + 1);
        // Counted one place to the right, so that the running sum below leaves in starts[b] the
        // position where bucket b begins.
        for (size_t i = 0; i < count; ++i)
            ++starts[shopRank[i] * useYns + useYnRank[i] + 1];
        size_t groups = 0;
        for (size_t bucket = 1; bucket < starts.size(); ++bucket) {
            // Tested before the sum is added, while the entry is still the bucket's own count.
            // Counts of 2, 0 and 3 give 2 groups and starts of 0, 2, 2, 5.
            groups += starts[bucket] != 0;
            starts[bucket] += starts[bucket - 1];
        }
        std::vector<int> order(count);
        // Each row goes to its bucket's next free position. Rows are taken in ascending order, so
        // they keep that order within a group.
        for (size_t i = 0; i < count; ++i)
            order[starts[shopRank[i] * useYns + useYnRank[i]]++] = int(i);
        sink += groups + size_t(order.front());
    });
    report("group by two columns", groupGrid, groupBare, 1.5);

    const QString wanted = QStringLiteral("매장 007");
    const double filterGrid = millisecondsOf([&] {
        vrn::GridRowIndex index(&data);
        index.setFilter(Shop, {true, {wanted}, {}});
        index.rebuild();
        sink += index.orderedRows().size();
    });
    const double filterBare = millisecondsOf([&] {
        std::vector<int> passing;
        // Room for all rows at once, so push_back does not reallocate during the pass.
        passing.reserve(rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            if (*static_cast<const QString *>(rows.at(i).at(Shop).constData()) == wanted)
                passing.push_back(i);
        }
        sink += passing.size();
    });
    report("filter by a value", filterGrid, filterBare, 3);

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
            int month;
            // The map needs equality besides the hash, to tell apart keys that fall on the same
            // hash.
            bool operator==(const Key &other) const = default;
        };
        struct KeyHash
        {
            size_t operator()(const Key &k) const
            {
                // The multipliers keep the parts from cancelling: without the 31, equal texts in
                // shop and useYn would XOR to zero.
                return qHash(k.shop) ^ (qHash(k.useYn) * 31) ^ (size_t(k.month) * 1000003);
            }
        };
        std::unordered_map<Key, qint64, KeyHash> sums;
        const auto text = [&](int row, int column) -> const QString & {
            return *static_cast<const QString *>(rows.at(row).at(column).constData());
        };
        for (int i = 0; i < int(rows.size()); ++i) {
            const QDate date = static_cast<const QDateTime *>(rows.at(i).at(SaleDt).constData())->date();
            // Year and month become one number, so March 2024 is 2024 * 12 + 3 = 24291 and the
            // same month of two years stays apart. A key seen for the first time starts from a sum
            // of 0.
            sums[{text(i, Shop), text(i, UseYn), date.year() * 12 + date.month()}]
                += *static_cast<const int *>(rows.at(i).at(Qty).constData());
        }
        sink += sums.size();
    });
    report("pivot 2 rows x 1 column", pivotGrid, pivotBare, 3);

    std::printf("(checksum %zu)\n", sink);
    return 0;
}
