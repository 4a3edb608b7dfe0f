#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "Exception.h"
#include "LiteButton.h"
#include "TextEdit.h"
#include "UChild.h"
#include "ULogin.h"
#include "UMain.h"
#include "UWorking.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using vrn::test::AppServerProcess;

// The daily sales screen over the real server and the real Common.dll: its
// rows made up by the server, the grid over them and the child window's
// grid tools on that grid.
class TestModuleGrids : public QObject
{
    Q_OBJECT

private:
    AppServerProcess m_server;
    std::unique_ptr<TProgramBench> m_bench;
    // Not deleted here. shopList() points it at a second program's window, and grid(), open() and
    // the other helpers then follow, because they look their components up again on each call.
    TFChild *m_child = nullptr;

    // Null when the module has no GridMain or it is not a DataGrid; init() checks this once, so
    // the other helpers use the result directly.
    vrn::DataGrid *grid() const
    {
        return qobject_cast<vrn::DataGrid *>(m_child->FindDllComponent(QStringLiteral("GridMain")));
    }

    void open(const QString &rows)
    {
        auto *edit = qobject_cast<vrn::TextEdit *>(m_child->FindDllComponent(QStringLiteral("EdtRows")));
        QVERIFY(edit);
        edit->setText(rows);
        QTest::mouseClick(m_child->BtnOpen, Qt::LeftButton);
    }

    int column(const char *field) const { return grid()->dataSet()->fieldIndex(QLatin1String(field)); }

    QString cell(int row, const char *field) const { return grid()->model()->cellText(row, column(field)); }

