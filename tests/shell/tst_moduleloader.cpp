#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "DynamicLibrary.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "MenuRows.h"
#include "ModuleMessages.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "UChild.h"
#include "UMain.h"
#include "UMainMenu.h"
#include "UModuleLoader.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

namespace {

vrn::DataSet MenuDataSet(std::initializer_list<TMenuRow> rows)
{
    const FakeCommon::Answer answer = MenuAnswer(rows);
    return vrn::DataSet(answer.fields, answer.rows);
}

// The buttons of the command bar as "name" for a shown and enabled one, "-"
// for a hidden and disabled one, "?" for anything between.
QString ButtonStates(const TFChild *child)
{
    QStringList states;
    for (const TLiteButton *button : child->FCmdBtnArr) {
        const bool shown = !button->isHidden();
        if (shown && button->isEnabled())
            states.append(button->objectName().mid(3));
        else if (!shown && !button->isEnabled())
            states.append(QStringLiteral("-"));
        else
            states.append(QStringLiteral("?"));
    }
    return states.join(u' ');
}

} // namespace

class TestModuleLoader : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QStringList m_log;
    QPointer<TFMain> m_window;
    FakeCommon *m_common = nullptr;

    void open(const QString &title, const QString &pgmgb, std::initializer_list<TMenuRow> rows)
    {
        m_window = new TFMain(m_paths, title);
        vrn::NameValueList &p = *m_window->SysParamList;
        p.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        p.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        p.setValue(QStringLiteral("USERIP"), QStringLiteral("10.1.2.3"));
        p.setValue(QStringLiteral("PGMGB"), pgmgb);
        m_window->FDownloadYN = false;
        m_common = new FakeCommon(&m_log);
        m_common->texts.insert(QStringLiteral("MSG_C05"), QStringLiteral("%s could not be loaded."));
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), MenuAnswer(rows));
        m_window->Common = m_common;
        m_window->MainMenu()->CreateMainMenu();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_log.clear();
    }

    void installModule(const QString &pgmId)
    {
        QVERIFY(QDir().mkpath(m_paths.LibPath));
        const QString target = m_paths.LibPath + pgmId + QStringLiteral(".dll");
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(VRN_SHELLTESTMODULE), target));
    }

    QList<TFChild *> children() const
    {
        QList<TFChild *> found;
        for (QMdiSubWindow *tab : m_window->MDIManager->subWindowList())
            found.append(qobject_cast<TFChild *>(tab->widget()));
        return found;
    }

