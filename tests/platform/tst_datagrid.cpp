/*
 * Drives a grid widget through QTest slots and checks what it shows, stores and copies. A slot
 * hands a DataSet by address to a DataGrid, works it through the grid's methods or simulated mouse
 * events, and reads the result back from the grid, its DataGridModel or the DataSet itself. Model
 * rows are the rows as shown, after sorting, filtering and grouping, while a column keeps its
 * field number wherever it is moved. Saved layouts are carried from one grid to another to see
 * what survives a changed or late data set.
 */
#include "DataGrid.h"
#include "DataGridModel.h"
#include "DataSet.h"
#include "Exception.h"
#include "GridColumn.h"
#include "GridFilterPopup.h"
#include "GridGroupByBox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>

using namespace vrn;

// Lets a list of sort keys travel as a test data column through addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(QList<vrn::GridSortKey>)

namespace {

// Field numbers in the order of goodsFields(), which the grid also takes as column numbers. The
// two lists must stay in step, and UseYn must stay last because a loop below runs from Code to
// UseYn.
enum Column { Code, Name, Qty, UseYn };

// QTY is the one integer field, so it alone sorts by number and refuses text that is no number.
QList<FieldDef> goodsFields()
{
    return {{QStringLiteral("CODE"), FieldType::String},
            {QStringLiteral("NAME"), FieldType::String},
            {QStringLiteral("QTY"), FieldType::Integer},
            {QStringLiteral("USEYN"), FieldType::String}};
}

// Builds a fresh data set on each call, so an edit in one test can't reach another. The rows are
// chosen for their clashes: G1 and G4 share a name, G2 and G4 share the quantity 9, and 9, 10, 100
// would sort differently as text. G2's name carries a tab and angle brackets for the copy test.
// Many expected counts and orders below depend on these four rows.
DataSet goods()
{
    return DataSet(goodsFields(), {
                                      {QStringLiteral("G1"), QStringLiteral("생수"), 10, QStringLiteral("Y")},
                                      {QStringLiteral("G2"), QStringLiteral("a\tb <c>"), 9, QStringLiteral("N")},
                                      {QStringLiteral("G3"), QStringLiteral("빵"), 100, QStringLiteral("Y")},
                                      {QStringLiteral("G4"), QStringLiteral("생수"), 9, QStringLiteral("N")},
                                  });
}

// Splits copied text into its lines. Empty lines are dropped, so a line break after the last row
// makes no difference; the tabs between cells stay in.
QStringList lines(const QMimeData &mime)
{
    return mime.text().split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// QTest runs the private slots as tests, and a slot whose name ends in _data feeds its rows to the
// slot of the same name. The grids work on the caller's DataSet rather than on a copy, which is
// why several tests look for an edit in the data set afterwards.
class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    // "clicks" and "adding" run in parallel: entry i of "adding" tells whether click i is a Shift
    // click, which adds a key instead of replacing the keys.
    void headerClicksSortOnSeveralKeys_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<bool>>("adding");
        QTest::addColumn<QList<GridSortKey>>("keys");
        QTest::addColumn<QStringList>("codes");

        // The two nines tie and keep their order in the data, G2 before G4.
        QTest::newRow("one click") << QList<int>{Qty} << QList<bool>{false}
                                   << QList<GridSortKey>{{Qty, Qt::AscendingOrder}}
                                   << QStringList{"G2", "G4", "G1", "G3"};
        // The order turns but ties do not: G2 still comes before G4, so the result is not simply
        // the ascending list read backwards.
        QTest::newRow("second click flips") << QList<int>{Qty, Qty} << QList<bool>{false, false}
                                            << QList<GridSortKey>{{Qty, Qt::DescendingOrder}}
                                            << QStringList{"G3", "G1", "G2", "G4"};
        // The second added click on Code flips that key alone. Qty stays ascending, and within the
        // tied nines the descending code puts G4 before G2.
        QTest::newRow("shift adds a key") << QList<int>{Qty, Code, Code} << QList<bool>{false, true, true}
                                          << QList<GridSortKey>{{Qty, Qt::AscendingOrder}, {Code, Qt::DescendingOrder}}
                                          << QStringList{"G4", "G2", "G1", "G3"};
        // Both earlier keys go, and names compare by code unit: the Latin "a" first, then the
        // Hangul names, with G1 and G4 tied in data order.
        QTest::newRow("plain click replaces the keys")
            << QList<int>{Qty, Code, Name} << QList<bool>{false, true, false}
            << QList<GridSortKey>{{Name, Qt::AscendingOrder}} << QStringList{"G2", "G3", "G1", "G4"};
    }

