// The menu bar built from a granted menu of 10,000 and of 100,000 rows: the
// building step of CreateMainMenu over a client dataset filled in memory,
// with the teardown of the menus it replaces, against making the same menu
// tree of plain actions after deleting the old one, in the same run.
#include "Median.h"
#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "DataSet.h"
#include "NameValueList.h"
#include "UICommon.h"
#include "UMain.h"
#include "UMainMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// Each row count gives this many timed samples of each action, and an odd number makes the median
// one of the measured values. The untimed pass before the rounds comes on top.
constexpr int rounds = 5;

// The services the building step asks for: the captions of the bookmark and
// recent submenus.
class TMenuCommon : public ICommon
{
public:
    // The key comes back as its own caption, so entries that ask for text get a non-empty one
    // without any lookup.
    QString GetText(const QString &key) override { return key; }
    QString GetSysParam(const QString &) override { return {}; }
    void SetSysParam(const QString &, const QString &) override {}
    QString GetInitialLayout(const QString &, const QString &) override { return {}; }
    void RegisterModuleForm(const QString &) override {}
    void ReleaseModuleForm(const QString &) override {}
    QVariant ShowLookup(QWidget *, const QString &, const QString &, const QString &, int, const QString &, int,
                        int, int, int) override
    {
        return {};
    }
    int ShowMsg(const QString &, int, const QString &) override { return 1; }
    std::unique_ptr<IWaitGuard> BeginWait() override { return nullptr; }
    QString DataSetToText(vrn::DataSet *, int, const QString &, bool) override { return {}; }
    QString OpenProcToDataSet(vrn::ClientDataSet *, const QString &, const QString &) override { return {}; }
    QString RunProc(const QString &, const QString &) override { return {}; }
    QString FetchFile(const QString &, const QString &, int) override { return {}; }
    void RunProcEx(int, const QString &, const QString &, QString &, int) override {}
    void PrepareControls(QWidget *, bool, bool) override {}
    void PassModuleParam(void *, qint32, const QString &, bool) override {}
    void ExportGridToExcel(vrn::DataGrid *, int, int) override {}
    void ExportPivotToExcel(vrn::PivotGrid *) override {}
    void ColumnHeaderClick(vrn::GridColumn *) override {}
    QWidget *GetSearchControl(QWidget *) override { return nullptr; }
    void BeforeCommand() override {}
    // The pointer leads to a member, so it is valid only as long as this object lives.
    vrn::NameValueList *Params() override { return &m_params; }
    void LoadGlyph(QPixmap *, int) override {}
    QString StreamToText(QIODevice *) override { return {}; }
    void TextToStream(const QString &, QIODevice *) override {}
    void PrintControl(QWidget *, const QString &, int) override {}

private:
    vrn::NameValueList m_params;
};

// A menu of that many rows in display order: a top-level folder every 100
// rows, a folder below it every 11, a separator in each of those, programs
// in between.
vrn::DataSet MenuRows(int count)
{
    // BaselineOnce reads these columns by position (1 caption, 2 level, 3 folder mark), so a
    // change of order here must be made there too.
    QList<vrn::FieldDef> fields{{QStringLiteral("PGMID"), vrn::FieldType::String},
                                {QStringLiteral("PGMNM"), vrn::FieldType::String},
                                {QStringLiteral("MENULEVEL"), vrn::FieldType::Integer},
                                {QStringLiteral("MENUYN"), vrn::FieldType::String},
                                {QStringLiteral("USEYN"), vrn::FieldType::String}};
    QList<vrn::DataRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The number is padded to six digits, so row 123 becomes PG000123 and the ids stay
        // distinct and of equal length for both row counts.
        const QString id = QStringLiteral("PG%1").arg(i, 6, 10, QLatin1Char('0'));
        // A block of 100 rows is one top-level folder and nine groups of 11. Row 112 has inBlock
        // 12, and (12 - 1) % 11 is 0, so it opens a level 1 folder. Row 118 gives 17 % 11 = 6, a
        // separator. Each group is thus one folder, one separator and nine programs, which makes
        // 81 programs in a block.
        const int inBlock = i % 100;
        if (inBlock == 0)
            rows.append({id, QStringLiteral("업무 %1").arg(i / 100), 0, QStringLiteral("Y"), QStringLiteral("Y")});
        else if ((inBlock - 1) % 11 == 0)
            rows.append({id, QStringLiteral("폴더 %1").arg(i), 1, QStringLiteral("Y"), QStringLiteral("Y")});
        else if ((inBlock - 1) % 11 == 6)
            rows.append({id, QStringLiteral("-"), 2, QStringLiteral("Y"), QStringLiteral("Y")});
        else
            rows.append({id, QStringLiteral("프로그램 %1").arg(i), 2, QStringLiteral("N"), QStringLiteral("Y")});
    }
    return vrn::DataSet(fields, rows);
}

