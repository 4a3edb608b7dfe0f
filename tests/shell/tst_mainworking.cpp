#include "LiteLabel.h"
#include "LitePanel.h"
#include "ProgressBar.h"
#include "UMainWorking.h"
#include "UShellMessages.h"
#include "UWorking.h"

#include <QApplication>
#include <QExposeEvent>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Maps a working window a moment after it is shown, as a window manager
// does, and counts what it paints. A delay below 0: never mapped.
class LateMapping : public QObject
{
public:
    int delayMs = 50;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && qobject_cast<TFWorking *>(static_cast<QWidget *>(watched)->window()))
            ++paints;
        if (event->type() != QEvent::Expose || m_passing || !watched->isWindowType() || !isWorkingWindow(watched))
            return false;
        if (delayMs >= 0) {
            QPointer<QWindow> window = static_cast<QWindow *>(watched);
            QTimer::singleShot(delayMs, this, [this, window] {
                if (!window)
                    return;
                m_passing = true;
                QExposeEvent expose(QRect(QPoint(), window->size()));
                QCoreApplication::sendEvent(window, &expose);
                m_passing = false;
            });
        }
        return true;
    }

private:
    static bool isWorkingWindow(const QObject *window)
    {
        for (const QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<const TFWorking *>(widget) && widget->windowHandle() == window)
                return true;
        }
        return false;
    }

    bool m_passing = false;
};

} // namespace

// The main window's handling of the working window requests (0x418) on the
// real window: which window exists, whether it shows, and its strip.
class TestMainWorking : public QObject
{
    Q_OBJECT

private:
    // Commas separate requests and a colon splits off the value, so "1,8:60" becomes Request(1, 0)
    // and then Request(8, 60). Each call has to return 0. A failed QCOMPARE leaves only this
    // helper, and the calling test runs on although it is already marked as failed.
    static void apply(TMainWorking &working, const QString &requests)
    {
        for (const QString &request : requests.split(u',', Qt::SkipEmptyParts)) {
            const QStringList parts = request.split(u':');
            QCOMPARE(working.Request(parts.at(0).toULongLong(), parts.size() > 1 ? parts.at(1).toLongLong() : 0), 0);
        }
    }

private slots:
    void requests_data()
    {
        QTest::addColumn<QString>("requests");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("stripShown");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");

        QTest::newRow("1 shows") << "1" << true << true << false << "" << 0;
        QTest::newRow("2 hides") << "1,2" << true << false << false << "" << 0;
        QTest::newRow("3 shows again") << "1,2,3" << true << true << false << "" << 0;
        QTest::newRow("8 download") << "1,8:60" << true << true << true << "Download File" << 60;
        QTest::newRow("9 upload") << "1,9:20" << true << true << true << "Upload File" << 20;
        QTest::newRow("100 hides the strip, not the window") << "1,8:60,8:100" << true << true << false
                                                             << "Download File" << 100;
        // Progress alone must not create a window. Where exists is false, requests() returns
        // early, so the last three columns of such rows are never compared.
        QTest::newRow("progress before 1") << "8:50,9:50" << false << false << false << "" << 0;
        QTest::newRow("2 and 3 without a window") << "2,3" << false << false << false << "" << 0;
        QTest::newRow("0 destroys") << "1,9:20,0" << false << false << false << "" << 0;
        QTest::newRow("0 after a hide, then 3") << "1,2,0,3" << false << false << false << "" << 0;
        // 5 is not among the requests used above, and it is expected to act like 0 rather than be
        // ignored.
        QTest::newRow("another value destroys") << "1,5" << false << false << false << "" << 0;
    }

    void requests()
    {
        QFETCH(QString, requests);
        QFETCH(bool, exists);
        QFETCH(bool, shown);
        QFETCH(bool, stripShown);
        QFETCH(QString, caption);
        QFETCH(int, position);

        QWidget owner;
        owner.resize(1280, 680);
        TMainWorking working(&owner);
        apply(working, requests);
        TFWorking *window = working.Window();
        // Checked before the deferred deletes run, because Window() has to be null at once, even
        // while the old object is still waiting to be deleted.
        QCOMPARE(window != nullptr, exists);
        // A destroyed window goes once the loop is back; none is left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Counting by parent also finds a window that working no longer points to, or a second one
        // created by mistake.
        QCOMPARE(owner.findChildren<TFWorking *>().size(), exists ? 1 : 0);
        if (!window)
            return;
        QCOMPARE(window->parentWidget(), &owner);
        QCOMPARE(window->isVisible(), shown);
        // isHidden reads the strip's own state, whereas isVisible would also be false whenever the
        // window around it is hidden, as after "1,2".
        QCOMPARE(!window->PnlProgress->isHidden(), stripShown);
        QCOMPARE(window->LblUpDownFile->Caption(), caption);
        QCOMPARE(window->ProgressBar->value(), position);
    }

