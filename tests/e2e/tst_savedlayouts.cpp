#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "GridLayoutRules.h"
#include "NameValueList.h"
#include "UICommon.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UGridAlias.h"
#include "ULogin.h"
#include "UMain.h"
#include "USetGridInfo.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using vrn::test::AppServerProcess;

namespace {

constexpr char kSaved[] = "저장되었습니다.";
constexpr char kNothingToSave[] = "저장할 자료가 없습니다.";
constexpr char kChooseFirst[] = "삭제할 자료를 선택해 주십시오.";
constexpr char kAskDelete[] = "삭제하시겠습니까?";
constexpr char kDeleted[] = "삭제되었습니다.";
constexpr char kInitial[] = "초기 설정으로 되돌렸습니다.";

// What the list window showed of its rows: "SEQNO ALIAS DEFAULTYN CHOICE".
QStringList ListRows(const TFSetGridInfo *list)
{
    QStringList rows;
    const vrn::ClientDataSet &cds = *list->CDS1;
    const int seqNo = cds.fieldIndex(QStringLiteral("SEQNO"));
    const int alias = cds.fieldIndex(QStringLiteral("GRIDALIAS"));
    const int mark = cds.fieldIndex(QStringLiteral("DEFAULTYN"));
    const int choice = cds.fieldIndex(QStringLiteral("CHOICE"));
    for (const vrn::DataRow &row : cds.rows()) {
        rows.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(row.value(seqNo).toString(), row.value(alias).toString(), row.value(mark).toString(),
                             row.value(choice).toString()));
    }
    return rows;
}

