/*
 * Tests the saving, listing and restoring of grid layouts at three levels: the parameter and row
 * rules of GridLayoutRules on plain data, the alias and list windows, and the menu commands run on
 * a live grid. LayoutCommon replaces the common library and writes the calls it overrides into one
 * string list, so tests compare effects and their order as text. init builds a new main window and
 * LayoutCommon for each test or data row, and cleanup tears the windows down again. openGrid adds
 * a focused grid in a tab for the tests that need one.
 */
#include "AppPaths.h"
#include "Application.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "Exception.h"
#include "FakeCommon.h"
#include "GridColumn.h"
#include "GridLayoutRules.h"
#include "LiteButton.h"
#include "TextEdit.h"
#include "UGridAlias.h"
#include "UGridLayoutStore.h"
#include "ModalRun.h"
#include "USetGridInfo.h"
#include "NameValueList.h"
#include "UChild.h"
#include "UMain.h"
#include "UMDIManager.h"

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

using GridLayoutRules::TGridKey;

namespace {

// The layout list as the server sends it: CHOICE, SEQNO, GRIDALIAS,
// DEFAULTYN, PGMID, GRIDNM.
vrn::DataSet ListOf(const QStringList &defaults)
{
    // One row per entry of defaults, with SEQNO counted from 1: ListOf({"N", "Y"}) gives SEQNO 1
    // "alias 1" N and SEQNO 2 "alias 2" Y, both with CHOICE N.
    QList<vrn::DataRow> rows;
    for (int i = 0; i < defaults.size(); ++i) {
        rows.append({QStringLiteral("N"), i + 1, QStringLiteral("alias %1").arg(i + 1), defaults.at(i),
                     QStringLiteral("PS02010.FPS02010"), QStringLiteral("GrdList")});
    }
    // The tests address cells by position (0 CHOICE, 1 SEQNO, 2 GRIDALIAS), so a change of this
    // order has to be carried into their setValue, columnWidth and index calls, and into the row
    // values above.
    vrn::DataSet list({{QStringLiteral("CHOICE")},
                       {QStringLiteral("SEQNO"), vrn::FieldType::Integer},
                       {QStringLiteral("GRIDALIAS")},
                       {QStringLiteral("DEFAULTYN")},
                       {QStringLiteral("PGMID")},
                       {QStringLiteral("GRIDNM")}},
                      rows);
    list.open();
    return list;
}

// Collects one field over all rows as text, in row order, so that a whole column can be compared
// at once. The field has to exist in the set, as its index is used unchecked.
QStringList Column(const vrn::DataSet &rows, const char *field)
{
    QStringList values;
    const int column = rows.fieldIndex(QLatin1String(field));
    for (const vrn::DataRow &row : rows.rows())
        values.append(row.at(column).toString());
    return values;
}

// Layout texts as base64 of the stream, and the initial layouts it is told.
class LayoutCommon : public FakeCommon
{
public:
    // The same list goes to the base and to calls, so the entries written here and those of the
    // base stay in the order in which they happened.
    explicit LayoutCommon(QStringList *log)
        : FakeCommon(log)
        , calls(log)
    {
    }

    QStringList *calls;
    QHash<QString, QString> initialLayouts; // by "form key/grid name"

    // Logs the request and looks the layout up by both names. A grid without an entry gets a null
    // string, which is how the "none known" case looks to the caller.
    QString GetInitialLayout(const QString &formKey, const QString &gridName) override
    {
        calls->append(QStringLiteral("GetInitialLayout %1 %2").arg(formKey, gridName));
        return initialLayouts.value(formKey + u'/' + gridName);
    }
    void ColumnHeaderClick(vrn::GridColumn *column) override
    {
        calls->append(QStringLiteral("ColumnHeaderClick ") + column->fieldName());
    }
    // Base64 turns binary stream content into plain text without loss. The result is pure ASCII,
    // so the Latin-1 conversions here and in TextToStream are exact.
    QString StreamToText(QIODevice *stream) override { return QString::fromLatin1(stream->readAll().toBase64()); }
    void TextToStream(const QString &text, QIODevice *stream) override
    {
        // The strict option makes a character outside the alphabet an error. The default would
        // skip such characters, and "%%%" would then decode to an empty layout instead of raising
        // the exception that the caller has to cope with.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw vrn::Exception(QStringLiteral("not a stream text"));
        stream->write(*decoded);
    }
};

} // namespace

