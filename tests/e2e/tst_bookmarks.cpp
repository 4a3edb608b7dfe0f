#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "Application.h"
#include "ClientDataSet.h"
#include "LiteButton.h"
#include "UBookConf.h"
#include "ULogin.h"
#include "UMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using vrn::test::AppServerProcess;

namespace {

// The entries of a menu: a folder as "name{...}", a program by its id.
QString Describe(const QMenu *menu)
{
    QStringList parts;
    for (const QAction *entry : menu->actions())
        parts.append(entry->menu() ? entry->menu()->title() + u'{' + Describe(entry->menu()) + u'}' : entry->toolTip());
    return parts.join(QStringLiteral(", "));
}

QTreeWidgetItem *Node(const QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The editor's rows as "SEQNO PGMID UPPGMID SORTORD".
QStringList Rows(const vrn::ClientDataSet &rows)
{
    QStringList out;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList values;
        for (const char *column : {"SEQNO", "PGMID", "UPPGMID", "SORTORD"})
            values.append(rows.rows().at(r).at(rows.fieldIndex(QLatin1String(column))).toString());
        out.append(values.join(u' '));
    }
    return out;
}

const QString kDemo = QStringLiteral("매출 업무{PS02010, PS05165}, 알림{SY03030, SY03070}, PS05190");

} // namespace

// The bookmarks of a signed-in user through the real server and Common.dll.
// Each test signs in as a user of its own, so their bookmarks stay apart.
class TestBookmarks : public QObject
{
    Q_OBJECT

private:
    AppServerProcess m_server;
    std::unique_ptr<TProgramBench> m_bench;
    std::function<void(TFBookConf *)> m_onEditor;

    void signIn(const QString &userID)
    {
        m_bench = std::make_unique<TProgramBench>();
        QVERIFY(m_bench->SignIn(m_server, userID, QStringLiteral("1234")));
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
        // Messages go on to the bench, which records them.
        const std::function<int(QDialog *)> messages = m_bench->SignInBench().OnModal;
        m_bench->SignInBench().OnModal = [this, messages](QDialog *dialog) {
            if (auto *editor = qobject_cast<TFBookConf *>(dialog)) {
                if (m_onEditor)
                    m_onEditor(editor);
                return int(QDialog::Rejected);
            }
            return messages(dialog);
        };
    }

    QMenu *bookmarks() const { return m_bench->Main()->FBookmarkItem; }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    void cleanup()
    {
        m_bench.reset();
        m_onEditor = {};
    }

    // The editor's drop, new folder and save reach the server as rows of
    // Common.dll's P_DATA; the menu is rebuilt from what the server keeps,
    // and the editor opened again shows the rows numbered anew.
    void editorSave()
    {
        signIn(QStringLiteral("CASHIER1"));
        QCOMPARE(Describe(bookmarks()), kDemo);
        m_onEditor = [](TFBookConf *editor) {
            QTreeWidget *tree = editor->TreeMenu;
            tree->expandAll();
            tree->setCurrentItem(Node(tree, QStringLiteral("재고 현황")));
            const QPoint folder = tree->visualItemRect(Node(tree, QStringLiteral("알림"))).center();
            QVERIFY(editor->TreeMenuDragOver(tree, folder));
            editor->TreeMenuDragDrop(tree, folder);
            editor->BtnAddMenuClick();
            editor->BtnSaveClick();
        };
        QTest::mouseClick(m_bench->Main()->BtnBookSetting, Qt::LeftButton);
        QVERIFY2(m_bench->Messages.size() == 1 && m_bench->Messages.first().endsWith(QStringLiteral("|저장되었습니다.")),
                 qPrintable(m_bench->Messages.join(u'\n')));
        QCOMPARE(Describe(bookmarks()), QStringLiteral("매출 업무{PS02010, PS05165}, 알림{PS05190, SY03030, SY03070}, 새 폴더{}"));

        QStringList reopened;
        m_onEditor = [&reopened](TFBookConf *editor) { reopened = Rows(*editor->CDS1); };
        QTest::mouseClick(m_bench->Main()->BtnBookSetting, Qt::LeftButton);
        QCOMPARE(reopened, (QStringList{"1 M001 ROOT 1", "2 PS02010 M001 2", "3 PS05165 M001 3", "4 M004 ROOT 4",
                                        "5 PS05190 M004 5", "6 SY03030 M004 6", "7 SY03070 M004 7", "8 M008 ROOT 8"}));
    }

    // The tab's program is added at the end; a second time the server
    // refuses and the menu stays.
    void addTheTabsProgram()
    {
        signIn(QStringLiteral("TESTER"));
        // The start program's tab, selected.
        QCOMPARE(m_bench->TabPrograms(), QStringList{QStringLiteral("SY01010")});
        m_bench->Main()->activateWindow();
        m_bench->Main()->MDIManager->setActiveSubWindow(m_bench->Tabs().first());
        QTRY_COMPARE(m_bench->ActiveProgram(), QStringLiteral("SY01010"));
        QTest::mouseClick(m_bench->Main()->BtnAddBookmark, Qt::LeftButton);
        QCOMPARE(m_bench->Messages.size(), 1);
        QVERIFY2(m_bench->Messages.first().endsWith(QStringLiteral("즐겨찾기에 추가되었습니다.")),
                 qPrintable(m_bench->Messages.first()));
        QCOMPARE(Describe(bookmarks()), kDemo + QStringLiteral(", SY01010"));

        m_bench->Messages.clear();
        QTest::mouseClick(m_bench->Main()->BtnAddBookmark, Qt::LeftButton);
        QCOMPARE(m_bench->Messages.size(), 1);
        QVERIFY2(m_bench->Messages.first().contains(QStringLiteral("이미 등록된 자료입니다.")),
                 qPrintable(m_bench->Messages.first()));
        QCOMPARE(Describe(bookmarks()), kDemo + QStringLiteral(", SY01010"));
    }
};

// The application's error handler shows the server's refusal.
int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestBookmarks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bookmarks.moc"
