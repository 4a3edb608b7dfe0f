#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "MenuRows.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "ModalRun.h"
#include "UBookConf.h"
#include "UChild.h"
#include "UMain.h"
#include "UMainMenu.h"
#include "UModuleLoader.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace LiteUtils;

namespace {

// The entries of a menu as text: "caption=program id" for a program,
// "caption{...}" for a folder, "-" for a separator, "!" before a disabled
// entry.
QString Describe(const QList<QAction *> &entries)
{
    QStringList parts;
    for (const QAction *entry : entries) {
        if (entry->isSeparator()) {
            parts.append(QStringLiteral("-"));
            continue;
        }
        QString part = entry->isEnabled() ? QString() : QStringLiteral("!");
        if (const QMenu *menu = entry->menu())
            part += menu->title() + u'{' + Describe(menu->actions()) + u'}';
        else
            part += entry->text() + u'=' + entry->data().toString();
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TestMainMenu : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QStringList m_log;
    QPointer<TFMain> m_window;
    FakeCommon *m_common = nullptr;

    void open(const QString &title, const QString &pgmgb)
    {
        m_window = new TFMain(m_paths, title);
        vrn::NameValueList &p = *m_window->SysParamList;
        p.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        p.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
        p.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        p.setValue(QStringLiteral("USERIP"), QStringLiteral("10.1.2.3"));
        p.setValue(QStringLiteral("PGMGB"), pgmgb);
        p.setValue(QStringLiteral("MENUGB"), pgmgb);
        m_window->FDownloadYN = false;
        m_common = new FakeCommon(&m_log);
        m_common->texts.insert(QStringLiteral("BOOKMARK"), QStringLiteral("즐겨찾기"));
        m_common->texts.insert(QStringLiteral("RECENTLIST"), QStringLiteral("최근 사용 프로그램"));
        m_common->texts.insert(QStringLiteral("MSG_C05"), QStringLiteral("%s could not be loaded."));
        m_window->Common = m_common;
    }

    void answerMenu(const FakeCommon::Answer &menu, const FakeCommon::Answer &recent = RecentAnswer({}))
    {
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), menu);
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_RECENTPGM"), recent);
    }

    QString bar() const { return Describe(m_window->TBXToolbar->actions()); }
    void answerBookmarks(const FakeCommon::Answer &rows)
    {
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKMARK"), rows);
    }

    QString bookmarks() const { return Describe(m_window->FBookmarkItem->actions()); }

    // A tab for the program, as the loader would open it.
    TFChild *openTab(const QString &pgmId, const QString &pgmNm)
    {
        auto *child = new TFChild(m_window);
        child->FChildInfo.PgmID = pgmId;
        child->FChildInfo.PgmNm = pgmNm;
        m_window->MDIManager->addSubWindow(child);
        child->show();
        QCoreApplication::processEvents();
        return child;
    }

    // What the last load showed: the message of a program whose library is
    // not in the library folder names the program asked for.
    QStringList loadsAsked() const
    {
        QStringList asked;
        for (const QString &entry : m_log) {
            if (entry.startsWith(QLatin1String("ShowMsg 1 ")) && entry.endsWith(QLatin1String(" could not be loaded.")))
                asked.append(entry.mid(10).section(u' ', 0, 0));
        }
        return asked;
    }

private slots:
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS")); }

    void init() { m_log.clear(); }

