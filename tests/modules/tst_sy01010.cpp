/*
 * Loads a start page with three notice lists and checks that they follow their datasets, whether
 * the rows come from the server or are handed in from outside. One table ties the name of a
 * dataset to its grid and its procedure, and the tests loop over it. init plants one, two and
 * three rows for the lists in that order and creates the form, but leaves the Init call to the
 * tests, so a test can make a procedure fail beforehand.
 */
#include "ClientDataSet.h"
#include "FakeCommon.h"
#include "LoadedModule.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

// The order counts: column 0, the notice number, is hidden in the grids, and the tests read the
// title from column 1.
const QList<vrn::FieldDef> NoticeFields{{QStringLiteral("NOTICENO")}, {QStringLiteral("TITLE")},
                                        {QStringLiteral("SENDNM")}, {QStringLiteral("SENDDT")},
                                        {QStringLiteral("READYN")}};

struct Notices
{
    const char *dataSet;
    const char *grid;
    const char *procedure;
};
// The order here fixes the planted row counts and must stay in step with the counts the tests
// expect: 1 for messages, 2 for alarms, 3 for the board.
const QList<Notices> Lists{
    {"CDS4", "GridMessage", "PKG_FSY01010.PROC_OPEN_MESSAGE"},
    {"CDS5", "GridAlarm", "PKG_FSY01010.PROC_OPEN_ALARM"},
    {"CDS2", "GridBoard", "PKG_FSY01010.PROC_OPEN_BOARD"},
};

// Rows the list knows of: it heard of each change of its dataset.
int shownRows(const QTableView *grid)
{
    // The header's count follows the signals of the model. Asking the model for its rows could
    // give the right number even when the view had missed a change.
    return grid->verticalHeader()->count();
}

} // namespace

class TestStartProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void initLoadsTheThreeLists();
    void refreshReloads();
    void serverErrorReachesTheShell();
    void dataSetsFoundByName();

private:
    std::unique_ptr<FakeCommon> m_common;
    std::unique_ptr<LoadedModule> m_module;
    QWidget *m_form = nullptr;
};

void TestStartProgram::init()
{
    m_common = std::make_unique<FakeCommon>();
    m_common->sysParams.setText(QStringLiteral("COMPCD=10\nUSERID=TESTER\nSHOPCD=S001\nUSERNM=테스터"));
    int notice = 0;
    for (const Notices &list : Lists) {
        QList<vrn::DataRow> rows;
        // Runs to notice inclusive, so the first list gets one row and the third gets three.
        // Titles carry the dataset name, such as "CDS5 2", so lists that were swapped would show.
        for (int i = 0; i <= notice; ++i)
            rows.append({QString::number(i + 1), QStringLiteral("%1 %2").arg(QLatin1String(list.dataSet)).arg(i + 1),
                         QStringLiteral("본사"), QStringLiteral("2024-03-05 09:00:00"), QStringLiteral("N")});
        m_common->answers.insert(QLatin1String(list.procedure), {NoticeFields, rows, {}});
        ++notice;
    }
    m_module = std::make_unique<LoadedModule>(QStringLiteral("SY01010"));
    m_form = m_module->createChild(m_common.get());
}

void TestStartProgram::cleanup()
{
    // The module goes before the shell that its form was created with.
    m_module.reset();
    m_common.reset();
}

void TestStartProgram::initLoadsTheThreeLists()
{
    m_module->executeParam(0, QStringLiteral("Init"));
    // The three queries must come in this order, and only the board is asked for by shop as well.
    QCOMPARE(m_common->log, (QStringList{
                                QStringLiteral("Open PKG_FSY01010.PROC_OPEN_MESSAGE P_COMPCD=10,P_USERID=TESTER"),
                                QStringLiteral("Open PKG_FSY01010.PROC_OPEN_ALARM P_COMPCD=10,P_USERID=TESTER"),
                                QStringLiteral("Open PKG_FSY01010.PROC_OPEN_BOARD "
                                               "P_COMPCD=10,P_USERID=TESTER,P_SHOPCD=S001"),
                            }));
    int expectedRows = 1;
    for (const Notices &list : Lists) {
        auto *grid = m_form->findChild<QTableView *>(QLatin1String(list.grid));
        QVERIFY(grid);
        QCOMPARE(shownRows(grid), expectedRows);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QLatin1String(list.dataSet) + QStringLiteral(" 1"));
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("tr(TITLE)"));
        ++expectedRows;
    }
}

void TestStartProgram::refreshReloads()
{
    m_module->executeParam(0, QStringLiteral("Init"));
    // Only the messages are emptied. The board keeps its three rows, so the test tells a reload of
    // the lists from a plain clearing of them.
    m_common->answers[QStringLiteral("PKG_FSY01010.PROC_OPEN_MESSAGE")].rows.clear();
    m_common->log.clear();
    QVERIFY(m_module->command("BtnRefreshClick"));
    QCOMPARE(m_common->log.size(), 3);
    QCOMPARE(shownRows(m_form->findChild<QTableView *>(QStringLiteral("GridMessage"))), 0);
    QCOMPARE(shownRows(m_form->findChild<QTableView *>(QStringLiteral("GridBoard"))), 3);
}

// The loader removes the window and shows the error; the list that failed
// stays consistent with its dataset.
void TestStartProgram::serverErrorReachesTheShell()
{
    m_common->failingProcedure = QStringLiteral("PKG_FSY01010.PROC_OPEN_ALARM");
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_module->executeParam(0, QStringLiteral("Init")));
    // The log holds the messages and the failed alarms; the board after them must not be asked
    // for.
    QCOMPARE(m_common->log.size(), 2);
    auto *alarms = m_form->findChild<QTableView *>(QStringLiteral("GridAlarm"));
    auto *dataSet = dynamic_cast<vrn::ClientDataSet *>(m_form->findChild<QObject *>(QStringLiteral("CDS5")));
    // Compared with the dataset's own count and not with a fixed number: what matters is that view
    // and data agree after the failure.
    QCOMPARE(shownRows(alarms), dataSet->recordCount());
}

// The notice display finds the datasets by name and hands them new rows;
// the lists show them.
void TestStartProgram::dataSetsFoundByName()
{
    m_module->executeParam(0, QStringLiteral("Init"));
    const vrn::DataSet fresh(NoticeFields, {{"7", "재고 점검", "본사", "2024-03-05 09:00:00", "N"},
                                            {"8", "가격 변경", "본사", "2024-03-05 10:00:00", "N"},
                                            {"9", "휴무 안내", "본사", "2024-03-05 11:00:00", "Y"}});
    for (const Notices &list : Lists) {
        QObject *found = m_form->findChild<QObject *>(QLatin1String(list.dataSet));
        QVERIFY2(found, list.dataSet);
        auto *dataSet = dynamic_cast<vrn::ClientDataSet *>(found);
        QVERIFY2(dataSet, list.dataSet);
        dataSet->loadFrom(fresh);
        // The rows are loaded first and announced after, so the view reads the new content. The
        // call goes by name through the meta-object and returns false if no such invokable method
        // exists.
        QVERIFY(QMetaObject::invokeMethod(found, "notifyContentsChanged"));

        auto *grid = m_form->findChild<QTableView *>(QLatin1String(list.grid));
        // The board already had three rows, so for that list only the title below proves that the
        // new rows arrived.
        QCOMPARE(shownRows(grid), 3);
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("가격 변경"));
        // The number column must stay hidden after the contents have been replaced.
        QVERIFY(grid->isColumnHidden(0));
    }
}

QTEST_MAIN(TestStartProgram)
#include "tst_sy01010.moc"