private slots:
    void initTestCase()
    {
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        qApp->setProperty("shellTestModuleLog", QVariant::fromValue(quintptr(&m_log)));
    }

    void init() { m_log.clear(); }

    void cleanup()
    {
        delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(m_paths.AppPath).removeRecursively();
    }

    // The menu path: from the program's row up through the nearest earlier
    // row of each level above, names joined by " > " after one space.
    void menuPath_data()
    {
        QTest::addColumn<vrn::DataSet>("rows");
        QTest::addColumn<QString>("path");

        QTest::newRow("two levels below the top")
            << MenuDataSet({{"A", "매출", 0, "Y"}, {"B", "조회", 1, "Y"}, {"P", "매출 조회", 2}})
            << QStringLiteral(" 매출 > 조회 > 매출 조회");
        QTest::newRow("a top-level program") << MenuDataSet({{"A", "매출", 0, "Y"}, {"P", "바로가기", 0}})
                                              << QStringLiteral(" 바로가기");
        QTest::newRow("the nearest folder of each level")
            << MenuDataSet({{"A", "매출", 0, "Y"},
                            {"A1", "일별", 1, "Y"},
                            {"X", "다른 프로그램", 2},
                            {"A2", "월별", 1, "Y"},
                            {"Y", "또 다른 프로그램", 2},
                            {"P", "매출 조회", 2}})
            << QStringLiteral(" 매출 > 월별 > 매출 조회");
        QTest::newRow("after another branch")
            << MenuDataSet({{"A", "매출", 0, "Y"}, {"A1", "일별", 1, "Y"}, {"X", "다른 프로그램", 2},
                            {"B", "재고", 0, "Y"}, {"P", "재고 현황", 1}})
            << QStringLiteral(" 재고 > 재고 현황");
        QTest::newRow("a level skipped ends the walk")
            << MenuDataSet({{"A", "매출", 0, "Y"}, {"P", "매출 조회", 2}}) << QStringLiteral(" 매출 조회");
    }

    void menuPath()
    {
        QFETCH(vrn::DataSet, rows);
        QFETCH(QString, path);
        const int row = TModuleLoader::FindMenuRow(rows, QStringLiteral("P"));
        QVERIFY(row >= 0);
        QCOMPARE(TModuleLoader::MenuPath(rows, row), path);
    }

    // A program opens as a tab: the module form is named, registered and
    // translated, wrapped in a child window filled from the menu row,
    // recorded in the recent list and started with "Init", then with the
    // caller's values.
    void opensAsTab()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"),
             {{"M1", "매출", 0, "Y"},
              {"M2", "조회", 1, "Y"},
              {"ZZ00005", "시험 프로그램", 2, "N", "Y", {"Open", "Save", "Refresh"}, "Y", "시험용 프로그램"}});
        installModule(QStringLiteral("ZZ00005"));
        m_window->LoadLib(QStringLiteral("ZZ00005"), 7, QStringLiteral("재고 확인"), true, false, true);

        QCOMPARE(m_log, (QStringList{"CreateChild", "RegisterModuleForm ZZ00005.FShellTe",
                                     "PrepareControls FShellTestModule 1 1",
                                     "RunProc PKG_FMain.PROC_SAVE_RECENTPGM P_COMPCD=10,P_USERID=POS01,P_PGMGB=E,"
                                     "P_PGMID=ZZ00005,P_UPDATEID=POS01,P_UPDATEIP=10.1.2.3",
                                     "ExecuteParam 0 Init true", "ExecuteParam 7 재고 확인 true"}));
        const QList<TFChild *> opened = children();
        QCOMPARE(opened.size(), 1);
        TFChild *child = opened.first();
        QVERIFY(child);
        const TChildInfo &info = child->FChildInfo;
        QCOMPARE(info.PgmID, QStringLiteral("ZZ00005"));
        QCOMPARE(info.PgmNm, QStringLiteral("시험 프로그램"));
        QCOMPARE(info.PgmType, QStringLiteral("T"));
        QCOMPARE(info.PgmKind, QStringLiteral("K"));
        QCOMPARE(info.PgmRemark, QStringLiteral("시험용 프로그램"));
        QCOMPARE(info.DllFormNm, QStringLiteral("ZZ00005.FShellTe"));
        QCOMPARE(child->FDLLForm->property("Hint").toString(), QStringLiteral("ZZ00005.FShellTe"));
        QCOMPARE(info.MenuLocation, QStringLiteral(" 매출 > 조회 > 시험 프로그램"));
        QCOMPARE(child->windowTitle(), QStringLiteral(" 시험 프로그램"));
        QCOMPARE(child->FDLLHandle->path(), m_paths.LibPath + QStringLiteral("ZZ00005.dll"));
        QCOMPARE(ButtonStates(child), QStringLiteral("Open - Save - - - - - - - - - - - Refresh"));
        QCOMPARE(child->BtnSave->Caption(), QStringLiteral(" tr(Save)  "));
        // Without a caption in the row the button's own name is translated.
        QCOMPARE(child->BtnNew->Caption(), QStringLiteral(" tr(BtnNew)  "));
        QCOMPARE(child->MenuClose->text(), QStringLiteral("tr(Close)"));
        QCOMPARE(m_window->LblMenuLocation->Caption(), QStringLiteral("시험 프로그램 (ZZ00005)"));
        QCOMPARE(m_window->LblPgmRemark->Caption(), QStringLiteral("시험용 프로그램"));
        QCOMPARE(m_window->FRecentMenuItem->actions().first()->toolTip(), QStringLiteral("ZZ00005"));
        QVERIFY(m_window->PnlCloseAll->isVisible());
        QVERIFY(!m_window->SQLConn->connected());
        QCOMPARE(m_window->FLockWindowUpdateCount, 0);
        QVERIFY(!m_window->WorkingWindow());
        // The first control of the form takes the focus.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     QStringLiteral("EdtFirst"));
    }

    // A program id names files; one that could lead out of the library
    // folder opens nothing even when the menu lists it.
    void programIdOutsideTheLibraryFolder()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"), {{"../ZZ00005", "밖의 프로그램", 0}, {"ZZ00005", "시험", 0}});
        installModule(QStringLiteral("ZZ00005"));
        QVERIFY(QFile::copy(QStringLiteral(VRN_SHELLTESTMODULE), m_paths.AppPath + QStringLiteral("ZZ00005.dll")));
        m_window->FDownloadYN = true;
        m_window->LoadLib(QStringLiteral("../ZZ00005"), 0, QString(), true, false, true);
        QCOMPARE(m_log, QStringList{});
        QVERIFY(children().isEmpty());
        // The plain id next to it opens.
        m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), true, false, true);
        QCOMPARE(m_log.first(), QStringLiteral("FetchFile ZZ00005.dll ") + m_paths.LibPath + QStringLiteral("ZZ00005.dll"));
        QCOMPARE(children().size(), 1);
    }

    // The start program and SY01020 never offer Open; the start program
    // always offers Refresh.
    void startProgramButtons_data()
    {
        QTest::addColumn<QString>("pgmId");
        QTest::addColumn<QString>("states");
        const QString all = QStringLiteral("Open New Save Delete Excel Print Cfm CfmC Init ETC1 ETC2 ETC3 ETC4 ETC5");
        QTest::newRow("SY01010") << "SY01010" << QStringLiteral("- New Save - - - - - - - - - - - Refresh");
        QTest::newRow("SY01020") << "SY01020" << QStringLiteral("- New Save - - - - - - - - - - - -");
        QTest::newRow("another program") << "SY01030" << QStringLiteral("Open New Save - - - - - - - - - - - -");
    }

    void startProgramButtons()
    {
        QFETCH(QString, pgmId);
        QFETCH(QString, states);
        const QByteArray id = pgmId.toLatin1();
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"), {{id.constData(), "프로그램", 0, "N", "Y", {"Open", "New", "Save"}}});
        installModule(pgmId);
        m_window->LoadLib(pgmId, 0, QString(), false, false, true);
        QCOMPARE(children().size(), 1);
        QCOMPARE(ButtonStates(children().first()), states);
        // The start program is never recorded in the recent list.
        QCOMPARE(m_log.filter(QStringLiteral("PROC_SAVE_RECENTPGM")).size(), pgmId == u"SY01010" ? 0 : 1);
    }

    // 0x417 runs the first button of the active tab whose name matches
    // without regard to case, hidden or not; sender flag 0 calls the
    // method without a sender.
    void commandButtonMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("senderFlag");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("lower case, hidden button, no sender") << "btnsave" << 0 << QStringList{"BtnSaveClick null"};
        QTest::newRow("with the button as sender") << "BTNSAVE" << 1 << QStringList{"BtnSaveClick BtnSave"};
        QTest::newRow("a button without a method") << "BtnDelete" << 0 << QStringList{};
        QTest::newRow("no such button") << "BtnSaveAll" << 0 << QStringList{};
    }

    void commandButtonMessage()
    {
        QFETCH(QString, name);
        QFETCH(int, senderFlag);
        QFETCH(QStringList, calls);
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"), {{"ZZ00005", "시험 프로그램", 0, "N", "Y", {"Open"}}});
        installModule(QStringLiteral("ZZ00005"));
        m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), false, false, true);
        TFChild *child = children().value(0);
        QVERIFY(child && child->BtnSave->isHidden() && !child->BtnSave->isEnabled());
        m_log.clear();
        vrn::sendCommandButton(m_window->Handle(), {name, senderFlag});
        QCOMPARE(m_log, calls);

        // Without a tab the request does nothing.
        m_window->MDIManager->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(children().isEmpty());
        m_log.clear();
        vrn::sendCommandButton(m_window->Handle(), {name, senderFlag});
        QVERIFY(m_log.isEmpty());
    }

    // The commands act on the tab bar's current tab, also when the area has
    // no active window, as after another window of the program held the
    // activation while the main window was activated.
    void commandsOnTheCurrentTab_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("tabsLeft");
        QTest::newRow("0x417") << "0x417" << QStringList{"BtnSaveClick null"} << QStringList{"ZZ00005", "ZZ00006"};
        QTest::newRow("add bookmark") << "BtnAddBookmark"
                                      << QStringList{"RunProc PKG_FMAIN.PROC_SAVE_BOOKMARK P_COMPCD=10,P_USERID=POS01,"
                                                     "P_PGMID=ZZ00005,P_UPPGMID=ROOT,P_UPDATEID=POS01,"
                                                     "P_UPDATEIP=10.1.2.3"}
                                      << QStringList{"ZZ00005", "ZZ00006"};
        QTest::newRow("Close") << "MenuClose" << QStringList{} << QStringList{"ZZ00006"};
        QTest::newRow("CloseAllExceptThis") << "MenuCloseAllExceptThis" << QStringList{} << QStringList{"ZZ00005"};
        QTest::newRow("CloseAll") << "MenuCloseAll" << QStringList{} << QStringList{};
    }

    void commandsOnTheCurrentTab()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, tabsLeft);
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"),
             {{"ZZ00005", "시험 프로그램", 0, "N", "Y", {"Open"}}, {"ZZ00006", "시험 프로그램 2", 0, "N", "Y", {"Open"}}});
        installModule(QStringLiteral("ZZ00005"));
        installModule(QStringLiteral("ZZ00006"));
        m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), false, false, true);
        m_window->LoadLib(QStringLiteral("ZZ00006"), 0, QString(), false, false, true);
        QCOMPARE(children().size(), 2);
        QMdiArea *area = m_window->MDIManager;
        area->setActiveSubWindow(area->subWindowList().first());
        // The state the window system's activations can leave: the area
        // activated, its active window gone.
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(area, &activated);
        area->setActiveSubWindow(nullptr);
        QVERIFY(!area->activeSubWindow());
        QVERIFY(!area->currentSubWindow());
        m_log.clear();

        if (command == u"0x417")
            vrn::sendCommandButton(m_window->Handle(), {QStringLiteral("BtnSave"), 0});
        else if (command == u"BtnAddBookmark")
            m_window->MainMenu()->BtnAddBookmarkClick();
        else
            m_window->MainPopup->findChild<QAction *>(command)->trigger();
        QTEST(m_log.filter(QRegularExpression(QStringLiteral("Click|BOOKMARK"))), "calls");
        const auto programs = [this] {
            QStringList ids;
            for (const TFChild *child : children())
                ids.append(child->PgmID());
            return ids;
        };
        QTRY_COMPARE(programs(), tabsLeft);
    }
};

int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestModuleLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moduleloader.moc"
