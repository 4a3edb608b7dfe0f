/*
 * Runs the desktop helpers against the machine itself: its network interfaces, the queue of posted
 * events and a window on the screen. The address test compares the helper's answer with a list
 * read here from the interface table. The input test posts events without letting the event loop
 * run, so that they are still pending when the helper is called. The drag test sends a press,
 * starts the move and then sends moves and a release, an order its checks depend on.
 */
#include "Desktop.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

using namespace vrn;

namespace {

// Every IPv4 address of an interface that is up, loopback ones apart.
QStringList outwardAddresses()
{
    QStringList found;
    ifaddrs *list = nullptr;
    // On failure there is no list to free, and the empty result makes the test expect 127.0.0.1.
    if (getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        // An entry can come without an address, so the null test has to stand before the family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP))
            continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        const quint32 address = ntohl(in->sin_addr.s_addr);
        if ((address >> 24) == 127)
            continue;
        found.append(QStringLiteral("%1.%2.%3.%4")
                         .arg(address >> 24)
                         .arg((address >> 16) & 0xFF)
                         .arg((address >> 8) & 0xFF)
                         .arg(address & 0xFF));
    }
    freeifaddrs(list);
    return found;
}

class KeyCounter : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void localAddressIsAnOutwardOne()
    {
        const QString address = localIPv4Address();
        const QRegularExpression dottedQuad(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
        const QRegularExpressionMatch match = dottedQuad.match(address);
        QVERIFY2(match.hasMatch(), qPrintable(address));
        // The pattern lets 999 through, so the range of each octet is checked here.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(match.captured(i).toInt() <= 255);

        const QStringList outward = outwardAddresses();
        if (outward.isEmpty())
            QCOMPARE(address, QStringLiteral("127.0.0.1"));
        else
            QVERIFY2(outward.contains(address), qPrintable(address + QStringLiteral(" not in ") + outward.join(u' ')));
    }

    void pendingMouseInputIsDropped()
    {
        QPushButton button(QStringLiteral("OK"));
        KeyCounter typing;
        button.show();
        typing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        const QPointF centre = QRectF(button.rect()).center();
        const QPointF global = button.mapToGlobal(centre);

        QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(&typing, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                           QStringLiteral("a")));
        // Nothing has run the event loop since the posting, so the count of 1 below needs the key
        // press to be delivered during this call, not left in the queue.
        discardPendingMouseInput();
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(typing.keys, 1);

        // Only what was waiting is dropped.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }

    void windowFollowsTheMouseWithoutAWindowManager()
    {
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(200, 100);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();
        const QPoint grip(20, 10);

        QCursor::setPos(window.mapToGlobal(grip));
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, grip);
        beginSystemMove(&window);
        // From the grip (20, 10) the pointer goes to (50, 25), so a window at (100, 100) has to
        // land on (130, 115).
        QTest::mouseMove(window.windowHandle(), grip + QPoint(30, 15));
        QCOMPARE(window.pos(), start + QPoint(30, 15));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, grip + QPoint(30, 15));
        // No event loop runs here to carry out deleteLater, so whatever the release scheduled for
        // deletion is destroyed by hand before the next move.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Released: further moves leave the window where it is.
        const QPoint dropped = window.pos();
        QTest::mouseMove(window.windowHandle(), QPoint(5, 5));
        QCOMPARE(window.pos(), dropped);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
