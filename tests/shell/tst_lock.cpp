/*
 * Drives a TFMain and its lock window through locking, unlocking, idle time and the end of the
 * sale time, with a FakeCommon for the services and the hand-set count m_tick for the clock. A
 * test makes its window with newWindow and hands it the services with injectCommon before Init or
 * the lock needs them. Locking blocks in a modal loop, so whatever has to happen under the lock is
 * queued first through whileLocked or a zero timer. Timeouts are mostly fired by invoking the
 * timer's signal after moving m_tick, which spares real waiting. The outcome is read from the
 * windows in sight and from m_log, which the services write and which outlives the windows.
 */
#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "Exception.h"
#include "FakeCommon.h"
#include "IniFile.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "MessageBox.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "UIdleLock.h"
#include "ULock.h"
#include "UMain.h"
#include "UUnlockSecret.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// PrepareControls fails, as an error inside the lock sequence would.
class FailingCommon : public FakeCommon
{
public:
    using FakeCommon::FakeCommon;
    // Throws before anything is logged, so this log never holds a PrepareControls entry.
    void PrepareControls(QWidget *, bool, bool) override { throw vrn::Exception(QStringLiteral("prepare failed")); }
};

// Runs a step inside each message, as a tick of a timer under the modal
// message box would.
class HookedCommon : public FakeCommon
{
public:
    // Keeps its own pointer to the log because the one in FakeCommon is private.
    HookedCommon(QStringList *log)
        : FakeCommon(log)
        , m_log(log)
    {
    }
    // Runs after the base class has logged the message and taken its answer, but before the call
    // returns to the shell. May stay empty.
    std::function<void()> onShowMsg;
    int ShowMsg(const QString &text, int kind, const QString &detail) override
    {
        const int result = FakeCommon::ShowMsg(text, kind, detail);
        if (onShowMsg)
            onShowMsg();
        // Marks the moment the message is over. An entry after this one in the log belongs to
        // something that happened once the hook had finished.
        m_log->append(QStringLiteral("ShowMsg ended"));
        return result;
    }

private:
    QStringList *m_log;
};

// Whether the main window shows when its close event comes.
class CloseWatch : public QObject
{
public:
    // Both flags start false, so visible says something only when closed is true as well.
    bool closed = false;
    bool visible = false;

protected:
    // Looks at the window before the window itself handles the event, so visible holds the state
    // in which the close arrived. Returning false lets the event go on; true would swallow the
    // close and keep the program open.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            closed = true;
            visible = static_cast<QWidget *>(watched)->isVisible();
        }
        return false;
    }
};

// The object names of the program's top-level windows that show, but the
// lock window: what a screen without a compositor shows of the work.
QStringList windowsInSight()
{
    // Sorted because topLevelWidgets promises no order; the expected lists in the tests must be in
    // alphabetical order too. A visible window without an object name would add an empty string.
    QStringList names;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !qobject_cast<const TFLock *>(window))
            names.append(window->objectName());
    }
    names.sort();
    return names;
}

// A tab whose work may not be left: it refuses to close.
class StubbornTab : public QWidget
{
protected:
    // An ignored close event makes close() return false, and the MDI sub window around the tab
    // then stays open.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Runs the step inside the lock window's modal loop, once it has started.
void whileLocked(TFMain *window, std::function<void(TFLock *)> step)
{
    // Must be called before BtnLockProgramClick: the zero timer fires once that call spins its
    // modal loop. A QVERIFY that fails in the step leaves the step alone, so the release below
    // still runs and the blocked call can return. The window is read again after the step, so a
    // step may end the program only if the window's deletion is deferred.
    QTimer::singleShot(0, window, [window, step] {
        TFLock *lock = window->LockWindow();
        QVERIFY(lock);
        step(lock);
        // A step that failed leaves the window locked; the test goes on.
        if (window->LockWindow() && window->LockWindow()->isVisible())
            window->LockWindow()->Release();
    });
}

} // namespace

