#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "Application.h"
#include "FontSubstitutions.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "ModuleMessages.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "TextEdit.h"
#include "UChild.h"
#include "ULogin.h"
#include "UMDIManager.h"
#include "UMain.h"
#include "UModuleLoader.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

using vrn::test::AppServerProcess;

namespace {

// The question as the message shows it, on two lines.
constexpr char kAlreadyOpen[] = "확인|창이 이미 열려 있습니다.\n열려있는 창으로 이동하시겠습니까?";

// The module's behaviour for the calls made while the guard lives.
auto TestModuleMode(const char *mode)
{
    qputenv("VRN_TESTMODULE_MODE", mode);
    return qScopeGuard([] { qunsetenv("VRN_TESTMODULE_MODE"); });
}

QString FocusName()
{
    QWidget *control = QApplication::focusWidget();
    while (control && (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_")))
        control = control->parentWidget();
    return control ? control->objectName() : QStringLiteral("none");
}

} // namespace

class TestPrograms : public QObject
{
    Q_OBJECT

private:
    AppServerProcess m_server;

    // The POS test user, with the development folder, signed in.
    static void signInTester(TProgramBench &bench, const AppServerProcess &server)
    {
        QVERIFY2(bench.SignIn(server, QStringLiteral("TESTER"), QStringLiteral("1234")),
                 qPrintable(BoxTexts(bench.SignInBench().Boxes).join(u'\n') + bench.Messages.join(u'\n')));
    }

    // A menu entry clicked as the user clicks it.
    static void choose(TProgramBench &bench, const QString &pgmId)
    {
        QAction *entry = bench.MenuEntry(pgmId);
        QVERIFY2(entry, qPrintable(pgmId));
        entry->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    // The sign-in ends by opening the start program, fetched from the file
    // store into the library folder; it is never a recent program.
    void startProgramAtSignIn()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        QCOMPARE(bench.TabPrograms(), QStringList{"SY01010"});
        TFChild *start = bench.Child(0);
        QCOMPARE(start->windowTitle(), QStringLiteral(" 시작 화면"));
        QCOMPARE(start->FChildInfo.MenuLocation, QStringLiteral(" 시스템 > 시작 화면"));
        QVERIFY(!start->BtnOpen->isVisible() && !start->BtnOpen->isEnabled());
        QVERIFY(start->BtnRefresh->isVisible() && start->BtnRefresh->isEnabled());
        QFile fetched(bench.Paths().LibPath + QStringLiteral("SY01010.dll"));
        QFile published(m_server.fileStoreDir() + QStringLiteral("/pos/SY01010.dll"));
        QVERIFY(fetched.open(QIODevice::ReadOnly) && published.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), published.readAll());
        QVERIFY(!bench.RecentPrograms().contains(QStringLiteral("SY01010")));
        QVERIFY(bench.Messages.isEmpty());
        QVERIFY(bench.Main()->PnlCloseAll->isVisible());
        QVERIFY(!bench.Main()->SQLConn->connected());
        QVERIFY(!bench.Main()->WorkingWindow());
    }

    // Every way a load ends short, and what remains of it.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("pgmId");
        QTest::addColumn<int>("paramInt");
        QTest::addColumn<QByteArray>("mode");  // the test module's; "erp": the ERP's administrator signed in
        QTest::addColumn<QString>("message");  // a part of it; empty: none
        QTest::addColumn<QStringList>("tabs"); // after the load
        QTest::addColumn<bool>("loaded");      // the library afterwards

        const QStringList start{"SY01010"};
        const QStringList opened{"SY01010", "ZZ00001"};
        QTest::newRow("not in the menu") << "ZZ09999" << 0 << QByteArray() << QString() << start << false;
        QTest::newRow("not usable") << "PS05165" << 0 << QByteArray("erp") << QString() << start << false;
        QTest::newRow("library missing")
            << "SY03030" << 0 << QByteArray("remove-library") << QStringLiteral("오류|SY03030을(를) 불러올 수 없습니다.")
            << start << false;
        QTest::newRow("no CreateChild")
            << "ZZ00003" << 0 << QByteArray() << QStringLiteral("오류|CreateChild Address을(를) 불러올 수 없습니다.")
            << start << false;
        QTest::newRow("CreateChild raises")
            << "ZZ00001" << 0 << QByteArray("raise-create") << QStringLiteral("CreateChild failed (raise-create)")
            << start << false;
        QTest::newRow("Init raises") << "ZZ00001" << 0 << QByteArray("raise-init")
                                     << QStringLiteral("ExecuteParam Init failed (raise-init)") << start << false;
        QTest::newRow("second call raises: the window stays")
            << "ZZ00001" << 5 << QByteArray("raise-second") << QStringLiteral("ExecuteParam 5 failed (raise-second)")
            << opened << true;
        QTest::newRow("second call") << "ZZ00001" << 5 << QByteArray() << QString() << opened << true;
    }