// The slots named with _data fill the table for the slot of the same name, and init and cleanup
// run around each row of it.
class TestGridLayouts : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QStringList m_log;
    TFMain *m_main = nullptr;
    // Also assigned to the main window's Common. The tests use this pointer to prepare answers,
    // texts and failures before they run a command.
    LayoutCommon *m_common = nullptr;
    // The rows of the grid under test; they outlive the windows.
    vrn::DataSet m_rows;

    // A tab whose module form holds the grid GrdSales, focused.
    std::pair<TFChild *, vrn::DataGrid *> openGrid()
    {
        // The form is named and filled before it is embedded, and the tab is shown before the grid
        // takes the focus, because a widget in a hidden window can't hold it yet.
        auto *child = new TFChild(m_main);
        auto *form = new QWidget;
        form->setObjectName(QStringLiteral("FPS02010"));
        auto *grid = new vrn::DataGrid(form);
        grid->setObjectName(QStringLiteral("GrdSales"));
        // The rows are filled before their address goes to the grid. The set is a member because
        // the grid is still used after this method returns.
        m_rows = ListOf({"N", "Y"});
        grid->setDataSet(&m_rows);
        // This name is the first half of the key under which a layout is looked up; the grid's
        // object name is the second, as in "PS02010.FPS02010/GrdSales".
        child->FChildInfo.DllFormNm = QStringLiteral("PS02010.FPS02010");
        child->EmbedForm(form);
        m_main->MDIManager->addSubWindow(child);
        child->show();
        // The focus goes to the inner view, not to the grid around it, so finding the focused grid
        // has to lead from the view back to its grid.
        grid->view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return {child, grid};
    }

