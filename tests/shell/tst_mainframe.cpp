/*
 * Drives a real main window with synthetic mouse and context-menu events and checks its resize
 * zones, resize cursors, maximizing and tab menu. The edge rules are first tested as a plain
 * function of a point and a size, then through a shown window. Tests that need a window call
 * open(), which always gives the same geometry, so the expected rectangles and cursor points are
 * fixed numbers. Input goes through small helpers that send events synchronously, so their effects
 * can usually be compared on the next line. After each test, cleanup() destroys the window and
 * clears the override cursors, which are state of the whole application.
 */
#include "AppPaths.h"
#include "Application.h"
#include "LitePanel.h"
#include "UMDIManager.h"
#include "UMain.h"
#include "UMainFrame.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QWindow>

// Lets the edge flags be stored in a QVariant, which the test data columns and QFETCH rely on.
Q_DECLARE_METATYPE(Qt::Edges)

class TestMainFrame : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    // Becomes null by itself when the window is deleted, so cleanup() also works after a test that
    // opened none.
    QPointer<TFMain> m_window;

    void open()
    {
        m_window = new TFMain(m_paths, QStringLiteral("VRN_ERP"));
        // The edge tests count on this size: in window coordinates the right zone starts after 992
        // and the bottom one after 592.
        m_window->setGeometry(100, 80, 1000, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // The native window exists once the widget has been shown, so the mouse helpers may be used
    // only after open().
    QWindow *handle() const { return m_window->windowHandle(); }

    // Sends a press and the moves of a drag to the window, as the window
    // system delivers them, in the window's coordinates.
    void press(const QPoint &at)
    {
        // The global point is worked out from the window's position at the time of the call. Once
        // a drag has moved the left or top edge, the same local point gives another global one.
        QMouseEvent event(QEvent::MouseButtonPress, at, handle()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QGuiApplication::sendEvent(handle(), &event);
    }
    // Pass Qt::NoButton to hover and Qt::LeftButton to drag. The event's own button is none either
    // way, since a move changes no button.
    void move(const QPoint &to, Qt::MouseButtons buttons)
    {
        QMouseEvent event(QEvent::MouseMove, to, handle()->mapToGlobal(to), Qt::NoButton, buttons, Qt::NoModifier);
        QGuiApplication::sendEvent(handle(), &event);
    }
    void release(const QPoint &at)
    {
        // The held buttons are already empty here, because Qt reports the state after the release.
        QMouseEvent event(QEvent::MouseButtonRelease, at, handle()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QGuiApplication::sendEvent(handle(), &event);
    }

    QTabBar *tabBar() const { return static_cast<TMDIManager *>(m_window->MDIManager)->TabBar(); }

    void rightClick(QWidget *target, const QPoint &at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }

private slots:
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_ERP")); }

    void cleanup()
    {
        if (m_window)
            m_window->MainPopup->hide();
        // Deleting null does nothing, as after the resizeZone rows.
        delete m_window.data();
        // Objects released with deleteLater() would otherwise wait for an event loop and live on
        // into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Override cursors form a stack, so one restore might not be enough. A test that fails
        // while hovering a zone would leave its cursor to the next one.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // 4 pixels at the left and top, 8 at the right and bottom; the corners
    // first.
    void resizeZone_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Qt::Edges>("edges");
        const Qt::Edges none;
        // A single edge has the enum type, not the flags type, so it is wrapped to match the
        // column's type. Two edges joined with | are flags already.
        QTest::newRow("3 from the left") << QPoint(3, 300) << Qt::Edges(Qt::LeftEdge);
        QTest::newRow("4 from the left") << QPoint(4, 300) << none;
        QTest::newRow("top-left corner") << QPoint(0, 0) << (Qt::LeftEdge | Qt::TopEdge);
        QTest::newRow("3 from the top") << QPoint(500, 3) << Qt::Edges(Qt::TopEdge);
        QTest::newRow("4 from the top") << QPoint(500, 4) << none;
        // With a width of 1000 the limit is 1000 - 8 = 992: x = 993 is in the zone and 992 is not.
        QTest::newRow("beyond W - 8") << QPoint(993, 300) << Qt::Edges(Qt::RightEdge);
        QTest::newRow("at W - 8") << QPoint(992, 300) << none;
        QTest::newRow("top-right corner") << QPoint(993, 3) << (Qt::RightEdge | Qt::TopEdge);
        QTest::newRow("beyond H - 8") << QPoint(500, 593) << Qt::Edges(Qt::BottomEdge);
        QTest::newRow("at H - 8") << QPoint(500, 592) << none;
        QTest::newRow("bottom-right corner") << QPoint(999, 599) << (Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("bottom-left corner") << QPoint(3, 593) << (Qt::LeftEdge | Qt::BottomEdge);
        QTest::newRow("inside") << QPoint(500, 300) << none;
    }

    void resizeZone()
    {
        QFETCH(QPoint, point);
        QFETCH(Qt::Edges, edges);
        // Static, so this needs no window; the size matches the one open() sets.
        QCOMPARE(TMainFrame::ResizeZone(point, QSize(1000, 600)), edges);
    }

    // A press in a zone resizes the window by those edges, over whatever
    // control lies under it; at 4 pixels the control gets the press.
    void pressNearTheEdges_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("geometry");
        // The left edge goes from 100 to 50 and the width grows by the same 50, so the right edge
        // stays at 1100.
        QTest::newRow("left edge over the header") << QPoint(3, 20) << QPoint(-50, 0) << QRect(50, 80, 1050, 600);
        QTest::newRow("bottom-right corner over the status bar")
            << QPoint(996, 596) << QPoint(40, 30) << QRect(100, 80, 1040, 630);
        // Only the vertical part of the drag counts: the top goes from 80 to 100, the height from
        // 600 to 580, and the 7 pixels sideways are ignored.
        QTest::newRow("top edge") << QPoint(500, 2) << QPoint(7, 20) << QRect(100, 100, 1000, 580);
        QTest::newRow("4 from the left: the control under it has the press")
            << QPoint(4, 300) << QPoint(-50, 0) << QRect(100, 80, 1000, 600);
    }

    void pressNearTheEdges()
    {
        QFETCH(QPoint, at);
        QFETCH(QPoint, drag);
        QFETCH(QRect, geometry);
        open();
        press(at);
        move(at + drag, Qt::LeftButton);
        release(at + drag);
        QCOMPARE(m_window->geometry(), geometry);
    }

    // Hovering a zone shows the matching resize cursor; a maximized window
    // has no zones.
    void resizeCursors()
    {
        open();
        const auto shape = [] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            // No override cursor reads as an arrow, so a missing cursor fails the comparison
            // instead of dereferencing null.
            return cursor ? cursor->shape() : Qt::ArrowCursor;
        };
        move(QPoint(2, 300), Qt::NoButton);
        QCOMPARE(shape(), Qt::SizeHorCursor);
        move(QPoint(997, 597), Qt::NoButton);
        QCOMPARE(shape(), Qt::SizeFDiagCursor);
        move(QPoint(997, 1), Qt::NoButton);
        QCOMPARE(shape(), Qt::SizeBDiagCursor);
        move(QPoint(500, 598), Qt::NoButton);
        QCOMPARE(shape(), Qt::SizeVerCursor);
        move(QPoint(500, 300), Qt::NoButton);
        // Leaving the zones has to remove the override, not replace it with an arrow, or the
        // controls' own cursors would stay hidden.
        QVERIFY(!QGuiApplication::overrideCursor());

        m_window->Frame()->BtnMaximizeClick();
        QVERIFY(m_window->isMaximized());
        move(QPoint(2, 300), Qt::NoButton);
        QVERIFY(!QGuiApplication::overrideCursor());
        const QRect maximized = m_window->geometry();
        // The same point gave a resize cursor before maximizing; now neither the hover nor a
        // 58-pixel drag may have an effect.
        press(QPoint(2, 300));
        move(QPoint(60, 300), Qt::LeftButton);
        release(QPoint(60, 300));
        QCOMPARE(m_window->geometry(), maximized);
    }

    // Maximized over the work area and one pixel more; restored to where
    // the window was.
    void maximizeAndRestore()
    {
        // The extra pixel goes to the height alone: 1056 becomes 1057.
        QCOMPARE(TMainFrame::MaximizedGeometry(QRect(0, 24, 1920, 1056)), QRect(0, 24, 1920, 1057));
        open();
        m_window->Frame()->BtnMaximizeClick();
        QVERIFY(m_window->isMaximized());
        QCOMPARE(m_window->geometry().topLeft(), m_window->screen()->availableGeometry().topLeft());
        m_window->Frame()->BtnMaximizeClick();
        QVERIFY(!m_window->isMaximized());
        // Polls, since the window system may deliver the restored geometry later.
        QTRY_COMPARE(m_window->geometry(), QRect(100, 80, 1000, 600));
    }

    // A right click on a tab makes it the active one and opens the tab menu;
    // on the empty part of the row or on the close button no menu opens.
    void tabContextMenu()
    {
        open();
        QList<QMdiSubWindow *> tabs;
        for (const char *title : {" 매출 조회", " 재고 현황", " 시작 화면"}) {
            auto *page = new QLabel(QString::fromUtf8(title));
            page->setWindowTitle(QString::fromUtf8(title));
            QMdiSubWindow *tab = m_window->MDIManager->addSubWindow(page);
            tab->showMaximized();
            tabs.append(tab);
        }
        QTabBar *bar = tabBar();
        QVERIFY(bar);
        QCOMPARE(bar->count(), 3);
        // Each page is activated as it is shown, so the last one added is current.
        QCOMPARE(bar->currentIndex(), 2);

        // 40 pixels past the last tab is the empty part of the row.
        rightClick(bar, QPoint(bar->tabRect(2).right() + 40, bar->height() / 2));
        QVERIFY(!m_window->MainPopup->isVisible());
        QCOMPARE(bar->currentIndex(), 2);

        QWidget *close = bar->tabButton(2, QTabBar::RightSide);
        QVERIFY(close && close->isVisible());
        // A context-menu event that a widget ignores goes on to its parent, so a click on the
        // close button could still reach the tab bar.
        rightClick(close, close->rect().center());
        QVERIFY(!m_window->MainPopup->isVisible());

        // Tab 2 is current until here, so the change to 0 can only come from this click.
        rightClick(bar, bar->tabRect(0).center());
        QCOMPARE(bar->currentIndex(), 0);
        // The tab bar and the MDI area must agree on the active page.
        QCOMPARE(m_window->MDIManager->currentSubWindow(), tabs.at(0));
        QVERIFY(m_window->MainPopup->isVisible());
    }
};

int main(int argc, char **argv)
{
    // Must exist before any widget is created.
    vrn::Application application(argc, argv);
    TestMainFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainframe.moc"
