// What a dataset costs per cell, and the shell's memory around a load of the
// daily sales table:
//
// 1. cells: the sales table's rows (10 columns: a number, a date, four
//    repeated texts, three whole numbers, a fraction) made in the process
//    as the server makes them, held as lists of QVariant (the form a row
//    takes as one value a cell) against the dataset filled with its typed
//    appends, resident growth of each in the same run; then the dataset with
//    10,000,000 rows, time and growth.
// 2. shell: the signed-in shell opens "PKG_FPS05165.PROC_OPEN_BIGSALE" with
//    OpenProcToDataSet into a client dataset shown in a data grid, as the
//    module does; resident memory after the load and the peak during it
//    (VmHWM, reset before each call), then the same open again into the
//    same dataset, then P_ROWS=10,000,000.
//
// Each part runs in a process of its own, so that one leaves the other's
// heap alone.
#include "AppServerProcess.h"
#include "ShellSession.h"
#include "UICommon.h"
#include "UMain.h"

#include <ClientDataSet.h>
#include <DataGrid.h>
#include <DataSet.h>
#include <Exception.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>

#include <malloc.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int fieldCount = 10;

long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        throw vrn::Exception(QStringLiteral("cannot reset the peak resident figure"));
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

// The rows of the sales table, made the way the server makes them: texts and
// dates from small pools, numbers from a mix of the row number.
class SaleRows
{
public:
    SaleRows()
    {
        const char *categories[] = {"음료", "과자", "유제품", "라면", "생활용품", "냉동식품",
                                    "주류", "문구", "과일", "채소", "빵", "커피"};
        for (int i = 1; i <= 8; ++i)
            m_shops.append(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        for (int i = 0; i < 1000; ++i) {
            const QString category = QString::fromUtf8(categories[i % 12]);
            m_codes.append(QStringLiteral("G%1").arg(i + 1, 5, 10, QLatin1Char('0')));
            m_names.append(QStringLiteral("%1 %2").arg(category).arg(i + 1, 4, 10, QLatin1Char('0')));
            m_categories.append(category);
        }
        for (int i = 0; i < 365; ++i)
            m_days.append(QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0)));
    }

    static QList<vrn::FieldDef> fields()
    {
        using vrn::FieldType;
        return {{"ROWNO", FieldType::Integer},   {"SALEDT", FieldType::DateTime}, {"SHOPCD", FieldType::String},
                {"CATEGORY", FieldType::String}, {"GOODSCD", FieldType::String},  {"GOODSNM", FieldType::String},
                {"QTY", FieldType::Integer},     {"PRICE", FieldType::Integer},   {"AMOUNT", FieldType::Integer},
                {"DCRATE", FieldType::Float}};
    }

    vrn::DataRow row(qint64 i) const
    {
        const Parts p = parts(i);
        return {i + 1, m_days.at(p.day), m_shops.at(p.shop), m_categories.at(p.goods), m_codes.at(p.goods),
                m_names.at(p.goods), p.qty, p.price, p.qty * p.price, p.rate};
    }

    void append(vrn::DataSet &data, qint64 i) const
    {
        const Parts p = parts(i);
        data.appendRow();
        data.appendInteger(0, i + 1);
        data.appendDateTime(1, m_days.at(p.day));
        data.appendText(2, m_shops.at(p.shop));
        data.appendText(3, m_categories.at(p.goods));
        data.appendText(4, m_codes.at(p.goods));
        data.appendText(5, m_names.at(p.goods));
        data.appendInteger(6, p.qty);
        data.appendInteger(7, p.price);
        data.appendInteger(8, p.qty * p.price);
        data.appendFloat(9, p.rate);
    }

private:
    struct Parts
    {
        int goods, day, shop;
        qint64 qty, price;
        double rate;
    };

    static Parts parts(qint64 i)
    {
        quint64 h = quint64(i) + 0x9e3779b97f4a7c15ULL;
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
        h ^= h >> 31;
        const int goods = int(h % 1000);
        return {goods, int((h >> 20) % 365), int((h >> 32) % 8), qint64((h >> 12) % 20) + 1,
                500 + qint64(goods * 7919 % 496) * 100, double((h >> 40) % 31) / 100.0};
    }

    QStringList m_shops, m_codes, m_names, m_categories;
    QList<QDateTime> m_days;
};