    void cleanup()
    {
        delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Rows in display order become folders, programs and separators under
    // their parents; a row whose parent slot is empty is left out; then the
    // spacer, the bookmark and the recent submenus. A folder ends the deeper
    // branches before it, so the skipped level finds no folder of another
    // branch.
    void menuFromRows()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({
                       {"M1", "매출관리", 0, "Y"},
                       {"PS02010", "매출 조회", 1},
                       {"S1", "-", 1, "Y"},
                       {"PS05190", "재고 현황", 1},
                       {"F1", "잠긴 폴더", 1, "Y", "N"},
                       {"ZZ00001", "폴더 안의 프로그램", 2},
                       {"F3", "깊은 폴더", 2, "Y"},
                       {"ZZ00002", "깊은 곳의 프로그램", 3},
                       {"T1", "-", 0, "Y"},
                       {"M2", "시스템", 0, "Y"},
                       {"F2", "설정", 1, "Y"},
                       {"ZZ00009", "레벨을 건너뛴 프로그램", 3},
                       {"SY01010", "시작 화면", 1},
                       {"SY09999", "쓰지 않는 프로그램", 1, "N", "N"},
                       {"PS05165", "바로가기", 0},
                   }),
                   RecentAnswer({{"PS05190", "재고 현황"}, {"PS02010", "매출 조회"}}));
        m_window->MainMenu()->CreateMainMenu();

