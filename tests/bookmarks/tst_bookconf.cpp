#include "Application.h"
#include "ClientDataSet.h"
#include "DataSetText.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "LitePanel.h"
#include "UBookConf.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kOpen = QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKCONF");
const QString kSave = QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKCONF");

// The fake's calls, with the text of a dataset that Common.dll would send,
// so that a test can read what a save sends.
class TextCommon : public FakeCommon
{
public:
    using FakeCommon::FakeCommon;

    QString DataSetToText(vrn::DataSet *dataSet, int, const QString &fields, bool changedOnly) override
    {
        return vrn::common::dataSetToText(*dataSet, fields, changedOnly);
    }
};

// Rows of the editor's list, "SEQNO MENUYN MENULEVEL PGMID UPPGMID PGMKIND
// name" each, in display order.
FakeCommon::Answer ConfAnswer(const QStringList &rows)
{
    FakeCommon::Answer answer;
    answer.fields = {{"SEQNO", vrn::FieldType::Integer},  {"MENUYN", vrn::FieldType::String},
                     {"MENULEVEL", vrn::FieldType::Integer}, {"PGMID", vrn::FieldType::String},
                     {"PGMNM", vrn::FieldType::String},   {"PGMKIND", vrn::FieldType::String},
                     {"UPPGMID", vrn::FieldType::String}, {"SORTORD", vrn::FieldType::Integer}};
    int sortOrd = 0;
    for (const QString &row : rows) {
        const QStringList f = row.split(u' ');
        answer.rows.append({f.at(0).toInt(), f.at(1), f.at(2).toInt(), f.at(3), f.mid(6).join(u' '), f.at(5), f.at(4),
                            ++sortOrd});
    }
    return answer;
}

// The demo's two folders and a program beside them.
const QStringList kRows{"1 Y 1 M001 ROOT - 매출",     "2 N 2 PS02010 M001 2 매출 조회", "3 N 2 PS05165 M001 2 일별 매출",
                        "4 Y 1 M004 ROOT - 알림",     "5 N 2 SY03030 M004 4 공지사항",  "6 N 1 PS05190 ROOT 3 재고 현황"};

// The tree as "A{x, y}, z", "*" before the selected node.
QString Describe(const QTreeWidgetItem *node)
{
    QString text = (node->isSelected() ? QStringLiteral("*") : QString()) + node->text(0);
    if (TFBookConf::StateOf(node) == 0) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children.append(Describe(node->child(i)));
        text += u'{' + children.join(QStringLiteral(", ")) + u'}';
    }
    return text;
}

QString Describe(const QTreeWidget *tree)
{
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes.append(Describe(tree->topLevelItem(i)));
    return nodes.join(QStringLiteral(", "));
}

QTreeWidgetItem *Find(const QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Each row as "SEQNO PGMID UPPGMID SORTORD MENUYN name", in the list's order.
QStringList RowsOf(const vrn::DataSet &rows)
{
    QStringList out;
    for (const vrn::DataRow &row : rows.rows()) {
        out.append(QStringList{row.at(0).toString(), row.at(3).toString(), row.at(6).toString(), row.at(7).toString(),
                               row.at(1).toString(), row.at(4).toString()}
                       .join(u' '));
    }
    return out;
}

} // namespace

class TestBookConf : public QObject
{
    Q_OBJECT

private:
    QStringList m_log;
    std::unique_ptr<FakeCommon> m_common;
    std::unique_ptr<TFBookConf> m_editor;

    void open(const QStringList &rows = kRows) { open(ConfAnswer(rows)); }

    void open(const FakeCommon::Answer &rows)
    {
        m_common = std::make_unique<TextCommon>(&m_log);
        m_common->texts.insert(QStringLiteral("NewFolder"), QStringLiteral("새 폴더"));
        m_common->answers.insert(kOpen, rows);
        m_editor = std::make_unique<TFBookConf>(nullptr);
        m_editor->Common = m_common.get();
        m_editor->OnSaved = [this] { m_log.append(QStringLiteral("menu rebuilt")); };
        m_editor->Init();
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        m_log.clear();
    }

    QTreeWidget *tree() const { return m_editor->TreeMenu; }

    // The rows the last save sent in P_DATA.
    QStringList sentRows() const
    {
        return RowsOf(vrn::common::dataSetFromText(m_common->params.value(QStringLiteral("P_DATA"))));
    }

