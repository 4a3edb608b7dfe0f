/*
 * Feeds a program search with a small menu and checks which programs it finds, in what order, and
 * what it asks the main window to open. init plants the menu and makes the Init call, which reads
 * it once; later searches must work on those rows without another query. A search text comes
 * either from the caller or from the edit field followed by the open command, and a chosen result
 * ends as a request recorded by the fake main window.
 */
#include "FakeCommon.h"
#include "FakeMainWindow.h"
#include "LoadedModule.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

QList<vrn::FieldDef> menuFields()
{
    // The values in menuRows follow this order, so a new field needs a value at the same place in
    // those rows.
    return {{QStringLiteral("PGMID")},    {QStringLiteral("PGMNM")},      {QStringLiteral("MENULEVEL"), vrn::FieldType::Integer},
            {QStringLiteral("MENUYN")},   {QStringLiteral("USEYN")},      {QStringLiteral("AUTOOPENYN")},
            {QStringLiteral("PGMTYPE")},  {QStringLiteral("PGMKIND")},    {QStringLiteral("REMARK")}};
}

// Holds rows that must not be found: PS02020 matches a search for 매출 but has USEYN N, M200 matches
// too but is a folder, and M110 is a separator. PS05190 stands after the separator.
QList<vrn::DataRow> menuRows()
{
    return {
        {"M100", "매장", 0, "Y", "Y", "N", "", "", ""},
        {"PS05165", "일별 매출 현황", 1, "N", "Y", "N", "", "", ""},
        {"PS02010", "매출 조회", 1, "N", "Y", "N", "", "", ""},
        {"PS02020", "매출 취소", 1, "N", "N", "N", "", "", ""},
        {"M110", "-", 1, "Y", "Y", "N", "", "", ""},
        {"PS05190", "재고 현황", 1, "N", "Y", "N", "", "", ""},
        {"M200", "매출 관리", 0, "Y", "Y", "N", "", "", ""},
    };
}

// Reads only the rows that the view's header knows of, so a change the view missed shows up as a
// wrong list.
QStringList column(const QTableView *grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->verticalHeader()->count(); ++row)
        values.append(grid->model()->index(row, column).data().toString());
    return values;
}

} // namespace

class TestProgramSearchModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void initReadsTheMenu();
    void searchTextFromTheCaller();
    void openRunsTheSearchAgain();
    void chosenProgramOpens_data();
    void chosenProgramOpens();

private:
    QTableView *grid() const { return m_form->findChild<QTableView *>(QStringLiteral("GridProgram")); }
    QLineEdit *searchEdit() const { return m_form->findChild<QLineEdit *>(QStringLiteral("EdtSearch")); }

    std::unique_ptr<FakeCommon> m_common;
    std::unique_ptr<LoadedModule> m_module;
    QWidget *m_form = nullptr;
};

void TestProgramSearchModule::init()
{
    m_common = std::make_unique<FakeCommon>();
    m_common->sysParams.setText(
        QStringLiteral("COMPCD=10\nLANGCD=1\nPGMGB=P\nMENUGB=P\nUSERID=TESTER\nUSERIP=10.0.0.7"));
    m_common->texts.insert(QStringLiteral("MSG_M06"), QStringLiteral("%s found"));
    m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), {menuFields(), menuRows(), {}});
    m_module = std::make_unique<LoadedModule>(QStringLiteral("SY01110"));
    m_form = m_module->createChild(m_common.get());
    // Done for all tests here, so their logs already hold the menu query.
    m_module->executeParam(0, QStringLiteral("Init"));
}

void TestProgramSearchModule::cleanup()
{
    m_module.reset();
    m_common.reset();
}

void TestProgramSearchModule::initReadsTheMenu()
{
    QCOMPARE(m_common->log, QStringList{QStringLiteral("Open PKG_FMAIN.PROC_OPEN_MENULIST "
                                                       "P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,P_MENUGB=P,P_USERID=TESTER")});
}

// Folders, separators and programs out of use are never offered.
void TestProgramSearchModule::searchTextFromTheCaller()
{
    // The two initial consonants match 매출. PS02010, whose name begins with the match, is expected
    // ahead of PS05165, where it comes later, although the menu has them the other way round.
    m_module->executeParam(1, QStringLiteral("ㅁㅊ"));
    QCOMPARE(searchEdit()->text(), QStringLiteral("ㅁㅊ"));
    QCOMPARE(column(grid(), 0), (QStringList{"PS02010", "PS05165"}));
    QCOMPARE(column(grid(), 1), (QStringList{"매출 조회", "일별 매출 현황"}));
    QCOMPARE(column(grid(), 2), (QStringList{"매장", "매장"}));
    // With nothing selected, value(0) gives an invalid index whose row is -1, so the comparison
    // fails without reading past the list.
    QCOMPARE(grid()->selectionModel()->selectedRows().value(0).row(), 0);
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("LblCount"))->text(), QStringLiteral("2 found"));

    // An empty text offers all three usable programs, in menu order.
    m_module->executeParam(1, QString());
    QCOMPARE(column(grid(), 0), (QStringList{"PS05165", "PS02010", "PS05190"}));
}

void TestProgramSearchModule::openRunsTheSearchAgain()
{
    m_module->executeParam(1, QStringLiteral("매출"));
    // The lower-case part of an id must find PS05190, which the earlier text did not match, so an
    // old result left in the list would be noticed.
    searchEdit()->setText(QStringLiteral("ps0519"));
    QVERIFY(m_module->command("BtnOpenClick"));
    QCOMPARE(column(grid(), 0), QStringList{"PS05190"});
    // Still only the query from Init: searching again must not read the menu again.
    QCOMPARE(m_common->log.size(), 1);
}

void TestProgramSearchModule::chosenProgramOpens_data()
{
    QTest::addColumn<bool>("byDoubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double click") << true;
}

void TestProgramSearchModule::chosenProgramOpens()
{
    QFETCH(bool, byDoubleClick);
    // Has to exist before a program is chosen, since it collects the open requests.
    FakeMainWindow mainWindow;
    m_module->executeParam(1, QStringLiteral("현황"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTableView *results = grid();
    QCOMPARE(column(results, 0), (QStringList{"PS05165", "PS05190"}));

    // The second row is used because a search selects the first one; opening that by default would
    // give PS05165.
    const QModelIndex second = results->model()->index(1, 1);
    if (byDoubleClick) {
        // visualRect is in viewport coordinates, so the mouse events go to the viewport. The
        // single click comes first, as with a real double click.
        const QPoint centre = results->visualRect(second).center();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, centre);
    } else {
        results->setFocus();
        results->setCurrentIndex(second);
        QTest::keyClick(results, Qt::Key_Return);
    }

    // Exactly one request is allowed, so the single click before the double click must not open
    // anything by itself.
    QCOMPARE(mainWindow.openRequests.size(), 1);
    const vrn::OpenProgramRecord request = mainWindow.openRequests.first();
    QCOMPARE(request.programId, QStringLiteral("PS05190"));
    QCOMPARE(request.paramInt, 0);
    QCOMPARE(request.paramStr, QString());
    QVERIFY(request.calledByUser);
    QVERIFY(request.toolbarVisible);
}

QTEST_MAIN(TestProgramSearchModule)
#include "tst_sy01110.moc"
