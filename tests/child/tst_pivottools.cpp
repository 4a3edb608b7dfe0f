/*
 * Drives the grid tools in a child window's popup menu while a pivot grid has the focus. Before
 * each test, init builds a main window, gives it a PivotCommon that records calls, and embeds a
 * PivotForm in a child window. The tests focus the pivot, open the menu where its item states
 * matter, trigger actions, and then compare the recorded calls, the clipboard or the grid itself.
 * PivotCommon and its base write to one shared log, so the order of calls can be checked too.
 * cleanup takes the windows down again, with deferred deletions carried out on the spot.
 */
#include "AppPaths.h"
#include "Application.h"
#include "DataSet.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "ModalRun.h"
#include "PivotGrid.h"
#include "PivotView.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UGridAlias.h"
#include "UGridLayoutStore.h"
#include "UMain.h"
#include "UMDIManager.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Gives the enabled entries in menu order, each without the first four characters of its object
// name, so MenuExcel becomes Excel. Separators are skipped and submenus are not entered.
QStringList enabledItems(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            list.append(action->objectName().mid(4));
    }
    // Printing has tests of its own.
    list.removeAll(QStringLiteral("Print"));
    return list;
}

// Records pivot exports; layout texts as base64 of the stream.
class PivotCommon : public FakeCommon
{
public:
    explicit PivotCommon(QStringList *log)
        : FakeCommon(log)
        , calls(log)
    {
    }

    // The test's own list, not owned here. The base class gets the same pointer, so its entries
    // and those of GetInitialLayout form one sequence.
    QStringList *calls;
    QList<vrn::PivotGrid *> exported;
    QHash<QString, QString> initialLayouts; // by "form key/grid name"

    // Control, title and option of each PrintControl call, in call order.
    QList<std::tuple<QWidget *, QString, int>> printed;

    void ExportPivotToExcel(vrn::PivotGrid *grid) override { exported.append(grid); }
    void PrintControl(QWidget *control, const QString &title, int option) override
    {
        printed.append({control, title, option});
    }
    QString GetInitialLayout(const QString &formKey, const QString &gridName) override
    {
        calls->append(QStringLiteral("GetInitialLayout %1 %2").arg(formKey, gridName));
        // A key that was not inserted gives an empty text, so a test that needs a layout must
        // insert it first.
        return initialLayouts.value(formKey + u'/' + gridName);
    }
    // Reads from the stream's current position to its end. The plain base64 lets layoutStore find
    // the saved bytes in the log.
    QString StreamToText(QIODevice *stream) override { return QString::fromLatin1(stream->readAll().toBase64()); }
    void TextToStream(const QString &text, QIODevice *stream) override { stream->write(QByteArray::fromBase64(text.toLatin1())); }
};

// A module form with an editor and a pivot grid of sales by shop and month.
class PivotForm : public QWidget
{
public:
    // The two sales differ in shop and month, so the pivot has two rows and two month columns.
    PivotForm()
        : Sales({{QStringLiteral("SHOPCD"), vrn::FieldType::String},
                 {QStringLiteral("SALEDT"), vrn::FieldType::DateTime},
                 {QStringLiteral("AMOUNT"), vrn::FieldType::Integer}},
                {{QStringLiteral("S001"), QDateTime(QDate(2026, 1, 3), QTime(0, 0)), 1200},
                 {QStringLiteral("S002"), QDateTime(QDate(2026, 2, 3), QTime(0, 0)), 800}})
    {
        setObjectName(QStringLiteral("PivotForm"));
        resize(600, 400);
        auto *layout = new QVBoxLayout(this);
        EdtName = new vrn::TextEdit(this);
        layout->addWidget(EdtName);
        PvtSales = new vrn::PivotGrid(this);
        PvtSales->setObjectName(QStringLiteral("PvtSales"));
        PvtSales->setDataSet(&Sales);
        PvtSales->addRowField(QStringLiteral("SHOPCD"));
        // Dates are grouped by month: 3 January and 3 February 2026 become the headings 2026-01
        // and 2026-02, which toolsActOnThePivotGrid expects in the copied text.
        PvtSales->addColumnField(QStringLiteral("SALEDT"), vrn::PivotInterval::Month);
        PvtSales->addDataField(QStringLiteral("AMOUNT"));
        layout->addWidget(PvtSales);
    }