// The same tree as plain actions and menus in a bar that stays, the menus of
// the round before deleted first, as a rebuild must.
double BaselineOnce(QMenuBar &bar, const vrn::DataSet &rows)
{
    QElapsedTimer clock;
    clock.start();
    const QList<QAction *> old = bar.actions();
    bar.clear();
    for (QAction *entry : old)
        delete entry->menu();
    std::array<QMenu *, 10> parents{};
    for (const vrn::DataRow &row : rows.rows()) {
        const int level = row.at(2).toInt();
        const QString caption = row.at(1).toString();
        const bool folder = row.at(3).toString() == u"Y";
        if (folder && caption == u"-") {
            parents[size_t(level)]->addSeparator();
        } else if (folder) {
            QMenu *menu = level == 0 ? bar.addMenu(caption) : parents[size_t(level)]->addMenu(caption);
            parents[size_t(level + 1)] = menu;
        } else {
            parents[size_t(level)]->addAction(caption);
        }
    }
    // The new menus' polish requests are delivered, as the event loop would.
    QCoreApplication::sendPostedEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The build and the teardown of the entries of the build before: the shell
// defers their deletion until no click is being handled, so the deferred
// deletes run here as the event loop would run them.
double BuildOnce(TFMain &main, const vrn::DataSet &recent)
{
    QElapsedTimer clock;
    clock.start();
    main.MainMenu()->BuildMenuBar(*main.CDSMenu, vrn::DataSet(), recent);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return double(clock.nsecsElapsed()) / 1e6;
}

int run()
{
    QTemporaryDir drive;
    qputenv("VRN_DRIVE_C", drive.path().toLocal8Bit());
    const TAppPaths paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
    TFMain main(paths, QStringLiteral("VRN_POS"));
    main.Common = new TMenuCommon;
    const vrn::DataSet recent({{QStringLiteral("PGMID"), vrn::FieldType::String},
                               {QStringLiteral("PGMNM"), vrn::FieldType::String}},
                              {});

    QMenuBar bar;
    std::printf("Menu bar from the granted menu with the old one's teardown, median of %d rounds each, "
                "alternating\n",
                rounds);
    double perRow10k = 0;
    for (const int count : {10000, 100000}) {
        const vrn::DataSet rows = MenuRows(count);
        main.CDSMenu->loadFrom(rows);
        BuildOnce(main, recent);
        BaselineOnce(bar, rows);
        const qsizetype widgetsBefore = QApplication::allWidgets().size();
        std::vector<double> builds;
        std::vector<double> baselines;
        for (int i = 0; i < rounds; ++i) {
            builds.push_back(BuildOnce(main, recent));
            baselines.push_back(BaselineOnce(bar, rows));
        }
        // Each round replaces the menus of the one before: the count of live
        // widgets stays where the first round left it.
        std::printf("%6d rows: live widgets %lld after the first round, %lld after %d more\n", count,
                    qlonglong(widgetsBefore), qlonglong(QApplication::allWidgets().size()), rounds);
        const double buildMs = Median(builds);
        const double baselineMs = Median(baselines);
        std::printf("%6d rows: build %9.2f ms   plain actions %9.2f ms   ratio %5.2f\n", count, buildMs, baselineMs,
                    buildMs / baselineMs);
        if (count == 10000)
            perRow10k = buildMs;
        else
            std::printf("100000 rows against 10000 rows: %5.2f times  (target < 10; 10000 rows target < 50 ms)\n",
                        buildMs / perRow10k);
    }
    main.MainMenu()->BuildMenuBar(vrn::DataSet(), vrn::DataSet(), recent);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads the platform when the application object is made, so the default must be set before
    // that. A platform chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vrn::Application app(argc, argv);
    return run();
}
