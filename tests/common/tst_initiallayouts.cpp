#include "CommonLibrary.h"

#include <UICommon.h>

#include <DataGrid.h>
#include <DataSet.h>
#include <NameValueList.h>
#include <PivotGrid.h>

#include <QBuffer>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using vrn::DataGrid;
using vrn::DataSet;
using vrn::FieldType;
using vrn::PivotGrid;

namespace {

constexpr char kFormKey[] = "PS02010.FPS02010";

// A module form as the loader has just made it: top-level, marked with its
// key, its grids at their design layout, one of them inside a panel.
struct TestForm
{
    explicit TestForm(DataSet *rows, const QString &key = QString::fromLatin1(kFormKey))
        : form(std::make_unique<QWidget>())
    {
        form->setObjectName(QStringLiteral("FPS02010"));
        form->setProperty("Hint", key);
        auto *panel = new QWidget(form.get());
        sales = new DataGrid(form.get());
        sales->setObjectName(QStringLiteral("GrdSales"));
        sales->setDataSet(rows);
        sales->setColumnWidth(1, 150);
        sales->setColumnVisible(2, false);
        stock = new DataGrid(panel);
        stock->setObjectName(QStringLiteral("GrdStock"));
        stock->setDataSet(rows);
        stock->moveColumn(2, 0);
        summary = new PivotGrid(panel);
        summary->setObjectName(QStringLiteral("PvtSummary"));
        summary->setDataSet(rows);
        summary->addRowField(QStringLiteral("GOODSNM"));
        summary->addDataField(QStringLiteral("QTY"));
    }

    std::unique_ptr<QWidget> form;
    DataGrid *sales;
    DataGrid *stock;
    PivotGrid *summary;
};

} // namespace

// The design layouts that Common.dll keeps of the grids of registered module
// forms, through the library as the shell loads it.
class TestInitialLayouts : public QObject
{
    Q_OBJECT

private:
    vrn::NameValueList m_sysParams;
    vrn::test::CommonLibrary m_library;
    ICommon *m_common = nullptr;
    DataSet m_rows{{{"SALEDT"}, {"GOODSNM"}, {"QTY", FieldType::Integer}},
                   {{"2024-05-01", "우유", 3}, {"2024-05-02", "식빵", 1}, {"2024-05-01", "치즈", 2}}};

    // The grid with the layout text restored, as the layout store's reset
    // restores it.
    template<typename Grid>
    void restore(Grid *grid, const QString &text)
    {
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        m_common->TextToStream(text, &stream);
        stream.seek(0);
        grid->restoreLayout(stream.readAll());
    }

    template<typename Grid>
    QString designText(const Grid *grid)
    {
        QBuffer stream;
        stream.setData(grid->saveLayout());
        stream.open(QIODevice::ReadOnly);
        return m_common->StreamToText(&stream);
    }

private slots:
    void initTestCase()
    {
        m_common = m_library.create(&m_sysParams, nullptr);
        m_rows.open();
    }