    vrn::DataSet Sales;
    vrn::TextEdit *EdtName;
    vrn::PivotGrid *PvtSales;
};

} // namespace

class TestPivotTools : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QStringList m_log;
    TFMain *m_main = nullptr;
    PivotCommon *m_common = nullptr;
    TFChild *m_child = nullptr;
    PivotForm *m_form = nullptr;

    // The focus goes to the inner view, not to the pivot grid widget. The check asks the child
    // window for its focus widget, which Qt keeps even while the window is not active. A failed
    // check ends this helper but not the test that called it.
    void focusPivot()
    {
        m_form->PvtSales->view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(m_child->focusWidget(), m_form->PvtSales->view());
    }

    void openMenu()
    {
        // popup() returns at once, unlike exec(), and announces the opening, where a menu can
        // update its items. Hiding it straight away leaves the actions in the state they got,
        // ready to be read or triggered.
        m_child->ChildPopup->popup(m_child->mapToGlobal(QPoint(20, 20)));
        m_child->ChildPopup->hide();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS")); }

    void init()
    {
        m_log.clear();
        m_main = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        m_common = new PivotCommon(&m_log);
        m_main->Common = m_common;
        m_main->show();
        m_child = new TFChild(m_main);
        m_form = new PivotForm;
        // First half of the key for stored layouts: with the grid's name it gives
        // PS05165.PivotForm/PvtSales in layoutStore.
        m_child->FChildInfo.DllFormNm = QStringLiteral("PS05165.PivotForm");
        m_child->EmbedForm(m_form);
        m_main->MDIManager->addSubWindow(m_child);
        m_child->show();
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        // A hook left by a test would otherwise answer the dialogs of the next one.
        vrn::setModalRunHook({});
        m_main->MDIManager->closeAllSubWindows();
        // No event loop runs here, so deletions asked for with deleteLater are forced now, before
        // the main window goes. The second call below does the same for those that its destructor
        // asks for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_main;
        m_main = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A focused pivot grid copies only as a whole, has no group-by box and
    // saves its layout whatever its options; without rows it neither
    // exports, copies nor fits.
    void menuForAFocusedPivotGrid()
    {
        focusPivot();
        openMenu();
        QCOMPARE(enabledItems(m_child->ChildPopup),
                 (QStringList{"Excel", "CopyGrid", "Filtering", "ScreenCapture", "SaveSetGrid", "OpenSetGrid",
                              "InitSetGrid", "BestFit", "Close"}));
        QVERIFY(!m_child->MenuFiltering->isChecked());
        m_form->PvtSales->setOption(vrn::PivotGrid::Filtering, true);
        openMenu();
        QVERIFY(m_child->MenuFiltering->isChecked());

        // Same fields but no rows: Excel, CopyGrid and BestFit must leave the list, while the
        // layout items stay.
        vrn::DataSet empty(m_form->Sales.fields(), {});
        m_form->PvtSales->setDataSet(&empty);
        openMenu();
        QCOMPARE(enabledItems(m_child->ChildPopup),
                 (QStringList{"Filtering", "ScreenCapture", "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "Close"}));
        // The grid was given the address of a local data set, so it gets the form's own back
        // before that one goes out of scope.
        m_form->PvtSales->setDataSet(&m_form->Sales);
    }

    // The focused pivot grid, under the window's caption, with the preview
    // option; not without rows.
    void printPrintsTheFocusedPivot()
    {
        m_child->setWindowTitle(QStringLiteral(" 월별 매출"));
        focusPivot();
        openMenu();
        QVERIFY(m_child->MenuPrint->isEnabled());
        m_child->MenuPrint->trigger();
        // The title arrives unchanged, with its leading blank.
        QCOMPARE(m_common->printed, (QList<std::tuple<QWidget *, QString, int>>{
                                        {m_form->PvtSales, QStringLiteral(" 월별 매출"), 1}}));

        vrn::DataSet empty(m_form->Sales.fields(), {});
        m_form->PvtSales->setDataSet(&empty);
        openMenu();
        QVERIFY(!m_child->MenuPrint->isEnabled());
        m_form->PvtSales->setDataSet(&m_form->Sales);
    }

    void toolsActOnThePivotGrid()
    {
        vrn::PivotGrid *pivot = m_form->PvtSales;
        focusPivot();
        openMenu();
        m_child->MenuExcel->trigger();
        QCOMPARE(m_common->exported, QList<vrn::PivotGrid *>{pivot});

        // A marker that must survive CopyItem, since a pivot grid has no copy of a single cell.
        // CopyGrid then replaces it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        m_child->MenuCopyItem->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        m_child->MenuCopyGrid->trigger();
        // The caller owns the data that copyData makes, hence the unique_ptr.
        const std::unique_ptr<QMimeData> expected(pivot->copyData());
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), expected->text());
        QVERIFY(QGuiApplication::clipboard()->mimeData()->text().startsWith(QStringLiteral("SHOPCD\t2026-01\t2026-02")));

        openMenu();
        // The first trigger turns the option on and the second turns it off, without the menu
        // being opened in between.
        m_child->MenuFiltering->trigger();
        QVERIFY(pivot->options().testFlag(vrn::PivotGrid::Filtering));
        m_child->MenuFiltering->trigger();
        QVERIFY(!pivot->options().testFlag(vrn::PivotGrid::Filtering));

        // Five pixels are too narrow for the column's text, so a best fit has to widen it.
        pivot->setColumnWidth(0, 5);
        m_child->MenuBestFit->trigger();
        QVERIFY(pivot->columnWidth(0) > 5);
    }

    // Saving sends the pivot grid's layout under its name; the initial
    // layout brings it back.
    void layoutStore()
    {
        vrn::PivotGrid *pivot = m_form->PvtSales;
        focusPivot();
        // The two lookups exclude each other: a focused pivot grid does not count as a data grid.
        QCOMPARE(TGridLayoutStore::FocusedPivotGrid(m_child), pivot);
        QCOMPARE(TGridLayoutStore::FocusedGrid(m_child), nullptr);
        // A chosen width marks the layout, and the last check looks for it after the restore.
        pivot->setColumnWidth(0, 170);
        const QByteArray saved = pivot->saveLayout();
        // Runs in place of the modal loop: it fills in the alias and presses OK, then hands back
        // the result this left in the dialog. Other dialogs are answered with the result they
        // already have.
        vrn::setModalRunHook([](QDialog *dialog) {
            if (auto *alias = qobject_cast<TFGridAlias *>(dialog)) {
                alias->EdtGridAlias->setText(QStringLiteral("월별"));
                alias->BtnOKClick();
            }
            return dialog->result();
        });
        // The menu is not opened in this test, so the item is enabled by hand.
        m_child->MenuSaveSetGrid->setEnabled(true);
        m_child->MenuSaveSetGrid->trigger();
        const QStringList saves = m_log.filter(QStringLiteral("RunProc PKG_FMAIN.PROC_SAVE_GRIDINFO"));
        QCOMPARE(saves.size(), 1);
        QVERIFY(saves.first().contains(QStringLiteral("P_GRIDNM=PvtSales")));
        QVERIFY(saves.first().contains(QStringLiteral("P_GRIDCONTENT=") + QString::fromLatin1(saved.toBase64())));

        m_common->initialLayouts.insert(QStringLiteral("PS05165.PivotForm/PvtSales"), QString::fromLatin1(saved.toBase64()));
        // Without its fields the pivot can match the saved bytes again only if the stored layout
        // was really applied.
        pivot->clearFields();
        m_log.clear();
        m_child->MenuInitSetGrid->setEnabled(true);
        m_child->MenuInitSetGrid->trigger();
        QCOMPARE(m_log, (QStringList{"GetInitialLayout PS05165.PivotForm PvtSales", "ShowMsg 0 tr(MSG_INIT)"}));
        QCOMPARE(pivot->saveLayout(), saved);
        QCOMPARE(pivot->columnWidth(0), 170);
    }
};

// Written out instead of QTEST_MAIN because the windows run under vrn::Application, which must
// exist before any widget is made.
int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestPivotTools test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pivottools.moc"