        QCOMPARE(bar(), QStringLiteral(
                            "매출관리{매출 조회=PS02010, -, 재고 현황=PS05190, "
                            "!잠긴 폴더{폴더 안의 프로그램=ZZ00001, 깊은 폴더{깊은 곳의 프로그램=ZZ00002}}}, "
                            "시스템{설정{}, 시작 화면=SY01010, !쓰지 않는 프로그램=SY09999}, 바로가기=PS05165, "
                            "!        {}, 즐겨찾기{}, 최근 사용 프로그램{재고 현황=PS05190, 매출 조회=PS02010}"));
        QCOMPARE(m_window->FBookmarkItem->title(), QStringLiteral("즐겨찾기"));
        QCOMPARE(m_window->FRecentMenuItem->title(), QStringLiteral("최근 사용 프로그램"));
        // The catalogue stays open with every row; the recent list is closed.
        QVERIFY(m_window->CDSMenu->active());
        QCOMPARE(m_window->CDSMenu->recordCount(), 15);
        QVERIFY(!m_window->CDSList->active());
        // Top-level captions are bold.
        QVERIFY(m_window->TBXToolbar->font().bold());
    }

    // While a task is pending only folders and the programs of the task
    // lists are enabled, in the menu and in the recent list.
    void pendingTask()
    {
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"));
        answerMenu(MenuAnswer({
                       {"M1", "매출관리", 0, "Y"},
                       {"PS02010", "매출 조회", 1},
                       {"PS05190", "재고 현황", 1},
                       {"SY03030", "공지사항", 1},
                       {"SY01010", "시작 화면", 1, "N", "N"},
                   }),
                   RecentAnswer({{"PS02010", "매출 조회"}, {"PS05190", "재고 현황"}, {"SY03030", "공지사항"}}));
        m_window->FTaskPgmList = QStringList{QStringLiteral("PS05190")};
        m_window->FTaskPgmListEx = QStringList{QStringLiteral("SY01010"), QStringLiteral("SY03030")};
        m_window->MainMenu()->CreateMainMenu();
        QCOMPARE(bar(), QStringLiteral("매출관리{!매출 조회=PS02010, 재고 현황=PS05190, 공지사항=SY03030, "
                                       "!시작 화면=SY01010}, !        {}, 즐겨찾기{}, "
                                       "최근 사용 프로그램{!매출 조회=PS02010, 재고 현황=PS05190, 공지사항=SY03030}"));

        // Once nothing is pending every usable entry is enabled again.
        m_window->FTaskPgmList.clear();
        m_window->MainMenu()->CreateMainMenu();
        QCOMPARE(bar(), QStringLiteral("매출관리{매출 조회=PS02010, 재고 현황=PS05190, 공지사항=SY03030, "
                                       "!시작 화면=SY01010}, !        {}, 즐겨찾기{}, "
                                       "최근 사용 프로그램{매출 조회=PS02010, 재고 현황=PS05190, 공지사항=SY03030}"));
    }

    // A server error of either list ends the rebuild before the menu is
    // touched.
    void serverErrorKeepsTheMenu_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("menu list") << "PKG_FMAIN.PROC_OPEN_MENULIST";
        QTest::newRow("recent list") << "PKG_FMAIN.PROC_OPEN_RECENTPGM";
        QTest::newRow("bookmarks") << "PKG_FMAIN.PROC_OPEN_BOOKMARK";
    }

    void serverErrorKeepsTheMenu()
    {
        QFETCH(QString, failing);
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({{"M1", "매출관리", 0, "Y"}, {"PS02010", "매출 조회", 1}}));
        m_window->MainMenu()->CreateMainMenu();
        const QString before = bar();
        QMenu *recent = m_window->FRecentMenuItem;

        answerMenu(MenuAnswer({{"M9", "다른 메뉴", 0, "Y"}}));
        m_common->failingProcedure = failing;
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_window->MainMenu()->CreateMainMenu());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bar(), before);
        QCOMPARE(m_window->FRecentMenuItem, recent);
        QVERIFY(!m_window->CDSList->active());
        QVERIFY(!m_window->CDSBook->active());
    }

    // The bookmark submenu from its rows: folders hold the rows one level
    // deeper, the top level is 1; a row without a parent slot (a level
    // skipped, also below a folder of an earlier branch, a level-0 row and
    // what follows it at level 1) is not shown.
    // Folders stay enabled while a task is pending; programs follow the task
    // lists, whatever the menu list says of them.
    void bookmarkMenuFromRows_data()
    {
        QTest::addColumn<QStringList>("taskList");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no task") << QStringList{}
                                 << QStringLiteral("매출{매출 조회=PS02010, 일별 매출=PS05165, 하위 폴더{}}, 빈 폴더{}, "
                                                   "재고 현황=PS05190, 알림{공지사항=SY03030}");
        QTest::newRow("a task pending")
            << QStringList{"PS05190"}
            << QStringLiteral("매출{!매출 조회=PS02010, 일별 매출=PS05165, 하위 폴더{}}, 빈 폴더{}, 재고 현황=PS05190, "
                              "알림{공지사항=SY03030}");
    }

    void bookmarkMenuFromRows()
    {
        QFETCH(QStringList, taskList);
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"));
        answerMenu(MenuAnswer({{"M1", "매출관리", 0, "Y"}, {"PS02010", "매출 조회", 1, "N", "N"}, {"PS05165", "일별 매출", 1}}));
        answerBookmarks(BookmarkAnswer({
            {"M001", "매출", 1, "Y"},
            {"PS02010", "매출 조회", 2},
            {"PS05165", "일별 매출", 2},
            {"M010", "하위 폴더", 2, "Y"},
            {"M002", "빈 폴더", 1, "Y"},
            {"ZZ00009", "건너뛴 레벨", 3},
            {"PS05190", "재고 현황", 1},
            {"M003", "알림", 1, "Y"},
            {"SY03030", "공지사항", 2},
            {"M009", "레벨 0 폴더", 0, "Y"},
            {"SY03070", "레벨 0 뒤", 1},
        }));
        m_window->FTaskPgmList = taskList;
        m_window->FTaskPgmListEx = QStringList{QStringLiteral("PS05165"), QStringLiteral("SY03030")};
        m_window->MainMenu()->CreateMainMenu();
        QTEST(bookmarks(), "expected");
        QVERIFY(!m_window->CDSBook->active());

        // A bookmark's click opens its program as the user's choice.
        m_window->FBookmarkItem->actions().at(0)->menu()->actions().at(1)->trigger();
        QCOMPARE(loadsAsked(), QStringList{"PS05165"});
    }

    // The editor's rebuild of the submenu alone: the bar stays, and an
    // error leaves the submenu as it was.
    void bookmarkMenuRebuild()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({{"M1", "매출관리", 0, "Y"}}));
        answerBookmarks(BookmarkAnswer({{"PS02010", "매출 조회", 1}}));
        m_window->MainMenu()->CreateMainMenu();
        QMenu *submenu = m_window->FBookmarkItem;

        answerBookmarks(BookmarkAnswer({{"M001", "새 폴더", 1, "Y"}, {"PS02010", "매출 조회", 2}}));
        m_log.clear();
        m_window->MainMenu()->CreateBookmarkMenu();
        QCOMPARE(m_log, QStringList{QStringLiteral("Open PKG_FMAIN.PROC_OPEN_BOOKMARK P_COMPCD=10,P_LANGCD=1,P_PGMGB=E,"
                                                   "P_MENUGB=E,P_USERID=POS01")});
        QCOMPARE(m_window->FBookmarkItem, submenu);
        QCOMPARE(bookmarks(), QStringLiteral("새 폴더{매출 조회=PS02010}"));

        m_common->failingProcedure = QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKMARK");
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_window->MainMenu()->CreateBookmarkMenu());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bookmarks(), QStringLiteral("새 폴더{매출 조회=PS02010}"));
    }

    // The add button bookmarks the selected tab's program on the server,
    // appends it enabled at the end of the submenu and says so; with no tab
    // it does nothing, and a server error stops before the entry and the
    // message.
    void addBookmark_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a tab open") << true << false;
        QTest::newRow("no tab") << false << false;
        QTest::newRow("the server refuses") << true << true;
    }

    void addBookmark()
    {
        QFETCH(bool, tab);
        QFETCH(bool, fails);
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"));
        answerMenu(MenuAnswer({{"M1", "매장", 0, "Y"}, {"PS05190", "재고 현황", 1}}));
        answerBookmarks(BookmarkAnswer({{"M001", "매출", 1, "Y"}, {"PS02010", "매출 조회", 2}}));
        // A task is pending: the added entry is enabled all the same.
        m_window->FTaskPgmList = QStringList{QStringLiteral("SY01010")};
        m_window->MainMenu()->CreateMainMenu();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        if (tab)
            openTab(QStringLiteral("PS05190"), QStringLiteral("재고 현황"));
        const QString before = bookmarks();
        m_log.clear();
        if (fails) {
            m_common->failingProcedure = QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKMARK");
            QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_window->MainMenu()->BtnAddBookmarkClick());
        } else {
            QTest::mouseClick(m_window->BtnAddBookmark, Qt::LeftButton);
        }
        const QString save = QStringLiteral("RunProc PKG_FMAIN.PROC_SAVE_BOOKMARK P_COMPCD=10,P_USERID=POS01,"
                                            "P_PGMID=PS05190,P_UPPGMID=ROOT,P_UPDATEID=POS01,P_UPDATEIP=10.1.2.3");
        if (!tab) {
            QCOMPARE(m_log, QStringList{});
            QCOMPARE(bookmarks(), before);
        } else if (fails) {
            QCOMPARE(m_log, QStringList{save});
            QCOMPARE(bookmarks(), before);
        } else {
            QCOMPARE(m_log, (QStringList{save, QStringLiteral("ShowMsg 3 tr(MSG_A13)")}));
            QCOMPARE(bookmarks(), before + QStringLiteral(", 재고 현황=PS05190"));
        }
    }

    // The settings button runs the editor prepared by Common.dll, and a save
    // in it rebuilds the bookmark submenu before its message.
    void bookmarkSettings()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({{"M1", "매출관리", 0, "Y"}}));
        answerBookmarks(BookmarkAnswer({{"PS02010", "매출 조회", 1}}));
        FakeCommon::Answer conf;
        conf.fields = {{QStringLiteral("SEQNO"), vrn::FieldType::Integer}, {QStringLiteral("MENUYN"), vrn::FieldType::String},
                       {QStringLiteral("MENULEVEL"), vrn::FieldType::Integer}, {QStringLiteral("PGMID"), vrn::FieldType::String},
                       {QStringLiteral("PGMNM"), vrn::FieldType::String}, {QStringLiteral("PGMKIND"), vrn::FieldType::String},
                       {QStringLiteral("UPPGMID"), vrn::FieldType::String}, {QStringLiteral("SORTORD"), vrn::FieldType::Integer}};
        conf.rows = {{1, QStringLiteral("N"), 1, QStringLiteral("PS02010"), QStringLiteral("매출 조회"), QStringLiteral("2"),
                      QStringLiteral("ROOT"), 1}};
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKCONF"), conf);
        m_window->MainMenu()->CreateMainMenu();

        QPointer<TFBookConf> shown;
        QString treeShown;
        const vrn::ModalRunHook previous = vrn::setModalRunHook([&](QDialog *dialog) {
            shown = qobject_cast<TFBookConf *>(dialog);
            if (!shown)
                return 0;
            treeShown = shown->TreeMenu->topLevelItem(0)->text(0);
            answerBookmarks(BookmarkAnswer({{"SY01010", "시작 화면", 1}}));
            m_log.clear();
            shown->BtnSaveClick();
            return 0;
        });
        const auto restore = qScopeGuard([&previous] { vrn::setModalRunHook(previous); });
        QTest::mouseClick(m_window->BtnBookSetting, Qt::LeftButton);
        // The editor is gone once the click is over.
        QVERIFY(shown.isNull());
        QCOMPARE(treeShown, QStringLiteral("매출 조회"));
        QCOMPARE(m_log.size(), 3);
        QVERIFY(m_log.at(0).startsWith(QLatin1String("RunProc PKG_FMAIN.PROC_SAVE_BOOKCONF ")));
        QVERIFY(m_log.at(1).startsWith(QLatin1String("Open PKG_FMAIN.PROC_OPEN_BOOKMARK ")));
        QCOMPARE(m_log.at(2), QStringLiteral("ShowMsg 0 tr(MSG_S03)"));
        QCOMPARE(bookmarks(), QStringLiteral("시작 화면=SY01010"));
    }

    // An entry's click opens its program as the user's choice, and one
    // without a program id nothing, whatever its caption; a rebuild replaces
    // the entries, so a click handled during it is safe too.
    void entryClickOpensItsProgram()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({{"M1", "매출관리", 0, "Y"},
                               {"PS02010", "매출 조회", 1},
                               {"", "PS02010", 1},
                               {"PS05165", "바로가기", 0}}),
                   RecentAnswer({{"PS05165", "바로가기"}}));
        m_window->MainMenu()->CreateMainMenu();
        QMenuBar *menuBar = m_window->TBXToolbar;
        menuBar->actions().at(0)->menu()->actions().at(0)->trigger();
        menuBar->actions().at(0)->menu()->actions().at(1)->trigger();
        menuBar->actions().at(1)->trigger();
        m_window->FRecentMenuItem->actions().at(0)->trigger();
        // Folders and the spacer open nothing.
        menuBar->actions().at(0)->trigger();
        QCOMPARE(loadsAsked(), (QStringList{"PS02010", "PS05165", "PS05165"}));
    }

    // The recent submenu holds each program once, the newest at the top,
    // and ten at most; each opening is recorded on the server first.
    void recentList()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({}), RecentAnswer({{"PS02010", "매출 조회"}, {"PS05190", "재고 현황"}}));
        m_window->MainMenu()->CreateMainMenu();
        TModuleLoader *loader = m_window->Loader();
        m_log.clear();
        loader->SaveRecentPgm(QStringLiteral("PS05190"), QStringLiteral("재고 현황"));
        QCOMPARE(m_log, QStringList{QStringLiteral("RunProc PKG_FMain.PROC_SAVE_RECENTPGM P_COMPCD=10,P_USERID=POS01,"
                                                   "P_PGMGB=E,P_PGMID=PS05190,P_UPDATEID=POS01,P_UPDATEIP=10.1.2.3")});
        QCOMPARE(Describe(m_window->FRecentMenuItem->actions()),
                 QStringLiteral("재고 현황=PS05190, 매출 조회=PS02010"));

        for (int i = 1; i <= 10; ++i)
            loader->SaveRecentPgm(QStringLiteral("ZZ%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i));
        loader->SaveRecentPgm(QStringLiteral("ZZ00004"), QStringLiteral("P4 again"));
        QCOMPARE(Describe(m_window->FRecentMenuItem->actions()),
                 QStringLiteral("P4 again=ZZ00004, P10=ZZ00010, P9=ZZ00009, P8=ZZ00008, P7=ZZ00007, P6=ZZ00006, "
                                "P5=ZZ00005, P3=ZZ00003, P2=ZZ00002, P1=ZZ00001"));
        QCOMPARE(m_log.filter(QStringLiteral("PROC_SAVE_RECENTPGM")).size(), 12);

        // Without a program id nothing is recorded.
        m_log.clear();
        loader->SaveRecentPgm(QString(), QStringLiteral("nothing"));
        QVERIFY(m_log.isEmpty());
    }

    // POS quick buttons: captioned from the menu list or by their id, bold,
    // as wide as the caption plus 40, one after the other from the left;
    // the notice programs blink red and black when told to; a click opens
    // the program without asking.
    void quickButtons()
    {
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"));
        answerMenu(MenuAnswer({{"M1", "매출관리", 0, "Y"}, {"PS02010", "매출 조회", 1}, {"SY03070", "알림", 1}}));
        m_window->MainMenu()->CreateMainMenu();
        m_window->PnlStatusBar->setFixedHeight(41);
        m_window->MainMenu()->AddQuickButtons();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        QStringList order;
        int right = m_window->LblVersion->geometry().right();
        const QFontMetrics metrics(m_window->font());
        for (const char *id : {"SY01010", "PS02010", "PS05190", "PS05165", "SY03030", "SY03070", "SY03080"}) {
            auto *button = m_window->PnlStatusBar->findChild<TLiteButton *>(QStringLiteral("Btn") + QLatin1String(id));
            QVERIFY(button);
            order.append(button->Caption());
            QVERIFY(button->font().bold());
            QCOMPARE(button->width(), metrics.horizontalAdvance(button->Caption()) + 40);
            QVERIFY2(button->x() > right, id);
            right = button->geometry().right();
            QCOMPARE(button->BevelEdges(), QString::fromLatin1(id) == u"SY01010" ? TBevelEdges(beLeft | beRight)
                                                                              : TBevelEdges(beRight));
            QCOMPARE(button->ColorFrame(), TColor(0xF9F9F9));
            QCOMPARE(button->DownColorFrame(), TColor(0xF9F9F9));
            QCOMPARE(button->OverColorFrame(), TColor(0xF9F9F9));
            QCOMPARE(button->ClickOffset(), quint8(1));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            const bool notice = QByteArray(id).startsWith("SY030");
            QCOMPARE(button->BlinkInterval(), notice ? 500u : 1000u);
            QVERIFY(!button->Blink());
        }
        QCOMPARE(order, (QStringList{"SY01010", "매출 조회", "PS05190", "PS05165", "SY03030", "알림", "SY03080"}));

        auto *notice = m_window->PnlStatusBar->findChild<TLiteButton *>(QStringLiteral("BtnSY03070"));
        notice->SetFontColor(clBlack);
        notice->SetBlink(true);
        QTRY_COMPARE(notice->FontColor(), clRed);
        QTRY_COMPARE(notice->FontColor(), clBlack);
        notice->SetBlink(false);

        QTest::mouseClick(m_window->PnlStatusBar->findChild<TLiteButton *>(QStringLiteral("BtnPS02010")),
                          Qt::LeftButton);
        QCOMPARE(loadsAsked(), QStringList{"PS02010"});
    }

    // POS: the blocked-menu button and the menu timer refresh the task
    // control and rebuild the menu from the new lists; only the click shows
    // the blocked message. Elsewhere they do nothing.
    void refreshBlockedMenus_data()
    {
        QTest::addColumn<QString>("pgmgb");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QStringList>("calls");
        const QString task = QStringLiteral("Open PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL P_COMPCD=10,P_SHOPCD=S001");
        const QString menu = QStringLiteral("Open PKG_FMAIN.PROC_OPEN_MENULIST P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,"
                                            "P_MENUGB=P,P_USERID=POS01");
        const QString recent = QStringLiteral("Open PKG_FMAIN.PROC_OPEN_RECENTPGM P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,"
                                              "P_MENUGB=P,P_USERID=POS01");
        const QString bookmarks = QStringLiteral("Open PKG_FMAIN.PROC_OPEN_BOOKMARK P_COMPCD=10,P_LANGCD=1,P_PGMGB=P,"
                                                 "P_MENUGB=P,P_USERID=POS01");
        const QString blocked = QStringLiteral("ShowMsg 3 tr(MSG_C35)\r\r재고 실사");
        QTest::newRow("button") << "P" << true << QStringList{task, blocked, menu, recent, bookmarks};
        QTest::newRow("menu timer") << "P" << false << QStringList{task, menu, recent, bookmarks};
        QTest::newRow("not POS") << "E" << true << QStringList{};
    }

    void refreshBlockedMenus()
    {
        QFETCH(QString, pgmgb);
        QFETCH(bool, click);
        QFETCH(QStringList, calls);
        open(QStringLiteral("VRN_POS"), pgmgb);
        m_window->SysParamList->setValue(QStringLiteral("SHOPCD"), QStringLiteral("S001"));
        answerMenu(MenuAnswer({{"M1", "매장", 0, "Y"}, {"PS02010", "매출 조회", 1}, {"PS05190", "재고 현황", 1}}));
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"),
                                 {QStringLiteral("P_EXPGMID=SY01010"),
                                  {{QStringLiteral("TASKCNT"), vrn::FieldType::Integer},
                                   {QStringLiteral("PGMID"), vrn::FieldType::String},
                                   {QStringLiteral("TASKNM"), vrn::FieldType::String}},
                                  {{1, QStringLiteral("PS05190"), QStringLiteral("재고 실사")}}});
        m_window->MainMenu()->CreateMainMenu();
        m_log.clear();
        if (click) {
            QTest::mouseClick(m_window->BtnEnableMemu, Qt::LeftButton);
        } else {
            m_window->TimerMenu->setSingleShot(true);
            m_window->TimerMenu->start(0);
            QTRY_VERIFY(!m_window->TimerMenu->isActive());
        }
        QCOMPARE(m_log, calls);
        if (pgmgb == u"P") {
            QCOMPARE(bar(), QStringLiteral("매장{!매출 조회=PS02010, 재고 현황=PS05190}, !        {}, 즐겨찾기{}, "
                                           "최근 사용 프로그램{}"));
            QVERIFY(!m_window->CDSList->active());
        }
    }

    // The program search: its prompt goes while the edit has the focus and
    // comes back when it is left empty; Enter presses its button, which
    // opens the search program unless the prompt is all there is.
    void programSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a program name") << QStringLiteral("매출") << true;
        QTest::newRow("cleared: an empty search") << QString() << true;
        QTest::newRow("the prompt") << QStringLiteral("Search Program") << false;
        QTest::newRow("the prompt in another case") << QStringLiteral("SEARCH program") << false;
    }

    void programSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"));
        answerMenu(MenuAnswer({{"SY01110", "프로그램 검색", 0}}));
        m_window->MainMenu()->CreateMainMenu();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        vrn::TextEdit *edit = m_window->EdtSearchPGM;
        m_window->MDIManager->setFocus();
        QTRY_COMPARE(edit->text(), QStringLiteral("Search Program"));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QString());
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(loadsAsked(), opens ? QStringList{"SY01110"} : QStringList{});
        m_window->MDIManager->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), text.isEmpty() ? QStringLiteral("Search Program") : text);
    }
};

int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestMainMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainmenu.moc"