    void headerClicksSortOnSeveralKeys()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<bool>, adding);
        QFETCH(QList<GridSortKey>, keys);
        QFETCH(QStringList, codes);

        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        // Makes the clicks by calling the method directly, so no window is needed here; real
        // clicks on the header are tested further down.
        for (int i = 0; i < clicks.size(); ++i)
            grid.sortByColumn(clicks.at(i), adding.at(i));
        QCOMPARE(grid.sortKeys(), keys);
        QStringList shown;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            shown.append(grid.model()->cellText(row, Code));
        QCOMPARE(shown, codes);
        // The first key's column carries the arrow in its header text, up for ascending and down
        // for descending.
        const QString head = grid.model()->headerData(keys.first().column, Qt::Horizontal).toString();
        QVERIFY(head.contains(keys.first().order == Qt::AscendingOrder ? u'\u25B2' : u'\u25BC'));
    }

    // Follows the row count as groups open and close. Group rows count as model rows, so every
    // opening or closing shifts the rows below it.
    void groupRowsOpenAndCloseInTheModel()
    {
        DataSet data = goods();
        DataGrid grid;
        // Checks the model's signals and indexes against Qt's rules while the test goes on. It is
        // attached before the data set so that the filling of the model is watched as well.
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setDataSet(&data);
        grid.setColumnCaption(QStringLiteral("NAME"), QStringLiteral("상품명"));
        grid.groupBy(Name);
        grid.groupBy(Qty);
        // Grouping again by a column that is already grouped changes nothing: Name stays the outer
        // level and is not moved to the end.
        grid.groupBy(Name);
        QCOMPARE(grid.groupColumns(), (QList<int>{Name, Qty}));

        DataGridModel *model = grid.model();
        // Names in code unit order: "a\tb <c>", "빵", "생수".
        QCOMPARE(model->rowCount(), 3);
        // A closed group reads as arrow, caption, value and number of data rows. Row 2 is 생수,
        // which G1 and G4 share, hence (2).
        QCOMPARE(model->data(model->index(2, Code)).toString(), QStringLiteral("\u25B8 상품명: 생수 (2)"));
        // The other cells of a group row are empty, as the whole text sits in one column.
        QVERIFY(!model->data(model->index(2, Name)).isValid());
        QVERIFY(!model->flags(model->index(2, Code)).testFlag(Qt::ItemIsEditable));

        // The group caption follows the first shown column.
        grid.moveColumn(Qty, 0);
        QCOMPARE(model->groupTextColumn(), int(Qty));
        QVERIFY(model->data(model->index(2, Qty)).toString().endsWith(QStringLiteral("(2)")));

        // Opening 생수 adds its two quantity groups, 9 and 10, so 3 rows become 5. The inner groups
        // come in number order and start closed.
        grid.setGroupExpanded(2, true);
        QCOMPARE(model->rowCount(), 5);
        QVERIFY(model->data(model->index(2, Qty)).toString().startsWith(u'\u25BE'));
        QCOMPARE(model->data(model->index(3, Qty)).toString(), QStringLiteral("\u25B8 QTY: 9 (1)"));
        // Opening the inner group 9 at row 3 puts its single data row, G4, at row 4.
        grid.setGroupExpanded(3, true);
        QCOMPARE(model->rowCount(), 6);
        QCOMPARE(model->cellText(4, Code), QStringLiteral("G4"));
        // Closing the outer group takes away everything beneath it, including the inner group that
        // is still open: 6 rows go back to 3.
        grid.setGroupExpanded(2, false);
        QCOMPARE(model->rowCount(), 3);

        grid.expandAll();
        // Three name groups, four quantity groups (생수 has two, the other names one each) and the
        // four data rows make 11.
        QCOMPARE(model->rowCount(), 3 + 4 + 4);
        grid.collapseAll();
        QCOMPARE(model->rowCount(), 3);

        // A click on a group row opens it.
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The caption cell is in the Qty column, which was moved to the front above. Row 0 is the
        // name of G2, with one quantity group inside, so the click turns 3 rows into 4.
        const QRect groupCell = grid.view()->visualRect(model->index(0, Qty));
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, groupCell.center());
        QCOMPARE(model->rowCount(), 4);

        grid.ungroup(Name);
        QCOMPARE(grid.groupColumns(), QList<int>{Qty});
        grid.setGroupColumns({});
        // Without grouping the four data rows show again, with no group to open first.
        QCOMPARE(model->rowCount(), 4);
    }

    void groupByBoxShowsAndRemovesGrouping()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.setOption(DataGrid::GroupByBox, true);
        // The grid has to be shown first, since isVisible() is false for a child whose window is
        // hidden.
        grid.show();
        QVERIFY(grid.groupByBox()->isVisible());
        grid.groupBy(UseYn);
        grid.groupBy(Qty);
        const QList<QToolButton *> buttons = grid.groupByBox()->findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 2);
        // Finds the button by its "column" property, so the test does not depend on the order in
        // which the box keeps its buttons.
        QToolButton *useYn = buttons.at(0)->property("column").toInt() == UseYn ? buttons.at(0) : buttons.at(1);
        QVERIFY(useYn->text().startsWith(QStringLiteral("USEYN")));
        // A click on a column's button ends the grouping by that column and leaves the other one
        // in force.
        useYn->click();
        QCOMPARE(grid.groupColumns(), QList<int>{Qty});
        grid.setOption(DataGrid::GroupByBox, false);
        QVERIFY(!grid.groupByBox()->isVisible());
    }

    // The box has to tell whose header is dropped on it, because a bare column number would fit
    // any grid.
    void groupByBoxTakesOnlyItsOwnGridsHeaders()
    {
        DataSet data = goods();
        DataGrid grid;
        DataGrid other;
        grid.setDataSet(&data);
        other.setDataSet(&data);
        grid.setOption(DataGrid::GroupByBox, true);
        grid.show();
        GridGroupByBox *box = grid.groupByBox();
        const QPointF inside = QRectF(box->rect()).center();
        // Sends the enter and drop events straight to the box, without a real drag session, and
        // returns whether the enter was accepted. The drop is sent even after a refused enter, so
        // the box must check the data on both events.
        const auto drop = [&](const QMimeData *mime) {
            QDragEnterEvent enter(inside.toPoint(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            QDropEvent dropped(inside, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &dropped);
            return enter.isAccepted();
        };

        // The other grid shows the same data set and the column number is valid in both, so only
        // the identity of the grid can be the reason to refuse it. The caller owns the drag data,
        // hence the unique_ptr.
        const std::unique_ptr<QMimeData> foreign(GridGroupByBox::columnDragData(&other, Qty));
        QVERIFY(!drop(foreign.get()));
        QMimeData text;
        // The text is the number of the Qty column, yet plain text is no column drag and must not
        // group.
        text.setText(QStringLiteral("2"));
        QVERIFY(!drop(&text));
        QVERIFY(grid.groupColumns().isEmpty());

        const std::unique_ptr<QMimeData> own(GridGroupByBox::columnDragData(&grid, Qty));
        QVERIFY(drop(own.get()));
        QCOMPARE(grid.groupColumns(), QList<int>{Qty});
        // Column 99 does not exist. Whether the enter is accepted is left open; what counts is
        // that the grouping stays as it was.
        const std::unique_ptr<QMimeData> beyond(GridGroupByBox::columnDragData(&grid, 99));
        drop(beyond.get());
        QCOMPARE(grid.groupColumns(), QList<int>{Qty});
    }

    // A header pulled sideways, which starts the header's own move of it,
    // and then up out of the header row starts a drag to the group-by box.
    // The header's move ends there: no picture of the header is left
    // floating over it, and the release after the drag neither moves the
    // column nor counts as a click on it.
    void headerDraggedUpLeavesTheHeaderAlone()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.setOption(DataGrid::GroupByBox, true);
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &DataGrid::columnHeaderClicked);
        QHeaderView *header = grid.view()->horizontalHeader();
        QWindow *window = grid.windowHandle();
        // The point is in the grid's coordinates because the events go to its window. Qt then
        // picks the widget that receives them, as with a real mouse, which matters once the
        // pointer has left the header.
        const QPoint pressed = header->viewport()->mapTo(
            &grid, QPoint(header->sectionViewportPosition(Name) + header->sectionSize(Name) / 2, header->height() / 2));
        // Counts the visible labels in the header's viewport. QHeaderView draws the section being
        // moved as such a label, so 1 means that a move is under way and 0 that it has ended.
        const auto floating = [header] {
            int shown = 0;
            for (const QLabel *picture : header->viewport()->findChildren<QLabel *>())
                shown += picture->isVisible() ? 1 : 0;
            return shown;
        };

        QTest::mousePress(window, Qt::LeftButton, {}, pressed);
        // Each of the three steps goes one start drag distance further, far enough for the header
        // to begin its own move.
        const int sideways = 3 * QApplication::startDragDistance();
        for (int step = 1; step <= 3; ++step)
            QTest::mouseMove(window, pressed + QPoint(step * sideways / 3, 0));
        QCOMPARE(floating(), 1);
        // Going up by the full header height takes the pointer out of the header row, which turns
        // the move into a drag.
        QTest::mouseMove(window, pressed + QPoint(sideways, -header->height()));
        QCOMPARE(floating(), 0);
        QTest::mouseRelease(window, Qt::LeftButton, {}, pressed + QPoint(sideways, -header->height()));
        QCOMPARE(floating(), 0);
        // Visual and logical positions still agree, so the release has dropped no column in a new
        // place.
        for (int column = Code; column <= UseYn; ++column)
            QCOMPARE(header->visualIndex(column), column);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(grid.sortKeys().isEmpty());
    }

    // A missing value and empty text show alike: one entry in the value
    // list, one group, and a filter on the entry passes both.
    void missingAndEmptyTextAreOneValue()
    {
        // Rows 2 to 4 are two missing values and one empty text, so 3 is the count to expect
        // wherever they are treated as one value.
        DataSet data({{QStringLiteral("SHOPNM"), FieldType::String}, {QStringLiteral("QTY"), FieldType::Integer}},
                     {{QStringLiteral("강남점"), 1}, {QVariant(), 2}, {QStringLiteral(""), 3}, {QVariant(), 4}});
        DataGrid grid;
        grid.setDataSet(&data);
        QCOMPARE(grid.columnValues(0), (QStringList{QString(), QStringLiteral("강남점")}));

        grid.groupBy(0);
        DataGridModel *model = grid.model();
        QCOMPARE(model->rowCount(), 2);
        // groupIndex() turns the shown row 0 into its group. The blank value sorts first, so this
        // is the blank group.
        QCOMPARE(model->rowIndex().group(model->rowIndex().groupIndex(0)).rowCount, 3);

        // Grouping goes first, or the row count below would count one closed group row instead of
        // the three data rows.
        grid.setGroupColumns({});
        GridColumnFilter blank;
        // The flag tells a value filter that is in force from none at all; the list alone would
        // not make that plain when its one entry is empty text.
        blank.valuesInForce = true;
        blank.values = {QString()};
        grid.setColumnFilter(0, blank);
        QCOMPARE(model->rowCount(), 3);
    }

    // Edits are tried on row G2. "stored" is what the data set must hold afterwards: the new value
    // if accepted, the old one if refused.
    void cellsEditByTheirColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");

        QTest::newRow("read-only column") << int(Code) << int(Qt::EditRole) << QVariant(QStringLiteral("X9"))
                                          << false << QVariant(QStringLiteral("G2"));
        QTest::newRow("text") << int(Name) << int(Qt::EditRole) << QVariant(QStringLiteral("우유")) << true
                              << QVariant(QStringLiteral("우유"));
        // Typed text is turned into a number before it is stored, so later sorting compares 42 as
        // a number.
        QTest::newRow("number from text") << int(Qty) << int(Qt::EditRole) << QVariant(QStringLiteral("42"))
                                          << true << QVariant(qlonglong(42));
        // "4x" is refused as a whole; its leading 4 is not taken, and the 9 stays.
        QTest::newRow("not a number") << int(Qty) << int(Qt::EditRole) << QVariant(QStringLiteral("4x")) << false
                                      << QVariant(9);
        // Emptying a number cell stores a missing value, not 0.
        QTest::newRow("empty clears") << int(Qty) << int(Qt::EditRole) << QVariant(QString()) << true
                                      << QVariant();
        QTest::newRow("tick stores Y") << int(UseYn) << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked))
                                       << true << QVariant(QStringLiteral("Y"));
        // G2 already holds N, so this writes the same mark again and must still report success.
        QTest::newRow("untick stores N") << int(UseYn) << int(Qt::CheckStateRole)
                                         << QVariant(int(Qt::Unchecked)) << true << QVariant(QStringLiteral("N"));
    }

    void cellsEditByTheirColumn()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, input);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);

        DataSet data = goods();
        DataGrid grid;
        // Set before the data set and in lower case: the option waits for its column and finds
        // CODE regardless of case.
        grid.setColumnReadOnly(QStringLiteral("code"), true);
        grid.setColumnCheckBox(QStringLiteral("USEYN"), true);
        grid.setDataSet(&data);
        DataGridModel *model = grid.model();
        // Row 1 of the shown rows is G2 ("N", 9).
        const QModelIndex cell = model->index(1, column);
        QCOMPARE(model->setData(cell, input, role), accepted);
        // Looks in the caller's data set, past the model, to see that the edit reached it or, if
        // refused, left it alone.
        QCOMPARE(data.rows().at(1).at(column), stored);
        if (accepted)
            QCOMPARE(model->data(cell, Qt::EditRole), stored);
    }

    void checkBoxAndReadOnlyColumns()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.setColumnReadOnly(QStringLiteral("CODE"), true);
        grid.setColumnCheckBox(QStringLiteral("USEYN"), true);
        DataGridModel *model = grid.model();
        QCOMPARE(model->data(model->index(0, UseYn), Qt::CheckStateRole), QVariant(Qt::Checked));
        QCOMPARE(model->data(model->index(1, UseYn), Qt::CheckStateRole), QVariant(Qt::Unchecked));
        // The display text of a check box cell is empty; otherwise the view would write "Y" beside
        // the box.
        QVERIFY(!model->data(model->index(0, UseYn)).isValid());
        QVERIFY(model->flags(model->index(0, UseYn)).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model->flags(model->index(0, Code)).testFlag(Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, Name)).testFlag(Qt::ItemIsEditable));
        // An ordinary column must give no check state, as Qt's views draw a box for any cell that
        // has one.
        QVERIFY(!model->data(model->index(0, Name), Qt::CheckStateRole).isValid());
    }

    // Three calls set three options of one column before there are any columns. A later call must
    // add to the earlier ones and not replace them, and "useyn" must reach the same entry as
    // "USEYN".
    void columnOptionsAddUpBeforeTheDataSet()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setColumnCheckBox(QStringLiteral("USEYN"), true);
        grid.setColumnReadOnly(QStringLiteral("useyn"), true);
        grid.setColumnCaption(QStringLiteral("USEYN"), QStringLiteral("사용"));
        grid.setDataSet(&data);
        const DataGridModel::ColumnOptions options = grid.model()->columnOptions(UseYn);
        QVERIFY(options.checkBox);
        QVERIFY(options.readOnly);
        QCOMPARE(grid.model()->caption(UseYn), QStringLiteral("사용"));
        // Read-only wins over the check box: the untick is refused and the stored Y remains.
        QVERIFY(!grid.model()->setData(grid.model()->index(0, UseYn), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(data.rows().at(0).at(UseYn), QVariant(QStringLiteral("Y")));
    }

    void headerClicksAnnounceAndSortSortableColumns()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.setColumnSortable(QStringLiteral("USEYN"), false);
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicks(&grid, &DataGrid::columnHeaderClicked);
        QHeaderView *header = grid.view()->horizontalHeader();
        // Clicks the middle of the section, away from its edges, where a press would resize the
        // column instead.
        const auto clickHeader = [header](int column, Qt::KeyboardModifiers modifiers = {}) {
            const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, centre);
        };
        clickHeader(UseYn);
        // A column that is not sortable still announces its click; it just gets no sort key.
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), int(UseYn));
        QVERIFY(grid.sortKeys().isEmpty());
        clickHeader(Qty);
        clickHeader(Code, Qt::ShiftModifier);
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(grid.sortKeys(), (QList<GridSortKey>{{Qty, Qt::AscendingOrder}, {Code, Qt::AscendingOrder}}));
    }

    void checkBoxColumnTicksAndClearsEveryShownRow()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.setColumnCheckBox(QStringLiteral("USEYN"), true);
        const GridColumn useYn(&grid, UseYn);
        QCOMPARE(useYn.fieldName(), QStringLiteral("USEYN"));
        QVERIFY(useYn.isCheckBox());
        QVERIFY(!GridColumn(&grid, Name).isCheckBox());
        // A column number past the end gives an empty name instead of failing.
        QVERIFY(GridColumn(&grid, 9).fieldName().isEmpty());

        // Reads the marks from the data set in data order, so rows that the grid filters out are
        // seen too.
        const auto marks = [&data] {
            QStringList texts;
            for (const DataRow &row : data.rows())
                texts.append(row.at(UseYn).toString());
            return texts;
        };
        // The filter passes quantity 10 only, which is G1. Unticking the column then turns G1's Y
        // into N, while G3, hidden, keeps its Y.
        grid.setColumnFilter(Qty, {true, {"10"}, {}});
        QVERIFY(grid.setColumnChecked(UseYn, false));
        // Rows filtered out keep their marks.
        QCOMPARE(marks(), (QStringList{"N", "N", "Y", "N"}));
        grid.clearFilters();
        QVERIFY(grid.setColumnChecked(UseYn, true));
        QCOMPARE(marks(), (QStringList{"Y", "Y", "Y", "Y"}));
        QCOMPARE(grid.model()->data(grid.model()->index(1, UseYn), Qt::CheckStateRole), QVariant(Qt::Checked));
        // Name is no check box column, so the call reports false and writes no mark over the
        // names.
        QVERIFY(!grid.setColumnChecked(Name, true));
        QCOMPARE(data.rows().at(0).at(Name), QVariant(QStringLiteral("생수")));
    }

    void copiesCellRowsAndAll()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.setColumnCaption(QStringLiteral("NAME"), QStringLiteral("상품명"));
        grid.setSortKeys({{Qty, Qt::DescendingOrder}});
        grid.setColumnVisible(UseYn, false);
        grid.moveColumn(Qty, 0);

        // Shown: G3 100, G1 10, G2 9, G4 9.
        QItemSelectionModel *selection = grid.view()->selectionModel();
        // G2 is selected before G3, yet the copy lists G3 first: rows are copied in the order
        // shown, not in the order selected.
        selection->select(grid.model()->index(2, Code), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(grid.model()->index(0, Name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        std::unique_ptr<QMimeData> selected(grid.copyData(false));
        // The copy follows the grid's look: the moved Qty first, the hidden UseYn left out,
        // captions in the heading. The tab inside G2's name becomes a blank, since a tab would
        // start a new cell when pasted.
        QCOMPARE(lines(*selected), (QStringList{QStringLiteral("QTY\tCODE\t상품명"), QStringLiteral("100\tG3\t빵"),
                                               QStringLiteral("9\tG2\ta b <c>")}));
        QVERIFY(selected->hasHtml());
        // HTML marks its cells with tags, so the tab may stay, but the angle brackets have to be
        // escaped.
        QVERIFY(selected->html().contains(QStringLiteral("<td>a\tb &lt;c&gt;</td>")));
        QVERIFY(selected->html().contains(QStringLiteral("<th>상품명</th>")));
        // One heading row and the two selected rows.
        QCOMPARE(selected->html().count(QStringLiteral("<tr>")), 3);

        grid.setColumnFilter(Name, {false, {}, QStringLiteral("생")});
        // With true, the rows shown are copied whatever is selected. The filter on 생 leaves G1 and
        // G4, still sorted by descending quantity.
        std::unique_ptr<QMimeData> all(grid.copyData(true));
        QCOMPARE(lines(*all), (QStringList{QStringLiteral("QTY\tCODE\t상품명"), QStringLiteral("10\tG1\t생수"),
                                          QStringLiteral("9\tG4\t생수")}));

        grid.view()->setCurrentIndex(grid.model()->index(1, Name));
        QCOMPARE(grid.focusedColumn(), int(Name));
        QCOMPARE(grid.focusedCellText(), QStringLiteral("생수"));
        grid.copyFocusedCellToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("생수"));
        grid.copyToClipboard(true);
        QCOMPARE(QApplication::clipboard()->text(), all->text());
    }

    void selectionFollowsTheCellOption()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        QCOMPARE(grid.view()->selectionBehavior(), QAbstractItemView::SelectRows);
        grid.setOption(DataGrid::CellSelection, true);
        QCOMPARE(grid.view()->selectionBehavior(), QAbstractItemView::SelectItems);
        QVERIFY(grid.options().testFlag(DataGrid::CellSelection));
        // This option was never set here, so it is on from the start, and switching another option
        // leaves it alone.
        QVERIFY(grid.options().testFlag(DataGrid::QuickColumnCustomization));
    }

    // Hangul in a fallback font is taller than the header's own hint.
    void headerAsTallAsARow()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(grid.view()->horizontalHeader()->height() >= grid.view()->verticalHeader()->defaultSectionSize());
    }

    void filterPopupListsValuesAndFilters()
    {
        DataSet data = goods();
        DataGrid grid;
        QFont gridFont(QStringLiteral("NanumGothicCoding"), 13);
        grid.setFont(gridFont);
        grid.setDataSet(&data);
        // Without the filtering option there is no popup, and the caller gets a null pointer.
        QVERIFY(!grid.showFilterPopup(Qty));

        grid.setOption(DataGrid::ColumnFiltering, true);
        // Numbers in their order, each once.
        QCOMPARE(grid.columnValues(Qty), (QStringList{"9", "10", "100"}));
        GridFilterPopup *popup = grid.showFilterPopup(Qty);
        QVERIFY(popup);
        QCOMPARE(popup->valueList()->count(), 3);
        // The values read in the grid's font, though the list is a window.
        QCOMPARE(popup->valueList()->font().family(), gridFont.family());
        QCOMPARE(popup->valueList()->font().pointSize(), 13);
        // Two rows, G2 and G4, have the quantity 9, so one ticked value leaves two rows.
        popup->tickOnly({QStringLiteral("9")});
        popup->apply();
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.columnFilter(Qty), (GridColumnFilter{true, {"9"}, {}}));
        QVERIFY(grid.model()->headerData(Qty, Qt::Horizontal).toString().contains(u'\u25BD'));

        // Reopened, it ticks what is in force; all ticked means no value filter.
        popup = grid.showFilterPopup(Qty);
        QCOMPARE(popup->valueList()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(popup->valueList()->item(1)->checkState(), Qt::Unchecked);
        // Ticking every value drops the value list from the filter, leaving the text "1". It is
        // looked for in the number as written, so 10 and 100 pass and 9 does not.
        popup->tickOnly({"9", "10", "100"});
        popup->containsEdit()->setText(QStringLiteral("1"));
        popup->apply();
        QCOMPARE(grid.columnFilter(Qty), (GridColumnFilter{false, {}, QStringLiteral("1")}));
        QCOMPARE(grid.model()->rowCount(), 2);

        popup = grid.showFilterPopup(Qty);
        // clear() takes effect at once, with no apply() after it.
        popup->clear();
        QVERIFY(!grid.columnFilter(Qty).isActive());
        QCOMPARE(grid.model()->rowCount(), 4);
    }

    void bestFitMeasuresTheRowsInSight()
    {
        QList<DataRow> rows;
        for (int i = 0; i < 500; ++i)
            rows.append({QStringLiteral("G%1").arg(i), QStringLiteral("x"), i, QStringLiteral("Y")});
        const QString wide(60, u'W');
        // One wide name goes near the top and one wide code far down at row 400, so that only the
        // first can be in sight.
        rows[1][Name] = wide;
        rows[400][Code] = wide;
        DataSet data(goodsFields(), rows);
        DataGrid grid;
        grid.setDataSet(&data);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The starting widths are wrong in opposite ways, Name too narrow and Code too wide, so
        // the fit has to both widen and shrink.
        grid.setColumnWidth(Name, 20);
        grid.setColumnWidth(Code, 300);
        grid.bestFit();

        const QFontMetrics metrics = grid.view()->fontMetrics();
        QVERIFY(grid.columnWidth(Name) >= metrics.horizontalAdvance(wide));
        // Row 400 is out of sight, so the code column fits its header and short codes.
        QVERIFY(grid.columnWidth(Code) < metrics.horizontalAdvance(wide) / 2);
        // The short codes must not squeeze the column below what its header needs.
        QVERIFY(grid.columnWidth(Code) >= grid.view()->horizontalHeader()->sectionSizeHint(Code));
    }

    void layoutRoundTripsEveryField()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        // The two moves give UseYn, Name, Qty, Code. With Qty hidden below, UseYn, Name, Code
        // remain on show, while Qty still serves as a sort key.
        grid.moveColumn(UseYn, 0);
        grid.moveColumn(Code, 3);
        grid.setColumnWidth(Name, 155);
        grid.setColumnVisible(Qty, false);
        grid.setSortKeys({{Qty, Qt::DescendingOrder}, {Code, Qt::AscendingOrder}});
        grid.setGroupColumns({UseYn, Name});
        grid.setColumnFilter(Code, {true, {"G1", "G3", "G4"}, QStringLiteral("g")});
        grid.setOption(DataGrid::GroupByBox, true);
        const QByteArray layout = grid.saveLayout();

        DataSet again = goods();
        DataGrid other;
        other.setDataSet(&again);
        other.restoreLayout(layout);
        QCOMPARE(other.shownColumns(), (QList<int>{UseYn, Name, Code}));
        QCOMPARE(other.columnWidth(Name), 155);
        QVERIFY(!other.isColumnVisible(Qty));
        QCOMPARE(other.sortKeys(), grid.sortKeys());
        QCOMPARE(other.groupColumns(), grid.groupColumns());
        QCOMPARE(other.columnFilter(Code), grid.columnFilter(Code));
        QVERIFY(other.options().testFlag(DataGrid::GroupByBox));
        QCOMPARE(other.model()->rowCount(), grid.model()->rowCount());
        // Saving the restored grid must give the same bytes, which would also show up a field that
        // the checks above leave out.
        QCOMPARE(other.saveLayout(), layout);
    }

    void layoutSurvivesAnAddedAndADroppedColumn()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.moveColumn(Qty, 0);
        grid.setColumnWidth(Qty, 140);
        grid.setSortKeys({{Name, Qt::AscendingOrder}, {Qty, Qt::DescendingOrder}});
        grid.setGroupColumns({Name, UseYn});
        grid.setColumnFilter(Name, {true, {"생수"}, {}});
        const QByteArray layout = grid.saveLayout();

        // NAME is dropped, PRICE added at design place 1.
        DataSet changed({{QStringLiteral("CODE"), FieldType::String},
                         {QStringLiteral("PRICE"), FieldType::Float},
                         {QStringLiteral("QTY"), FieldType::Integer},
                         {QStringLiteral("USEYN"), FieldType::String}},
                        {{QStringLiteral("G1"), 1.5, 10, QStringLiteral("Y")},
                         {QStringLiteral("G2"), 2.5, 9, QStringLiteral("N")}});
        DataGrid other;
        other.setDataSet(&changed);
        // Taken before the layout is restored, as the width that the new PRICE column should keep.
        const int designWidth = other.columnWidth(1);
        other.restoreLayout(layout);
        // The saved order was QTY, CODE, NAME, USEYN. Without NAME that is 2, 0, 3, and PRICE goes
        // in at its design place 1.
        QCOMPARE(other.shownColumns(), (QList<int>{2, 1, 0, 3}));
        QCOMPARE(other.columnWidth(2), 140);
        QCOMPARE(other.columnWidth(1), designWidth);
        QVERIFY(other.isColumnVisible(1));
        // Columns are matched by name. PRICE now has NAME's old number 1 and must not inherit its
        // sort key, grouping or filter.
        QCOMPARE(other.sortKeys(), (QList<GridSortKey>{{2, Qt::DescendingOrder}}));
        QCOMPARE(other.groupColumns(), QList<int>{3});
        QVERIFY(!other.columnFilter(1).isActive());
        // Grouped by USEYN alone, the rows marked Y and N give two closed groups.
        QCOMPARE(other.model()->rowCount(), 2);
    }

    void layoutRestoredBeforeTheDataSetWaitsForIt()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.moveColumn(Qty, 0);
        grid.setSortKeys({{Code, Qt::DescendingOrder}});
        const QByteArray layout = grid.saveLayout();

        DataGrid later;
        // There are no columns to match yet, so the grid keeps the layout until a data set
        // arrives.
        later.restoreLayout(layout);
        DataSet again = goods();
        later.setDataSet(&again);
        QCOMPARE(later.shownColumns(), (QList<int>{Qty, Code, Name, UseYn}));
        QCOMPARE(later.sortKeys(), grid.sortKeys());
        // Applied once: the next dataset starts from the design.
        DataSet third = goods();
        later.setDataSet(&third);
        QCOMPARE(later.shownColumns(), (QList<int>{Code, Name, Qty, UseYn}));
    }

    void malformedLayoutLeavesTheGridAsItWas()
    {
        DataSet data = goods();
        DataGrid grid;
        grid.setDataSet(&data);
        grid.moveColumn(Qty, 0);
        grid.setSortKeys({{Code, Qt::DescendingOrder}});
        grid.setColumnFilter(Name, {false, {}, QStringLiteral("수")});
        const QByteArray before = grid.saveLayout();
        // This is well-formed JSON with a known column but text for a width, so the fault shows
        // only when the fields are read.
        QVERIFY_THROWS_EXCEPTION(Exception, grid.restoreLayout(R"({"version":1,"columns":[{"name":"QTY","width":"x"}]})"));
        // Not JSON at all. The length is given because the first byte is a NUL, which would
        // otherwise end the string at once.
        QVERIFY_THROWS_EXCEPTION(Exception, grid.restoreLayout(QByteArray("\x00\x01", 2)));
        // Comparing saved layouts covers order, sorting and filter in one go, so a layout that was
        // applied halfway would be noticed.
        QCOMPARE(grid.saveLayout(), before);
        QCOMPARE(grid.model()->rowCount(), 2);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