// The data functions feed the test of the same name, one run per row; init and cleanup surround
// each run, so no window, log entry or setting passes from one run to the next.
class TestLock : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QStringList m_log;
    // Guarded pointers, because a window may already have deleted itself at the end of the sale
    // time.
    QList<QPointer<TFMain>> m_windows;
    // Milliseconds, in the 32-bit width of the tick count, so sums wrap around at the top of the
    // range.
    quint32 m_tick = 0;

    // The window belongs to the fixture: cleanup deletes it if it still exists, and a test must
    // not. A test that ends the program holds a QPointer to it, since the returned pointer then
    // dangles.
    TFMain *newWindow()
    {
        auto *window = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        m_windows.append(window);
        // Reads m_tick on each call, so a test moves the window's time just by adding to m_tick.
        window->TickSource = [this] { return m_tick; };
        vrn::NameValueList &p = *window->SysParamList;
        p.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        p.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        p.setValue(QStringLiteral("SHOPCD"), QStringLiteral("S001"));
        p.setValue(QStringLiteral("LOGINDT"), QStringLiteral("2024-03-15"));
        p.setValue(QStringLiteral("RFIDYN"), QStringLiteral("N"));
        p.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
        p.setValue(QStringLiteral("PGMGB"), QStringLiteral("P"));
        p.setValue(QStringLiteral("MENUGB"), QStringLiteral("P"));
        return window;
    }

    // Answers set here are defaults; a test that needs another one inserts it under the same name
    // before Init. The services go with the window, which is why "Common deleted" in the log shows
    // that the window has gone.
    FakeCommon *injectCommon(TFMain *window, quint32 leftSecond = 3600, FakeCommon *common = nullptr)
    {
        if (!common)
            common = new FakeCommon(&m_log);
        // The %s is where the shell puts the caption, so the logged message shows which one it
        // used.
        common->texts.insert(QStringLiteral("MSG_C01"), QStringLiteral("Please check %s."));
        // One row with a task count of 0: no task stands in the way.
        common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"),
                               {QString(),
                                {{QStringLiteral("TASKCNT"), vrn::FieldType::Integer},
                                 {QStringLiteral("PGMID"), vrn::FieldType::String},
                                 {QStringLiteral("TASKNM"), vrn::FieldType::String}},
                                {{0, QString(), QString()}}});
        // The seconds of sale time left, as the server counts them; 0 stands for no limit.
        common->answers.insert(QStringLiteral("PKG_FMain.PROC_CHKSALEDATETIME"),
                               {QString(), {{QStringLiteral("LEFTSECOND"), vrn::FieldType::Integer}}, {{leftSecond}}});
        window->Common = common;
        return common;
    }

    // A null string writes no entry but still makes the folder, which is how the "not set" case
    // arises. Call it before the window is made and initialised. A failed QVERIFY here returns
    // from this helper and not from the test.
    void writeIdleLockMinutes(const QString &minutes)
    {
        QVERIFY(QDir().mkpath(m_paths.AppPath));
        if (minutes.isNull())
            return;
        vrn::IniFile ini(m_paths.AppPath + QStringLiteral("Config.ini"));
        ini.writeString(QStringLiteral("Set"), QStringLiteral("IdleLockMinutes"), minutes);
    }

    QStringList messages(int kind) const
    {
        // The anchor and the space after the number keep kind 1 from matching a kind such as 10,
        // or a text that merely contains the words.
        return m_log.filter(QRegularExpression(QStringLiteral("^ShowMsg %1 ").arg(kind)));
    }

