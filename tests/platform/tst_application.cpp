/*
 * Checks what happens to exceptions thrown while a modal dialog runs, and how modal windows are
 * counted. A TestDialog starts a real modal run and causes a failure from inside it; the installed
 * exception handler or message box hook records what it receives and schedules the dialog's
 * closing. The result then tells how the run ended: 5 is the planned close, -1 the time limit.
 * Handlers and hooks outlive a single test, so they are cleared before and after each one.
 */
#include "Application.h"
#include "Exception.h"
#include "MessageBox.h"
#include "ModalRun.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using namespace vrn;

namespace {

// The ways an error can arise: directly in a timer's function, in the delivery of a posted key
// event, or while the widget is painted.
enum class Trigger { Slot, KeyPress, Paint };

// A widget of the running dialog whose key press and paint fail on request.
class FailingWidget : public QWidget
{
public:
    using QWidget::QWidget;

    bool failPaint = false;

protected:
    void keyPressEvent(QKeyEvent *) override { throw Exception(QStringLiteral("key press failed")); }
    void paintEvent(QPaintEvent *) override
    {
        // The flag is cleared before the throw, so a later repaint succeeds and one request gives
        // exactly one error.
        if (failPaint) {
            failPaint = false;
            throw Exception(QStringLiteral("paint failed"));
        }
    }
};

// The layout and the widget are children of dialog and are deleted with it, so the plain pointer
// needs no clean-up.
struct TestDialog
{
    TestDialog()
    {
        auto *layout = new QVBoxLayout(&dialog);
        widget = new FailingWidget(&dialog);
        widget->setMinimumSize(80, 40);
        layout->addWidget(widget);
    }

    // Runs the dialog modally with start called from inside the run. A guard
    // ends a run that nothing else ends with -1, so a fault fails the test
    // instead of hanging it.
    int exec(const std::function<void()> &start)
    {
        // A zero timer fires only once an event loop runs, so start is called from within
        // dialog.exec() below and not before it.
        QTimer::singleShot(0, &dialog, start);
        // The guard is local and is gone when exec returns, so it cannot close a later run of the
        // same dialog.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dialog, [this] { dialog.done(-1); });
        guard.start(10000);
        return dialog.exec();
    }

    // Closes the dialog with 5 from the next turn of its loop, noting whether
    // it was still open.
    void closeSoon()
    {
        // Closing waits for a later turn so that the error has been dealt with first; a dialog
        // still visible then has survived it. The result 5 differs from Qt's Rejected (0) and
        // Accepted (1) and from the guard's -1.
        QTimer::singleShot(0, &dialog, [this] {
            openAfterError = dialog.isVisible();
            dialog.done(5);
        });
    }

    void raise(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::Slot:
            throw Exception(QStringLiteral("slot failed"));
        case Trigger::KeyPress:
            // The event queue takes ownership of the event. Posting makes the loop deliver it, so
            // the exception leaves keyPressEvent after raise has returned.
            QCoreApplication::postEvent(
                widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
            break;
        case Trigger::Paint:
            // update() only schedules the painting, so this failure too comes up later, from the
            // event loop.
            widget->failPaint = true;
            widget->update();
            break;
        }
    }

    QDialog dialog;
    FailingWidget *widget = nullptr;
    bool openAfterError = false;
};

struct Captured
{
    int calls = 0;
    QObject *sender = nullptr;
    QString text;
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // The hooks installed by the tests refer to local variables of the test function, so none may
    // stay installed for the next test.
    void init()
    {
        app()->setExceptionHandler({});
        app()->setModalHooks({}, {});
        setMessageBoxHook({});
        setModalRunHook({});
    }

    void cleanup() { init(); }

    void errorInAModalRunReachesTheHandler_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromWidget");
        QTest::newRow("timer slot") << Trigger::Slot << QStringLiteral("slot failed") << false;
        QTest::newRow("key press") << Trigger::KeyPress << QStringLiteral("key press failed") << true;
        QTest::newRow("paint") << Trigger::Paint << QStringLiteral("paint failed") << true;
    }

