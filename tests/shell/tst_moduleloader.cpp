/*
 * Drives a TFMain window through loading program modules, running their commands, closing their
 * tabs and ending the program. The menu and the server answers come from a FakeCommon, and the
 * modules are copies of one test library named after the program id. The fake services and the
 * module write what is called into m_log, which the tests compare by content and order. A test
 * sets m_step to act from inside a module call, for instance to close the tab or send a request
 * while the module's code is still on the stack. Usually open() comes first, then installModule(),
 * then LoadLib; cleanup() takes the window, the hooks and the files away again.
 */
#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "MenuRows.h"
#include "ModalRun.h"
#include "ModuleMessages.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "UChild.h"
#include "UMain.h"
#include "UMainMenu.h"
#include "UModuleLoader.h"
#include "UShellMessages.h"
#include "WindowMessages.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Builds the rows through the same MenuAnswer that the fake server call uses, so the path tests
// see the same columns as a menu loaded by the main window.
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
        // mid(3) drops the "Btn" prefix, so BtnSave reads as Save. The "?" makes a button fail the
        // comparison when visibility and enabling have drifted apart.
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
    // The test module writes here through an address published in initTestCase, so this object
    // must stay in place for the whole run.
    QStringList m_log;
    // Guarded because the window deletes itself in the sale time tests; the pointer is then null
    // and cleanup has nothing left to delete.
    QPointer<TFMain> m_window;
    // Set by open() and handed to the window. The tests reach into it to plant answers and
    // failures and do not delete it.
    FakeCommon *m_common = nullptr;
    // Runs inside the test module's calls, with the module's code below it.
    std::function<void(const QString &)> m_step;
    // Stands in for the system clock once endSaleTime has installed it as TickSource, in
    // milliseconds.
    quint32 m_tick = 0;

    // Brings up a main window as it is after a login. The parameters and the Common object must be
    // in place before CreateMainMenu, which reads its rows from the planted answer.
    void open(const QString &title, const QString &pgmgb, std::initializer_list<TMenuRow> rows)
    {
        m_window = new TFMain(m_paths, title);
        vrn::NameValueList &p = *m_window->SysParamList;
        p.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        p.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        p.setValue(QStringLiteral("USERIP"), QStringLiteral("10.1.2.3"));
        p.setValue(QStringLiteral("PGMGB"), pgmgb);
        // With downloads off, LoadLib uses the file that installModule has put in the library
        // folder and does not ask for a new one.
        m_window->FDownloadYN = false;
        m_common = new FakeCommon(&m_log);
        m_common->texts.insert(QStringLiteral("MSG_C05"), QStringLiteral("%s could not be loaded."));
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), MenuAnswer(rows));
        m_window->Common = m_common;
        m_window->MainMenu()->CreateMainMenu();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Drops what the start-up itself logged, so that a test can compare the whole log with its
        // own calls.
        m_log.clear();
    }

    void installModule(const QString &pgmId)
    {
        QVERIFY(QDir().mkpath(m_paths.LibPath));
        const QString target = m_paths.LibPath + pgmId + QStringLiteral(".dll");
        // QFile::copy does not overwrite, so a file left from an earlier call has to go first or
        // the copy fails.
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(VRN_SHELLTESTMODULE), target));
    }

    void installCommonLibrary()
    {
        QVERIFY(QDir().mkpath(m_paths.LibPath));
        const QString target = m_paths.LibPath + QStringLiteral("Common.dll");
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(VRN_FAKECOMMON), target));
    }

    // The sale time of the window has run out at its next check.
    void endSaleTime()
    {
        // The allowance is 60 seconds from the current tick, and the clock then jumps 61000 ms,
        // one second past it. FStartTick must be taken before the jump. Nothing happens yet: the
        // window notices only when tickLogout makes it check.
        m_window->TickSource = [this] { return m_tick; };
        m_window->FLeftSecond = 60;
        m_window->FStartTick = m_tick;
        m_tick += 61000;
    }

    // Emits the timer's signal directly, so the check runs inside this call and a test can place
    // it deep in a nested loop without waiting for the interval.
    void tickLogout() { QVERIFY(QMetaObject::invokeMethod(m_window->TimerLogout, "timeout")); }

    // The entry's position in the log, failing the test without one.
    qsizetype logged(const QString &entry) const
    {
        // Matches a whole entry and gives its first position, or -1 when there is none. In a check
        // such as logged(a) > logged(b) a missing a fails, but a missing b would pass, so tests
        // check b for >= 0 separately.
        const qsizetype at = m_log.indexOf(entry);
        if (at < 0)
            qWarning().noquote() << "not logged:" << entry << "in" << m_log;
        return at;
    }

    QList<TFChild *> children() const
    {
        QList<TFChild *> found;
        // A tab whose content is not a TFChild gives a null entry instead of being skipped, so the
        // size is still the number of tabs.
        for (QMdiSubWindow *tab : m_window->MDIManager->subWindowList())
            found.append(qobject_cast<TFChild *>(tab->widget()));
        return found;
    }