    void loadFailures()
    {
        QFETCH(QString, pgmId);
        QFETCH(int, paramInt);
        QFETCH(QByteArray, mode);
        QFETCH(QString, message);
        QFETCH(QStringList, tabs);
        QFETCH(bool, loaded);
        const bool erp = mode == "erp";
        TProgramBench bench(erp ? QStringLiteral("VRN_ERP") : QStringLiteral("VRN_POS"));
        if (erp) {
            QVERIFY(bench.SignIn(m_server, QStringLiteral("ADMIN"), QStringLiteral("admin")));
            mode.clear();
        } else {
            signInTester(bench, m_server);
        }
        // Missing everywhere: neither in the library folder nor in the store
        // it would be fetched from.
        const auto republish = qScopeGuard([&] {
            if (mode == "remove-library")
                TProgramBench::PublishModules(m_server);
        });
        if (mode == "remove-library") {
            const QString file = pgmId + QStringLiteral(".dll");
            QFile::remove(bench.Paths().LibPath + file);
            QVERIFY(QFile::remove(m_server.fileStoreDir() + QStringLiteral("/pos/") + file));
        }
        {
            const auto restore = TestModuleMode(mode == "remove-library" ? "" : mode.constData());
            bench.Main()->LoadLib(pgmId, paramInt, QStringLiteral("x"), false, false, true);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (message.isEmpty())
            QCOMPARE(bench.Messages, QStringList{});
        else
            QVERIFY2(bench.Messages.size() == 1 && bench.Messages.first().contains(message),
                     qPrintable(bench.Messages.join(u'\n')));
        QCOMPARE(bench.TabPrograms(), tabs);
        QCOMPARE(bench.LibraryLoaded(pgmId), loaded);
        QCOMPARE(bench.Main()->FLockWindowUpdateCount, 0);
        QVERIFY(!bench.Main()->WorkingWindow());
        QVERIFY(!bench.Main()->SQLConn->connected());
        if (loaded) {
            QCOMPARE(bench.TakeModuleLog(bench.Child(1)),
                     (QStringList{"CreateChild", "ExecuteParam 0 Init false", "ExecuteParam 5 x false"}));
        }
    }

    // A program without ExecuteParam opens but is not recorded, neither in
    // the submenu nor on the server.
    void programWithoutExecuteParam()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        const QStringList before = bench.RecentPrograms();
        choose(bench, QStringLiteral("ZZ00002"));
        QCOMPARE(bench.TabPrograms(), (QStringList{"SY01010", "ZZ00002"}));
        QCOMPARE(bench.RecentPrograms(), before);
        bench.Main()->Loader()->BtnEnableMemuClick(nullptr);
        QCOMPARE(bench.RecentPrograms(), before);
        QVERIFY(!before.contains(QStringLiteral("ZZ00002")));
    }