    // Types the name into the open in-place editor and ends it with Enter.
    void typeName(const QString &name)
    {
        auto *edit = qobject_cast<QLineEdit *>(tree()->indexWidget(tree()->currentIndex()));
        QVERIFY(edit);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!editing());
    }
    // An in-place editor is open on the selected node.
    bool editing() const { return tree()->indexWidget(tree()->currentIndex()) != nullptr; }

    QPoint centreOf(const QString &text) const
    {
        return tree()->visualItemRect(Find(tree(), text)).center();
    }

    // Drags the node onto the one with the target text, as a drag from the
    // source over the point and a drop there would; true when accepted.
    bool drag(const QString &dragged, const QPoint &at, QObject *source = nullptr)
    {
        tree()->setCurrentItem(Find(tree(), dragged));
        QObject *from = source ? source : tree();
        const bool accepted = m_editor->TreeMenuDragOver(from, at);
        m_editor->TreeMenuDragDrop(from, at);
        return accepted;
    }

private slots:
    void cleanup()
    {
        m_editor.reset();
        m_common.reset();
        m_log.clear();
    }

    // The rows make folders with their programs, the first folder open;
    // folders show picture 0, programs the picture of their kind.
    void treeFromRows()
    {
        open(kRows + QStringList{"9 N 1 SY01010 ROOT x 시작 화면"});
        QCOMPARE(Describe(tree()), QStringLiteral("매출{매출 조회, 일별 매출}, 알림{공지사항}, 재고 현황, 시작 화면"));
        QVERIFY(tree()->topLevelItem(0)->isExpanded());
        QVERIFY(!tree()->topLevelItem(1)->isExpanded());
        QCOMPARE(m_editor->FSeq, 9);
        const QList<std::pair<QString, int>> pictures{{"매출", 0}, {"매출 조회", 2}, {"공지사항", 4}, {"재고 현황", 3},
                                                      {"시작 화면", 1}};
        for (const auto &[text, picture] : pictures) {
            QVERIFY2(Find(tree(), text)->icon(0).cacheKey() == m_editor->MenuImageList.at(picture).cacheKey(),
                     qPrintable(text));
        }
        QCOMPARE(TFBookConf::SeqNoOf(Find(tree(), "재고 현황")), 6);
    }

    void window()
    {
        open();
        QCOMPARE(m_editor->size(), QSize(678, 418));
        QCOMPARE(m_editor->PnlHeader->height(), 28);
        QCOMPARE(m_editor->PnlTitle->Caption(), QStringLiteral("Bookmark"));
        QCOMPARE(m_editor->BtnSave->Caption(), QStringLiteral("SAVEYN"));
        QCOMPARE(m_editor->BtnAddMenu->Caption(), QStringLiteral("NEWFOLDER"));
        QCOMPARE(m_editor->BtnDelMenu->Caption(), QStringLiteral("DELETE"));
        QCOMPARE(m_editor->BtnRename->Caption(), QStringLiteral("RENAME"));
        QCOMPARE(m_editor->font().pixelSize(), 12);
        QCOMPARE(tree()->indentation(), 23);
    }

    // A new folder goes to the end of the top level, selected and being
    // renamed, numbered after the greatest SEQNO; without a list nothing.
    void newFolder()
    {
        open();
        QTest::mouseClick(m_editor->BtnAddMenu, Qt::LeftButton);
        QCOMPARE(Describe(tree()), QStringLiteral("매출{매출 조회, 일별 매출}, 알림{공지사항}, 재고 현황, *새 폴더{}"));
        QVERIFY(editing());
        QCOMPARE(m_editor->FSeq, 7);
        QCOMPARE(RowsOf(*m_editor->CDS1).constLast(), QStringLiteral("7 M007 ROOT 7 Y 새 폴더"));
        QCOMPARE(m_editor->CDS1->recordCount(), 7);

        cleanup();
        open(QStringList{});
        QTest::mouseClick(m_editor->BtnAddMenu, Qt::LeftButton);
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(m_editor->CDS1->recordCount(), 0);
    }

    // New folders are numbered after the greatest SEQNO, not the last row's,
    // so that none takes the number of a row already there and a rename
    // reaches the folder's own row.
    void newFoldersAfterTheGreatestNumber()
    {
        open({"1 Y 1 M001 ROOT - 매출", "5 N 2 PS02010 M001 2 매출 조회", "3 N 1 PS05190 ROOT 3 재고 현황"});
        QCOMPARE(m_editor->FSeq, 5);
        QTest::mouseClick(m_editor->BtnAddMenu, Qt::LeftButton);
        typeName(QStringLiteral("첫째"));
        QTest::mouseClick(m_editor->BtnAddMenu, Qt::LeftButton);
        typeName(QStringLiteral("둘째"));
        QCOMPARE(RowsOf(*m_editor->CDS1),
                 (QStringList{"1 M001 ROOT 1 Y 매출", "5 PS02010 M001 2 N 매출 조회", "3 PS05190 ROOT 3 N 재고 현황",
                              "6 M006 ROOT 6 Y 첫째", "7 M007 ROOT 7 Y 둘째"}));
    }

    // Only a folder's text is edited in place; a changed name goes to its
    // row.
    void rename()
    {
        open();
        tree()->setCurrentItem(Find(tree(), "매출 조회"));
        QTest::mouseClick(m_editor->BtnRename, Qt::LeftButton);
        QVERIFY(!editing());

        tree()->setCurrentItem(Find(tree(), "알림"));
        QTest::mouseClick(m_editor->BtnRename, Qt::LeftButton);
        QVERIFY(editing());
        auto *edit = qobject_cast<QLineEdit *>(tree()->indexWidget(tree()->currentIndex()));
        QVERIFY(edit);
        edit->setText(QStringLiteral("공지"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!editing());
        QCOMPARE(RowsOf(*m_editor->CDS1).at(3), QStringLiteral("4 M004 ROOT 4 Y 공지"));
        QCOMPARE(tree()->currentItem()->text(0), QStringLiteral("공지"));
    }

    // A delete asks first; yes removes the node with its entries and their
    // rows, no keeps everything; without rows nothing is asked.
    void deleteNode_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("seqNos");
        QTest::newRow("a folder") << "매출" << 6 << "알림{공지사항}, 재고 현황" << QStringList{"4", "5", "6"};
        QTest::newRow("a program in a folder") << "공지사항" << 6 << "매출{매출 조회, 일별 매출}, 알림{}, 재고 현황"
                                               << QStringList{"1", "2", "3", "4", "6"};
        QTest::newRow("answered no") << "매출" << 7 << "매출{매출 조회, 일별 매출}, 알림{공지사항}, 재고 현황"
                                     << QStringList{"1", "2", "3", "4", "5", "6"};
    }

    void deleteNode()
    {
        QFETCH(QString, node);
        QFETCH(int, answer);
        QFETCH(QStringList, seqNos);
        open();
        m_common->msgResults = {answer};
        tree()->setCurrentItem(Find(tree(), node));
        QTest::mouseClick(m_editor->BtnDelMenu, Qt::LeftButton);
        QCOMPARE(m_log, QStringList{QStringLiteral("ShowMsg 2 tr(MSG_D02)")});
        QTEST(Describe(tree()).remove(u'*'), "tree");
        QStringList left;
        for (const QString &row : RowsOf(*m_editor->CDS1))
            left.append(row.section(u' ', 0, 0));
        QCOMPARE(left, seqNos);
    }

    // With no bookmarks at all the new-folder and delete buttons do nothing.
    void emptyList()
    {
        open(QStringList{});
        QTest::mouseClick(m_editor->BtnAddMenu, Qt::LeftButton);
        QTest::mouseClick(m_editor->BtnDelMenu, Qt::LeftButton);
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(m_editor->CDS1->recordCount(), 0);
        QCOMPARE(m_log, QStringList{});
    }

    // Where a dragged node lands, and the drops refused.
    void dragAndDrop_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("tree");
        const QString unchanged = QStringLiteral("매출{매출 조회, 일별 매출}, 알림{공지사항}, 재고 현황");
        QTest::newRow("a program onto a folder: its first entry")
            << "재고 현황" << "알림" << true << "매출{매출 조회, 일별 매출}, 알림{*재고 현황, 공지사항}";
        QTest::newRow("a program onto a program of another folder: just before it")
            << "공지사항" << "일별 매출" << true << "매출{매출 조회, *공지사항, 일별 매출}, 알림{}, 재고 현황";
        QTest::newRow("a program onto the one after it in its folder")
            << "매출 조회" << "일별 매출" << true << "매출{*매출 조회, 일별 매출}, 알림{공지사항}, 재고 현황";
        QTest::newRow("a program in a folder onto a top-level program")
            << "매출 조회" << "재고 현황" << true << "매출{일별 매출}, 알림{공지사항}, *매출 조회, 재고 현황";
        QTest::newRow("a folder onto a folder: before it, at the top")
            << "알림" << "매출" << true << "*알림{공지사항}, 매출{매출 조회, 일별 매출}, 재고 현황";
        QTest::newRow("a folder onto a program inside a folder: inside that folder")
            << "알림" << "일별 매출" << true << "매출{매출 조회, *알림{공지사항}, 일별 매출}, 재고 현황";
        QTest::newRow("onto itself") << "알림" << "알림" << false << unchanged;
        QTest::newRow("a folder onto its own entry") << "매출" << "일별 매출" << false << unchanged;
        QTest::newRow("onto no node") << "재고 현황" << "" << false << unchanged;
        QTest::newRow("from another control") << "재고 현황" << "알림" << false << unchanged;
    }

    void dragAndDrop()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        open();
        tree()->expandAll();
        const QPoint at = target.isEmpty() ? QPoint(10, tree()->viewport()->height() - 5) : centreOf(target);
        QObject other;
        QObject *source = QTest::currentDataTag() == QByteArray("from another control") ? &other : nullptr;
        const QStringList rows = RowsOf(*m_editor->CDS1);
        QCOMPARE(drag(dragged, at, source), accepted);
        if (accepted)
            QCOMPARE(tree()->currentItem()->text(0), dragged);
        QTEST(accepted ? Describe(tree()) : Describe(tree()).remove(u'*'), "tree");
        // Only the tree changes; the rows follow at the save.
        QCOMPARE(RowsOf(*m_editor->CDS1), rows);
        QVERIFY(m_log.isEmpty());
    }

    // The save numbers the rows from the tree, sends them, has the main
    // window's bookmark menu rebuilt and says so; the window stays open.
    void save()
    {
        open();
        tree()->expandAll();
        // The folder lands inside the first one and keeps its place at save:
        // at the top, its followers in its folder.
        QVERIFY(drag("알림", centreOf("일별 매출")));
        QTest::mouseClick(m_editor->BtnSave, Qt::LeftButton);
        QCOMPARE(m_log.size(), 3);
        QVERIFY(m_log.at(0).startsWith(QLatin1String("RunProc PKG_FMAIN.PROC_SAVE_BOOKCONF ")));
        QCOMPARE(m_log.mid(1), (QStringList{"menu rebuilt", "ShowMsg 0 tr(MSG_S03)"}));
        const QStringList renumbered{"1 M001 ROOT 1 Y 매출",        "2 PS02010 M001 2 N 매출 조회",
                                     "3 PS05165 M003 5 N 일별 매출", "4 M003 ROOT 3 Y 알림",
                                     "5 SY03030 M003 4 N 공지사항",  "6 PS05190 ROOT 6 N 재고 현황"};
        QCOMPARE(RowsOf(*m_editor->CDS1), renumbered);
        QCOMPARE(sentRows(), renumbered);
        QVERIFY(m_editor->isVisible());
    }

    // The server replaces the bookmarks with the rows sent: every row goes,
    // one the renumbering passed over (its node finds no row by SEQNO) as
    // it is, and a deleted one not at all.
    void saveSendsEveryRow()
    {
        FakeCommon::Answer rows = ConfAnswer(kRows);
        rows.rows[5][0] = QVariant();
        open(rows);
        m_common->msgResults = {6};
        tree()->setCurrentItem(Find(tree(), "알림"));
        m_editor->BtnDelMenuClick();
        m_editor->BtnSaveClick();
        QCOMPARE(sentRows(), (QStringList{"1 M001 ROOT 1 Y 매출", "2 PS02010 M001 2 N 매출 조회",
                                          "3 PS05165 M001 3 N 일별 매출", " PS05190 ROOT 6 N 재고 현황"}));
    }

    // The save ends an in-place edit and keeps the typed name.
    void saveEndsTheEdit()
    {
        open();
        tree()->setCurrentItem(Find(tree(), "매출"));
        m_editor->BtnRenameClick();
        auto *edit = qobject_cast<QLineEdit *>(tree()->indexWidget(tree()->currentIndex()));
        QVERIFY(edit);
        edit->setText(QStringLiteral("판매"));
        m_editor->BtnSaveClick();
        QVERIFY(!editing());
        QCOMPARE(RowsOf(*m_editor->CDS1).first(), QStringLiteral("1 M001 ROOT 1 Y 판매"));
    }

    // No list, no save; a server error ends the save before the menu and
    // the message.
    void saveRefused()
    {
        m_common = std::make_unique<TextCommon>(&m_log);
        m_editor = std::make_unique<TFBookConf>(nullptr);
        m_editor->Common = m_common.get();
        m_editor->OnSaved = [this] { m_log.append(QStringLiteral("menu rebuilt")); };
        m_editor->BtnSaveClick();
        QCOMPARE(m_log, QStringList{QStringLiteral("ShowMsg 3 tr(MSG_S01)")});

        cleanup();
        open();
        m_common->failingProcedure = kSave;
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_editor->BtnSaveClick());
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.at(0).startsWith(QLatin1String("RunProc PKG_FMAIN.PROC_SAVE_BOOKCONF ")));
    }

    // Esc anywhere closes without saving, like the close button.
    void escCloses_data()
    {
        QTest::addColumn<bool>("onTree");
        QTest::newRow("on the tree") << true;
        QTest::newRow("on the window") << false;
    }

    void escCloses()
    {
        QFETCH(bool, onTree);
        open();
        QTest::keyClick(onTree ? static_cast<QWidget *>(tree()) : m_editor.get(), Qt::Key_Escape);
        QVERIFY(!m_editor->isVisible());
        QCOMPARE(m_editor->result(), int(QDialog::Rejected));
        QCOMPARE(m_log, QStringList{});
    }
};

int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestBookConf test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bookconf.moc"
