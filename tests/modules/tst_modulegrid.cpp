#include "FakeCommon.h"

#include "DataGridModel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

vrn::DataSet goods()
{
    return vrn::DataSet({{"GOODSCD"}, {"GOODSNM"}, {"PRICE", vrn::FieldType::Integer}},
                        {{"G001", "새우깡", 1500}, {"G002", "콜라 500ml", 900}, {"G003", "우유", 2100}});
}

} // namespace

// The list of the module forms over a client dataset: a data grid that
// speaks in records of the dataset, whatever order the user gives it.
class TestModuleGrid : public QObject
{
    Q_OBJECT

private:
    FakeCommon m_common;
    std::unique_ptr<QWidget> m_form;
    TModuleDataSet *m_rows = nullptr;
    TModuleGrid *m_grid = nullptr;

    QTableView *view() const { return m_grid->view(); }
    int shownRow(int record) const
    {
        for (int row = 0; row < m_grid->model()->rowCount(); ++row) {
            if (m_grid->model()->rowIndex().dataRow(row) == record)
                return row;
        }
        return -1;
    }

private slots:
    void init()
    {
        m_common.texts.insert(QStringLiteral("GOODSNM"), QStringLiteral("상품명"));
        m_form = std::make_unique<QWidget>();
        m_form->resize(600, 300);
        m_rows = new TModuleDataSet(QStringLiteral("CDSMain"), m_form.get());
        m_grid = new TModuleGrid(QStringLiteral("GridMain"), m_rows, &m_common, m_form.get());
        m_grid->resize(600, 300);
        m_rows->reload(goods());
    }

    void cleanup() { m_form.reset(); }

    // Found by its name as a table view; headed by translations; read-only.
    void columns()
    {
        QCOMPARE(m_form->findChild<QTableView *>(QStringLiteral("GridMain")), view());
        QCOMPARE(m_grid->model()->caption(1), QStringLiteral("상품명"));
        QCOMPARE(m_grid->model()->caption(0), QStringLiteral("tr(GOODSCD)"));
        QCOMPARE(view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(m_grid->model()->rowCount(), 3);
    }

    // A hidden field stays hidden in later contents and after the columns
    // change; the stretch field takes the width left over.
    void hiddenAndStretchedFields()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_grid->hideField(QStringLiteral("GOODSCD"));
        m_grid->setStretchField(QStringLiteral("GOODSNM"));
        QVERIFY(!m_grid->isColumnVisible(0));
        m_rows->reload(goods());
        QVERIFY(!m_grid->isColumnVisible(0));
        m_rows->reload(vrn::DataSet({{"NOTE"}, {"GOODSCD"}}, {{"x", "G001"}}));
        QVERIFY(m_grid->isColumnVisible(0));
        QVERIFY(!m_grid->isColumnVisible(1));
        m_rows->reload(goods());
        QCOMPARE(view()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(view()->horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive);
        // The last column as wide as the others, though it stretched first.
        QVERIFY2(m_grid->columnWidth(2) >= 72, qPrintable(QString::number(m_grid->columnWidth(2))));
    }

    // The selected record is the dataset's row, before and after a sort,
    // and activation names the record of the row activated.
    void recordsAcrossSort()
    {
        QSignalSpy changed(m_grid, &TModuleGrid::currentRecordChanged);
        QSignalSpy activated(m_grid, &TModuleGrid::recordActivated);
        m_grid->selectRecord(1);
        QCOMPARE(m_grid->currentRecord(), 1);
        QCOMPARE(changed.last().at(0).toInt(), 1);

        m_grid->sortByColumn(2, false);
        m_grid->sortByColumn(2, false);
        QCOMPARE(shownRow(1), 2);
        QCOMPARE(m_grid->currentRecord(), 1);
        QCOMPARE(view()->currentIndex().row(), 2);

        m_grid->selectRecord(0);
        QCOMPARE(view()->currentIndex().row(), shownRow(0));
        QCOMPARE(m_grid->currentRecord(), 0);

        emit view()->activated(m_grid->model()->index(0, 1));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().at(0).toInt(), 2);
    }

    // New contents, a cleared selection, a record out of range or one in a
    // closed group leave no record selected.
    void noRecord()
    {
        QSignalSpy changed(m_grid, &TModuleGrid::currentRecordChanged);
        m_grid->selectRecord(2);
        m_rows->reload(goods());
        QCOMPARE(m_grid->currentRecord(), -1);
        QCOMPARE(changed.last().at(0).toInt(), -1);

        m_grid->selectRecord(2);
        m_grid->clearSelection();
        QCOMPARE(m_grid->currentRecord(), -1);

        m_grid->selectRecord(3);
        m_grid->selectRecord(-1);
        QCOMPARE(m_grid->currentRecord(), -1);

        m_grid->groupBy(1);
        m_grid->selectRecord(0);
        QCOMPARE(m_grid->currentRecord(), -1);
        QVERIFY(m_grid->model()->rowIndex().isGroupRow(0));
    }
};

QTEST_MAIN(TestModuleGrid)
#include "tst_modulegrid.moc"
