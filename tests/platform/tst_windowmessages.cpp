/*
 * Exercises window handles and the messages sent or posted to them, with plain QObjects as
 * windows. registerWindow() ties an object to a handler and returns a handle; sendMessage()
 * delivers and returns the handler's answer, while postMessage() queues and reports only
 * acceptance. Recorder notes the arrivals and their thread, which shows that handlers run on the
 * thread that registered the window even when a worker calls. The other tests follow handles whose
 * window is gone, which must answer zero and must not be given out again.
 */
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace vrn;

namespace {

// Records what arrives and on which thread; answers wParam + lParam.
class Recorder : public WindowMessageHandler
{
public:
    struct Received
    {
        quint32 message;
        WParam wParam;
        LParam lParam;
        // The thread the handler ran on, which can differ from the one that sent the message.
        QThread *thread;
    };

    LResult handleWindowMessage(quint32 message, WParam wParam, LParam lParam) override
    {
        received.append({message, wParam, lParam, QThread::currentThread()});
        // The sum proves that both parameters arrived and that the answer came back, as in 1 + 41
        // = 42.
        return LResult(wParam) + lParam;
    }

    QList<Received> received;
};

// Stands in for a running event loop: it delivers the events queued for this thread and returns.
void processPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestWindowMessages : public QObject
{
    Q_OBJECT

private slots:
    void sendOnTheUserInterfaceThreadRunsAtOnce()
    {
        QObject window;
        Recorder handler;
        const WindowHandle handle = registerWindow(&window, &handler);
        QVERIFY(handle != 0);

        // No event is processed between the call and the checks, so the handler must have run
        // inside sendMessage().
        QCOMPARE(sendMessage(handle, WM_USER + 0x18, 1, 41), LResult(42));
        QCOMPARE(handler.received.size(), 1);
        QCOMPARE(handler.received.first().message, WM_USER + 0x18);
        QCOMPARE(handler.received.first().thread, QThread::currentThread());
        unregisterWindow(handle);
    }

    void postFromAWorkerArrivesInOrderOnTheUserInterfaceThread()
    {
        QObject window;
        Recorder handler;
        const WindowHandle handle = registerWindow(&window, &handler);

        // Counted on the worker thread, hence atomic.
        std::atomic<int> accepted{0};
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i)
                accepted += postMessage(handle, WM_USER + 0x19, WParam(i), 0) ? 1 : 0;
        });
        worker.join();
        QCOMPARE(accepted.load(), 50);
        // All 50 were accepted, yet none may be handled before this thread processes its events; a
        // handler run directly on the worker would show up here.
        QVERIFY(handler.received.isEmpty());

        processPosted();
        QCOMPARE(handler.received.size(), 50);
        for (int i = 0; i < 50; ++i) {
            // wParam carries the loop counter, so entry i holding i proves the order of posting.
            QCOMPARE(handler.received.at(i).wParam, WParam(i));
            QCOMPARE(handler.received.at(i).thread, QThread::currentThread());
        }
        unregisterWindow(handle);
    }

    void sendFromAWorkerWaitsForTheResult()
    {
        QObject window;
        Recorder handler;
        const WindowHandle handle = registerWindow(&window, &handler);

        // The worker's send can only return once this thread runs its loop
        // and delivers the call; the worker then ends the loop.
        QEventLoop loop;
        // Needs no atomic: the worker writes it and this thread reads it after join().
        LResult result = 0;
        std::thread worker([&] {
            result = sendMessage(handle, WM_USER + 0x17, 7, 5);
            // Queued to the thread of the loop once the result is stored, so exec() cannot return
            // before the send has finished.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        QCOMPARE(result, LResult(12));
        QCOMPARE(handler.received.size(), 1);
        QCOMPARE(handler.received.first().thread, QThread::currentThread());
        unregisterWindow(handle);
    }

    void goneHandlesAnswerNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("never registered") << 0;
        QTest::newRow("unregistered") << 1;
        QTest::newRow("window destroyed") << 2;
    }

    void goneHandlesAnswerNothing()
    {
        QFETCH(int, how);
        // Declared before the window and so destroyed after it; a registration that lasts until
        // the window's end does not point to a dead handler.
        Recorder handler;
        auto window = std::make_unique<QObject>();
        WindowHandle handle = registerWindow(window.get(), &handler);
        if (how == 0)
            handle += 1000;
        else if (how == 1)
            unregisterWindow(handle);
        else
            window.reset();

        // A live handler would have answered 1 + 1 = 2, so zero shows that nobody was called.
        QCOMPARE(sendMessage(handle, WM_USER, 1, 1), LResult(0));
        QVERIFY(!postMessage(handle, WM_USER, 1, 1));
        processPosted();
        QVERIFY(handler.received.isEmpty());
    }

    void postToAWindowGoneBeforeDeliveryIsDropped_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("destroyed") << true;
        QTest::newRow("unregistered") << false;
    }

    void postToAWindowGoneBeforeDeliveryIsDropped()
    {
        QFETCH(bool, destroy);
        Recorder handler;
        auto window = std::make_unique<QObject>();
        const WindowHandle handle = registerWindow(window.get(), &handler);
        // Accepted while the window is alive. The true result does not promise delivery: the
        // handler must stay untouched if the window goes before the queue is processed.
        QVERIFY(postMessage(handle, WM_USER, 1, 2));
        if (destroy)
            window.reset();
        else
            unregisterWindow(handle);
        processPosted();
        QVERIFY(handler.received.isEmpty());
    }

    // A sender may keep an old handle after its window has gone. If the number were given out
    // again, the message would reach the second window's handler.
    void handlesAreNotReused()
    {
        Recorder first;
        Recorder second;
        auto oldWindow = std::make_unique<QObject>();
        const WindowHandle oldHandle = registerWindow(oldWindow.get(), &first);
        oldWindow.reset();
        QObject newWindow;
        const WindowHandle newHandle = registerWindow(&newWindow, &second);
        QVERIFY(newHandle != oldHandle);
        QCOMPARE(sendMessage(oldHandle, WM_USER, 1, 1), LResult(0));
        QVERIFY(second.received.isEmpty());
        unregisterWindow(newHandle);
    }

    void mainWindowHandleFollowsTheWindow()
    {
        Recorder handler;
        auto window = std::make_unique<QObject>();
        const WindowHandle handle = registerWindow(window.get(), &handler);
        setMainWindowHandle(handle);
        QCOMPARE(mainWindowHandle(), handle);
        QCOMPARE(sendMessage(mainWindowHandle(), WM_USER, 2, 3), LResult(5));
        // Destroyed without a call to unregisterWindow(); the main handle must drop to zero by
        // itself.
        window.reset();
        QCOMPARE(mainWindowHandle(), WindowHandle(0));
    }
};

QTEST_GUILESS_MAIN(TestWindowMessages)
#include "tst_windowmessages.moc"