    void errorInAModalRunReachesTheHandler()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, text);
        QFETCH(bool, fromWidget);

        TestDialog test;
        Captured captured;
        // Scheduling the close from within the handler means that a result of 5 also proves the
        // handler ran; otherwise the guard would end the run with -1.
        app()->setExceptionHandler([&](QObject *sender, const std::exception &error) {
            ++captured.calls;
            captured.sender = sender;
            captured.text = QString::fromUtf8(error.what());
            test.closeSoon();
        });
        // Counts message boxes to show that an installed handler replaces the default display and
        // does not add to it.
        int boxes = 0;
        setMessageBoxHook([&](const MessageBoxRequest &) {
            ++boxes;
            return MsgResult::Ok;
        });

        QCOMPARE(test.exec([&] { test.raise(trigger); }), 5);
        QCOMPARE(captured.calls, 1);
        QCOMPARE(captured.text, text);
        // For an error in a timer's function the sender is left unchecked; for the key press and
        // the paint it must be the widget that failed.
        if (fromWidget)
            QCOMPARE(captured.sender, test.widget);
        QVERIFY(test.openAfterError);
        QCOMPARE(boxes, 0);
    }

    void withoutAHandlerAMessageBoxShowsTheError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("system error")
            << 0 << QStringLiteral("판매 관리") << QStringLiteral("서버에 접속할 수 없습니다")
            << QStringLiteral("판매 관리");
        QTest::newRow("standard error")
            << 1 << QStringLiteral("POS") << QStringLiteral("bad index") << QStringLiteral("POS");
        // Kind 2 throws an int, which carries no message, so a fixed text is expected. In the row
        // after it the display name is empty and the caption falls back to the application name.
        QTest::newRow("not an exception")
            << 2 << QStringLiteral("POS") << QStringLiteral("Unknown error") << QStringLiteral("POS");
        QTest::newRow("no display name")
            << 0 << QString() << QStringLiteral("서버에 접속할 수 없습니다")
            << QStringLiteral("tst_application");
    }

    void withoutAHandlerAMessageBoxShowsTheError()
    {
        QFETCH(int, kind);
        QFETCH(QString, displayName);
        QFETCH(QString, text);
        QFETCH(QString, caption);

        const QString oldDisplayName = QGuiApplication::applicationDisplayName();
        // The display name belongs to the whole process. The scope guard restores it even when a
        // failed QCOMPARE returns early.
        const auto restoreName = qScopeGuard([&] { QGuiApplication::setApplicationDisplayName(oldDisplayName); });
        QCoreApplication::setApplicationName(QStringLiteral("tst_application"));
        QGuiApplication::setApplicationDisplayName(displayName);

        TestDialog test;
        QList<MessageBoxRequest> shown;
        bool openWhileShown = false;
        // Takes the place of the real box, so nothing waits for a user. It notes whether the
        // dialog is still open at that moment and returns as if OK had been pressed.
        setMessageBoxHook([&](const MessageBoxRequest &request) {
            shown.append(request);
            openWhileShown = test.dialog.isVisible();
            test.closeSoon();
            return MsgResult::Ok;
        });

        const int result = test.exec([&] {
            switch (kind) {
            case 0: throw Exception(text);
            case 1: throw std::out_of_range("bad index");
            default: throw 42;
            }
        });
        QCOMPARE(result, 5);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, text);
        QCOMPARE(shown.first().caption, caption);
        QCOMPARE(shown.first().icon, MsgIcon::Error);
        QCOMPARE(shown.first().buttons, MsgButtons::Ok);
        QVERIFY(openWhileShown);
        QVERIFY(test.openAfterError);
    }

    void abortShowsNothing_data()
    {
        QTest::addColumn<bool>("handler");
        QTest::newRow("handler installed") << true;
        QTest::newRow("default display") << false;
    }

    void abortShowsNothing()
    {
        QFETCH(bool, handler);
        int reported = 0;
        if (handler)
            app()->setExceptionHandler([&](QObject *, const std::exception &) { ++reported; });
        setMessageBoxHook([&](const MessageBoxRequest &) {
            ++reported;
            return MsgResult::Ok;
        });

        TestDialog test;
        QCOMPARE(test.exec([&] {
            // The close must be scheduled before the throw: an Abort reaches neither the handler
            // nor the box, so nothing after it would end the run.
            test.closeSoon();
            throw Abort();
        }),
                 5);
        QCOMPARE(reported, 0);
        QVERIFY(test.openAfterError);

        // Called directly, without an event loop or a sender, an Abort stays just as silent.
        app()->handleException(nullptr, Abort());
        QCOMPARE(reported, 0);
    }

    // An error in the error display itself must neither end the process nor
    // show box after box.
    void errorsInsideTheDisplayAreContained()
    {
        TestDialog test;
        int handled = 0;
        app()->setExceptionHandler([&](QObject *, const std::exception &) {
            // Scheduled first because this handler ends in a throw. On the second error it is also
            // what ends the run, since the function returns right after it.
            test.closeSoon();
            if (++handled > 1)
                return;
            // A nested run, as a message box has, in which the next event fails.
            QDialog box;
            // The first timer fails inside the nested run and the second still has to close the
            // box. The handler is not entered again for the nested error, so handled stays 1.
            QTimer::singleShot(0, &box, [] { throw Exception(QStringLiteral("while showing")); });
            QTimer::singleShot(0, &box, [&] { box.done(0); });
            box.exec();
            throw std::runtime_error("handler failed");
        });
        // Both inner errors are expected as warnings. The messages must be announced before they
        // occur, and the test fails if one does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("while showing")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("handler failed")));

        QCOMPARE(test.exec([] { throw Exception(QStringLiteral("first")); }), 5);
        QCOMPARE(handled, 1);

        // Afterwards errors are shown again.
        QCOMPARE(test.exec([] { throw Exception(QStringLiteral("second")); }), 5);
        QCOMPARE(handled, 2);
    }

    void modalHooksSeeTheFirstOpenAndTheLastClose()
    {
        int begins = 0;
        int ends = 0;
        app()->setModalHooks([&] { ++begins; }, [&] { ++ends; });

        // A window that is shown but not modal must leave the level at 0 and call no hook.
        QWidget plain;
        plain.show();
        QCOMPARE(app()->modalLevel(), 0);
        QCOMPARE(begins, 0);

        TestDialog outer;
        // The -1 values match no expected result, so a function that never ran cannot pass
        // unnoticed.
        int levelInner = -1;
        int beginsInner = -1;
        int levelBack = -1;
        int endsBack = -1;
        // The outer dialog raises the level to 1 and calls the begin hook; the inner one raises it
        // to 2 without a call. Closing the inner one returns to 1 with no end call, which comes
        // only when the outer one closes.
        const int result = outer.exec([&] {
            QDialog inner(&outer.dialog);
            QTimer::singleShot(0, &inner, [&] {
                levelInner = app()->modalLevel();
                beginsInner = begins;
                inner.done(0);
            });
            inner.exec();
            levelBack = app()->modalLevel();
            endsBack = ends;
            outer.dialog.done(5);
        });
        QCOMPARE(result, 5);
        QCOMPARE(levelInner, 2);
        QCOMPARE(beginsInner, 1);
        QCOMPARE(levelBack, 1);
        QCOMPARE(endsBack, 0);
        QCOMPARE(app()->modalLevel(), 0);
        QCOMPARE(begins, 1);
        QCOMPARE(ends, 1);
    }

    void aModalWindowIsUncountedOnce_data()
    {
        QTest::addColumn<bool>("destroyWhileShown");
        QTest::newRow("hidden then destroyed") << false;
        QTest::newRow("destroyed while shown") << true;
    }

    void aModalWindowIsUncountedOnce()
    {
        QFETCH(bool, destroyWhileShown);
        int begins = 0;
        int ends = 0;
        app()->setModalHooks([&] { ++begins; }, [&] { ++ends; });

        auto *window = new QWidget;
        // Qt applies a change of modality only when the window is next shown, so it is set before
        // show().
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        window->hide();
        window->show();
        QCOMPARE(app()->modalLevel(), 1);
        // Show, hide and show again reach level 1 twice and level 0 once, hence 2 begins and 1 end
        // with the window still counted.
        QCOMPARE(begins, 2);
        QCOMPARE(ends, 1);
        if (!destroyWhileShown)
            window->hide();
        // A hidden window was already uncounted, so deleting it must not count down again; a shown
        // one must be uncounted by its destruction. Both ways give level 0 and 2 ends.
        delete window;
        QCOMPARE(app()->modalLevel(), 0);
        QCOMPARE(ends, 2);
    }

    void runModalGoesThroughTheHook()
    {
        int begins = 0;
        app()->setModalHooks([&] { ++begins; }, {});
        QDialog dialog;
        QDialog *seen = nullptr;
        int levelInHook = -1;
        // Stands in for the dialog's own exec. The level still rises to 1, so the counting follows
        // the window being shown and does not depend on exec; the 7 must come back through
        // runModal.
        setModalRunHook([&](QDialog *shown) {
            seen = shown;
            shown->show();
            levelInHook = app()->modalLevel();
            shown->hide();
            return 7;
        });
        QCOMPARE(runModal(&dialog), 7);
        QCOMPARE(seen, &dialog);
        QCOMPARE(levelInHook, 1);
        QCOMPARE(begins, 1);
        QCOMPARE(app()->modalLevel(), 0);

        // Installing a hook returns the one it replaces, so a caller can put it back. The old one
        // is still callable here because the variables it refers to are alive.
        const ModalRunHook previous = setModalRunHook({});
        QVERIFY(previous);
        QCOMPARE(previous(&dialog), 7);
    }

private:
    static Application *app() { return Application::instance(); }
};

int main(int argc, char **argv)
{
    // The tests reach this object through Application::instance(), so it has to exist before qExec
    // starts; a plain QApplication would not do.
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