    // ERP: opening an open program from the menu asks first; Yes switches
    // to it, No opens a second copy.
    void openCopyQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("yes") << 6 << QStringList{"SY01010", "PS02010"};
        QTest::newRow("no") << 7 << QStringList{"SY01010", "PS02010", "PS02010"};
    }

    void openCopyQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, tabs);
        TProgramBench bench(QStringLiteral("VRN_ERP"));
        QVERIFY(bench.SignIn(m_server, QStringLiteral("ADMIN"), QStringLiteral("admin")));
        choose(bench, QStringLiteral("PS02010"));
        QMdiArea *area = bench.Main()->MDIManager;
        area->setActiveSubWindow(bench.Tabs().first());
        QCOMPARE(bench.ActiveProgram(), QStringLiteral("SY01010"));
        QVERIFY(bench.Messages.isEmpty());

        bench.Answers = {answer};
        choose(bench, QStringLiteral("PS02010"));
        QCOMPARE(bench.Messages, QStringList{QString::fromUtf8(kAlreadyOpen)});
        QCOMPARE(bench.TabPrograms(), tabs);
        QCOMPARE(bench.ActiveProgram(), QStringLiteral("PS02010"));
        if (answer == 6)
            QCOMPARE(area->currentSubWindow(), bench.Tabs().at(1));
    }

    // POS: an open program is switched to without asking, and the caller's
    // parameters reach it.
    void posSwitchesWithoutAsking()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        choose(bench, QStringLiteral("ZZ00001"));
        TFChild *module = bench.Child(1);
        bench.TakeModuleLog(module);
        bench.Main()->MDIManager->setActiveSubWindow(bench.Tabs().first());

        choose(bench, QStringLiteral("ZZ00001"));
        vrn::sendOpenProgram(bench.Main()->Handle(), {QStringLiteral("ZZ00001"), 3, QStringLiteral("재고"), true, true});
        QVERIFY(bench.Messages.isEmpty());
        QCOMPARE(bench.TabPrograms(), (QStringList{"SY01010", "ZZ00001"}));
        QCOMPARE(bench.ActiveChild(), module);
        QCOMPARE(bench.TakeModuleLog(module), (QStringList{"ExecuteParam 0  false", "ExecuteParam 3 재고 false"}));
    }

    // The recent list: newest first, each program once, also as the server
    // keeps it.
    void recentList()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        for (const char *pgmId : {"PS02010", "PS05190", "ZZ00001"})
            choose(bench, QLatin1String(pgmId));
        // The test user's earlier programs, of the other tests, come after.
        QCOMPARE(bench.RecentPrograms().mid(0, 3), (QStringList{"ZZ00001", "PS05190", "PS02010"}));
        QCOMPARE(bench.RecentPrograms().removeDuplicates(), 0);

        // Chosen again from the recent list, it moves to the top.
        QAction *again = bench.Main()->FRecentMenuItem->actions().at(2);
        const int known = bench.RecentPrograms().size();
        QCOMPARE(again->toolTip(), QStringLiteral("PS02010"));
        bench.Main()->MDIManager->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        again->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.RecentPrograms().mid(0, 3), (QStringList{"PS02010", "ZZ00001", "PS05190"}));
        QCOMPARE(bench.RecentPrograms().size(), known);

        // A rebuild reads the same list back from the server.
        const QStringList shown = bench.RecentPrograms();
        bench.Main()->Loader()->BtnEnableMemuClick(nullptr);
        QCOMPARE(bench.RecentPrograms(), shown);
    }

    // A module command that asks for another program while it runs: the
    // program opens inside the command, with its parameters intact, and the
    // command goes on after its send.
    void nestedLoad()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        choose(bench, QStringLiteral("ZZ00001"));
        TFChild *module = bench.Child(1);
        bench.TakeModuleLog(module);
        QTest::mouseClick(module->BtnETC1, Qt::LeftButton);
        QCOMPARE(bench.TabPrograms(), (QStringList{"SY01010", "ZZ00001", "PS05190"}));
        QCOMPARE(bench.ActiveProgram(), QStringLiteral("PS05190"));
        const auto *goods = qobject_cast<QLineEdit *>(bench.Child(2)->FindDllComponent(QStringLiteral("EdtSearchGoodsNm")));
        QVERIFY(goods);
        QCOMPARE(goods->text(), QStringLiteral("재고 확인"));
        QCOMPARE(bench.TakeModuleLog(module), (QStringList{"BtnETC1Click BtnETC1", "BtnETC1Click sent"}));
        QVERIFY(bench.Messages.isEmpty());
        QCOMPARE(bench.Main()->FLockWindowUpdateCount, 0);
        QVERIFY(!bench.Main()->WorkingWindow());
        QVERIFY(module->BtnETC1->isEnabled());
    }

    // A module asks for the Save command of the active tab by its name in
    // lower case: Save runs without a sender, then the asking command goes
    // on; an error of Save is reported without cutting the asking command
    // short.
    void commandByName_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("Save runs") << QByteArray() << QString();
        QTest::newRow("Save fails") << QByteArray("raise-save") << QStringLiteral("BtnSaveClick failed (raise-save)");
    }

    void commandByName()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, message);
        TProgramBench bench;
        signInTester(bench, m_server);
        choose(bench, QStringLiteral("ZZ00001"));
        TFChild *module = bench.Child(1);
        bench.TakeModuleLog(module);
        {
            const auto restore = TestModuleMode(mode.constData());
            QTest::mouseClick(module->BtnETC2, Qt::LeftButton);
        }
        QCOMPARE(bench.TakeModuleLog(module),
                 (QStringList{"BtnETC2Click BtnETC2", "BtnSaveClick null", "BtnETC2Click sent"}));
        if (message.isEmpty())
            QCOMPARE(bench.Messages, QStringList{});
        else
            QVERIFY2(bench.Messages.size() == 1 && bench.Messages.first().contains(message),
                     qPrintable(bench.Messages.join(u'\n')));
    }

    // Function keys and the Enter rule on a real module.
    void keysOnAModule()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        choose(bench, QStringLiteral("ZZ00001"));
        TFChild *module = bench.Child(1);
        QTRY_COMPARE(FocusName(), QStringLiteral("EdtSearch"));
        bench.TakeModuleLog(module);

        QWidget *name = qobject_cast<QWidget *>(module->FindDllComponent(QStringLiteral("EdtName")));
        name->setFocus();
        QTRY_COMPARE(FocusName(), QStringLiteral("EdtName"));
        QTest::keyClick(name, Qt::Key_F5);
        QTest::keyClick(name, Qt::Key_F5, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_F9);
        QTest::keyClick(name, Qt::Key_F12);
        QCOMPARE(bench.TakeModuleLog(module), (QStringList{"BtnSaveClick BtnSave", "BtnInitClick BtnInit"}));

        // The working window of Save took the activation with it, as the
        // offscreen platform hands it on to no window.
        bench.Main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bench.Main()));
        name->setFocus();
        QTRY_COMPARE(FocusName(), QStringLiteral("EdtName"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(FocusName(), QStringLiteral("EdtMemo"));
        QWidget *search = qobject_cast<QWidget *>(module->FindDllComponent(QStringLiteral("EdtSearch")));
        search->setFocus();
        QTRY_COMPARE(FocusName(), QStringLiteral("EdtSearch"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(bench.TakeModuleLog(module), QStringList{"BtnOpenClick BtnOpen"});
        QVERIFY(!bench.Main()->SQLConn->connected());
    }

    // Closing: the active tab; all but the active one, from the last to the
    // first; all of them. Each takes its module with it.
    void closingTabs()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        for (const char *pgmId : {"PS02010", "PS05190", "ZZ00001", "ZZ00002"})
            choose(bench, QLatin1String(pgmId));
        TFMain *main = bench.Main();
        QCOMPARE(bench.TabPrograms(), (QStringList{"SY01010", "PS02010", "PS05190", "ZZ00001", "ZZ00002"}));

        QTest::mouseClick(main->BtnClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.TabPrograms(), (QStringList{"SY01010", "PS02010", "PS05190", "ZZ00001"}));
        QVERIFY(!bench.LibraryLoaded(QStringLiteral("ZZ00002")));

        main->MDIManager->setActiveSubWindow(bench.Tabs().at(2));
        main->MenuCloseAllExceptThis->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.TabPrograms(), QStringList{"PS05190"});
        QVERIFY(!bench.LibraryLoaded(QStringLiteral("ZZ00001")));
        QVERIFY(!bench.LibraryLoaded(QStringLiteral("PS02010")));
        QCOMPARE(main->FLockWindowUpdateCount, 0);
        QVERIFY(main->PnlCloseAll->isVisible());

        main->MenuCloseAll->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.TabPrograms(), QStringList{});
        QVERIFY(!bench.LibraryLoaded(QStringLiteral("PS05190")));
        QVERIFY(!main->PnlCloseAll->isVisible());
        QCOMPARE(main->LblPgmRemark->Caption(), QString());
        QCOMPARE(main->LblMenuLocation->Caption(), QString());

        // With no tab the commands do nothing.
        main->MenuClose->trigger();
        main->MenuCloseAllExceptThis->trigger();
        QCOMPARE(bench.TabPrograms(), QStringList{});
    }

    // The active tab is white, the others light grey; activating another
    // tab swaps them.
    void tabColours()
    {
        TProgramBench bench;
        signInTester(bench, m_server);
        choose(bench, QStringLiteral("PS02010"));
        choose(bench, QStringLiteral("PS05190"));
        QTabBar *bar = static_cast<TMDIManager *>(bench.Main()->MDIManager)->TabBar();
        QCOMPARE(bar->count(), 3);
        const auto colourOf = [bar](int tab) {
            const QImage image = bar->grab().toImage();
            const QRect rect = bar->tabRect(tab);
            // Beside the caption, clear of the frame and the close button.
            return image.pixelColor(rect.left() + 4, rect.center().y());
        };
        for (int active : {2, 0}) {
            bar->setCurrentIndex(active);
            QCoreApplication::processEvents();
            for (int tab = 0; tab < 3; ++tab)
                QCOMPARE(colourOf(tab), tab == active ? QColor(Qt::white) : QColor(0xF7, 0xF7, 0xF7));
        }
    }

    // A program opened as a modal popup: sized around its form, headed in
    // the main window's colours with its caption, its command bar as asked;
    // gone when the run ends.
    void modalPopup_data()
    {
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("with the command bar") << true;
        QTest::newRow("without") << false;
    }

    void modalPopup()
    {
        QFETCH(bool, toolbar);
        TProgramBench bench;
        signInTester(bench, m_server);
        TFMain *main = bench.Main();
        QStringList seen;
        bench.OnPopup = [&](TFChild *popup) {
            const QSize form = popup->FDLLForm->minimumSize() + QSize(30, 50);
            seen.append(popup->PgmID());
            seen.append(popup->PnlHeader->isVisibleTo(popup) ? popup->PnlHeader->Caption() : QStringLiteral("no header"));
            seen.append(QString::number(popup->PnlChildButton->isVisibleTo(popup)));
            seen.append(QString::number(popup->width() == form.width() + 10));
            const int height = (toolbar ? popup->PnlChildButton->height() : 0) + popup->PnlHeader->height() + form.height() + 16;
            seen.append(QString::number(popup->height() == height));
            seen.append(QString::number(popup->PnlHeader->Color() == main->PnlMain->Color()
                                        && popup->PnlHeader->FontColor() == main->PnlMain->FontColor()));
            seen.append(QString::number(bool(popup->windowFlags() & Qt::WindowStaysOnTopHint)));
            seen.append(popup->palette().color(QPalette::Window).name());
            return int(QDialog::Rejected);
        };
        main->LoadLib(QStringLiteral("PS05190"), 0, QString(), false, true, toolbar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(seen, (QStringList{"PS05190", " 재고 현황", QString::number(toolbar), "1", "1", "1", "1", "#a0a0a4"}));
        QCOMPARE(bench.TabPrograms(), QStringList{"SY01010"});
        QVERIFY(!bench.LibraryLoaded(QStringLiteral("PS05190")));
    }
};

int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    vrn::installFontSubstitutions();
    TestPrograms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programs.moc"