private slots:
    void initTestCase()
    {
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        // The two addresses travel to the module library as integers in application properties.
        // Both members are only changed in place, so the published values hold for all tests.
        qApp->setProperty("shellTestModuleLog", QVariant::fromValue(quintptr(&m_log)));
        qApp->setProperty("shellTestModuleStep", QVariant::fromValue(quintptr(&m_step)));
    }

    void init() { m_log.clear(); }

    void cleanup()
    {
        // The steps capture local variables of the finished test by reference, so the hook must be
        // emptied before deleting the window can run more module code.
        m_step = nullptr;
        vrn::Application::instance()->setExceptionHandler({});
        qApp->setProperty("fakeCommonLog", QVariant());
        // Deleting null is harmless here, which covers the tests whose window has already gone by
        // itself.
        delete m_window.data();
        // Runs the deletions still queued, so that forms and their libraries are released before
        // the folder holding the files is removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(m_paths.AppPath).removeRecursively();
    }

    // The menu path: from the program's row up through the nearest earlier
    // row of each level above, names joined by " > " after one space.
    void menuPath_data()
    {
        QTest::addColumn<vrn::DataSet>("rows");
        QTest::addColumn<QString>("path");

        // P is on level 2, so the walk takes B on level 1 and then A on level 0, and the names are
        // joined from the top down.
        QTest::newRow("two levels below the top")
            << MenuDataSet({{"A", "매출", 0, "Y"}, {"B", "조회", 1, "Y"}, {"P", "매출 조회", 2}})
            << QStringLiteral(" 매출 > 조회 > 매출 조회");
        QTest::newRow("a top-level program") << MenuDataSet({{"A", "매출", 0, "Y"}, {"P", "바로가기", 0}})
                                              << QStringLiteral(" 바로가기");
        // Going up from P, the first level 1 row is A2, then A on level 0. X, Y and A1 are passed
        // over: X and Y are on P's own level, and A1 is a folder already closed by A2.
        QTest::newRow("the nearest folder of each level")
            << MenuDataSet({{"A", "매출", 0, "Y"},
                            {"A1", "일별", 1, "Y"},
                            {"X", "다른 프로그램", 2},
                            {"A2", "월별", 1, "Y"},
                            {"Y", "또 다른 프로그램", 2},
                            {"P", "매출 조회", 2}})
            << QStringLiteral(" 매출 > 월별 > 매출 조회");
        // P is on level 1, so only a level 0 row is wanted. B is the nearest; X, A1 and A belong
        // to the branch before it.
        QTest::newRow("after another branch")
            << MenuDataSet({{"A", "매출", 0, "Y"}, {"A1", "일별", 1, "Y"}, {"X", "다른 프로그램", 2},
                            {"B", "재고", 0, "Y"}, {"P", "재고 현황", 1}})
            << QStringLiteral(" 재고 > 재고 현황");
        // P on level 2 needs a level 1 row, but the next row up is on level 0. The path then stays
        // with the program's own name and does not jump to A.
        QTest::newRow("a level skipped ends the walk")
            << MenuDataSet({{"A", "매출", 0, "Y"}, {"P", "매출 조회", 2}}) << QStringLiteral(" 매출 조회");
    }

    void menuPath()
    {
        QFETCH(vrn::DataSet, rows);
        QFETCH(QString, path);
        // The row is looked up by program id, so the test does not depend on P being the last row.
        const int row = TModuleLoader::FindMenuRow(rows, QStringLiteral("P"));
        QVERIFY(row >= 0);
        QCOMPARE(TModuleLoader::MenuPath(rows, row), path);
    }

    // A program opens as a tab: the module form is named, registered and
    // translated, wrapped in a child window filled from the menu row,
    // started with "Init", recorded in the recent list, then given the
    // caller's values.
    void opensAsTab()
    {
        // Two folder rows give the program a path of three names. Its own row enables Open, Save
        // and Refresh only, so the other buttons must come out hidden and disabled.
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"),
             {{"M1", "매출", 0, "Y"},
              {"M2", "조회", 1, "Y"},
              {"ZZ00005", "시험 프로그램", 2, "N", "Y", {"Open", "Save", "Refresh"}, "Y", "시험용 프로그램"}});
        installModule(QStringLiteral("ZZ00005"));
        // The 7 and the text are the caller's values and come back in the last ExecuteParam entry.
        // The first true is the flag reported at the end of both ExecuteParam entries; tests
        // passing false there see false.
        m_window->LoadLib(QStringLiteral("ZZ00005"), 7, QStringLiteral("재고 확인"), true, false, true);

        // Comparing the whole log pins the order as well as the content: the form is registered
        // and prepared before Init, and the caller's values follow only after the recent list has
        // been written.
        QCOMPARE(m_log, (QStringList{"CreateChild", "RegisterModuleForm ZZ00005.FShellTe",
                                     "PrepareControls FShellTestModule 1 1", "ExecuteParam 0 Init true",
                                     "RunProc PKG_FMain.PROC_SAVE_RECENTPGM P_COMPCD=10,P_USERID=POS01,P_PGMGB=E,"
                                     "P_PGMID=ZZ00005,P_UPDATEID=POS01,P_UPDATEIP=10.1.2.3",
                                     "ExecuteParam 7 재고 확인 true"}));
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
        // The part after the dot is the first eight characters of the form name FShellTestModule.
        // The same text must be in the form's Hint property, checked next.
        QCOMPARE(info.DllFormNm, QStringLiteral("ZZ00005.FShellTe"));
        QCOMPARE(child->FDLLForm->property("Hint").toString(), QStringLiteral("ZZ00005.FShellTe"));
        QCOMPARE(info.MenuLocation, QStringLiteral(" 매출 > 조회 > 시험 프로그램"));
        QCOMPARE(child->windowTitle(), QStringLiteral(" 시험 프로그램"));
        QCOMPARE(child->FDLLHandle->path(), m_paths.LibPath + QStringLiteral("ZZ00005.dll"));
        // One word for each of the 15 command buttons in bar order. The menu row lists three of
        // them, and the other 12 show as "-".
        QCOMPARE(ButtonStates(child), QStringLiteral("Open - Save - - - - - - - - - - - Refresh"));
        // The translated text stands between one leading and two trailing spaces, which are part
        // of the caption. The tr() wrapper shows that the text went through the translation of the
        // fake services.
        QCOMPARE(child->BtnSave->Caption(), QStringLiteral(" tr(Save)  "));
        // Without a caption in the row the button's own name is translated.
        QCOMPARE(child->BtnNew->Caption(), QStringLiteral(" tr(BtnNew)  "));
        QCOMPARE(child->MenuClose->text(), QStringLiteral("tr(Close)"));
        QCOMPARE(m_window->LblMenuLocation->Caption(), QStringLiteral("시험 프로그램 (ZZ00005)"));
        QCOMPARE(m_window->LblPgmRemark->Caption(), QStringLiteral("시험용 프로그램"));
        QCOMPARE(m_window->FRecentMenuItem->actions().first()->toolTip(), QStringLiteral("ZZ00005"));
        QVERIFY(m_window->PnlCloseAll->isVisible());
        // What the load borrowed must be given back: the connection is closed, the update lock
        // count is balanced at 0 and the working window is gone.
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
        // A loadable module also lies in AppPath, outside the library folder, so the refusal is
        // not tested merely against an absent file.
        QVERIFY(QFile::copy(QStringLiteral(VRN_SHELLTESTMODULE), m_paths.AppPath + QStringLiteral("ZZ00005.dll")));
        // With downloads on, an attempt to fetch the file would appear in the log. The empty log
        // after the first load therefore shows that the id is turned down before anything is
        // fetched.
        m_window->FDownloadYN = true;
        m_window->LoadLib(QStringLiteral("../ZZ00005"), 0, QString(), true, false, true);
        QCOMPARE(m_log, QStringList{});
        QVERIFY(children().isEmpty());
        // The plain id next to it opens.
        m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), true, false, true);
        // The counter-check: the same settings with a plain id do fetch the file, into the library
        // folder and as the first step of the load.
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
        // The three menu rows offer the same Open, New and Save, so the differences in the
        // expected states come from the program id alone. Here Open is lost and Refresh is gained,
        // though the row does not list it.
        QTest::newRow("SY01010") << "SY01010" << QStringLiteral("- New Save - - - - - - - - - - - Refresh");
        QTest::newRow("SY01020") << "SY01020" << QStringLiteral("- New Save - - - - - - - - - - - -");
        QTest::newRow("another program") << "SY01030" << QStringLiteral("Open New Save - - - - - - - - - - - -");
    }

    void startProgramButtons()
    {
        QFETCH(QString, pgmId);
        QFETCH(QString, states);
        // The menu row is given a plain character pointer, so the byte array has to live until
        // open() has built the answer from it.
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
        // The menu row of this test offers only Open, so Save is hidden and disabled; the message
        // must run it all the same.
        QTest::newRow("lower case, hidden button, no sender") << "btnsave" << 0 << QStringList{"BtnSaveClick null"};
        QTest::newRow("with the button as sender") << "BTNSAVE" << 1 << QStringList{"BtnSaveClick BtnSave"};
        QTest::newRow("a button without a method") << "BtnExcel" << 0 << QStringList{};
        // BtnSave is only the beginning of this name. The names must match in full, so nothing
        // runs.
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
        // The message is handled before the call returns, so the log can be compared at once,
        // without running the event loop.
        vrn::sendCommandButton(m_window->Handle(), {name, senderFlag});
        QCOMPARE(m_log, calls);

        // Without a tab the request does nothing.
        m_window->MDIManager->closeAllSubWindows();
        // Closed tabs are deleted later through posted events; they are delivered here so that the
        // second request really meets an empty area.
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
        // ZZ00005 is the current tab in each row, so Close leaves only ZZ00006, and closing all
        // except this one leaves only ZZ00005.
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
        // Makes the first tab current although ZZ00006 was loaded last. A command that simply took
        // the newest tab would then show up with the wrong program id.
        area->setActiveSubWindow(area->subWindowList().first());
        // The state the window system's activations can leave: the area
        // activated, its active window gone.
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(area, &activated);
        area->setActiveSubWindow(nullptr);
        // Both of Qt's answers are empty now, so a command that relied on either of them would
        // find no tab to act on.
        QVERIFY(!area->activeSubWindow());
        QVERIFY(!area->currentSubWindow());
        m_log.clear();

        if (command == u"0x417")
            vrn::sendCommandButton(m_window->Handle(), {QStringLiteral("BtnSave"), 0});
        else if (command == u"BtnAddBookmark")
            m_window->MainMenu()->BtnAddBookmarkClick();
        else
            m_window->MainPopup->findChild<QAction *>(command)->trigger();
        // Keeps only the command calls and the bookmark procedure. Entries written while tabs are
        // being closed are not part of what this column compares.
        QTEST(m_log.filter(QRegularExpression(QStringLiteral("Click|BOOKMARK"))), "calls");
        // Written as a function because QTRY_COMPARE evaluates it again on each try; the tab list
        // shrinks only as the event loop carries out the closing.
        const auto programs = [this] {
            QStringList ids;
            for (const TFChild *child : children())
                ids.append(child->PgmID());
            return ids;
        };
        QTRY_COMPARE(programs(), tabsLeft);
    }

    // POS: while the server reports a pending task only the programs of its
    // list and the always-allowed ones open; the list is checked again at
    // each load (the task may have ended), never for the start program.
    void taskControlGate_data()
    {
        QTest::addColumn<QString>("pgmId");
        QTest::addColumn<int>("taskCount");
        QTest::addColumn<QString>("taskPrograms"); // PGMID of the answer, as lines
        QTest::addColumn<QString>("always");       // P_EXPGMID
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("opens");

        // The task's programs arrive as one text with a line for each id, here PS05190 and
        // ZZ00005; the second line lets the program open.
        QTest::newRow("allowed by the task") << "ZZ00005" << 1 << "PS05190\r\nZZ00005" << "SY03030" << true << true;
        // The task's list lacks ZZ00005, but the comma-separated list of always-allowed programs
        // has it, which is enough.
        QTest::newRow("always allowed") << "ZZ00005" << 1 << "PS05190" << "SY03030,ZZ00005" << true << true;
        QTest::newRow("blocked") << "ZZ00005" << 2 << "PS05190" << "SY03030" << true << false;
        // The count of 0 decides. The answer still carries PS05190, yet the program opens and the
        // stored task list must end up empty.
        QTest::newRow("the task has ended meanwhile") << "ZZ00005" << 0 << "PS05190" << "SY03030" << true << true;
        QTest::newRow("the start program") << "SY01010" << 1 << "PS05190" << "SY03030" << false << true;
    }

    void taskControlGate()
    {
        QFETCH(QString, pgmId);
        QFETCH(int, taskCount);
        QFETCH(QString, taskPrograms);
        QFETCH(QString, always);
        QFETCH(bool, checked);
        QFETCH(bool, opens);
        const QByteArray id = pgmId.toLatin1();
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"), {{id.constData(), "프로그램", 0, "N", "Y", {"Open"}}});
        installModule(pgmId);
        // The server's output value can contain a comma itself, as in SY03030,ZZ00005, so the
        // output text is made by NameValueList.
        vrn::NameValueList output;
        output.setValue(QStringLiteral("P_EXPGMID"), always);
        m_common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"),
                                 {output.commaText(),
                                  {{QStringLiteral("TASKCNT"), vrn::FieldType::Integer},
                                   {QStringLiteral("PGMID"), vrn::FieldType::String},
                                   {QStringLiteral("TASKNM"), vrn::FieldType::String}},
                                  {{taskCount, taskPrograms, QStringLiteral("재고 실사")}}});
        // An earlier check found a task pending.
        m_window->FTaskPgmList = QStringList{QStringLiteral("PS05190")};
        m_window->SysParamList->setValue(QStringLiteral("SHOPCD"), QStringLiteral("S001"));

        m_window->LoadLib(pgmId, 0, QString(), true, false, true);
        // The exact entry also proves that company and shop were passed on. For the start program
        // the entry must be absent, as no check is made.
        QCOMPARE(m_log.contains(QStringLiteral("Open PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL P_COMPCD=10,P_SHOPCD=S001")),
                 checked);
        // A refused program gives one message, made of the translated text and the task's name
        // from the answer; an allowed one gives no message.
        QCOMPARE(m_log.filter(QStringLiteral("ShowMsg")),
                 opens ? QStringList{} : QStringList{QStringLiteral("ShowMsg 3 tr(MSG_C35)\r\r재고 실사")});
        QCOMPARE(children().size(), opens ? 1 : 0);
        // The answer must be closed again on each way out, whether the program was opened or
        // refused.
        QVERIFY(!m_window->CDSList->active());
        if (checked && taskCount == 0)
            QCOMPARE(m_window->FTaskPgmList, QStringList{});
    }

    // An error in the handling of a module's request (its command fails,
    // the load fails) is reported there: the sender's code after its send
    // still runs.
    void errorInsideAModuleRequest_data()
    {
        QTest::addColumn<bool>("openProgram"); // 0x415, else 0x417
        QTest::newRow("0x417 running a command that fails") << false;
        QTest::newRow("0x415 whose task control check fails") << true;
    }

    void errorInsideAModuleRequest()
    {
        QFETCH(bool, openProgram);
        // ZZ00005 is the module that sends the request, and ZZ00006 exists only to be asked for.
        // It needs no library file, because its load already fails at the task check.
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"),
             {{"ZZ00005", "시험 프로그램", 0, "N", "Y", {"Open", "New", "Save"}}, {"ZZ00006", "다른 프로그램", 0}});
        installModule(QStringLiteral("ZZ00005"));
        m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), false, false, true);
        TFChild *child = children().value(0);
        QVERIFY(child);
        vrn::Application::instance()->setExceptionHandler([this](QObject *, const std::exception &error) {
            // The cast relies on the errors planted here being vrn::Exception objects; another
            // exception type reaching this handler would not fit it.
            m_log.append(QStringLiteral("reported ") + static_cast<const vrn::Exception &>(error).message());
        });
        // The pending task and the failing check are set only now, after ZZ00005 has opened, so
        // they strike the nested request and not the first load.
        m_window->FTaskPgmList = QStringList{QStringLiteral("PS05190")};
        m_common->failingProcedure = QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL");
        // The hook is called at several places of the module, so it filters by name and acts only
        // inside the Save command.
        m_step = [&](const QString &where) {
            if (where != u"BtnSaveClick")
                return;
            if (openProgram)
                vrn::sendOpenProgram(m_window->Handle(), {QStringLiteral("ZZ00006"), 0, QString(), false, true});
            else
                vrn::sendCommandButton(m_window->Handle(), {QStringLiteral("BtnNew"), 0});
        };
        m_log.clear();
        // A real click, so the request is sent from module code running below the button's own
        // event handling.
        QTest::mouseClick(child->BtnSave, Qt::LeftButton);
        const QString error = openProgram ? QStringLiteral("reported ORA-20001: [MSG_C01] PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL failed")
                                          : QStringLiteral("reported BtnNewClick failed");
        QCOMPARE(m_log.filter(QStringLiteral("reported")), QStringList{error});
        // The error must be logged before the command returns: it was dealt with while handling
        // the request and did not unwind through the module's code.
        QVERIFY(logged(QStringLiteral("BtnSaveClick returns")) > logged(error));
        QVERIFY(!m_window->CDSList->active());
    }

    // A failed record in the recent list leaves the program open and
    // started, the error reported.
    void failedRecentRecord()
    {
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"), {{"ZZ00005", "시험 프로그램", 0, "N", "Y", {"Open"}}});
        installModule(QStringLiteral("ZZ00005"));
        vrn::Application::instance()->setExceptionHandler([this](QObject *, const std::exception &error) {
            m_log.append(QStringLiteral("reported ") + static_cast<const vrn::Exception &>(error).message());
        });
        // This procedure runs between Init and the call with the caller's values, so its failure
        // falls in the middle of the start.
        m_common->failingProcedure = QStringLiteral("PKG_FMain.PROC_SAVE_RECENTPGM");
        m_window->LoadLib(QStringLiteral("ZZ00005"), 7, QStringLiteral("x"), false, false, true);
        // Both calls must be there, which shows that the start went on past the failed record.
        QCOMPARE(m_log.filter(QStringLiteral("ExecuteParam")),
                 (QStringList{"ExecuteParam 0 Init false", "ExecuteParam 7 x false"}));
        QCOMPARE(m_log.filter(QStringLiteral("reported")),
                 QStringList{"reported ORA-20001: [MSG_C01] PKG_FMain.PROC_SAVE_RECENTPGM failed"});
        QCOMPARE(children().size(), 1);
        // The failure must not leave the connection open, and since nothing was saved, the recent
        // menu gets no entry either.
        QVERIFY(!m_window->SQLConn->connected());
        QVERIFY(m_window->FRecentMenuItem->actions().isEmpty());
    }

    // A tab closed while its module's code is on the stack (the call lets
    // events in) stays until the call has returned, then goes with its
    // module; the module's code after the close still runs.
    void closeWhileModuleCallRuns_data()
    {
        // The text names the log entry at which the hook acts. For ExecuteParam the number tells
        // the calls apart: 0 is Init, 3 the caller's values at the first load, 5 the values given
        // to a copy already open.
        QTest::addColumn<QString>("call");  // the module call during which the tab closes
        QTest::addColumn<bool>("queued");   // a queued click on the close button, not the menu
        QTest::newRow("a command, the menu's Close") << "BtnSaveClick" << false;
        QTest::newRow("a command, a queued click let in by the download progress") << "BtnSaveClick" << true;
        QTest::newRow("Init letting events through") << "ExecuteParam 0" << false;
        QTest::newRow("Init, a queued click") << "ExecuteParam 0" << true;
        QTest::newRow("the caller's values") << "ExecuteParam 3" << false;
        QTest::newRow("values passed to the open copy") << "ExecuteParam 5" << false;
        QTest::newRow("the module's own progress report, a queued click") << "ReportProgress" << true;
    }

    void closeWhileModuleCallRuns()
    {
        QFETCH(QString, call);
        QFETCH(bool, queued);
        open(QStringLiteral("VRN_ERP"), QStringLiteral("E"), {{"ZZ00005", "시험 프로그램", 0, "N", "Y", {"Open", "Save"}}});
        installModule(QStringLiteral("ZZ00005"));
        bool closedInside = false;
        m_step = [&](const QString &where) {
            if (where != call)
                return;
            if (queued) {
                TLiteButton *close = m_window->BtnClose;
                QVERIFY(close->isVisible());
                const QPoint centre = close->rect().center();
                // Press and release are only put in the queue here. They take effect when
                // something below lets events run, so the close comes in from the event loop as a
                // user's click would.
                QCoreApplication::postEvent(close, new QMouseEvent(QEvent::MouseButtonPress, centre, close->mapToGlobal(centre),
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(close, new QMouseEvent(QEvent::MouseButtonRelease, centre, close->mapToGlobal(centre),
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                // Showing the progress runs waiting events, which delivers the queued click while
                // the module call is still on the stack.
                vrn::sendMessage(m_window->Handle(), ShellMessage::Working, WorkingRequest::DownloadProgress, 40);
            } else {
                m_window->MenuClose->trigger();
            }
            // Asks for pending deletions at the worst moment. If the closing had already queued
            // the tab for deletion, it would be destroyed here, under the running module code.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closedInside = children().isEmpty();
            m_log.append(QStringLiteral("closed"));
        };
        const int paramInt = call == u"ExecuteParam 3" ? 3 : 0;
        m_window->LoadLib(QStringLiteral("ZZ00005"), paramInt, QStringLiteral("x"), false, false, true);
        if (call == u"BtnSaveClick") {
            TFChild *child = children().value(0);
            QVERIFY(child);
            // One click handler serves the command buttons, and the sender decides which module
            // method runs: passing BtnSave here leads to BtnSaveClick.
            child->BtnOpenClick(child->BtnSave);
        } else if (call == u"ExecuteParam 5") {
            // The program is already open, and with false for the fourth argument the values go to
            // that copy without a question.
            m_window->LoadLib(QStringLiteral("ZZ00005"), 5, QStringLiteral("x"), false, false, true);
        } else if (call == u"ReportProgress") {
            TFChild *child = children().value(0);
            QVERIFY(child);
            // The form's method is called directly and not through a command of the shell, so the
            // module itself is what starts the progress report.
            QVERIFY(QMetaObject::invokeMethod(child->FDLLForm, "ReportProgress"));
        }

        QVERIFY2(logged(QStringLiteral("closed")) >= 0, qPrintable(m_log.join(u'\n')));
        // The tab was still listed after the close and the forced deletions, so it had not been
        // destroyed inside the call.
        QVERIFY(!closedInside);
        QTRY_VERIFY(children().isEmpty());
        // Together with the next check this fixes the order closed, then the call's return, then
        // the form's deletion. Deleting earlier would pull the code away from under the running
        // call.
        QVERIFY(logged(call + QStringLiteral(" returns")) > logged(QStringLiteral("closed")));
        QVERIFY(logged(QStringLiteral("form deleted")) > logged(call + QStringLiteral(" returns")));
        // A start cut short by the close goes no further into the module.
        if (call == u"ExecuteParam 0")
            QCOMPARE(m_log.filter(QStringLiteral("ExecuteParam 3")), QStringList{});
        // A load cut short must still balance the update lock and remove the working window, or
        // the main window would stay blocked.
        QCOMPARE(m_window->FLockWindowUpdateCount, 0);
        QVERIFY(!m_window->WorkingWindow());
    }

    // The sale time running out while module or common services code is on
    // the stack below a nested loop: the open modal windows close, the
    // calls return, and then the program ends, the module before the common
    // services.
    void saleTimeEndsWhileModuleCodeRuns_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("a module's own dialog in a command") << "dialog";
        QTest::newRow("the services' message in a command") << "message";
        QTest::newRow("Init letting events through") << "init";
    }

    void saleTimeEndsWhileModuleCodeRuns()
    {
        QFETCH(QString, situation);
        open(QStringLiteral("VRN_POS"), QStringLiteral("P"), {{"ZZ00005", "시험 프로그램", 0, "N", "Y", {"Open", "Save", "Delete"}}});
        installModule(QStringLiteral("ZZ00005"));
        // A second guarded pointer to the window, used to see when it is destroyed.
        const QPointer<TFMain> alive = m_window;
        // In the init case the load itself is the situation under test, so it happens further
        // down, once the hook is set.
        if (situation != u"init")
            m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), false, false, true);
        // Only moves the clock. The program ends when tickLogout runs the check from inside the
        // chosen call.
        endSaleTime();
        bool dialogStayed = true;
        const auto tickInsideADialog = [&] {
            QDialog dialog(children().value(0));
            // The shot fires as soon as the modal loop of the dialog turns, so the tick arrives
            // with the dialog open and the caller's code below it.
            QTimer::singleShot(0, &dialog, [&] {
                tickLogout();
                dialogStayed = dialog.isVisible();
                m_log.append(QStringLiteral("ticked"));
            });
            // Not left open for ever when the tick does not close it.
            QTimer::singleShot(10000, &dialog, &QDialog::reject);
            vrn::runModal(&dialog);
        };
        if (situation == u"dialog") {
            m_step = [&](const QString &where) {
                if (where == u"BtnSaveClick")
                    tickInsideADialog();
            };
            children().value(0)->BtnOpenClick(children().value(0)->BtnSave);
        } else if (situation == u"message") {
            m_step = [](const QString &) {};
            // Here the nested loop belongs to the common services: Delete makes the module show a
            // message, and the dialog runs while that ShowMsg call is on the stack.
            m_common->duringShowMsg = tickInsideADialog;
            children().value(0)->BtnOpenClick(children().value(0)->BtnDelete);
        } else {
            m_step = [&](const QString &where) {
                if (where != u"ExecuteParam 0")
                    return;
                tickLogout();
                // Forces pending deletions while Init is still running. The window must survive
                // this, as the module would otherwise lose the code it has to return to.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                dialogStayed = !alive.isNull();
                m_log.append(QStringLiteral("ticked"));
            };
            m_window->LoadLib(QStringLiteral("ZZ00005"), 0, QString(), false, false, true);
        }
        // The init case opens no dialog and uses the flag to record that the window was alive, so
        // it is exempt from this check.
        QVERIFY(!dialogStayed || situation == u"init");
        // The calls have returned and the window still exists; it may go only from the event loop,
        // for which the next check waits.
        QVERIFY(alive);
        QTRY_VERIFY(alive.isNull());
        const QString returns = situation == u"init" ? QStringLiteral("ExecuteParam 0 returns")
                                : situation == u"dialog" ? QStringLiteral("BtnSaveClick returns")
                                                          : QStringLiteral("BtnDeleteClick returns");
        // Checked first because a missing entry counts as -1 and would make the comparison after
        // it pass. The chain then runs: ticked, call returned, form deleted, Common deleted.
        QVERIFY(logged(QStringLiteral("ticked")) >= 0);
        QVERIFY(logged(returns) > logged(QStringLiteral("ticked")));
        QVERIFY(logged(QStringLiteral("form deleted")) > logged(returns));
        QVERIFY(logged(QStringLiteral("Common deleted")) > logged(QStringLiteral("form deleted")));
    }

    // Common.dll itself on the stack: its message is open (over a module's
    // command, or over the loader's question) when the sale time runs out.
    // The library stays loaded until its message has returned.
    void saleTimeEndsUnderACommonLibraryMessage_data()
    {
        QTest::addColumn<bool>("inCommand");
        QTest::newRow("a module's Delete with no row chosen") << true;
        QTest::newRow("the loader asking about the open copy") << false;
    }

    void saleTimeEndsUnderACommonLibraryMessage()
    {
        QFETCH(bool, inCommand);
        installCommonLibrary();
        // The address is published before Init so that the loaded library can log as well; cleanup
        // takes it back before the window is deleted.
        qApp->setProperty("fakeCommonLog", QVariant::fromValue(quintptr(&m_log)));
        m_window = new TFMain(m_paths, QStringLiteral("VRN_ERP"));
        const QPointer<TFMain> alive = m_window;
        vrn::NameValueList &p = *m_window->SysParamList;
        p.setValue(QStringLiteral("COMPCD"), QStringLiteral("11"));
        p.setValue(QStringLiteral("USERID"), QStringLiteral("CASHIER2"));
        p.setValue(QStringLiteral("PGMGB"), QStringLiteral("E"));
        p.setValue(QStringLiteral("MENUGB"), QStringLiteral("E"));
        m_window->FDownloadYN = false;
        // Unlike open(), this test lets the window load the services from Common.dll itself, since
        // the unloading of that library is what it watches.
        m_window->Init();
        // The copied library supplies a FakeCommon, which is what makes this cast valid; answers
        // and hooks are then planted as in the other tests.
        auto *common = static_cast<FakeCommon *>(m_window->Common);
        QVERIFY(common);
        // Must stand between Init, which creates the object, and CreateMainMenu, which reads this
        // answer.
        common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"),
                               MenuAnswer({{"PS02010", "매출 등록", 0, "N", "Y", {"Open", "Delete"}}}));
        m_window->MainMenu()->CreateMainMenu();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        installModule(QStringLiteral("PS02010"));
        m_window->LoadLib(QStringLiteral("PS02010"), 0, QString(), false, false, true);
        QCOMPARE(children().size(), 1);
        m_step = [](const QString &) {};
        endSaleTime();
        bool boxStayed = true;
        // Runs inside the library's own ShowMsg, with a modal box on top. The tick thus comes
        // while code of Common.dll is on the stack, and unloading it then would leave the call
        // nowhere to return to.
        common->duringShowMsg = [&] {
            QDialog box;
            QTimer::singleShot(0, &box, [&] {
                tickLogout();
                boxStayed = box.isVisible();
                m_log.append(QStringLiteral("ticked"));
            });
            // A fallback: if the tick did not close the box, it would be rejected after ten
            // seconds, and the test would fail instead of hanging.
            QTimer::singleShot(10000, &box, &QDialog::reject);
            vrn::runModal(&box);
        };
        m_log.clear();
        // Two ways to the same message: the module's Delete command, or a second load of the open
        // program with true as the fourth argument, which makes the loader ask.
        if (inCommand)
            children().value(0)->BtnOpenClick(children().value(0)->BtnDelete);
        else
            m_window->LoadLib(QStringLiteral("PS02010"), 0, QString(), true, false, true);
        QVERIFY(!boxStayed);
        QTRY_VERIFY(alive.isNull());
        QVERIFY(logged(QStringLiteral("ticked")) >= 0);
        // Only the first case has a module command on the stack, so only there is a return entry
        // to be expected.
        if (inCommand)
            QVERIFY(logged(QStringLiteral("BtnDeleteClick returns")) > logged(QStringLiteral("ticked")));
        QVERIFY(logged(QStringLiteral("form deleted")) > logged(QStringLiteral("ticked")));
        QVERIFY(logged(QStringLiteral("Common deleted")) > logged(QStringLiteral("form deleted")));
        // Unloading has to be the very last entry: after the form is gone and after the Common
        // object, whose code lies in the library, has been deleted.
        QCOMPARE(m_log.last(), QStringLiteral("Common.dll unloaded"));
    }
};

int main(int argc, char **argv)
{
    // Written out because the loader and these tests use vrn::Application::instance(), and
    // QTEST_MAIN would create a plain QApplication. It is declared before the test object and so
    // outlives it.
    vrn::Application application(argc, argv);
    TestModuleLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moduleloader.moc"
