/*
 * Checks the popup menu that a child window offers for its grids, first as a pure function from a
 * situation to item states, then in a real main window with an embedded form. The fixture is built
 * anew for each test and each data row. The tests with windows put the focus on a control, mostly
 * open the menu so that its items are set, trigger an action, and then look at what the recording
 * common object, the clipboard, the grid or a temporary folder received. Opening matters, because
 * ticks and enabled states are read from the menu as it last opened.
 */
#include "AppPaths.h"
#include "Application.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "DataSet.h"
#include "FakeCommon.h"
#include "GridGroupByBox.h"
#include "GridTools.h"
#include "LiteButton.h"
#include "ModalRun.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UMain.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using GridTools::FocusedControl;

// Lets the enum travel through the test table: addColumn and QFETCH store values by their meta
// type.
Q_DECLARE_METATYPE(GridTools::FocusedControl)

namespace {

// The names are the actions' object names without their "Menu" prefix, so the same words serve for
// the pure function and the real menu. An item left out of this table would vanish from names()
// without failing a comparison, so a new item needs a line here.
const std::pair<GridTools::Item, const char *> kItemNames[] = {
    {GridTools::Excel, "Excel"},
    {GridTools::CopyItem, "CopyItem"},
    {GridTools::CopyRecord, "CopyRecord"},
    {GridTools::CopyGrid, "CopyGrid"},
    {GridTools::GroupByBox, "GroupByBox"},
    {GridTools::ExpandAll, "ExpandAll"},
    {GridTools::CollapsAll, "CollapsAll"},
    {GridTools::Filtering, "Filtering"},
    {GridTools::Print, "Print"},
    {GridTools::ScreenCapture, "ScreenCapture"},
    {GridTools::SaveSetGrid, "SaveSetGrid"},
    {GridTools::OpenSetGrid, "OpenSetGrid"},
    {GridTools::InitSetGrid, "InitSetGrid"},
    {GridTools::BestFit, "BestFit"},
    {GridTools::Close, "Close"},
};

// Turns a flag set into names in the order of the table, not in the order in which the flags were
// combined: Print together with Excel gives "Excel", "Print".
QStringList names(GridTools::Items items)
{
    QStringList list;
    for (const auto &[item, name] : kItemNames) {
        if (items.testFlag(item))
            list.append(QLatin1String(name));
    }
    return list;
}

// The shown items of the menu that are enabled, by object name less "Menu".
QStringList enabledItems(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions()) {
        // A separator is an action too and has to be skipped. Cutting four characters turns
        // "MenuPrint" into "Print". The menu's own order is kept, so a comparison with this list
        // checks the order as well.
        if (!action->isSeparator() && action->isEnabled())
            list.append(action->objectName().mid(4));
    }
    return list;
}

// Records the exports and the prints it is asked for.
class ExportCommon : public FakeCommon
{
public:
    using FakeCommon::FakeCommon;
    // Runs parallel to the list of arguments: entry i of both comes from the same call.
    QList<vrn::DataGrid *> exported;
    QList<std::pair<int, int>> arguments;
    QList<std::tuple<QWidget *, QString, int>> printed;

    // Only takes notes. No preview opens, so the tests that use it need no modal hook.
    void PrintControl(QWidget *control, const QString &title, int option) override
    {
        printed.append({control, title, option});
    }

    void ExportGridToExcel(vrn::DataGrid *grid, int option, int sheet) override
    {
        exported.append(grid);
        arguments.append({option, sheet});
    }
};

// A module form with an editor and a data grid over three goods.
class GridForm : public QWidget
{
public:
    // The data set is a member and is filled in the initializer list, so it is complete when the
    // body hands its address to the grid.
    GridForm()
        : Goods({{QStringLiteral("CODE"), vrn::FieldType::String},
                 {QStringLiteral("NAME"), vrn::FieldType::String},
                 {QStringLiteral("QTY"), vrn::FieldType::Integer}},
                {{QStringLiteral("G1"), QStringLiteral("생수"), 10},
                 {QStringLiteral("G2"), QStringLiteral("빵"), 3},
                 {QStringLiteral("G3"), QStringLiteral("생수"), 7}})
    {
        setObjectName(QStringLiteral("GridForm"));
        resize(600, 400);
        auto *layout = new QVBoxLayout(this);
        EdtName = new vrn::TextEdit(this);
        EdtName->setObjectName(QStringLiteral("EdtName"));
        layout->addWidget(EdtName);
        GrdGoods = new vrn::DataGrid(this);
        GrdGoods->setObjectName(QStringLiteral("GrdGoods"));
        GrdGoods->setDataSet(&Goods);
        layout->addWidget(GrdGoods);
    }