    void oneWindowAcrossRequests()
    {
        QWidget owner;
        TMainWorking working(&owner);
        working.Request(WorkingRequest::Show, 0);
        // The QPointer clears itself on deletion, so it shows both that later requests reuse this
        // window and when the window is really gone.
        const QPointer<TFWorking> first = working.Window();
        working.Request(WorkingRequest::Hide, 0);
        working.Request(WorkingRequest::Show, 0);
        working.Request(WorkingRequest::DownloadProgress, 10);
        QCOMPARE(working.Window(), first.data());

        working.Request(WorkingRequest::Destroy, 0);
        QVERIFY(!working.Window());
        // Between the request and the event loop the object still lives, but it must already be
        // hidden.
        QVERIFY(first);
        QVERIFY(first->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);

        // Showing again after a destroy gives a new window, and the progress of 10 sent to the
        // former one must not bring its strip back.
        working.Request(WorkingRequest::Show, 0);
        QVERIFY(working.Window());
        QVERIFY(working.Window()->PnlProgress->isHidden());
    }

    // A request that shows the window lets waiting events run, and paints
    // the window before it returns, though the window system maps it only a
    // moment later: the sender goes on working without coming back to the
    // loop.
    void showingPaintsTheWindow_data()
    {
        QTest::addColumn<QString>("requests");
        QTest::addColumn<bool>("processed");
        QTest::addColumn<bool>("painted");
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("3") << "1,2,3" << true << true;
        QTest::newRow("8") << "1,8:10" << true << true;
        QTest::newRow("9") << "1,9:10" << true << true;
        QTest::newRow("8 without a window") << "8:10" << false << false;
        QTest::newRow("2") << "1,2" << false << false;
        QTest::newRow("0") << "1,0" << false << false;
        QTest::newRow("3 without a window") << "3" << false << false;
    }

    void showingPaintsTheWindow()
    {
        QFETCH(QString, requests);
        QFETCH(bool, processed);
        QFETCH(bool, painted);
        LateMapping mapping;
        qApp->installEventFilter(&mapping);
        QWidget owner;
        TMainWorking working(&owner);
        const QStringList all = requests.split(u',');
        apply(working, all.mid(0, all.size() - 1).join(u','));
        bool ran = false;
        QMetaObject::invokeMethod(&owner, [&ran] { ran = true; }, Qt::QueuedConnection);
        mapping.paints = 0;
        apply(working, all.last());
        QCOMPARE(ran, processed);
        QCOMPARE(mapping.paints > 0, painted);
        if (painted)
            QVERIFY(working.Window()->testAttribute(Qt::WA_Mapped));
        qApp->removeEventFilter(&mapping);
        QCoreApplication::processEvents();
    }

    // A window that the window system never maps holds the sender up only
    // for a moment.
    void neverMappedWindowIsLeft()
    {
        LateMapping mapping;
        mapping.delayMs = -1;
        qApp->installEventFilter(&mapping);
        QWidget owner;
        TMainWorking working(&owner);
        QCOMPARE(working.Request(WorkingRequest::Show, 0), 0);
        QVERIFY(working.Window()->isVisible());
        QVERIFY(!working.Window()->testAttribute(Qt::WA_Mapped));
        QCOMPARE(mapping.paints, 0);
        qApp->removeEventFilter(&mapping);
    }

    // Local work asks at each step whether to go on; a Cancel pressed while
    // the step lets events run is its answer at once.
    void cancelEndsLocalWork()
    {
        QWidget owner;
        TMainWorking working(&owner);
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 0), 0);
        TFWorking *window = working.Window();
        QVERIFY(window);
        QVERIFY(window->BtnCancel->isVisible());
        QVERIFY(window->BtnCancel->isEnabled());
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 10), 0);
        QMetaObject::invokeMethod(window->BtnCancel, &QPushButton::click, Qt::QueuedConnection);
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 20), 1);
        QVERIFY(!window->BtnCancel->isEnabled());
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 30), 1);
        // The window was made for the work and goes with it.
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 100), 0);
        QVERIFY(!working.Window());

        // A window shown for a command stays, without the Cancel.
        working.Request(WorkingRequest::Show, 0);
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 0), 0);
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 100), 0);
        QVERIFY(working.Window());
        QVERIFY(working.Window()->isVisible());
        QVERIFY(working.Window()->BtnCancel->isHidden());
    }

    // A server call shows the rows received so far in place of the bar, and
    // its Cancel is answered like that of local work.
    void rowsOfAServerCall()
    {
        QWidget owner;
        TMainWorking working(&owner);
        QCOMPARE(working.Request(WorkingRequest::TransferRows, 0), 0);
        TFWorking *window = working.Window();
        QVERIFY(window);
        QCOMPARE(working.Request(WorkingRequest::TransferRows, 1234567), 0);
        QCOMPARE(window->LblUpDownFile->Caption(), QLocale().toString(1234567) + QStringLiteral(" rows"));
        QVERIFY(window->PnlProgress->isVisible());
        QVERIFY(!window->ProgressBar->isVisible());
        QVERIFY(window->BtnCancel->isVisible());
        QMetaObject::invokeMethod(window->BtnCancel, &QPushButton::click, Qt::QueuedConnection);
        QCOMPARE(working.Request(WorkingRequest::TransferRows, 1300000), 1);

        // Local work after it shows its bar again.
        working.Request(WorkingRequest::Show, 0);
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 100), 0);
        QCOMPARE(working.Request(WorkingRequest::WorkProgress, 40), 0);
        QVERIFY(window->ProgressBar->isVisible());
        QCOMPARE(window->ProgressBar->value(), 40);
    }
};

QTEST_MAIN(TestMainWorking)
#include "tst_mainworking.moc"