private slots:
    void initTestCase()
    {
        // An application name of the test's own keeps its folder apart from the program's, and the
        // removal clears what an aborted run may have left.
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS_tst_lock"));
        QDir(m_paths.AppPath).removeRecursively();
    }

    void init()
    {
        m_log.clear();
        m_tick = 1000;
        // Answers message boxes with Ok at once, so none can block the run waiting for a click.
        vrn::setMessageBoxHook([](const vrn::MessageBoxRequest &) { return vrn::MsgResult::Ok; });
    }

    void cleanup()
    {
        // Deleting through a pointer that is already null does nothing, so windows that ended by
        // themselves need no special case.
        for (const QPointer<TFMain> &window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        // No event loop runs between the tests, so pending deleteLater calls have to be carried
        // out by hand before the next test starts. The folder goes after that, once the windows
        // can no longer use it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(m_paths.AppPath).removeRecursively();
        vrn::setMessageBoxHook({});
    }

    // The password typed into the lock window, with Enter: the right one
    // unlocks and the window comes back with its open work; any other shows
    // MSG_C01 with the caption of LblPASSWD and the lock stays.
    void password_data()
    {
        // The rows hold that the comparison is exact, case included, and that an empty password is
        // a valid secret: an empty entry opens the lock there, but not where a password was set.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocks");

        QTest::newRow("right") << "pos#1234" << "pos#1234" << true;
        QTest::newRow("wrong") << "pos#1234" << "pos#1235" << false;
        QTest::newRow("other case") << "pos#1234" << "POS#1234" << false;
        QTest::newRow("empty entry") << "pos#1234" << "" << false;
        QTest::newRow("empty password, empty entry") << "" << "" << true;
    }

    void password()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, unlocks);

        TFMain *window = newWindow();
        injectCommon(window);
        window->SetUnlockSecret(TUnlockSecret::Derive(password));
        window->setObjectName(QStringLiteral("main"));
        auto *work = new QLineEdit(QStringLiteral("unsaved sale"));
        window->MDIManager->addSubWindow(work)->show();
        window->setWindowState(Qt::WindowMaximized);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A tool window of the main window, as a notice is, and a window of
        // its own, as a module may open.
        QWidget tool(window, Qt::Tool);
        tool.setObjectName(QStringLiteral("tool"));
        tool.show();
        QWidget own;
        own.setObjectName(QStringLiteral("own"));
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        // Taken with all three windows showing; the same list has to come back after the unlock.
        const QStringList before = windowsInSight();
        QCOMPARE(before, (QStringList{"main", "own", "tool"}));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        bool visibleAfterEnter = false;
        // A value that cannot match the expected empty list, so the test fails if the step never
        // ran.
        QStringList inSightWhileLocked{"not locked"};
        bool lockFocused = false;
        whileLocked(window, [&](TFLock *lock) {
            inSightWhileLocked = windowsInSight();
            // Activation and focus arrive through the window system, so this spins events until
            // they do. The result is checked after the lock has ended.
            lockFocused = QTest::qWaitFor([lock] {
                return QApplication::activeWindow() == lock && QApplication::focusWidget() == lock->EdtPASSWD;
            });
            QVERIFY(lock->isVisible());
            QVERIFY(lock->isModal());
            QVERIFY(lock->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(lock->EdtPASSWD->echoMode(), QLineEdit::Password);
            // The main window is hidden by now, yet its frame still gives the place to centre on.
            QCOMPARE(lock->geometry().center(), window->frameGeometry().center());
            // For an empty entry this sends no keys, and Enter alone is the attempt.
            QTest::keyClicks(lock->EdtPASSWD, typed);
            QTest::keyClick(lock->EdtPASSWD, Qt::Key_Return);
            // Read before whileLocked releases a lock that is still up. With "pos#1235" typed it
            // is true here, and the call below returns only through that release.
            visibleAfterEnter = lock->isVisible();
        });
        window->BtnLockProgramClick();

        QCOMPARE(inSightWhileLocked, QStringList());
        QVERIFY(lockFocused);
        QCOMPARE(windowsInSight(), before);
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // Retried, as the window system reports the activation some time after the unlock.
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QVERIFY(!window->LockWindow());
        QCOMPARE(visibleAfterEnter, !unlocks);
        QCOMPARE(messages(1), unlocks ? QStringList() : QStringList{QStringLiteral("ShowMsg 1 Please check PASSWD.")});
        // The flags are logged as numbers: 0 for not a module form, 1 for recursive.
        QVERIFY(m_log.contains(QStringLiteral("PrepareControls FLock 0 1")));
        // The tab and its text have survived, so the lock hid the work and did not close or
        // rebuild it.
        QCOMPARE(window->MDIManager->subWindowList().size(), 1);
        QCOMPARE(work->text(), QStringLiteral("unsaved sale"));
    }

    // The caption of LblPASSWD in the message is the one PrepareControls
    // left, and the OK button unlocks as Enter does.
    void messageNamesTheTranslatedCaption()
    {
        TFMain *window = newWindow();
        injectCommon(window);
        window->SetUnlockSecret(TUnlockSecret::Derive(QStringLiteral("1234")));
        whileLocked(window, [&](TFLock *lock) {
            // Set when PrepareControls has already run, so the caption must be read when the
            // message is built and not when the window is made.
            lock->LblPASSWD->SetCaption(QStringLiteral("비밀번호"));
            // The entry is still empty, which counts as a wrong password and brings the message.
            lock->BtnOKClick();
            QVERIFY(lock->isVisible());
            lock->EdtPASSWD->setText(QStringLiteral("1234"));
            lock->BtnOK->Click();
            QVERIFY(!lock->isVisible());
        });
        window->BtnLockProgramClick();
        QCOMPARE(messages(1), QStringList{QStringLiteral("ShowMsg 1 Please check 비밀번호.")});
    }

    // Closing, Escape and Alt+F4 leave the lock window as it is.
    void closingIsRefused()
    {
        TFMain *window = newWindow();
        injectCommon(window);
        window->SetUnlockSecret(TUnlockSecret::Derive(QStringLiteral("1234")));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        whileLocked(window, [&](TFLock *lock) {
            // False means that the close event was refused.
            QVERIFY(!lock->close());
            QVERIFY(lock->isVisible());
            QTest::keyClick(lock->EdtPASSWD, Qt::Key_Escape);
            QVERIFY(lock->isVisible());
            QTest::keyClick(lock, Qt::Key_F4, Qt::AltModifier);
            QVERIFY(lock->isVisible());
            // Called directly as well, since this is how a dialog is dismissed whichever key or
            // button asks for it.
            lock->reject();
            QVERIFY(lock->isVisible());
            QVERIFY(window->isHidden());
            QTest::keyClicks(lock->EdtPASSWD, QStringLiteral("1234"));
            // The Enter key of the number pad, which Qt reports apart from the Return key used in
            // the password test.
            QTest::keyClick(lock->EdtPASSWD, Qt::Key_Enter);
            QVERIFY(!lock->isVisible());
        });
        window->BtnLockProgramClick();
        QVERIFY(window->isVisible());
        QVERIFY(messages(1).isEmpty());
    }

    // A window that shows while the program is locked stays out of sight
    // until the unlock, unless it is the lock's own or waits for an answer
    // (hidden, it would block the lock behind it).
    void windowShownWhileLocked_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("inSight");

        QTest::newRow("tool window of the main window") << "main" << false << false;
        QTest::newRow("window of its own") << "" << false << false;
        QTest::newRow("modal dialog") << "main" << true << true;
        QTest::newRow("window of the lock") << "lock" << false << true;
    }

    void windowShownWhileLocked()
    {
        QFETCH(QString, owner);
        QFETCH(bool, modal);
        QFETCH(bool, inSight);

        TFMain *window = newWindow();
        injectCommon(window);
        window->SetUnlockSecret(TUnlockSecret::Derive(QStringLiteral("1234")));
        window->setObjectName(QStringLiteral("main"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Owns the window that has no parent. A dialog belongs to the main window or to the lock,
        // and the guarded pointer turns null when its parent deletes it.
        std::unique_ptr<QWidget> ownWindow;
        QPointer<QWidget> late;
        QStringList inSightWhileLocked;
        whileLocked(window, [&](TFLock *lock) {
            if (owner.isEmpty()) {
                ownWindow = std::make_unique<QWidget>();
                late = ownWindow.get();
            } else {
                late = new QDialog(owner == QLatin1String("lock") ? static_cast<QWidget *>(lock) : window,
                                   modal ? Qt::Dialog : Qt::Tool);
            }
            // Named before it is shown, so that windowsInSight can report it.
            late->setObjectName(QStringLiteral("late"));
            if (modal)
                late->setWindowModality(Qt::ApplicationModal);
            late->show();
            // No events are processed between show() and this reading, so a window that must stay
            // out of sight has to be hidden again by the time show() returns.
            inSightWhileLocked = windowsInSight();
            // An answered dialog goes; the lock is free again.
            if (modal)
                late->hide();
        });
        window->BtnLockProgramClick();

        QCOMPARE(inSightWhileLocked, inSight ? QStringList{"late"} : QStringList());
        // A window held back must show after the unlock, beside the main window. The others are
        // gone by then: the modal dialog was hidden in the step, and the lock's own window went
        // with the lock.
        const QStringList after = inSight ? QStringList{"main"} : QStringList{"late", "main"};
        QCOMPARE(windowsInSight(), after);
    }

    // A tab that refuses to close keeps the program open when the sale time
    // ends under the lock: the work comes back with the unlock.
    void refusedCloseUnderTheLockShowsTheWork()
    {
        TFMain *window = newWindow();
        injectCommon(window);
        window->SetUnlockSecret(TUnlockSecret::Derive(QStringLiteral("1234")));
        window->setObjectName(QStringLiteral("main"));
        window->FLeftSecond = 60;
        window->FStartTick = m_tick;
        window->MDIManager->addSubWindow(new StubbornTab)->show();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // 600 seconds have passed against 60 allowed, so the next check finds the time over.
        m_tick += 600000;
        whileLocked(window, [&](TFLock *) {
            // Invoking the signal by name runs the connected check at once, inside the lock's
            // modal loop.
            QVERIFY(QMetaObject::invokeMethod(window->TimerLogout, "timeout"));
        });
        window->BtnLockProgramClick();
        QCOMPARE(window->MDIManager->subWindowList().size(), 1);
        QCOMPARE(windowsInSight(), QStringList{"main"});
    }

    void errorRestoresTheWindow()
    {
        TFMain *window = newWindow();
        // The sale time is written out only to reach the third parameter.
        injectCommon(window, 3600, new FailingCommon(&m_log));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // No step is queued: the error comes before the modal loop, so the call returns by the
        // exception. It must not leave the main window hidden or a lock window behind.
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, window->BtnLockProgramClick());
        QVERIFY(window->isVisible());
        QVERIFY(!window->LockWindow());
    }

    // The sale time check on a tick of TimerLogout.
    void saleTimeTick_data()
    {
        QTest::addColumn<quint32>("leftSecond");
        QTest::addColumn<quint32>("elapsedMs");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("closes");

        // Left seconds are compared with elapsed milliseconds: 1500 s is 1500000 ms, so 1200000 is
        // within and 1800000 is past. In the last row 1800 s equals the 1800000 ms elapsed, and
        // the program must stay open at exactly the limit. With 0 left, even a huge elapsed time
        // closes nothing.
        QTest::newRow("within the time") << 1500u << 1200000u << false << false;
        QTest::newRow("past the time") << 1500u << 1800000u << false << true;
        QTest::newRow("no limit") << 0u << 0xFFFF0000u << false << false;
        QTest::newRow("past the time while locked") << 1500u << 1800000u << true << true;
        QTest::newRow("within the time while locked") << 1800u << 1800000u << true << false;
    }

    void saleTimeTick()
    {
        QFETCH(quint32, leftSecond);
        QFETCH(quint32, elapsedMs);
        QFETCH(bool, locked);
        QFETCH(bool, closes);

        TFMain *window = newWindow();
        injectCommon(window);
        window->SetUnlockSecret(TUnlockSecret::Derive(QStringLiteral("1234")));
        window->FLeftSecond = leftSecond;
        // Close to the top of the 32-bit range, so the tick count wraps. With 1200000 ms elapsed
        // m_tick becomes 1195904, below the start, and only an unsigned difference gives 1200000
        // again.
        window->FStartTick = 0xFFFFF000u;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPointer<TFMain> alive = window;
        m_tick = window->FStartTick + elapsedMs;

        // Declared after the window and destroyed at the end of the test, which also takes it off
        // the window's event filters.
        CloseWatch watch;
        window->installEventFilter(&watch);
        bool lockEnded = false;
        if (locked) {
            whileLocked(window, [&](TFLock *lock) {
                QVERIFY(QMetaObject::invokeMethod(window->TimerLogout, "timeout"));
                // Read right after the tick and before whileLocked could release the lock, so it
                // tells whether the check itself ended it.
                lockEnded = !lock->isVisible();
            });
            window->BtnLockProgramClick();
            QCOMPARE(lockEnded, closes);
            // Nothing of the work shows as the program ends.
            if (closes) {
                QVERIFY(watch.closed);
                QVERIFY(!watch.visible);
            }
        } else {
            QVERIFY(QMetaObject::invokeMethod(window->TimerLogout, "timeout"));
        }
        // The window goes by a deferred delete, which needs this push because no event loop runs
        // at this level. Without it the window would still seem alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(alive.isNull(), closes);
        QCOMPARE(m_log.contains(QStringLiteral("Common deleted")), closes);
    }

    // Config.ini [Set] IdleLockMinutes: off unless it is above 0.
    void idleLockSetting_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("intervalMs");

        QTest::newRow("not set") << QString() << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("negative") << "-3" << 0;
        // 5 minutes of 60000 ms each.
        QTest::newRow("5 minutes") << "5" << 300000;
    }

    void idleLockSetting()
    {
        QFETCH(QString, minutes);
        QFETCH(int, intervalMs);

        writeIdleLockMinutes(minutes);
        TFMain *window = newWindow();
        injectCommon(window);
        window->Init();
        TIdleLock *idle = window->IdleLock();
        // When the setting is off there is no idle lock object at all, rather than one that stands
        // still.
        QCOMPARE(idle != nullptr, intervalMs > 0);
        if (idle) {
            QVERIFY(idle->IsActive());
            QCOMPARE(idle->findChild<QTimer *>(QStringLiteral("TimerIdleLock"))->interval(), intervalMs);
        }
    }

    // Any input starts the count again; when it runs out the program locks
    // as the header button does, and counts again once unlocked.
    void idleLock()
    {
        writeIdleLockMinutes(QStringLiteral("1"));
        TFMain *window = newWindow();
        injectCommon(window);
        window->Init();
        window->SetUnlockSecret(TUnlockSecret::Derive(QStringLiteral("1234")));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TIdleLock *idle = window->IdleLock();
        QVERIFY(idle);
        auto *timer = idle->findChild<QTimer *>(QStringLiteral("TimerIdleLock"));

        // Stopped by hand, so that finding it active after the key, and again after the click,
        // proves that the input started it.
        timer->stop();
        QTest::keyClick(window->EdtSearchPGM, Qt::Key_A);
        QVERIFY(timer->isActive());
        timer->stop();
        QTest::mouseClick(window->EdtSearchPGM, Qt::LeftButton);
        QVERIFY(timer->isActive());

        bool pausedWhileLocked = false;
        int hiddenWhileLocked = -1;
        // The order of the two timers matters: this one opens the lock and blocks in its modal
        // loop, and the next one then runs inside that loop.
        QTimer::singleShot(0, window, [&] {
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        });
        QTimer::singleShot(0, window, [&] {
            TFLock *lock = window->LockWindow();
            QVERIFY(lock);
            hiddenWhileLocked = window->isHidden();
            // Input under the lock must not start the idle count. The letter is cleared
            // afterwards, or the entry would not match the password.
            QTest::keyClick(lock->EdtPASSWD, Qt::Key_B);
            pausedWhileLocked = !timer->isActive();
            lock->EdtPASSWD->clear();
            QTest::keyClicks(lock->EdtPASSWD, QStringLiteral("1234"));
            QTest::keyClick(lock->EdtPASSWD, Qt::Key_Return);
            if (window->LockWindow())
                window->LockWindow()->Release();
        });
        // The start value -1 means that the step has not run yet; it becomes 0 or 1 once the lock
        // is up.
        QTRY_VERIFY(hiddenWhileLocked >= 0);
        QCOMPARE(hiddenWhileLocked, 1);
        QVERIFY(pausedWhileLocked);
        QTRY_VERIFY(!window->LockWindow());
        QVERIFY(window->isVisible());
        QVERIFY(timer->isActive());
        QVERIFY(messages(1).isEmpty());
    }

    // One warning, five minutes before the sale time ends.
    void saleWarningTimer_data()
    {
        QTest::addColumn<quint32>("leftSecond");
        QTest::addColumn<int>("intervalMs");

        // 3600 s less the 300 s of warning is 3300 s, or 3300000 ms. The -1 of the next row means
        // that the timer must not run.
        QTest::newRow("an hour") << 3600u << 3300000;
        QTest::newRow("no limit") << 0u << -1;
    }

    void saleWarningTimer()
    {
        QFETCH(quint32, leftSecond);
        QFETCH(int, intervalMs);

        writeIdleLockMinutes(QString());
        TFMain *window = newWindow();
        injectCommon(window, leftSecond);
        window->Init();
        // The sale time counts from the tick at which Init ran.
        QCOMPARE(window->FStartTick, m_tick);
        QCOMPARE(window->TimerSaleWarning->isActive(), intervalMs >= 0);
        if (intervalMs >= 0)
            QCOMPARE(window->TimerSaleWarning->interval(), intervalMs);

        // Early: nothing yet, the timer waits for the rest.
        m_tick += 3000000;
        QVERIFY(QMetaObject::invokeMethod(window->TimerSaleWarning, "timeout"));
        QVERIFY(messages(3).isEmpty());
        if (intervalMs >= 0)
            QCOMPARE(window->TimerSaleWarning->interval(), 300000);

        // Now the full 3300000 ms have passed and the warning is due, once. The test gives no text
        // for its key, so the log shows the key inside tr().
        m_tick += 300000;
        QVERIFY(QMetaObject::invokeMethod(window->TimerSaleWarning, "timeout"));
        const QStringList expected = intervalMs >= 0 ? QStringList{"ShowMsg 3 tr(MSG_SALETIME_ENDING)"} : QStringList();
        QCOMPARE(messages(3), expected);
    }

    // The warning names the time of the check that will end the program,
    // not the end of the sale time.
    void saleWarningNamesTheClosingTime()
    {
        writeIdleLockMinutes(QString());
        TFMain *window = newWindow();
        FakeCommon *common = injectCommon(window, 360);
        common->texts.insert(QStringLiteral("MSG_SALETIME_ENDING"), QStringLiteral("Closes at %s."));
        window->Init();
        // With 360 s left the warning is due after 60 s.
        m_tick += 60000;
        const auto closing = [] {
            // The sale time ends 360 s after Init, but the check that closes the program is
            // expected at 600 s. Seen from the warning at 60 s, that is 540000 ms ahead.
            return QStringLiteral("ShowMsg 3 Closes at %1.")
                .arg(QDateTime::currentDateTime().addMSecs(540000).toString(QStringLiteral("HH:mm")));
        };
        const QString before = closing();
        QVERIFY(QMetaObject::invokeMethod(window->TimerSaleWarning, "timeout"));
        const QString after = closing();
        QCOMPARE(messages(3).size(), 1);
        // The minute may turn during the call.
        QVERIFY2(messages(3).first() == before || messages(3).first() == after, qPrintable(messages(3).first()));
    }

    // A sale time that has run out by the server's count ends the program
    // at the first check, as any time that is up does.
    void saleTimeRunOutAtTheServer()
    {
        writeIdleLockMinutes(QString());
        TFMain *window = newWindow();
        FakeCommon *common = injectCommon(window);
        // Replaces the default row. The count must be read as signed: taken as unsigned, -120
        // would be 4294967176 seconds left.
        common->answers.insert(QStringLiteral("PKG_FMain.PROC_CHKSALEDATETIME"),
                               {QString(), {{QStringLiteral("LEFTSECOND"), vrn::FieldType::Integer}}, {{-120}}});
        window->Init();
        const QPointer<TFMain> alive = window;
        m_tick += 600000;
        QVERIFY(QMetaObject::invokeMethod(window->TimerLogout, "timeout"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    // The sale time running out under the warning's message ends the
    // program once the message has closed.
    void saleTimeEndsUnderTheWarning()
    {
        writeIdleLockMinutes(QString());
        TFMain *window = newWindow();
        auto *common = new HookedCommon(&m_log);
        injectCommon(window, 360, common);
        window->Init();
        const QPointer<TFMain> alive = window;
        // Set after Init, so that it runs under the warning and not under a message of the start.
        common->onShowMsg = [&] {
            // 60000 + 361000 ms is 421 s since Init, past the 360 s allowed, while the warning's
            // message is still on the stack.
            m_tick += 361000;
            QVERIFY(QMetaObject::invokeMethod(window->TimerLogout, "timeout"));
        };
        m_tick += 60000;
        QVERIFY(QMetaObject::invokeMethod(window->TimerSaleWarning, "timeout"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        // The order is the point: services deleted before this entry would have been destroyed
        // while their own ShowMsg was still running.
        const qsizetype ended = m_log.indexOf(QStringLiteral("ShowMsg ended"));
        QVERIFY(ended >= 0);
        QVERIFY(m_log.indexOf(QStringLiteral("Common deleted")) > ended);
    }

    // A dialog open when the idle time runs out stays in front of its work:
    // no lock, the count starts again.
    void idleLockWaitsForAnOpenDialog()
    {
        writeIdleLockMinutes(QStringLiteral("1"));
        TFMain *window = newWindow();
        injectCommon(window);
        window->Init();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *timer = window->IdleLock()->findChild<QTimer *>(QStringLiteral("TimerIdleLock"));
        QDialog dialog(window);
        // Both flags start at the value that fails, so a step that never ran cannot pass.
        bool locked = true;
        bool counting = false;
        // Queued before exec(), whose modal loop then runs it with the dialog open. Rejecting the
        // dialog at the end lets exec() return.
        QTimer::singleShot(0, &dialog, [&] {
            timer->stop();
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            locked = window->LockWindow() != nullptr;
            counting = timer->isActive();
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(!locked);
        QVERIFY(counting);
        QVERIFY(window->isVisible());
    }

    // A sale time shorter than the warning warns at once.
    void shortSaleTimeWarnsAtOnce()
    {
        writeIdleLockMinutes(QString());
        TFMain *window = newWindow();
        injectCommon(window, 200);
        window->Init();
        // No timeout is invoked here: with 200 s left, less than the 300 s of warning, the message
        // must come by itself, from Init or soon after through the event loop.
        QTRY_COMPARE(messages(3), QStringList{"ShowMsg 3 tr(MSG_SALETIME_ENDING)"});
    }
};

// Written out instead of using Qt's test macro, so that the tests run under vrn::Application. It
// must exist before the first window is made; the result is 0 when all tests pass.
int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("tst_lock"));
    TestLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lock.moc"