    // Row 1 is G2, the row that the copy tests focus. G1 and G3 share a name, so grouping by
    // column 1 gives two groups for three rows.
    vrn::DataSet Goods;
    vrn::TextEdit *EdtName;
    vrn::DataGrid *GrdGoods;
};

} // namespace

class TestGridTools : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    // Belongs to the test object, because the common object keeps being given its address and must
    // not outlive it.
    QStringList m_commonLog;
    // Deleted by cleanup(). The pointers below are set again by init() and are good only while a
    // test runs.
    TFMain *m_main = nullptr;
    ExportCommon *m_common = nullptr;
    TFChild *m_child = nullptr;
    GridForm *m_form = nullptr;

    // Moves the focus and lets the events that follow from it run before anything else is tested.
    // A failed comparison in here returns from this helper only; the test is marked as failed but
    // its next lines still run.
    void focus(QWidget *control)
    {
        control->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(m_child->focusWidget(), control);
    }

    // Focuses the grid on a cell of the second shown row.
    void focusGridCell(int column)
    {
        // The focus goes first, as the menu depends on it; the cell is set afterwards.
        focus(m_form->GrdGoods->view());
        QTableView *view = m_form->GrdGoods->view();
        // The index comes from the view's model, so row 1 counts shown rows. ClearAndSelect drops
        // an earlier selection, which would otherwise add records to a copy.
        view->selectionModel()->setCurrentIndex(view->model()->index(1, column),
                                                QItemSelectionModel::ClearAndSelect);
    }

    // Opens the window's menu, which sets its items as it opens, and
    // closes it again.
    void openMenu()
    {
        // popup() returns at once, where exec() would wait for a user. The actions keep the states
        // set during the opening after the menu is hidden, so tests read and trigger them later.
        m_child->ChildPopup->popup(m_child->mapToGlobal(QPoint(20, 20)));
        m_child->ChildPopup->hide();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS")); }

    void init()
    {
        m_commonLog.clear();
        m_main = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        m_common = new ExportCommon(&m_commonLog);
        // The recorder is in place before the child window exists, so whatever the child asks of
        // the common object lands in the lists.
        m_main->Common = m_common;
        m_main->show();
        m_main->activateWindow();
        // Keyboard focus is given only inside an active window; without this wait the focus helper
        // would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        m_child = new TFChild(m_main);
        m_form = new GridForm;
        m_child->FChildInfo.PgmID = QStringLiteral("PS02010");
        m_child->FChildInfo.DllFormNm = QStringLiteral("PS02010.GridForm");
        m_child->EmbedForm(m_form);
        m_main->MDIManager->addSubWindow(m_child);
        m_child->show();
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        // The hook goes first: a test's lambda captures its local variables by reference, and
        // these are gone once the test has returned.
        vrn::setModalRunHook({});
        m_main->MDIManager->closeAllSubWindows();
        // processEvents() does not by itself promise to carry out deleteLater(), so deferred
        // deletions are sent by hand. This pass removes the closed windows while the main window
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_main;
        m_main = nullptr;
        // A second pass for objects that the deletion of the main window has itself put off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Six columns describe the situation, the last two the expected names. Their order in a row is
    // free, as the test sorts both sides.
    void popupStates_data()
    {
        QTest::addColumn<FocusedControl>("control");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<bool>("groupByBoxShown");
        QTest::addColumn<bool>("quickCustomization");
        QTest::addColumn<bool>("excelButton");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("checked");

        const QStringList layouts{"SaveSetGrid", "OpenSetGrid", "InitSetGrid"};
        // Everything is switched on and still only two items remain, so the kind of control
        // outweighs the other flags.
        QTest::newRow("another control, whatever it holds")
            << FocusedControl::Other << true << true << true << true << true << QStringList{"ScreenCapture", "Close"}
            << QStringList{};
        QTest::newRow("grid with rows, every option")
            << FocusedControl::GridView << true << true << true << true << true
            << QStringList{"Excel",      "CopyItem",  "CopyRecord",    "CopyGrid", "GroupByBox",
                           "ExpandAll",  "CollapsAll", "Filtering",    "Print",    "ScreenCapture",
                           "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "BestFit", "Close"}
            << QStringList{"GroupByBox", "Filtering"};
        // Against the row above, the items that need rows are missing: Excel, the three copies,
        // Print and BestFit. Ticks and layout items do not depend on data.
        QTest::newRow("grid on an empty dataset")
            << FocusedControl::GridView << false << true << true << true << true
            << QStringList{"GroupByBox",  "ExpandAll",   "CollapsAll",  "Filtering", "ScreenCapture",
                           "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "Close"}
            << QStringList{"GroupByBox", "Filtering"};
        // Three differences at once: no Excel because its button is off, no ExpandAll and
        // CollapsAll because the group-by box is hidden, and no ticks. GroupByBox and Filtering
        // stay enabled, since they are the way to switch the options on.
        QTest::newRow("Excel command button disabled")
            << FocusedControl::GridView << true << false << false << true << false
            << QStringList{"CopyItem",    "CopyRecord",  "CopyGrid",    "GroupByBox", "Filtering", "Print",
                           "ScreenCapture", "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "BestFit", "Close"}
            << QStringList{};
        // Without quick column customization a data grid loses SaveSetGrid, OpenSetGrid and
        // InitSetGrid.
        QTest::newRow("group-by box hidden, no column customization")
            << FocusedControl::GridView << true << false << false << false << true
            << QStringList{"Excel",     "CopyItem", "CopyRecord",    "CopyGrid", "GroupByBox",
                           "Filtering", "Print",    "ScreenCapture", "BestFit",  "Close"}
            << QStringList{};
        // A pivot grid keeps the layout items although customization is off, and ignores the
        // group-by flag although it is on. Of the copies only CopyGrid is offered.
        QTest::newRow("pivot grid with rows")
            << FocusedControl::PivotGrid << true << true << true << false << true
            << QStringList{"Excel",       "CopyGrid",    "Filtering",   "Print",   "ScreenCapture",
                           "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "BestFit", "Close"}
            << QStringList{"Filtering"};
        QTest::newRow("empty pivot grid")
            << FocusedControl::PivotGrid << false << false << false << false << true
            << QStringList{"Filtering", "ScreenCapture"} + layouts + QStringList{"Close"} << QStringList{};
    }

    void popupStates()
    {
        QFETCH(FocusedControl, control);
        QFETCH(bool, hasData);
        QFETCH(bool, filtering);
        QFETCH(bool, groupByBoxShown);
        QFETCH(bool, quickCustomization);
        QFETCH(bool, excelButton);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, checked);

        GridTools::Situation situation;
        situation.Control = control;
        situation.HasData = hasData;
        situation.Filtering = filtering;
        situation.GroupByBoxShown = groupByBoxShown;
        situation.QuickColumnCustomization = quickCustomization;
        situation.ExcelButtonEnabled = excelButton;
        // The qualified name is needed: inside the class a plain popupStates would mean this test
        // slot.
        const GridTools::States states = GridTools::popupStates(situation);
        // The table lists names in menu order; compare as sets.
        QStringList want = enabled;
        QStringList got = names(states.Enabled);
        want.sort();
        got.sort();
        QCOMPARE(got, want);
        want = checked;
        got = names(states.Checked);
        want.sort();
        got.sort();
        QCOMPARE(got, want);
    }

    // The window reads the focused control: a text editor leaves capture
    // and close, the grid's view brings the grid items with its options,
    // the Excel command button gates Excel.
    void menuFollowsTheFocusedControl()
    {
        // setOptions() replaces the whole set. QuickColumnCustomization is not in it, so the three
        // layout items must be missing from the list for the grid below.
        m_form->GrdGoods->setOptions(vrn::DataGrid::GroupByBox | vrn::DataGrid::ColumnFiltering);
        focus(m_form->EdtName);
        openMenu();
        QCOMPARE(enabledItems(m_child->ChildPopup), (QStringList{"ScreenCapture", "Close"}));
        QVERIFY(!m_child->MenuGroupByBox->isChecked());

        focus(m_form->GrdGoods->view());
        openMenu();
        // Compared without sorting, so the order of the menu is checked together with the enabled
        // items.
        QCOMPARE(enabledItems(m_child->ChildPopup),
                 (QStringList{"Excel", "CopyItem", "CopyRecord", "CopyGrid", "GroupByBox", "ExpandAll", "CollapsAll",
                              "Filtering", "Print", "ScreenCapture", "BestFit", "Close"}));
        QVERIFY(m_child->MenuGroupByBox->isChecked());
        QVERIFY(m_child->MenuFiltering->isChecked());

        m_child->BtnExcel->setEnabled(false);
        // Replacing the options clears grouping and filtering and brings customization. The focus
        // has not moved, so opening the menu again is enough to show the change.
        m_form->GrdGoods->setOptions(vrn::DataGrid::QuickColumnCustomization);
        openMenu();
        QCOMPARE(enabledItems(m_child->ChildPopup),
                 (QStringList{"CopyItem", "CopyRecord", "CopyGrid", "GroupByBox", "Filtering", "Print",
                              "ScreenCapture", "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "BestFit", "Close"}));
        QVERIFY(!m_child->MenuGroupByBox->isChecked());
        QVERIFY(!m_child->MenuFiltering->isChecked());
    }

    void excelExportsTheFocusedGrid()
    {
        focus(m_form->EdtName);
        // Triggered directly, without opening the menu, while the editor has the focus: no export
        // may reach the common object.
        m_child->MenuExcel->trigger();
        QVERIFY(m_common->exported.isEmpty());
        focus(m_form->GrdGoods->view());
        openMenu();
        m_child->MenuExcel->trigger();
        QCOMPARE(m_common->exported, QList<vrn::DataGrid *>{m_form->GrdGoods});
        // Exactly one call, with option 0 and sheet 0.
        QCOMPARE(m_common->arguments, (QList<std::pair<int, int>>{{0, 0}}));
    }

    // The grid whose view has the focus, under the window's caption, with
    // the preview option; nothing for another control or a grid without
    // rows.
    void printPrintsTheFocusedGrid()
    {
        // The leading blank is deliberate test data: the caption must arrive at PrintControl
        // unchanged, blank included.
        m_child->setWindowTitle(QStringLiteral(" 일별 매출"));
        focus(m_form->EdtName);
        openMenu();
        QVERIFY(!m_child->MenuPrint->isEnabled());
        // Triggered in spite of the disabled state, to show that no print request gets through.
        m_child->MenuPrint->trigger();
        QVERIFY(m_common->printed.isEmpty());

        focus(m_form->GrdGoods->view());
        openMenu();
        QVERIFY(m_child->MenuPrint->isEnabled());
        m_child->MenuPrint->trigger();
        QCOMPARE(m_common->printed, (QList<std::tuple<QWidget *, QString, int>>{
                                        {m_form->GrdGoods, QStringLiteral(" 일별 매출"), 1}}));

        // Same fields but no rows, so only the missing data can disable the item.
        vrn::DataSet empty(m_form->Goods.fields(), {});
        m_form->GrdGoods->setDataSet(&empty);
        openMenu();
        QVERIFY(!m_child->MenuPrint->isEnabled());
        // The grid was given the address of a local set, so the form's own set goes back before
        // the local one ends.
        m_form->GrdGoods->setDataSet(&m_form->Goods);
    }

    void copy_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("cellSelection");
        QTest::addColumn<QStringList>("text");
        QTest::addColumn<bool>("html");

        // Every shipped screen selects whole rows.
        for (const bool cellSelection : {true, false}) {
            const char *mode = cellSelection ? "cells" : "rows";
            QTest::addRow("focused cell, selecting %s", mode) << "MenuCopyItem" << cellSelection << QStringList{"빵"}
                                                              << false;
            // Both selection modes expect the same text: with a single cell selected the whole
            // record is still copied, under a line of column names.
            QTest::addRow("selected rows, selecting %s", mode)
                << "MenuCopyRecord" << cellSelection << QStringList{"CODE\tNAME\tQTY", "G2\t빵\t3"} << true;
            QTest::addRow("all rows, selecting %s", mode)
                << "MenuCopyGrid" << cellSelection
                << QStringList{"CODE\tNAME\tQTY", "G1\t생수\t10", "G2\t빵\t3", "G3\t생수\t7"} << true;
        }
    }

    void copy()
    {
        QFETCH(QString, item);
        QFETCH(bool, cellSelection);
        QFETCH(QStringList, text);
        QFETCH(bool, html);

        // A known text replaces what an earlier row left on the clipboard; otherwise a copy that
        // did nothing could pass.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        m_form->GrdGoods->setOption(vrn::DataGrid::CellSelection, cellSelection);
        // Column 1 of the second shown row, which is the name of G2.
        focusGridCell(1);
        openMenu();
        m_child->findChild<QAction *>(item)->trigger();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        // Empty parts are skipped, so a line break at the end of the copied text makes no
        // difference.
        QCOMPARE(mime->text().split(u'\n', Qt::SkipEmptyParts), text);
        QCOMPARE(mime->hasHtml(), html);
        if (html)
            QVERIFY(mime->html().contains(QStringLiteral("<td>G2</td>")));
    }

    // The group-by box follows its tick; expand and collapse work on the
    // group rows; filtering follows its tick.
    void groupingAndFiltering()
    {
        vrn::DataGrid *grid = m_form->GrdGoods;
        focus(grid->view());
        openMenu();
        // Expanding is tied to the group-by box, which is still off here.
        QVERIFY(!m_child->MenuExpandAll->isEnabled());
        m_child->MenuGroupByBox->trigger();
        QVERIFY(grid->options().testFlag(vrn::DataGrid::GroupByBox));
        QVERIFY(grid->groupByBox()->isVisibleTo(grid));
        // Opened again because the tick and the state of ExpandAll are brought up to date on
        // opening.
        openMenu();
        QVERIFY(m_child->MenuGroupByBox->isChecked());
        QVERIFY(m_child->MenuExpandAll->isEnabled());

        // Grouping by name gives two groups, one with two goods and one with one. Collapsed, the
        // model has 2 rows; expanded, 2 group rows and 3 data rows make 5.
        grid->groupBy(1);
        m_child->MenuCollapsAll->trigger();
        QCOMPARE(grid->model()->rowCount(), 2);
        m_child->MenuExpandAll->trigger();
        QCOMPARE(grid->model()->rowCount(), 5);

        m_child->MenuGroupByBox->trigger();
        QVERIFY(!grid->options().testFlag(vrn::DataGrid::GroupByBox));
        QVERIFY(!grid->groupByBox()->isVisibleTo(grid));

        // Two triggers in a row must switch the option on and off again.
        m_child->MenuFiltering->trigger();
        QVERIFY(grid->options().testFlag(vrn::DataGrid::ColumnFiltering));
        m_child->MenuFiltering->trigger();
        QVERIFY(!grid->options().testFlag(vrn::DataGrid::ColumnFiltering));
    }

    void bestFit()
    {
        vrn::DataGrid *grid = m_form->GrdGoods;
        grid->setColumnWidth(1, 4);
        // Read back instead of assuming 4, since a header may hold a column at a minimum width.
        const int narrow = grid->columnWidth(1);
        focus(grid->view());
        openMenu();
        m_child->MenuBestFit->trigger();
        QVERIFY(grid->columnWidth(1) > narrow);
    }

    void screenCapture_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void screenCapture()
    {
        QFETCH(bool, confirmed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Given without a suffix: the dialog's default suffix has to make it "capture.png".
        const QString path = folder.filePath(QStringLiteral("capture"));
        bool asked = false;
        // Stands in for running the dialog. What it finds out is stored in a local and checked
        // after the trigger returns, so the dialog's settings are tested for the cancelled row as
        // well.
        vrn::setModalRunHook([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            asked = files && files->acceptMode() == QFileDialog::AcceptSave && files->defaultSuffix() == u"png"
                    && files->nameFilters() == QStringList{"PNG (*.png)"};
            if (!files || !confirmed)
                return int(QDialog::Rejected);
            // Choosing the file and returning Accepted is all the caller sees of a user's
            // confirmation.
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
        // Any focused control will do.
        focus(m_form->EdtName);
        m_child->MenuScreenCapture->trigger();
        QVERIFY(asked);
        const QStringList written = QDir(folder.path()).entryList(QDir::Files);
        if (!confirmed) {
            QVERIFY(written.isEmpty());
            return;
        }
        QCOMPARE(written, QStringList{"capture.png"});
        QImage picture;
        QVERIFY(picture.load(folder.filePath(QStringLiteral("capture.png")), "PNG"));
        // The picture shows the main window, not just the child, and is measured in device pixels:
        // with a ratio of 2, a window of 800 by 600 gives 1600 by 1200.
        QCOMPARE(picture.size(), m_main->size() * m_main->devicePixelRatio());
    }
};

int main(int argc, char **argv)
{
    // The program's own application class is used in place of the plain one that QTEST_MAIN would
    // create, and it must exist before any widget does.
    vrn::Application application(argc, argv);
    TestGridTools test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gridtools.moc"