    // Each grid of the form, nested ones and pivot grids too, comes back as
    // it was when the form was registered, whatever the user has done to it
    // since.
    void designLayoutAfterChanges()
    {
        TestForm form(&m_rows);
        const QString salesDesign = designText(form.sales);
        const QString stockDesign = designText(form.stock);
        const QList<int> stockOrder = form.stock->shownColumns();
        const vrn::PivotLayout summaryDesign = form.summary->arrangement();
        m_common->RegisterModuleForm(kFormKey);
        const auto release = qScopeGuard([this] { m_common->ReleaseModuleForm(kFormKey); });

        form.sales->setColumnWidth(1, 60);
        form.sales->setColumnVisible(2, true);
        form.sales->sortByColumn(0, false);
        form.stock->moveColumn(0, 2);
        form.stock->setGroupColumns({1});
        form.summary->addColumnField(QStringLiteral("SALEDT"));
        form.summary->addDataField(QStringLiteral("QTY"), vrn::PivotAggregate::Count);
        QVERIFY(form.summary->arrangement() != summaryDesign);

        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdSales"), salesDesign);
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "grdstock"), stockDesign);
        restore(form.sales, m_common->GetInitialLayout(kFormKey, "GrdSales"));
        restore(form.stock, m_common->GetInitialLayout(kFormKey, "GrdStock"));
        restore(form.summary, m_common->GetInitialLayout(kFormKey, "PvtSummary"));
        QCOMPARE(form.sales->columnWidth(1), 150);
        QVERIFY(!form.sales->isColumnVisible(2));
        QVERIFY(form.sales->sortKeys().isEmpty());
        QCOMPARE(form.stock->shownColumns(), stockOrder);
        QVERIFY(form.stock->groupColumns().isEmpty());
        QCOMPARE(form.summary->arrangement(), summaryDesign);
    }

    // A list whose dataset has no columns yet at the registration, as module
    // lists before their first rows, is recorded as the form sets up its
    // first columns; later contents and the user's changes leave that alone.
    void firstColumnsOfAnEmptyList()
    {
        TestForm form(&m_rows);
        DataSet noColumns;
        auto *list = new DataGrid(form.form.get());
        list->setObjectName(QStringLiteral("GrdList"));
        list->setDataSet(&noColumns);
        m_common->RegisterModuleForm(kFormKey);
        const auto release = qScopeGuard([this] { m_common->ReleaseModuleForm(kFormKey); });
        const QString columnless = m_common->GetInitialLayout(kFormKey, "GrdList");
        QVERIFY(!columnless.isEmpty());

        list->setDataSet(&m_rows);
        list->setColumnWidth(1, 140);
        list->setColumnVisible(0, false);
        QCoreApplication::processEvents();
        const QString design = designText(list);
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdList"), design);

        list->setColumnVisible(0, true);
        list->setColumnWidth(1, 60);
        DataSet refreshed = m_rows;
        list->setDataSet(&refreshed);
        QCoreApplication::processEvents();
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdList"), design);
        restore(list, design);
        QCOMPARE(list->columnWidth(1), 140);
        QVERIFY(!list->isColumnVisible(0));
        list->setDataSet(nullptr);
    }

    void emptyText_data()
    {
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("formKey");
        QTest::addColumn<QString>("gridName");
        QTest::newRow("form not registered") << "" << kFormKey << "GrdSales";
        QTest::newRow("another form's key") << kFormKey << "PS05190.FPS05190" << "GrdSales";
        QTest::newRow("grid the form lacks") << kFormKey << kFormKey << "GrdMain";
        QTest::newRow("grid added after the registration") << kFormKey << kFormKey << "GrdLater";
        QTest::newRow("no form carries the key") << "SY01010.FSY01010" << "SY01010.FSY01010" << "GrdSales";
    }

    // What the layout store's reset then leaves alone.
    void emptyText()
    {
        QFETCH(QString, registered);
        QFETCH(QString, formKey);
        QFETCH(QString, gridName);
        TestForm form(&m_rows);
        if (!registered.isEmpty())
            m_common->RegisterModuleForm(registered);
        const auto release = qScopeGuard([&] {
            if (!registered.isEmpty())
                m_common->ReleaseModuleForm(registered);
        });
        (new DataGrid(form.form.get()))->setObjectName(QStringLiteral("GrdLater"));
        QCOMPARE(m_common->GetInitialLayout(formKey, gridName), QString());
    }

    // A second copy of an open form shares the first one's layouts; they are
    // forgotten when the last copy is released (a further release does
    // nothing), and the next registration records the new top-level form, not
    // a copy already in its child window.
    void copiesAndRelease()
    {
        // The first copy goes into its child window, where the user changes it.
        QWidget childWindow;
        TestForm first(&m_rows);
        const QString design = designText(first.sales);
        m_common->RegisterModuleForm(kFormKey);
        first.form->setParent(&childWindow);
        first.sales->setColumnWidth(1, 40);

        TestForm second(&m_rows);
        second.sales->setColumnWidth(1, 99);
        m_common->RegisterModuleForm(kFormKey);
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdSales"), design);

        m_common->ReleaseModuleForm(kFormKey);
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdSales"), design);
        m_common->ReleaseModuleForm(kFormKey);
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdSales"), QString());
        m_common->ReleaseModuleForm(kFormKey);

        m_common->RegisterModuleForm(kFormKey);
        const auto release = qScopeGuard([this] { m_common->ReleaseModuleForm(kFormKey); });
        QCOMPARE(m_common->GetInitialLayout(kFormKey, "GrdSales"), designText(second.sales));
        QVERIFY(designText(second.sales) != design);
    }
};

QTEST_MAIN(TestInitialLayouts)
#include "tst_initiallayouts.moc"