// A cell of the list edited through its view, as the user edits it.
void EditCell(TFSetGridInfo *list, int row, const char *field, const QString &value)
{
    vrn::DataGridModel *model = list->DBGrid1->model();
    const QModelIndex cell = model->index(row, list->CDS1->fieldIndex(QLatin1String(field)));
    list->DBGrid1->view()->setCurrentIndex(cell);
    if (model->flags(cell).testFlag(Qt::ItemIsUserCheckable))
        QVERIFY(model->setData(cell, value == u"Y" ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    else
        QVERIFY(model->setData(cell, value, Qt::EditRole));
}

} // namespace

// The three layout commands of the child window on a data grid of a running
// program, against the real server and the real Common.dll. Each test uses
// grids of its own, so the layouts others saved stay out of its lists.
class TestSavedLayouts : public QObject
{
    Q_OBJECT

private:
    AppServerProcess m_server;
    std::unique_ptr<TProgramBench> m_bench;
    TFChild *m_child = nullptr;
    std::unique_ptr<vrn::DataSet> m_rows;
    QStringList m_messages;
    QList<int> m_answers;
    // What the test does in the alias window and in the list window; the
    // result of the window is the one these leave it with.
    std::function<void(TFGridAlias *)> m_onAlias;
    std::function<void(TFSetGridInfo *)> m_onList;

    int answerModal(QDialog *dialog)
    {
        if (auto *alias = qobject_cast<TFGridAlias *>(dialog)) {
            if (m_onAlias)
                m_onAlias(alias);
            return alias->result();
        }
        if (auto *list = qobject_cast<TFSetGridInfo *>(dialog)) {
            if (m_onList)
                m_onList(list);
            return list->result();
        }
        const auto *text = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText"));
        m_messages.append(text ? text->Caption() : QString());
        return m_answers.isEmpty() ? 1 : m_answers.takeFirst();
    }

    // A grid on the start program's form, with the focus.
    vrn::DataGrid *newGrid(const QString &name)
    {
        auto *grid = new vrn::DataGrid(m_child->FDLLForm);
        grid->setObjectName(name);
        grid->setOptions(vrn::DataGrid::QuickColumnCustomization);
        grid->setGeometry(0, 0, 500, 200);
        grid->setDataSet(m_rows.get());
        grid->show();
        grid->view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return grid;
    }

    // A menu command chosen; the menu enables its items as it opens.
    static void run(QAction *command)
    {
        command->setEnabled(true);
        command->trigger();
    }

    // Saves the focused grid's layout under the alias.
    void save(const QString &alias)
    {
        m_onAlias = [alias](TFGridAlias *window) {
            window->EdtGridAlias->setText(alias);
            window->BtnOKClick();
        };
        run(m_child->MenuSaveSetGrid);
    }

    // The focused grid's list as the window loaded it; the window is
    // cancelled unless the step says otherwise.
    QStringList listed(const std::function<void(TFSetGridInfo *)> &step = {})
    {
        QStringList rows;
        m_onList = [&](TFSetGridInfo *list) {
            rows = ListRows(list);
            if (step)
                step(list);
        };
        run(m_child->MenuOpenSetGrid);
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    void init()
    {
        m_bench = std::make_unique<TProgramBench>();
        QVERIFY(m_bench->SignIn(m_server, QStringLiteral("TESTER"), QStringLiteral("1234")));
        m_bench->SignInBench().OnModal = [this](QDialog *dialog) { return answerModal(dialog); };
        m_child = m_bench->Child(0);
        QVERIFY(m_child && m_child->FDLLForm);
        m_rows = std::make_unique<vrn::DataSet>(
            QList<vrn::FieldDef>{{QStringLiteral("CODE")}, {QStringLiteral("NAME")}, {QStringLiteral("QTY"), vrn::FieldType::Integer}},
            QList<vrn::DataRow>{{QStringLiteral("A1"), QStringLiteral("사과"), 3}, {QStringLiteral("B2"), QStringLiteral("배"), 5}});
        m_rows->open();
        m_messages.clear();
        m_answers.clear();
        m_onAlias = {};
        m_onList = {};
    }

    void cleanup()
    {
        m_bench.reset();
        m_rows.reset();
    }

    // A layout saved under an alias comes back: the column order and width
    // of the moment it was saved. Another grid of the form has a list of
    // its own.
    void saveListApply()
    {
        vrn::DataGrid *grid = newGrid(QStringLiteral("GrdApply"));
        grid->moveColumn(2, 0);
        grid->setColumnWidth(1, 222);
        const QList<int> savedOrder = grid->shownColumns();
        save(QStringLiteral("재고 순서"));
        QCOMPARE(m_messages, QStringList{kSaved});

        grid->moveColumn(2, 2);
        grid->setColumnWidth(1, 90);
        QCOMPARE(grid->shownColumns(), (QList<int>{0, 1, 2}));
        const QStringList rows = listed([](TFSetGridInfo *list) { list->BtnApplyClick(); });
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().endsWith(QStringLiteral(" 재고 순서 N N")), qPrintable(rows.first()));
        QCOMPARE(grid->shownColumns(), savedOrder);
        QCOMPARE(grid->columnWidth(1), 222);
        QVERIFY(!m_bench->Main()->CDSList->active());

        newGrid(QStringLiteral("GrdOther"));
        QCOMPARE(listed(), QStringList{});
    }

    // An empty alias is refused with the window left open; spaces are an
    // alias. Cancelling either window sends nothing and changes nothing.
    void aliasAndCancel()
    {
        vrn::DataGrid *grid = newGrid(QStringLiteral("GrdAlias"));
        bool stayedOpen = false;
        m_onAlias = [&](TFGridAlias *window) {
            window->BtnOKClick();
            stayedOpen = window->result() == 0;
            window->EdtGridAlias->setText(QStringLiteral("  "));
            window->BtnOKClick();
        };
        run(m_child->MenuSaveSetGrid);
        QVERIFY(stayedOpen);
        QCOMPARE(m_messages.size(), 2);
        QVERIFY2(m_messages.first().endsWith(QStringLiteral("을(를) 확인해 주십시오.")), qPrintable(m_messages.first()));
        QCOMPARE(m_messages.last(), QString::fromUtf8(kSaved));

        m_messages.clear();
        m_onAlias = [](TFGridAlias *window) {
            window->EdtGridAlias->setText(QStringLiteral("버릴 것"));
            window->BtnCloseClick();
        };
        run(m_child->MenuSaveSetGrid);
        QCOMPARE(m_messages, QStringList{});

        grid->setColumnWidth(0, 160);
        const QStringList rows = listed([](TFSetGridInfo *list) { list->BtnCloseClick(); });
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().endsWith(QStringLiteral("    N N")), qPrintable(rows.first()));
        QCOMPARE(grid->columnWidth(0), 160);
    }

    // One default a grid: ticking a row clears the others, unticking leaves
    // none; renamed aliases and the marks are stored by Save.
    void defaultRenameSave()
    {
        newGrid(QStringLiteral("GrdDefault"));
        for (const char *alias : {"하나", "둘", "셋"})
            save(QString::fromUtf8(alias));
        m_messages.clear();
        QStringList afterTicks;
        QStringList afterUntick;
        listed([&](TFSetGridInfo *list) {
            EditCell(list, 0, "DEFAULTYN", QStringLiteral("Y"));
            EditCell(list, 2, "DEFAULTYN", QStringLiteral("Y"));
            afterTicks = ListRows(list);
            EditCell(list, 2, "DEFAULTYN", QStringLiteral("N"));
            afterUntick = ListRows(list);
            EditCell(list, 1, "DEFAULTYN", QStringLiteral("Y"));
            EditCell(list, 1, "GRIDALIAS", QStringLiteral("둘 고침"));
            list->BtnSaveClick();
            QCOMPARE(list->result(), 0);
            list->BtnCloseClick();
        });
        const auto marks = [](const QStringList &rows) {
            QStringList result;
            for (const QString &row : rows)
                result.append(row.section(u' ', -2, -2));
            return result;
        };
        QCOMPARE(marks(afterTicks), (QStringList{"N", "N", "Y"}));
        QCOMPARE(marks(afterUntick), (QStringList{"N", "N", "N"}));
        QCOMPARE(m_messages, QStringList{kSaved});
        const QStringList stored = listed();
        QCOMPARE(marks(stored), (QStringList{"N", "Y", "N"}));
        QVERIFY2(stored.at(1).contains(QStringLiteral(" 둘 고침 ")), qPrintable(stored.at(1)));
    }

    // Delete asks for ticked rows and a yes; the ticked layouts go from the
    // server and the list, while another row's edit stays pending until Save.
    void deleteTicked()
    {
        newGrid(QStringLiteral("GrdDelete"));
        for (const char *alias : {"가", "나", "다"})
            save(QString::fromUtf8(alias));
        m_messages.clear();
        m_answers = {1, 1, 7, 6};
        QStringList afterNo;
        QStringList afterDelete;
        bool editPending = false;
        listed([&](TFSetGridInfo *list) {
            list->BtnDeleteClick();
            EditCell(list, 1, "GRIDALIAS", QStringLiteral("나 고침"));
            list->BtnDeleteClick();
            EditCell(list, 0, "CHOICE", QStringLiteral("Y"));
            EditCell(list, 2, "CHOICE", QStringLiteral("Y"));
            list->BtnDeleteClick();
            afterNo = ListRows(list);
            list->BtnDeleteClick();
            afterDelete = ListRows(list);
            editPending = list->CDS1->rows() != list->LoadedRows();
            list->BtnSaveClick();
            list->BtnCloseClick();
        });
        QCOMPARE(m_messages, (QStringList{kChooseFirst, kChooseFirst, kAskDelete, kAskDelete, kDeleted, kSaved}));
        QCOMPARE(afterNo.size(), 3);
        QCOMPARE(afterDelete.size(), 1);
        QVERIFY2(afterDelete.first().contains(QStringLiteral(" 나 고침 ")), qPrintable(afterDelete.first()));
        QVERIFY(editPending);
        const QStringList stored = listed();
        QCOMPARE(stored.size(), 1);
        QVERIFY2(stored.first().contains(QStringLiteral(" 나 고침 N N")), qPrintable(stored.first()));
    }

    // A grid without layouts: an empty list whose Apply and double-click do
    // nothing and whose Save has nothing to save.
    void emptyList()
    {
        vrn::DataGrid *grid = newGrid(QStringLiteral("GrdEmpty"));
        grid->setColumnWidth(2, 77);
        int result = -1;
        const QStringList rows = listed([&](TFSetGridInfo *list) {
            list->BtnApplyClick();
            list->DBGridView1DblClick();
            list->BtnSaveClick();
            result = list->result();
        });
        QCOMPARE(rows, QStringList{});
        QCOMPARE(result, 0);
        QCOMPARE(m_messages, QStringList{kNothingToSave});
        QCOMPARE(grid->columnWidth(2), 77);
    }

    void unreadableLayout_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("content");
        QTest::newRow("empty") << QStringLiteral("GrdEmptyText") << QString();
        QTest::newRow("not a stream text") << QStringLiteral("GrdBadText") << QStringLiteral("%%%");
        QTest::newRow("not a layout") << QStringLiteral("GrdBadLayout")
                                      << QString::fromLatin1(QByteArray("{]").toBase64());
    }

    // A stored layout that cannot be restored leaves the grid as it was and
    // shows nothing.
    void unreadableLayout()
    {
        QFETCH(QString, gridName);
        QFETCH(QString, content);
        vrn::DataGrid *grid = newGrid(gridName);
        grid->setColumnWidth(1, 133);
        ICommon *common = m_bench->Main()->Common;
        GridLayoutRules::SaveParams(*common->Params(),
                                    {common->GetSysParam(QStringLiteral("COMPCD")),
                                     common->GetSysParam(QStringLiteral("USERID")), m_child->FChildInfo.DllFormNm,
                                     gridName},
                                    QStringLiteral("깨진 것"), content, QStringLiteral("TESTER"),
                                    QStringLiteral("127.0.0.1"));
        common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_GRIDINFO"), common->Params()->commaText());
        const QStringList rows = listed([](TFSetGridInfo *list) { list->BtnApplyClick(); });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(m_messages, QStringList{});
        QCOMPARE(grid->columnWidth(1), 133);
        QCOMPARE(grid->shownColumns(), (QList<int>{0, 1, 2}));
        QVERIFY(!m_bench->Main()->CDSList->active());
    }

    // The initial layout command brings a program's list back to its layout
    // as the program opened and first filled it: what the real Common.dll
    // recorded when the loader registered the form. A grid the form did not
    // have then has no initial layout and stays as it is.
    void initialLayout()
    {
        m_bench->Main()->LoadLib(QStringLiteral("PS05190"), 0, QString(), true, false, true);
        TFChild *child = m_bench->ActiveChild();
        QVERIFY(child && child->FDLLForm);
        QTest::mouseClick(child->BtnOpen, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto *grid = child->FDLLForm->findChild<vrn::DataGrid *>(QStringLiteral("GridMain"));
        QVERIFY(grid && grid->model()->rowCount() > 0 && grid->dataSet()->fieldCount() >= 3);
        const QByteArray design = grid->saveLayout();
        const QList<int> order = grid->shownColumns();
        grid->view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();

        grid->moveColumn(order.first(), order.size() - 1);
        grid->setColumnWidth(order.first(), grid->columnWidth(order.first()) + 70);
        grid->setColumnVisible(order.at(1), false);
        grid->sortByColumn(order.at(2), false);
        grid->setGroupColumns({order.at(2)});
        QVERIFY(grid->saveLayout() != design);
        run(child->MenuInitSetGrid);
        QCOMPARE(m_messages, QStringList{kInitial});
        QCOMPARE(grid->shownColumns(), order);
        QCOMPARE(QString::fromUtf8(grid->saveLayout()), QString::fromUtf8(design));

        auto *later = new vrn::DataGrid(child->FDLLForm);
        later->setObjectName(QStringLiteral("GrdLater"));
        later->setDataSet(m_rows.get());
        later->setColumnWidth(0, 155);
        later->show();
        later->view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        run(child->MenuInitSetGrid);
        QCOMPARE(m_messages, (QStringList{kInitial, kInitial}));
        QCOMPARE(later->columnWidth(0), 155);
    }

    // With the focus outside a grid no command opens a window or speaks.
    void focusElsewhere()
    {
        newGrid(QStringLiteral("GrdFocus"));
        auto *edit = new QLineEdit(m_child->FDLLForm);
        edit->show();
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QStringList before = m_bench->SignInBench().ModalDialogs;
        for (QAction *command : {m_child->MenuSaveSetGrid, m_child->MenuOpenSetGrid, m_child->MenuInitSetGrid})
            run(command);
        QCOMPARE(m_bench->SignInBench().ModalDialogs, before);
        QCOMPARE(m_messages, QStringList{});
    }
};

QTEST_MAIN(TestSavedLayouts)
#include "tst_savedlayouts.moc"