private slots:
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS")); }

    // The parameter strings name their values in the procedures' order and
    // keep every value as it was, separators and quotes too.
    void parameterStrings()
    {
        const TGridKey key{QStringLiteral("C01"), QStringLiteral("TESTER"), QStringLiteral("PS02010.FPS02010"),
                           QStringLiteral("GrdList")};
        // The comma, the quotes and the trailing space are what a comma-separated text would break
        // on if the value were not quoted.
        const QString alias = QStringLiteral("월말, \"정산\" 보기 ");
        const QString content = QStringLiteral("eyJ2ZXJzaW9uIjoxfQ==");
        vrn::NameValueList params;
        // A leftover entry from an earlier use. The comparison after ListParams fails if the old
        // entries are not dropped first.
        params.setValue(QStringLiteral("P_OLD"), QStringLiteral("x"));

        GridLayoutRules::ListParams(params, key);
        QCOMPARE(params.entries(), (QStringList{"P_COMPCD=C01", "P_USERID=TESTER", "P_PGMID=PS02010.FPS02010",
                                                "P_GRIDNM=GrdList"}));

        GridLayoutRules::SaveParams(params, key, alias, content, QStringLiteral("TESTER"), QStringLiteral("10.0.0.7"));
        // Sends the parameters through their comma text and back, as one string. Equal entries on
        // both sides show that quoting and parsing undo each other.
        vrn::NameValueList sent;
        sent.setCommaText(params.commaText());
        QCOMPARE(sent.entries(), params.entries());
        // The four key entries come first, so the alias stands at index 4, and the last of the
        // eight is P_UPDATEIP at index 7.
        QCOMPARE(sent.count(), 8);
        QCOMPARE(sent.nameAt(4), QStringLiteral("P_GRIDALIAS"));
        QCOMPARE(sent.value(QStringLiteral("P_GRIDALIAS")), alias);
        QCOMPARE(sent.value(QStringLiteral("P_GRIDCONTENT")), content);
        QCOMPARE(sent.nameAt(7), QStringLiteral("P_UPDATEIP"));

        GridLayoutRules::DataParams(params, QStringLiteral("C01"), QStringLiteral("TESTER"), content,
                                    QStringLiteral("TESTER"), QStringLiteral("10.0.0.7"));
        QCOMPARE(params.entries(), (QStringList{"P_COMPCD=C01", "P_USERID=TESTER", "P_DATA=" + content,
                                                "P_UPDATEID=TESTER", "P_UPDATEIP=10.0.0.7"}));
    }

    void singleDefault_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QList<int>>("cleared");
        QTest::newRow("first of three") << 3 << 0 << QList<int>{1, 2};
        QTest::newRow("middle") << 3 << 1 << QList<int>{0, 2};
        QTest::newRow("only row") << 1 << 0 << QList<int>{};
    }

    // Every row but the edited one is cleared, whatever the edited row holds.
    void singleDefault()
    {
        QFETCH(int, rows);
        QFETCH(int, kept);
        QFETCH(QList<int>, cleared);
        // The set starts with Y in each row. With three rows and row 1 kept, the result is the
        // indexes 0 and 2; with a single row there is nothing to clear.
        QCOMPARE(GridLayoutRules::OtherDefaultRows(ListOf(QStringList(rows, QStringLiteral("Y"))), kept), cleared);
    }

    // Ticked rows leave the list without becoming changes; an edit of a row
    // that was not ticked stays pending.
    void removeTicked()
    {
        vrn::DataSet list = ListOf({"N", "N", "N", "N"});
        // The rows as loaded, which the rules compare with the current ones to find changes. Both
        // have to lose the same rows on removal, or the remaining ones would be compared with the
        // wrong partner.
        QList<vrn::DataRow> loaded = list.rows();
        QVERIFY(!GridLayoutRules::HasPendingChanges(list, loaded));
        QVERIFY(!GridLayoutRules::AnyTicked(list));
        list.setValue(0, 0, QStringLiteral("Y"));
        list.setValue(2, 0, QStringLiteral("Y"));
        QVERIFY(GridLayoutRules::AnyTicked(list));
        QVERIFY(GridLayoutRules::HasPendingChanges(list, loaded));

        // Works on copies, so the same two ticks can be removed once without and once with another
        // edit. Rows 0 and 2 are ticked, which leaves SEQNO 2 and 4.
        vrn::DataSet ticksOnly = list;
        QList<vrn::DataRow> ticksOnlyLoaded = loaded;
        GridLayoutRules::RemoveTicked(ticksOnly, ticksOnlyLoaded);
        QCOMPARE(Column(ticksOnly, "SEQNO"), (QStringList{"2", "4"}));
        QVERIFY(!GridLayoutRules::HasPendingChanges(ticksOnly, ticksOnlyLoaded));

        // Row 1 is not ticked. After the removal it is the first row, still differs from its
        // loaded values and so counts as pending.
        list.setValue(1, 2, QStringLiteral("renamed"));
        GridLayoutRules::RemoveTicked(list, loaded);
        QCOMPARE(Column(list, "GRIDALIAS"), (QStringList{"renamed", "alias 4"}));
        QCOMPARE(loaded.size(), 2);
        QVERIFY(GridLayoutRules::HasPendingChanges(list, loaded));
        // The removal ends with the first remaining row as the current one.
        QCOMPARE(list.recNo(), 0);
    }

    void init()
    {
        m_log.clear();
        m_main = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        m_common = new LayoutCommon(&m_log);
        m_main->Common = m_common;
        m_main->show();
    }

    void cleanup()
    {
        m_main->MDIManager->closeAllSubWindows();
        // Closed windows are deleted through posted events, which a plain processEvents call
        // outside a running loop does not deliver. They are sent here so the tabs are gone before
        // the main window they refer to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_main;
        m_main = nullptr;
        // Deleting the main window can post further deletions, which must not reach into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Enter in the alias asks for OK: refused while empty, with the label's
    // caption in the message, and accepted once there is text.
    void aliasWindow()
    {
        // The %s stands for the caption of the label, which gives "check GridAlias" in the log
        // below.
        m_common->texts.insert(QStringLiteral("MSG_C01"), QStringLiteral("check %s"));
        TFGridAlias alias(m_main, m_main);
        QCOMPARE(alias.size(), QSize(444, 118));
        alias.show();
        QTest::keyClick(alias.EdtGridAlias, Qt::Key_Return);
        // The result is still 0, so the refused Enter has not ended the window.
        QCOMPARE(alias.result(), 0);
        QCOMPARE(m_log, QStringList{"ShowMsg 1 check GridAlias"});
        QTest::keyClicks(alias.EdtGridAlias, QStringLiteral("x"));
        QTest::keyClick(alias.EdtGridAlias, Qt::Key_Return);
        QCOMPARE(alias.result(), int(TFGridAlias::ResultOK));
    }

    // The list window: its buttons from right to left Delete, Save, Apply;
    // the list's own columns hidden, SEQNO read-only, and a click on the
    // CHOICE header handed to Common.dll, not on any other header.
    void listWindow()
    {
        const vrn::DataSet rows = ListOf({"N", "Y"});
        // The fake server answers the list procedure with the fields and rows of the local set.
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_GRIDINFO"), {QString(), rows.fields(), rows.rows()});
        TFSetGridInfo list(m_main, m_main);
        list.Common = m_common;
        list.OpenList(QStringLiteral("P_COMPCD=C01"));
        list.show();
        QCoreApplication::processEvents();
        QCOMPARE(list.size(), QSize(598, 398));
        // For a QRect, right is the last pixel inside it, so a strict less-than means that the
        // buttons do not overlap.
        QVERIFY(list.BtnApply->geometry().right() < list.BtnSave->x());
        QVERIFY(list.BtnSave->geometry().right() < list.BtnDelete->x());
        QCOMPARE(list.BtnDelete->size(), QSize(80, 26));
        vrn::DataGrid *grid = list.DBGrid1;
        // Of the six fields, PGMID and GRIDNM at positions 4 and 5 are the hidden ones.
        QCOMPARE(grid->shownColumns(), (QList<int>{0, 1, 2, 3}));
        // The alias column takes what the others leave, up to the edge.
        QVERIFY(grid->columnWidth(2) > 320);
        QCOMPARE(grid->view()->horizontalHeader()->length(), grid->view()->viewport()->width());
        QVERIFY(!grid->model()->setData(grid->model()->index(0, 1), 9, Qt::EditRole));
        QCOMPARE(list.ChosenSeqNo(), QStringLiteral("1"));

        m_log.clear();
        QHeaderView *header = grid->view()->horizontalHeader();
        // SEQNO is clicked first and CHOICE second. One log entry then shows that the first click
        // was not handed on, and one sort key on column 1 that the second did not change the
        // sorting.
        for (const int column : {1, 0}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        }
        QCOMPARE(m_log, QStringList{"ColumnHeaderClick CHOICE"});
        // SEQNO sorts; CHOICE does not.
        QCOMPARE(grid->sortKeys().size(), 1);
        QCOMPARE(grid->sortKeys().first().column, 1);
    }

    void serverErrors_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("open"); // the list command, else the save
        QTest::newRow("save") << QStringLiteral("PKG_FMAIN.PROC_SAVE_GRIDINFO") << false;
        QTest::newRow("list") << QStringLiteral("PKG_FMAIN.PROC_OPEN_GRIDINFO") << true;
    }

    // A server error ends the command: it reaches the caller, the window the
    // command opened is gone and no success is shown.
    void serverErrors()
    {
        QFETCH(QString, procedure);
        QFETCH(bool, open);
        auto [child, grid] = openGrid();
        QCOMPARE(TGridLayoutStore::FocusedGrid(child), grid);
        m_common->failingProcedure = procedure;
        // Takes the place of the modal loop, which would wait for a user. The alias window gets a
        // text and OK so that the save reaches the server; another dialog is left alone and
        // returns the result it already has.
        const vrn::ModalRunHook previous = vrn::setModalRunHook([](QDialog *dialog) {
            if (auto *alias = qobject_cast<TFGridAlias *>(dialog)) {
                alias->EdtGridAlias->setText(QStringLiteral("월말"));
                alias->BtnOKClick();
            }
            return dialog->result();
        });
        // A failed check leaves the test early, so the hook is put back by a guard and not by a
        // last statement.
        const auto restore = qScopeGuard([&previous] { vrn::setModalRunHook(previous); });
        m_log.clear();
        TGridLayoutStore store(child, m_main);
        if (open)
            QVERIFY_THROWS_EXCEPTION(vrn::Exception, store.MenuOpenSetGridClick());
        else
            QVERIFY_THROWS_EXCEPTION(vrn::Exception, store.MenuSaveSetGridClick());
        QCOMPARE(child->findChildren<QDialog *>(), QList<QDialog *>{});
        QCOMPARE(m_log.filter(QStringLiteral("ShowMsg")), QStringList{});
        // The log names the procedure exactly once: the command did reach the server and did not
        // try again after the error.
        QCOMPARE(m_log.filter(procedure).size(), 1);
    }

    void initialLayout_data()
    {
        QTest::addColumn<QString>("layout"); // "saved": the layout the grid had
        QTest::addColumn<int>("width");      // of column 0 afterwards
        QTest::newRow("known") << QStringLiteral("saved") << 150;
        QTest::newRow("none known") << QString() << 60;
        QTest::newRow("unreadable text") << QStringLiteral("%%%") << 60;
        // "{]" passes the base64 step and fails only when the grid reads the layout, whereas "%%%"
        // already fails in TextToStream. Both leave the width at 60.
        QTest::newRow("unreadable layout") << QString::fromLatin1(QByteArray("{]").toBase64()) << 60;
    }

    // The initial layout comes from Common.dll, never from the server, and
    // its message shows also when nothing could be restored.
    void initialLayout()
    {
        QFETCH(QString, layout);
        QFETCH(int, width);
        auto [child, grid] = openGrid();
        grid->setColumnWidth(0, 150);
        // Saved at width 150 and then narrowed to 60, so the final width tells whether the layout
        // was restored.
        const QByteArray saved = grid->saveLayout();
        // "saved" is only a marker in the table, because the real text exists only once a grid has
        // been built.
        m_common->initialLayouts.insert(QStringLiteral("PS02010.FPS02010/GrdSales"),
                                        layout == u"saved" ? QString::fromLatin1(saved.toBase64()) : layout);
        grid->setColumnWidth(0, 60);
        m_log.clear();

        // The menu enables the item as it opens.
        child->MenuInitSetGrid->setEnabled(true);
        // An action that is explicitly disabled ignores trigger, so without the line above nothing
        // would be logged.
        child->MenuInitSetGrid->trigger();
        QCOMPARE(m_log, (QStringList{"GetInitialLayout PS02010.FPS02010 GrdSales", "ShowMsg 0 tr(MSG_INIT)"}));
        QCOMPARE(grid->columnWidth(0), width);
    }
};

// The application object has to exist before a widget is created, and it outlives the test object.
// The exit code is that of qExec, zero when no test failed.
int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestGridLayouts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gridlayouts.moc"