    // Returns the object names of the popup entries that are enabled while the grid has the focus.
    // Entries without an object name are skipped.
    QStringList enabledGridTools()
    {
        // The focus goes to the grid's view and pending events are handled before the popup opens,
        // so that the menu meets a grid that is already focused.
        grid()->view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // Opening the menu makes QMenu emit aboutToShow, where entries can be brought up to date;
        // the enabled states are therefore read only after it. popup() does not block, so it can
        // be hidden at once.
        m_child->ChildPopup->popup(m_child->mapToGlobal(QPoint(20, 20)));
        m_child->ChildPopup->hide();
        QStringList names;
        for (const QAction *item : m_child->ChildPopup->actions()) {
            if (item->isEnabled() && !item->objectName().isEmpty())
                names.append(item->objectName());
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    // Runs before each test and each data row, so messages, tabs and grid state do not carry over
    // from one to the next.
    void init()
    {
        m_bench = std::make_unique<TProgramBench>();
        QVERIFY(m_bench->SignIn(m_server, QStringLiteral("TESTER"), QStringLiteral("1234")));
        m_bench->Main()->LoadLib(QStringLiteral("PS05165"), 0, QString(), true, false, true);
        QCOMPARE(m_bench->ActiveProgram(), QStringLiteral("PS05165"));
        m_child = m_bench->ActiveChild();
        QVERIFY(grid());
    }

    void cleanup() { m_bench.reset(); }

    // The rows asked for, in the server's order, under the translated
    // captions, on the first page.
    void openShowsRows()
    {
        auto *edit = qobject_cast<vrn::TextEdit *>(m_child->FindDllComponent(QStringLiteral("EdtRows")));
        // The screen starts with a row count filled in but reads nothing by itself: the grid has 0
        // rows until the open button is pressed.
        QCOMPARE(edit->text(), QStringLiteral("100000"));
        auto *pages = qobject_cast<QTabWidget *>(m_child->FindDllComponent(QStringLiteral("PgcMain")));
        QVERIFY(pages);
        QCOMPARE(pages->tabText(0), QStringLiteral("매출 내역"));
        QCOMPARE(pages->widget(0), grid());
        QCOMPARE(grid()->model()->rowCount(), 0);

        open(QStringLiteral("1000"));
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
        QCOMPARE(grid()->dataSet()->recordCount(), 1000);
        QCOMPARE(grid()->model()->rowCount(), 1000);
        QCOMPARE(cell(0, "ROWNO"), QStringLiteral("1"));
        QCOMPARE(cell(999, "ROWNO"), QStringLiteral("1000"));
        QCOMPARE(grid()->model()->caption(column("GOODSNM")), QStringLiteral("상품명"));
        QCOMPARE(grid()->model()->caption(column("SHOPCD")), QStringLiteral("매장코드"));
        QCOMPARE(grid()->view()->editTriggers(), QAbstractItemView::NoEditTriggers);

        // Blanks around the number are accepted, and the second query replaces the first 1000 rows
        // instead of adding to them.
        open(QStringLiteral(" 20 "));
        QCOMPARE(grid()->model()->rowCount(), 20);
    }

    // A header click sorts the rows; grouping by shop folds them under one
    // group row a shop, and a new open keeps both.
    void sortAndGroup()
    {
        open(QStringLiteral("1000"));
        grid()->sortByColumn(column("AMOUNT"), false);
        // The same column a second time reverses the order to descending, which is why the first
        // shown row must hold the largest amount.
        grid()->sortByColumn(column("AMOUNT"), false);
        // dataRow(0) gives the data set record behind the first displayed row; the display order
        // is kept in the row index, so row 0 of the data set would not do here.
        const QVariant amount = grid()->dataSet()->rows().at(grid()->model()->rowIndex().dataRow(0)).value(column("AMOUNT"));
        qint64 largest = 0;
        for (const vrn::DataRow &row : grid()->dataSet()->rows())
            largest = std::max(largest, row.value(column("AMOUNT")).toLongLong());
        QCOMPARE(amount.toLongLong(), largest);

        grid()->groupBy(column("SHOPCD"));
        // Folded, only the group rows count: eight shops give 8. Expanded, the 1000 records join
        // them, giving 1008.
        QCOMPARE(grid()->model()->rowCount(), 8);
        QVERIFY(grid()->model()->rowIndex().isGroupRow(0));
        grid()->expandAll();
        QCOMPARE(grid()->model()->rowCount(), 1008);

        open(QStringLiteral("500"));
        QCOMPARE(grid()->groupColumns(), QList<int>{column("SHOPCD")});
        // Two sorts by one column leave a single key, changed in direction, not two keys.
        QCOMPARE(grid()->sortKeys().size(), 1);
        QCOMPARE(grid()->sortKeys().first().order, Qt::DescendingOrder);
        // 500 records plus 8 group rows: the groups are still expanded after the new query, and
        // each of the eight shops still occurs in the smaller result.
        QCOMPARE(grid()->model()->rowCount(), 508);
    }

    // The grid tools see the screen's grid: Excel once it holds rows.
    void gridTools()
    {
        // The window's own Excel button is enabled even over an empty grid; the popup's MenuExcel
        // entry is the one that depends on rows.
        QVERIFY(m_child->BtnExcel->isEnabled());
        QVERIFY(!enabledGridTools().contains(QStringLiteral("MenuExcel")));
        open(QStringLiteral("1000"));
        const QStringList items = enabledGridTools();
        for (const char *item : {"MenuExcel", "MenuPrint", "MenuBestFit", "MenuGroupByBox", "MenuFiltering"})
            QVERIFY2(items.contains(QLatin1String(item)), qPrintable(items.join(u' ')));
    }

    // A shop screen's list is a data grid to the grid tools too, and keeps
    // its record selected across a sort.
    void shopList()
    {
        m_bench->Main()->LoadLib(QStringLiteral("PS05190"), 0, QString(), true, false, true);
        QCOMPARE(m_bench->ActiveProgram(), QStringLiteral("PS05190"));
        m_child = m_bench->ActiveChild();
        QTest::mouseClick(m_child->BtnOpen, Qt::LeftButton);
        // Row 1 is selected below and has to have neighbours to move among when the order changes.
        QVERIFY(grid()->model()->rowCount() > 2);
        const QStringList items = enabledGridTools();
        for (const char *item : {"MenuExcel", "MenuPrint", "MenuCopyGrid"})
            QVERIFY2(items.contains(QLatin1String(item)), qPrintable(items.join(u' ')));

        QTableView *view = grid()->view();
        view->selectRow(1);
        auto *goodsCd = qobject_cast<vrn::TextEdit *>(m_child->FindDllComponent(QStringLiteral("EdtGoodsCd")));
        const QString shown = goodsCd->text();
        // Selecting a row shows its record in the edit fields, so the edit tells which record is
        // current independently of the grid.
        QCOMPARE(shown, cell(1, "GOODSCD"));
        grid()->sortByColumn(column("GOODSCD"), false);
        grid()->sortByColumn(column("GOODSCD"), false);
        QCOMPARE(cell(view->currentIndex().row(), "GOODSCD"), shown);
        // Without this check the test would also pass if the sort had moved nothing: the record
        // must be the same while its row number differs.
        QVERIFY(view->currentIndex().row() != 1);
        QCOMPARE(goodsCd->text(), shown);
    }

    // A row count that cannot be asked for is named, and nothing is read.
    void rowCountRefused_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("not a number") << QStringLiteral("10만");
        QTest::newRow("above ten million") << QStringLiteral("10000001");
    }

    void rowCountRefused()
    {
        QFETCH(QString, rows);
        open(rows);
        QCOMPARE(m_bench->Messages.size(), 1);
        QVERIFY2(m_bench->Messages.first().contains(QStringLiteral("조회 건수")), qPrintable(m_bench->Messages.first()));
        // The bench is new for each data row and nothing was opened before, so a count of 0 shows
        // that the refused query read no records.
        QCOMPARE(grid()->dataSet()->recordCount(), 0);
    }

    // A million rows are read off the user-interface thread: the working
    // window counts them and its Cancel ends the call with the translated
    // text, none of the new rows shown; the screen opens again as usual.
    void cancelDuringTheRows()
    {
        open(QStringLiteral("20"));
        QCOMPARE(grid()->model()->rowCount(), 20);
        whileRowsCome([](TFWorking *working) { working->BtnCancel->click(); });
        QString error;
        try {
            open(QStringLiteral("1000000"));
        } catch (const vrn::Exception &e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("조회를 취소했습니다. 받은 행은 표시하지 않습니다."));
        QCOMPARE(grid()->dataSet()->recordCount(), 20);
        QCOMPARE(grid()->model()->rowCount(), 20);
        QVERIFY(!m_bench->Main()->WorkingWindow() || !m_bench->Main()->WorkingWindow()->BtnCancel->isVisible());

        m_bench->Messages.clear();
        open(QStringLiteral("30"));
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
        QCOMPARE(grid()->model()->rowCount(), 30);
    }

    // The child window closed while its rows come waits for the module's
    // call to return, then goes with its library. A million rows outlast
    // the moment before the working window shows, however fast the server.
    void closeDuringTheRows()
    {
        QPointer<TFChild> child = m_child;
        bool heldDuringCall = false;
        whileRowsCome([&](TFWorking *) {
            child->close();
            heldDuringCall = child && child->ClosePending() && m_bench->LibraryLoaded(QStringLiteral("PS05165"));
        });
        open(QStringLiteral("1000000"));
        QVERIFY(heldDuringCall);
        QTRY_VERIFY(!child);
        QTRY_VERIFY(!m_bench->LibraryLoaded(QStringLiteral("PS05165")));
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
    }

private:
    // Runs the action once, from the event loop, when the working window
    // shows rows coming.
    void whileRowsCome(std::function<void(TFWorking *working)> action)
    {
        auto *poll = new QTimer(m_child);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, action] {
            TFWorking *working = m_bench->Main()->WorkingWindow();
            if (!working || !working->BtnCancel->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            action(working);
        });
        poll->start(5);
    }
};

QTEST_MAIN(TestModuleGrids)
#include "tst_modulegrids.moc"