// Resident growth in KiB and seconds of making something and holding it.
template<typename Make>
std::pair<long, double> growthOf(Make make)
{
    malloc_trim(0);
    const long before = statusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    auto held = make();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const long grown = statusKiB("VmRSS:") - before;
    return {grown, seconds};
}

void benchCells()
{
    const SaleRows sales;
    constexpr int rows = 1'000'000;
    const auto [variantKiB, variantS] = growthOf([&] {
        QList<vrn::DataRow> held;
        held.reserve(rows);
        for (int i = 0; i < rows; ++i)
            held.append(sales.row(i));
        return held;
    });
    const auto [typedKiB, typedS] = growthOf([&] {
        vrn::DataSet data(SaleRows::fields());
        data.reserveRows(rows);
        for (int i = 0; i < rows; ++i)
            sales.append(data, i);
        return data;
    });
    const double cells = double(rows) * fieldCount;
    std::printf("Memory per cell, %d rows x %d columns of the sales table, resident growth\n", rows, fieldCount);
    std::printf("%-46s %8.1f MiB %6.1f bytes/cell %6.2f s\n", "rows as lists of QVariant", mib(variantKiB),
                variantKiB * 1024.0 / cells, variantS);
    std::printf("%-46s %8.1f MiB %6.1f bytes/cell %6.2f s   ratio %5.3f (dataset / QVariant rows)\n",
                "dataset, typed appends", mib(typedKiB), typedKiB * 1024.0 / cells, typedS,
                double(typedKiB) / double(variantKiB));

    constexpr qint64 many = 10'000'000;
    const auto [manyKiB, manyS] = growthOf([&] {
        vrn::DataSet data(SaleRows::fields());
        data.reserveRows(int(many));
        for (qint64 i = 0; i < many; ++i)
            sales.append(data, i);
        return data;
    });
    std::printf("%-46s %8.1f MiB %6.1f bytes/cell %6.2f s\n", "dataset, 10,000,000 rows, typed appends",
                mib(manyKiB), manyKiB * 1024.0 / (double(many) * fieldCount), manyS);
}

void benchShell()
{
    vrn::test::AppServerProcess server;
    if (!server.start())
        throw vrn::Exception(QStringLiteral("cannot start vrn-appserver: %1").arg(server.errorString()));
    TShellSession session(QStringLiteral("VRN_POS"));
    TFMain *main = session.SignIn(server, QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();
    const QString procName = QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE");

    vrn::ClientDataSet rows;
    vrn::DataGrid grid;
    grid.resize(1280, 800);
    grid.show();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const long start = statusKiB("VmRSS:");
    std::printf("Shell signed in, a data grid shown: resident %.1f MiB\n", mib(start));
    // The targets are those of a million rows; ten million have none.
    const auto open = [&](const char *what, int count) {
        // A plain dataset tells no view that the call empties it first.
        grid.setDataSet(nullptr);
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        main->Common->OpenProcToDataSet(&rows, procName, QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(count));
        grid.setDataSet(&rows);
        QCoreApplication::processEvents();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const long resident = statusKiB("VmRSS:");
        const long peak = statusKiB("VmHWM:");
        const bool targeted = count == 1'000'000;
        std::printf("%-22s %8d rows %5.2f s  resident %6.1f MiB%s  peak %6.1f MiB = %4.2fx of resident%s\n", what,
                    rows.recordCount(), seconds, mib(resident), targeted ? " (target <= 200)" : "", mib(peak),
                    double(peak) / double(resident), targeted ? " (target <= 1.3)" : "");
    };
    open("open 1,000,000 rows", 1'000'000);
    open("open again", 1'000'000);
    open("open again", 1'000'000);
    open("open 10,000,000 rows", 10'000'000);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QuietPlatformNotes();
    const QString part = app.arguments().value(1);
    try {
        if (part == QLatin1String("cells")) {
            benchCells();
        } else if (part == QLatin1String("shell")) {
            benchShell();
        } else {
            for (const char *each : {"cells", "shell"}) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                child.start(app.applicationFilePath(), {QLatin1String(each)});
                if (!child.waitForFinished(-1) || child.exitCode() != 0)
                    return 1;
                std::printf("\n");
            }
        }
    } catch (const vrn::Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
