/*
 * Checks the tabbed MDI area inside a plain parent window, without the application around it. A
 * Fixture builds window, layout and manager, and its helpers add titled children and count the
 * close buttons on show. The tests activate, drag and close those children, then compare three
 * things that must agree: the tab bar's current tab, the manager's CurrentTab and the title of the
 * parent window. WindowCaption is static and is checked on its own, from a table and without a
 * window.
 */
#include "UMDIManager.h"

#include <QAbstractButton>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

// The tabbed area: tabs of the fixed height, the close button on the active
// tab only, draggable tabs and the caption mask of the main window.
class TestMDIManager : public QObject
{
    Q_OBJECT

private:
    // The manager is a child widget of window and goes with it, so the fixture needs no
    // destructor. The pointers in children are not cleared when a child closes and deletes itself.
    struct Fixture
    {
        QWidget window;
        TMDIManager *manager = nullptr;
        QList<QMdiSubWindow *> children;

        Fixture()
        {
            auto *layout = new QVBoxLayout(&window);
            manager = new TMDIManager(&window);
            layout->addWidget(manager);
            manager->SetMainFormCaption(QStringLiteral("VRN_POS"));
            window.resize(800, 500);
        }

        QMdiSubWindow *addChild(const QString &caption)
        {
            auto *content = new QWidget;
            // The title is set before the wrap, so the sub-window already has its caption when the
            // area makes the tab.
            content->setWindowTitle(caption);
            QMdiSubWindow *child = manager->addSubWindow(content);
            child->setAttribute(Qt::WA_DeleteOnClose);
            child->show();
            children.append(child);
            return child;
        }

        int visibleCloseButtons() const
        {
            int count = 0;
            QTabBar *bar = manager->TabBar();
            for (int i = 0; i < bar->count(); ++i) {
                // Asks isHidden and not isVisible, so the count depends on the button's own state
                // and not on whether the window around it is on screen.
                if (QWidget *button = bar->tabButton(i, QTabBar::RightSide); button && !button->isHidden())
                    ++count;
            }
            return count;
        }
    };

private slots:
    void caption_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no child") << QString() << QStringLiteral("VRN_POS");
        QTest::newRow("child") << QStringLiteral(" 판매등록") << QStringLiteral("VRN_POS -  판매등록");
        // The mask is filled in one pass: a child title that looks like a field must come out as
        // it is, not be replaced by VRN_POS.
        QTest::newRow("child named like a mask field") << QStringLiteral("[MainFormCaption]")
                                                       << QStringLiteral("VRN_POS - [MainFormCaption]");
    }

    void caption()
    {
        QFETCH(QString, child);
        QFETCH(QString, caption);
        QCOMPARE(TMDIManager::WindowCaption(QStringLiteral("VRN_POS"), child), caption);
    }

    void tabs()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCOMPARE(f.manager->viewMode(), QMdiArea::TabbedView);
        QVERIFY(f.manager->tabsMovable());
        QTabBar *bar = f.manager->TabBar();
        QVERIFY(bar);
        QVERIFY(bar->isMovable());

        QMdiSubWindow *first = f.addChild(QStringLiteral("First"));
        QMdiSubWindow *second = f.addChild(QStringLiteral("Second"));
        // Activated explicitly, so the checks do not depend on which child the earlier show calls
        // left active.
        f.manager->setActiveSubWindow(second);
        QCOMPARE(bar->count(), 2);
        QCOMPARE(bar->tabRect(0).height(), TMDIManager::TabHeight);
        QCOMPARE(bar->tabRect(1).height(), TMDIManager::TabHeight);
        QCOMPARE(f.visibleCloseButtons(), 1);
        QVERIFY(!bar->tabButton(bar->currentIndex(), QTabBar::RightSide)->isHidden());
        QCOMPARE(f.window.windowTitle(), QStringLiteral("VRN_POS - Second"));

        f.manager->setActiveSubWindow(first);
        QCOMPARE(bar->tabText(bar->currentIndex()), QStringLiteral("First"));
        QCOMPARE(f.visibleCloseButtons(), 1);
        QVERIFY(!bar->tabButton(bar->currentIndex(), QTabBar::RightSide)->isHidden());
        QCOMPARE(f.window.windowTitle(), QStringLiteral("VRN_POS - First"));

        // The close button of the active tab closes its window.
        const QPointer<QMdiSubWindow> closing = first;
        static_cast<QAbstractButton *>(bar->tabButton(bar->currentIndex(), QTabBar::RightSide))->click();
        // Deletion on close is deferred, so the pointer turns null only once the event loop has
        // run; hence the retrying check.
        QTRY_VERIFY(!closing);
        QCOMPARE(bar->count(), 1);
        QCOMPARE(f.visibleCloseButtons(), 1);

        second->close();
        QTRY_COMPARE(bar->count(), 0);
        QCOMPARE(f.window.windowTitle(), QStringLiteral("VRN_POS"));
    }

    // The current tab is the tab bar's, dragged tabs included, and stays
    // while the area has no active window; the caption follows it.
    void currentTab()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCOMPARE(f.manager->CurrentTab(), nullptr);
        f.addChild(QStringLiteral("First"));
        QMdiSubWindow *second = f.addChild(QStringLiteral("Second"));
        f.addChild(QStringLiteral("Third"));
        f.manager->setActiveSubWindow(second);
        QCOMPARE(f.manager->CurrentTab(), second);

        QTabBar *bar = f.manager->TabBar();
        // Second moves from index 1 to 0, giving Second, First, Third; the move from 0 to 2 below
        // then gives First, Third, Second. The current tab must follow the window, not the index.
        bar->moveTab(1, 0);
        QCOMPARE(bar->tabText(bar->currentIndex()), QStringLiteral("Second"));
        QCOMPARE(f.manager->CurrentTab(), second);
        bar->moveTab(0, 2);
        QCOMPARE(f.manager->CurrentTab(), second);

        // The area activated with its active window gone, as the window
        // system's activations can leave it.
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.manager, &activated);
        f.manager->setActiveSubWindow(nullptr);
        // Qt's own answer is empty at this point, so the two checks after it show that the tab and
        // the caption do not come from the area's active window.
        QVERIFY(!f.manager->currentSubWindow());
        QCOMPARE(f.manager->CurrentTab(), second);
        QCOMPARE(f.window.windowTitle(), QStringLiteral("VRN_POS - Second"));
    }
};

QTEST_MAIN(TestMDIManager)
#include "tst_mdimanager.moc"
