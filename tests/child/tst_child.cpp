/*
 * Runs TFChild, the window that hosts a module form, inside a real TFMain, with faked common
 * services and TestForm as the module. Tests open a child window through openChild, work its
 * buttons, keys or tab, and compare what was recorded: m_log takes the form's commands,
 * m_commonLog the calls to the services, m_errors the exceptions that reach the application's
 * handler. init builds a new main window for each test and cleanup takes it down, tabs first. Much
 * of the behaviour shows only while a command runs, so tests look from inside it, through the
 * form's onCommand hook. Keys go to the control that has the child window's focus, so a test sets
 * the focus first.
 */
#include "AppPaths.h"
#include "Application.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "ModalRun.h"
#include "SqlConnection.h"
#include "TextEdit.h"
#include "UChild.h"
#include "UMain.h"
#include "UShellMessages.h"
#include "UWorking.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

// The common services as the child window meets them: the search control
// it is told to hand out, and failures on request.
class ChildCommon : public FakeCommon
{
public:
    // The base class gets the same list for the calls it records itself. Pointing calls at another
    // list later, as closing does, redirects just the overrides below.
    explicit ChildCommon(QStringList *log)
        : FakeCommon(log)
        , calls(log)
    {
    }

    // Null stands for a service that knows no search control. The control belongs to the form, not
    // to this object.
    QWidget *searchControl = nullptr;
    bool searchRaises = false;
    bool beforeCommandRaises = false;
    bool releaseRaises = false;

    QWidget *GetSearchControl(QWidget *panel) override
    {
        // The call is logged before the failure, so a log shows that it was made even when it
        // raised. The panel serves for the log alone; the answer is whatever the test has set.
        calls->append(QStringLiteral("GetSearchControl ") + panel->objectName());
        if (searchRaises)
            throw vrn::Exception(QStringLiteral("GetSearchControl failed"));
        return searchControl;
    }
    void BeforeCommand() override
    {
        // Logged first here too; commandRunning counts these lines to see how many commands really
        // began.
        calls->append(QStringLiteral("BeforeCommand"));
        if (beforeCommandRaises)
            throw vrn::Exception(QStringLiteral("BeforeCommand failed"));
    }
    void ReleaseModuleForm(const QString &formKey) override
    {
        // The form key in the log lets closing check both what is released and when, in the order
        // of the other steps, also when the release then fails.
        calls->append(QStringLiteral("ReleaseModuleForm ") + formKey);
        if (releaseRaises)
            throw vrn::Exception(QStringLiteral("ReleaseModuleForm failed"));
    }

    // Where the calls are recorded.
    QStringList *calls;
};

// Counts the presses of one key that reach the control it watches.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int key)
        : m_key(key)
    {
    }
    int reached = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter sees the event before the control does, so the count says that the key was
        // delivered, not that the control made use of it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++reached;
        // False lets the event go on to the control; true would swallow the key and change what
        // the test watches.
        return false;
    }

private:
    int m_key;
};

} // namespace

// A module form: every command method but BtnETC5Click, a search panel, a
// row of editors and a grid. Each command records its name and sender.
class TestForm : public QWidget
{
    Q_OBJECT
public:
    // The order in which the controls are created is part of the tests: Qt's tab chain follows it,
    // and the focusAfter column of enterKey_data is written from it. A control added in between
    // changes where Enter moves on to.
    explicit TestForm(QStringList *log)
        : m_log(log)
    {
        setObjectName(QStringLiteral("TestForm"));
        resize(640, 420);
        auto *layout = new QVBoxLayout(this);
        PnlSearch = new QWidget(this);
        PnlSearch->setObjectName(QStringLiteral("PnlSearch"));
        auto *search = new QHBoxLayout(PnlSearch);
        EdtSearch = add<vrn::TextEdit>(PnlSearch, "EdtSearch", search);
        EdtSearchTag = add<vrn::TextEdit>(PnlSearch, "EdtSearchTag", search);
        // Makes this the field in which Enter does nothing, even when the services name it as the
        // search control.
        EdtSearchTag->setProperty("Tag", 1949);
        EdtPeriod = add<vrn::TextEdit>(PnlSearch, "EdtPeriod", search);
        SpnSearch = add<QSpinBox>(PnlSearch, "SpnSearch", search);
        // Without tracking, the box keeps its old value while digits are typed and takes the new
        // one when the entry is ended. enterTakesTypedValue needs this gap between text and value.
        SpnSearch->setKeyboardTracking(false);
        SpnSearch->setRange(0, 999);
        layout->addWidget(PnlSearch);
        EdtName = add<vrn::TextEdit>(this, "EdtName", layout);
        EdtCode = add<QLineEdit>(this, "EdtCode", layout);
        CmbKind = add<QComboBox>(this, "CmbKind", layout);
        // An editable combo box holds an inner QLineEdit, and that line takes the keys. enterKey
        // focuses it and focusName climbs back to CmbKind.
        CmbKind->setEditable(true);
        RadA = add<QRadioButton>(this, "RadA", layout);
        RadB = add<QRadioButton>(this, "RadB", layout);
        ChkFlag = add<QCheckBox>(this, "ChkFlag", layout);
        MemNote = add<QTextEdit>(this, "MemNote", layout);
        EdtHooked = add<vrn::TextEdit>(this, "EdtHooked", layout);
        // The hook gets the character by reference and swallows the key by setting it to a null
        // character. It logs each key press before deciding, so Enter shows up as 13 in both
        // cases.
        EdtHooked->setOnKeyPress([this](QObject *, QChar &key) {
            m_log->append(QStringLiteral("EdtHooked hook %1").arg(key.unicode()));
            if (hookSwallows)
                key = QChar();
        });
        Rows = new QStandardItemModel(2, 2, this);
        GrdRows = add<QTableView>(this, "GrdRows", layout);
        GrdRows->setModel(Rows);
    }
    // Marks the moment of deletion among the other log lines. A form still open at the end of a
    // test logs this during cleanup; init clears the log before the next one.
    ~TestForm() override { m_log->append(QStringLiteral("form deleted")); }

    // Runs inside the command, after it was logged. Tests use it to look at the state during the
    // command, to press further keys or to throw.
    std::function<void(const QString &method)> onCommand;
    bool hookSwallows = false;

    QWidget *PnlSearch;
    vrn::TextEdit *EdtSearch;
    vrn::TextEdit *EdtSearchTag;
    vrn::TextEdit *EdtPeriod;
    QSpinBox *SpnSearch;
    vrn::TextEdit *EdtName;
    QLineEdit *EdtCode;
    QComboBox *CmbKind;
    QRadioButton *RadA;
    QRadioButton *RadB;
    QCheckBox *ChkFlag;
    QTextEdit *MemNote;
    vrn::TextEdit *EdtHooked;
    QStandardItemModel *Rows;
    QTableView *GrdRows;

    // Q_INVOKABLE enters the method in the meta-object, where it can be found by the button's name
    // plus "Click". A method without it would count as missing, as BtnETC5Click does.
    Q_INVOKABLE void BtnOpenClick(QObject *sender) { record("BtnOpenClick", sender); }
    Q_INVOKABLE void BtnNewClick(QObject *sender) { record("BtnNewClick", sender); }
    Q_INVOKABLE void BtnSaveClick(QObject *sender) { record("BtnSaveClick", sender); }
    Q_INVOKABLE void BtnDeleteClick(QObject *sender) { record("BtnDeleteClick", sender); }
    Q_INVOKABLE void BtnExcelClick(QObject *sender) { record("BtnExcelClick", sender); }
    Q_INVOKABLE void BtnPrintClick(QObject *sender) { record("BtnPrintClick", sender); }
    Q_INVOKABLE void BtnCfmClick(QObject *sender) { record("BtnCfmClick", sender); }
    Q_INVOKABLE void BtnCfmCClick(QObject *sender) { record("BtnCfmCClick", sender); }
    Q_INVOKABLE void BtnInitClick(QObject *sender) { record("BtnInitClick", sender); }
    Q_INVOKABLE void BtnETC1Click(QObject *sender) { record("BtnETC1Click", sender); }
    Q_INVOKABLE void BtnETC2Click(QObject *sender) { record("BtnETC2Click", sender); }
    Q_INVOKABLE void BtnETC3Click(QObject *sender) { record("BtnETC3Click", sender); }
    Q_INVOKABLE void BtnETC4Click(QObject *sender) { record("BtnETC4Click", sender); }
    Q_INVOKABLE void BtnRefreshClick(QObject *sender) { record("BtnRefreshClick", sender); }

private:
    // Names each control as it is made, because the log, findChild and FindDllComponent go by
    // object names. Layout is a template parameter so that both kinds of box layout fit.
    template<typename T, typename Layout>
    T *add(QWidget *parent, const char *name, Layout *layout)
    {
        auto *control = new T(parent);
        control->setObjectName(QLatin1String(name));
        layout->addWidget(control);
        return control;
    }

    void record(const char *method, QObject *sender)
    {
        // Written before the hook runs, so a command that throws is logged too and a nested
        // command appears after the one that contains it. A null sender reads "null".
        m_log->append(QStringLiteral("%1 %2").arg(QLatin1String(method),
                                                  sender ? sender->objectName() : QStringLiteral("null")));
        if (onCommand)
            onCommand(QLatin1String(method));
    }

    QStringList *m_log;
};

// Counts the working windows that were shown.
class WorkingWatcher : public QObject
{
public:
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application object, this filter sees the events of all widgets. It
        // counts Show events because the working window is gone again when the command returns,
        // and it goes by the class name through the meta-object.
        if (event->type() == QEvent::Show && watched->inherits("TFWorking"))
            ++shown;
        return false;
    }
};

class TestChild : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    // The form's lines. closing also sends the services' calls and the library's unloading here,
    // so that one list gives the order of all three.
    QStringList m_log;
    QStringList m_commonLog;
    QStringList m_errors;
    // Created by init and deleted by cleanup, so valid for the length of one test.
    TFMain *m_main = nullptr;
    ChildCommon *m_common = nullptr;

    // Plain pointers that own nothing: closing the window deletes the form at once and the window
    // a little later. Tests that go on after a close watch the window with a QPointer.
    struct Opened
    {
        TFChild *child;
        TestForm *form;
    };

    Opened openChild(const QString &pgmId = QStringLiteral("PS02010"), bool asTab = true)
    {
        auto *child = new TFChild(m_main);
        auto *form = new TestForm(&m_log);
        // Filled before the form goes in and the tab is shown, since activating the tab puts these
        // texts in the status bar and the command bar. DllFormNm becomes "PS02010.TestForm", the
        // key that the closing tests expect to see released.
        child->FChildInfo.PgmID = pgmId;
        child->FChildInfo.PgmNm = QStringLiteral("매출 조회 ") + pgmId;
        child->FChildInfo.PgmRemark = QStringLiteral("remark of ") + pgmId;
        child->FChildInfo.DllFormNm = pgmId + QStringLiteral(".TestForm");
        child->FChildInfo.MenuLocation = QStringLiteral(" 매출 > 조회 > ") + pgmId;
        child->EmbedForm(form);
        if (asTab) {
            // The area wraps the window in a QMdiSubWindow, which becomes its parent; that is why
            // tests reach the tab through parentWidget(). With asTab false nothing is shown, and
            // the caller shows or runs the window.
            m_main->MDIManager->addSubWindow(child);
            child->show();
        }
        // Lets layout and activation finish, so that sizes and focus are settled when the test
        // starts.
        QCoreApplication::processEvents();
        return {child, form};
    }

    static void focus(QWidget *control)
    {
        control->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    // A key on the control that has the child window's focus. The window
    // keeps that control while another window is active: the offscreen
    // platform activates every window shown, the working window too.
    static void press(TFChild *child, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // There must be a focus control, so tests call focus() first. During a nested press the
        // receiver is looked up anew, not remembered from the outer key.
        QTest::keyClick(child->focusWidget(), Qt::Key(key), modifiers);
    }

    // The named control that has the child window's focus, an inner line
    // counting as its editor.
    static QString focusName(TFChild *child)
    {
        QWidget *control = child->focusWidget();
        // Inner widgets have no name or one beginning with "qt_", such as the line of a spin box,
        // so the climb ends at the control that the form named.
        while (control && (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_")))
            control = control->parentWidget();
        return control ? control->objectName() : QStringLiteral("none");
    }

    // Objects given to deleteLater stay alive until an event loop takes their DeferredDelete
    // events, and processEvents alone leaves them waiting. Tests call this before checking that a
    // window is gone.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void initTestCase()
    {
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
    }

    void init()
    {
        m_log.clear();
        m_commonLog.clear();
        m_errors.clear();
        m_main = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        m_common = new ChildCommon(&m_commonLog);
        m_main->Common = m_common;
        m_main->show();
        m_main->activateWindow();
        // Focus and key handling depend on an active window, so no test starts before the main
        // window is one.
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        // Collects the errors as text for comparison. The handler captures this test object, and
        // cleanup removes it last, after the windows have closed.
        vrn::Application::instance()->setExceptionHandler(
            [this](QObject *, const std::exception &error) { m_errors.append(QString::fromUtf8(error.what())); });
    }

    void cleanup()
    {
        // Tabs close and are really deleted while the main window still stands, because closing a
        // child calls the main window's services. The second flush takes what deleting the main
        // window itself has left for later.
        m_main->MDIManager->closeAllSubWindows();
        flushDeletes();
        delete m_main;
        m_main = nullptr;
        flushDeletes();
        vrn::Application::instance()->setExceptionHandler({});
    }

    // The command bar: buttons in the order of their methods, reading Open
    // to Refresh flush right, hidden ones taking no room, each sized to its
    // caption within 72 to 120 pixels.
    void commandBar()
    {
        const Opened opened = openChild();
        TFChild *child = opened.child;
        QStringList names;
        for (TLiteButton *button : child->FCmdBtnArr)
            names.append(button->objectName());
        QCOMPARE(names, QStringList({"BtnOpen", "BtnNew", "BtnSave", "BtnDelete", "BtnExcel", "BtnPrint", "BtnCfm",
                                     "BtnCfmC", "BtnInit", "BtnETC1", "BtnETC2", "BtnETC3", "BtnETC4", "BtnETC5",
                                     "BtnRefresh"}));
        QCOMPARE(child->LblMenuLocation->width(), 400);
        QCOMPARE(child->PnlChildButton->height(), 28);
        QVERIFY(child->PnlHeader->isHidden());

        // Leaves seven of the fifteen buttons. The gaps between them disappear if hidden buttons
        // take no room, which the position checks below prove.
        for (TLiteButton *button : {child->BtnNew, child->BtnCfm, child->BtnCfmC, child->BtnETC1, child->BtnETC2,
                                    child->BtnETC3, child->BtnETC4, child->BtnETC5})
            button->hide();
        // An empty caption and one far too long drive the width to both limits: 72 and 120.
        child->BtnInit->SetCaption(QString());
        child->BtnPrint->SetCaption(QStringLiteral(" A caption far too long for any command button  "));
        QCoreApplication::processEvents();
        QList<TLiteButton *> shown;
        for (TLiteButton *button : child->FCmdBtnArr) {
            if (button->isHidden())
                continue;
            QCOMPARE(button->height(), 24);
            QVERIFY2(button->width() >= 72 && button->width() <= 120, qPrintable(button->objectName()));
            shown.append(button);
        }
        QCOMPARE(child->BtnInit->width(), 72);
        QCOMPARE(child->BtnPrint->width(), 120);
        // QRect::right() is the last pixel inside, hence the + 1 to reach the first pixel after
        // the button; 6 is the gap. The line after the loop asks for the same 6 between the last
        // button and the panel's edge, which makes the row flush right.
        for (qsizetype i = 1; i < shown.size(); ++i)
            QCOMPARE(shown[i]->x(), shown[i - 1]->geometry().right() + 1 + 6);
        QCOMPARE(shown.last()->geometry().right() + 1 + 6, child->PnlFlowButton->width());
        QCOMPARE(shown.first()->y(), 4);
    }

    // ExecMethod: the method of the button's name with the button or null;
    // the working window around Tag 9 buttons; the connection open only
    // around Open, and closed after every command.
    void execMethod_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("nilParam");
        QTest::addColumn<QString>("called");
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("connected");

        // BtnETC5 is absent because the form has no method for it. The flag says whether the
        // working window is up during the command; Excel, Print, Init and Refresh run without it.
        const struct
        {
            const char *name;
            bool working;
        } buttons[] = {{"BtnOpen", true},   {"BtnNew", true},   {"BtnSave", true},  {"BtnDelete", true},
                       {"BtnExcel", false}, {"BtnPrint", false}, {"BtnCfm", true},   {"BtnCfmC", true},
                       {"BtnInit", false},  {"BtnETC1", true},  {"BtnETC2", true},  {"BtnETC3", true},
                       {"BtnETC4", true},   {"BtnRefresh", false}};
        for (const auto &button : buttons) {
            const QString name = QLatin1String(button.name);
            QTest::newRow(button.name) << name << false << name + QStringLiteral("Click ") + name << button.working
                                       << (name == u"BtnOpen");
        }
        // nilParam changes the argument alone: the method is still chosen by the button, and so
        // are the working window and the connection.
        QTest::newRow("Open without sender") << "BtnOpen" << true << "BtnOpenClick null" << true << true;
        QTest::newRow("Excel without sender") << "BtnExcel" << true << "BtnExcelClick null" << false << false;
    }

    void execMethod()
    {
        QFETCH(QString, button);
        QFETCH(bool, nilParam);
        QFETCH(QString, called);
        QFETCH(bool, working);
        QFETCH(bool, connected);

        const Opened opened = openChild();
        bool workingDuring = false;
        bool connectedDuring = false;
        // Window and connection have to be read here, inside the command: by the time ExecMethod
        // returns both are gone, which the last two checks of this test confirm.
        opened.form->onCommand = [&](const QString &) {
            workingDuring = m_main->WorkingWindow() && m_main->WorkingWindow()->isVisible();
            connectedDuring = m_main->SQLConn->connected();
        };
        auto *sender = opened.child->findChild<TLiteButton *>(button);
        // Called directly rather than by a click, so whether the button is enabled or visible
        // plays no part.
        opened.child->ExecMethod(sender, nilParam);

        QCOMPARE(m_log, QStringList{called});
        QCOMPARE(workingDuring, working);
        QCOMPARE(connectedDuring, connected);
        QVERIFY(!m_main->SQLConn->connected());
        QVERIFY(!m_main->WorkingWindow());
    }

    // A button whose method the form lacks, a null sender, no module form:
    // nothing at all, not even the working window.
    void execMethodWithoutMethod_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("missing method") << "missing method";
        QTest::newRow("no sender") << "no sender";
        QTest::newRow("no module form") << "no module form";
    }

    void execMethodWithoutMethod()
    {
        QFETCH(QString, situation);
        const Opened opened = openChild();
        TLiteButton *sender = opened.child->BtnETC5;
        if (situation == u"no sender")
            sender = nullptr;
        // Deleting the form logs "form deleted", so the log is cleared before the check. The
        // sender becomes BtnOpen, a button whose method did exist, so that the lack of a form is
        // what stops the command and not the lack of a method.
        if (situation == u"no module form") {
            delete opened.form;
            m_log.clear();
            sender = opened.child->BtnOpen;
        }
        // A working window shown and removed within the call would leave no trace afterwards, so
        // its Show events are counted instead.
        WorkingWatcher watcher;
        qApp->installEventFilter(&watcher);
        opened.child->ExecMethod(sender, false);
        opened.child->ExecMethod(opened.child->BtnETC5, true);
        qApp->removeEventFilter(&watcher);
        QVERIFY(m_log.isEmpty());
        QCOMPARE(watcher.shown, 0);
        QVERIFY(!m_main->SQLConn->connected());
    }

    // A failing command: the connection is closed, the working window goes,
    // the button works again and the error reaches the application's
    // handler; BeforeCommand failing the same.
    void commandError_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("beforeCommandRaises");
        QTest::addColumn<int>("workingShown");
        QTest::addColumn<QString>("error");

        // workingShown is 1 for the commands that show the working window. Excel does not, so its
        // failure must not bring one up either.
        QTest::newRow("Open fails") << "BtnOpen" << false << 1 << "ORA-20001: [MSG_C01] BtnOpenClick failed";
        QTest::newRow("Save fails") << "BtnSave" << false << 1 << "ORA-20001: [MSG_C01] BtnSaveClick failed";
        QTest::newRow("Excel fails") << "BtnExcel" << false << 0 << "ORA-20001: [MSG_C01] BtnExcelClick failed";
        // BeforeCommand comes before the working window and before the form's method: the count is
        // 0, and the one error is its own, although the form's method would have thrown as well.
        QTest::newRow("BeforeCommand fails") << "BtnOpen" << true << 0 << "BeforeCommand failed";
    }

    void commandError()
    {
        QFETCH(QString, button);
        QFETCH(bool, beforeCommandRaises);
        QFETCH(int, workingShown);
        QFETCH(QString, error);

        const Opened opened = openChild();
        m_common->beforeCommandRaises = beforeCommandRaises;
        bool fail = true;
        opened.form->onCommand = [&](const QString &method) {
            if (fail)
                throw vrn::Exception(QStringLiteral("ORA-20001: [MSG_C01] %1 failed").arg(method));
        };
        auto *target = opened.child->findChild<TLiteButton *>(button);
        WorkingWatcher watcher;
        qApp->installEventFilter(&watcher);
        // A real click, not ExecMethod, because the error has to leave through Qt's event delivery
        // to reach the application's handler.
        QTest::mouseClick(target, Qt::LeftButton);
        qApp->removeEventFilter(&watcher);

        QCOMPARE(m_errors, QStringList{error});
        QCOMPARE(watcher.shown, workingShown);
        QVERIFY(!m_main->WorkingWindow());
        QVERIFY(!m_main->SQLConn->connected());

        // With both causes of failure gone, a second click must run the command once and add no
        // error, which shows that the failure did not leave the button blocked.
        m_common->beforeCommandRaises = false;
        fail = false;
        m_log.clear();
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(m_log, QStringList{button + QStringLiteral("Click ") + button});
        QCOMPARE(m_errors.size(), 1);
    }

    // While a command runs, its own button does nothing, by click or key,
    // and clicks queued meanwhile are dropped when it ends.
    void commandRunning()
    {
        const Opened opened = openChild();
        TFChild *child = opened.child;
        focus(opened.form->EdtName);
        // Lets the hook act for the first Save alone. Without it, the F5 after the command would
        // start the whole sequence again.
        bool inner = true;
        opened.form->onCommand = [&](const QString &method) {
            if (method != u"BtnSaveClick" || !std::exchange(inner, false))
                return;
            // Two ways to start the same button a second time from within its own command; neither
            // may get through.
            child->BtnSave->Click();
            press(child, Qt::Key_F5);
            const QPoint centre = child->BtnNew->rect().center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // Posted rather than sent, so the events wait in the queue like clicks a user
                // makes during a long command. On the release, the set of held buttons is empty,
                // since it gives the state after the event. A click that survived would show as
                // BtnNewClick in the log.
                QCoreApplication::postEvent(child->BtnNew,
                                            new QMouseEvent(type, centre, child->BtnNew->mapToGlobal(centre),
                                                            Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
            }
        };
        QTest::mouseClick(child->BtnSave, Qt::LeftButton);
        QCOMPARE(m_log, QStringList{"BtnSaveClick BtnSave"});
        QCOMPARE(m_commonLog.count(QStringLiteral("BeforeCommand")), 1);

        // The block ends with the command: the same key now runs Save again.
        press(child, Qt::Key_F5);
        QCOMPARE(m_log, QStringList({"BtnSaveClick BtnSave", "BtnSaveClick BtnSave"}));
    }

    // Function keys on a focused field: F3 to F8 and F12 with no modifier
    // run their button's command when it is enabled and shown; the key goes
    // on to the field in every case.
    void functionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("state"); // of the key's button
        QTest::addColumn<bool>("mouseHeld");
        QTest::addColumn<QStringList>("called");

        QTest::newRow("F3") << int(Qt::Key_F3) << 0 << "shown" << false << QStringList{"BtnOpenClick BtnOpen"};
        QTest::newRow("F4") << int(Qt::Key_F4) << 0 << "shown" << false << QStringList{"BtnNewClick BtnNew"};
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "shown" << false << QStringList{"BtnSaveClick BtnSave"};
        QTest::newRow("F6") << int(Qt::Key_F6) << 0 << "shown" << false << QStringList{"BtnDeleteClick BtnDelete"};
        QTest::newRow("F7") << int(Qt::Key_F7) << 0 << "shown" << false << QStringList{"BtnExcelClick BtnExcel"};
        QTest::newRow("F8") << int(Qt::Key_F8) << 0 << "shown" << false << QStringList{"BtnPrintClick BtnPrint"};
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << "shown" << false << QStringList{"BtnInitClick BtnInit"};
        // The name is worked out from the key code: Key_F9 - Key_F1 + 1 gives 9, so the row reads
        // "F9 selects nothing".
        for (const int key : {Qt::Key_F2, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11})
            QTest::newRow(qPrintable(QStringLiteral("F%1 selects nothing").arg(key - Qt::Key_F1 + 1)))
                << key << 0 << "shown" << false << QStringList();
        QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier) << "shown" << false << QStringList();
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << "shown" << false << QStringList();
        QTest::newRow("Alt+F5") << int(Qt::Key_F5) << int(Qt::AltModifier) << "shown" << false << QStringList();
        QTest::newRow("F5 with a mouse button held") << int(Qt::Key_F5) << 0 << "shown" << true << QStringList();
        QTest::newRow("F5 on a hidden button") << int(Qt::Key_F5) << 0 << "hidden" << false << QStringList();
        QTest::newRow("F5 on a disabled button") << int(Qt::Key_F5) << 0 << "disabled" << false << QStringList();
    }

    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, state);
        QFETCH(bool, mouseHeld);
        QFETCH(QStringList, called);

        const Opened opened = openChild();
        // All buttons get the state, not just the one that belongs to the key, so no other button
        // could answer in its place.
        for (TLiteButton *button : opened.child->FCmdBtnArr) {
            button->setHidden(state == u"hidden");
            button->setEnabled(state != u"disabled");
        }
        focus(opened.form->EdtName);
        KeyCounter keyCounter(key);
        opened.form->EdtName->installEventFilter(&keyCounter);

        // The mouse is pressed on the status bar through the native window, so that Qt itself
        // takes the button as held while the key arrives. It is released right after the key, or
        // the next test would begin with a button down.
        const QPoint grip = m_main->PnlStatusBar->mapTo(m_main, QPoint(2, 2));
        if (mouseHeld)
            QTest::mousePress(m_main->windowHandle(), Qt::LeftButton, {}, grip);
        press(opened.child, key, Qt::KeyboardModifiers(modifiers));
        if (mouseHeld)
            QTest::mouseRelease(m_main->windowHandle(), Qt::LeftButton, {}, grip);
        opened.form->EdtName->removeEventFilter(&keyCounter);

        QCOMPARE(m_log, called);
        // Exactly one: the key is not swallowed when it runs a command, nor delivered twice.
        QCOMPARE(keyCounter.reached, 1);
    }

    // Enter on the focused control of the module form.
    void enterKey_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("searchControl"); // a control's name, "raises", "none" or "no services"
        QTest::addColumn<bool>("openHidden");
        QTest::addColumn<bool>("hookSwallows");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QStringList>("called");

        const QStringList none;
        const QStringList open{"BtnOpenClick BtnOpen"};
        QTest::newRow("text field moves on") << "EdtName" << "EdtSearch" << false << false << "EdtCode" << none;
        QTest::newRow("line edit moves on") << "EdtCode" << "EdtSearch" << false << false << "CmbKind" << none;
        QTest::newRow("combo box line moves on") << "CmbKind" << "EdtSearch" << false << false << "RadA" << none;
        // RadA and RadB share a parent and form one exclusive group, which Tab leaves as a whole.
        // Enter follows that, so RadB is skipped and ChkFlag comes next.
        QTest::newRow("radio button moves on as Tab does") << "RadA" << "EdtSearch" << false << false << "ChkFlag"
                                                          << none;
        QTest::newRow("check box is left alone") << "ChkFlag" << "EdtSearch" << false << false << "ChkFlag" << none;
        // Enter moves on from the memo instead of starting a new line; enterKey checks for every
        // row that the memo stayed empty.
        QTest::newRow("memo moves on") << "MemNote" << "EdtSearch" << false << false << "EdtHooked" << none;
        QTest::newRow("search field opens") << "EdtSearch" << "EdtSearch" << false << false << "EdtSearch" << open;
        // Enter in the search field does not ask whether the button is visible, unlike F3, which
        // does nothing on a hidden one.
        QTest::newRow("search field opens with Open hidden")
            << "EdtSearch" << "EdtSearch" << true << false << "EdtSearch" << open;
        // The services may name a container: a field counts as the search field when it lies
        // inside the named control.
        QTest::newRow("search field inside the search control opens")
            << "EdtSearch" << "PnlSearch" << false << false << "EdtSearch" << open;
        QTest::newRow("search field tagged 1949 does nothing")
            << "EdtSearchTag" << "EdtSearchTag" << false << false << "EdtSearchTag" << none;
        QTest::newRow("other field of the search panel moves on")
            << "EdtPeriod" << "EdtSearch" << false << false << "SpnSearch" << none;
        // An error while asking for the search control ends the handling: it is reported, the
        // focus stays and no command runs.
        QTest::newRow("services' error reported, nothing opens")
            << "EdtSearch" << "raises" << false << false << "EdtSearch" << none;
        QTest::newRow("no search control moves on")
            << "EdtSearch" << "none" << false << false << "EdtSearchTag" << none;
        QTest::newRow("without the services the panel's fields move on")
            << "EdtSearch" << "no services" << false << false << "EdtSearchTag" << none;
        // The field's own hook gets the character first. If it swallows Enter, the focus stays; in
        // the next row it lets the key pass and the focus goes on to GrdRows, the following
        // control.
        QTest::newRow("own hook swallows Enter") << "EdtHooked" << "EdtSearch" << false << true << "EdtHooked"
                                                 << QStringList{"EdtHooked hook 13"};
        QTest::newRow("own hook lets Enter pass") << "EdtHooked" << "EdtSearch" << false << false << "GrdRows"
                                                  << QStringList{"EdtHooked hook 13"};
    }

    void enterKey()
    {
        QFETCH(QString, focused);
        QFETCH(QString, searchControl);
        QFETCH(bool, openHidden);
        QFETCH(bool, hookSwallows);
        QFETCH(QString, focusAfter);
        QFETCH(QStringList, called);

        const Opened opened = openChild();
        TestForm *form = opened.form;
        m_common->searchRaises = searchControl == u"raises";
        // "raises", "none" and "no services" name no control of the form, so the search comes back
        // null for them.
        m_common->searchControl = form->findChild<QWidget *>(searchControl);
        if (searchControl == u"PnlSearch")
            m_common->searchControl = form->PnlSearch;
        form->hookSwallows = hookSwallows;
        opened.child->BtnOpen->setHidden(openHidden);
        QWidget *target = form->findChild<QWidget *>(focused);
        if (auto *combo = qobject_cast<QComboBox *>(target))
            target = combo->lineEdit();
        focus(target);
        // Checks the starting point, since a focusAfter reached from the wrong control would prove
        // nothing.
        QCOMPARE(focusName(opened.child), focused);

        // The services are taken away for the key press alone; opening the window before it and
        // closing it in cleanup happen with them in place.
        if (searchControl == u"no services")
            m_main->Common = nullptr;
        press(opened.child, Qt::Key_Return);
        m_main->Common = m_common;
        QCOMPARE(focusName(opened.child), focusAfter);
        QCOMPARE(m_log, called);
        QCOMPARE(m_errors, searchControl == u"raises" ? QStringList{"GetSearchControl failed"} : QStringList{});
        QVERIFY(form->MemNote->toPlainText().isEmpty());
        QVERIFY(!m_main->SQLConn->connected());
    }

    // A key pressed while a command runs (which lets events in): Enter does
    // nothing, not even move on, and Open does not start under Open; the
    // other commands still run.
    void keyWhileACommandRuns_data()
    {
        // outer starts the first command, inner is pressed from within it. The log then tells
        // whether the inner key ran anything.
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("outer"); // Key_Return runs Open from the search field
        QTest::addColumn<int>("inner");
        QTest::addColumn<QStringList>("called");

        const QStringList open{"BtnOpenClick BtnOpen"};
        QTest::newRow("Enter during Open by Enter") << "EdtSearch" << int(Qt::Key_Return) << int(Qt::Key_Return)
                                                    << open;
        QTest::newRow("F3 during Open by Enter") << "EdtSearch" << int(Qt::Key_Return) << int(Qt::Key_F3) << open;
        QTest::newRow("Enter during Open by F3") << "EdtSearch" << int(Qt::Key_F3) << int(Qt::Key_Return) << open;
        QTest::newRow("Enter in the search field during Save")
            << "EdtSearch" << int(Qt::Key_F5) << int(Qt::Key_Return) << QStringList{"BtnSaveClick BtnSave"};
        // Outside the search field, Enter would normally move to EdtCode. During Save it must not,
        // which the focus check after the outer key makes sure of.
        QTest::newRow("Enter in a text field during Save")
            << "EdtName" << int(Qt::Key_F5) << int(Qt::Key_Return) << QStringList{"BtnSaveClick BtnSave"};
        // Save runs inside Open. Its line comes second because each command is logged as it
        // starts.
        QTest::newRow("Save during Open by Enter")
            << "EdtSearch" << int(Qt::Key_Return) << int(Qt::Key_F5)
            << QStringList{"BtnOpenClick BtnOpen", "BtnSaveClick BtnSave"};
    }

    void keyWhileACommandRuns()
    {
        QFETCH(QString, focused);
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(QStringList, called);

        const Opened opened = openChild();
        TFChild *child = opened.child;
        m_common->searchControl = opened.form->EdtSearch;
        bool pressed = false;
        opened.form->onCommand = [&](const QString &) {
            // The nested command calls this hook as well; without the flag, Save inside Open would
            // press its key again.
            if (!std::exchange(pressed, true))
                press(child, inner);
        };
        focus(opened.form->findChild<QWidget *>(focused));
        press(child, outer);
        // Makes sure that the outer key did run a command. Otherwise the inner key was not tried
        // at all and a matching log would mean little.
        QVERIFY(pressed);
        QCOMPARE(m_log, called);
        QCOMPARE(focusName(child), focused);
        QVERIFY(!m_main->WorkingWindow());

        // Once it has returned, Enter in the search field opens again.
        m_log.clear();
        focus(opened.form->EdtSearch);
        // pressed is still true, so the hook stays quiet and this is a plain Enter. It fails to
        // open if the mark of a running command was left set.
        press(child, Qt::Key_Return);
        QCOMPARE(m_log, QStringList{"BtnOpenClick BtnOpen"});
    }

    // Enter in the search spin box takes the typed number before Open runs.
    void enterTakesTypedValue()
    {
        const Opened opened = openChild();
        m_common->searchControl = opened.form->SpnSearch;
        // Showing the working window would take the focus from the box, and
        // the box its text with it.
        opened.child->BtnOpen->setProperty("Tag", 0);
        // -1 lies outside the box's range of 0 to 999, so it can only mean that the command did
        // not run.
        int seen = -1;
        opened.form->onCommand = [&](const QString &) { seen = opened.form->SpnSearch->value(); };
        focus(opened.form->SpnSearch);
        // The typed digits replace the 0 shown instead of being put next to it.
        opened.form->SpnSearch->selectAll();
        QTest::keyClicks(opened.child->focusWidget(), QStringLiteral("42"));
        // Confirms the gap: the text is already 42 while the value is still 0, so the 42 seen by
        // the command must have been taken over by Enter.
        QCOMPARE(opened.form->SpnSearch->value(), 0);
        // The Enter key of the number pad, which carries a modifier of its own; the other tests
        // use Return. Both have to count as a plain Enter.
        press(opened.child, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_log, QStringList{"BtnOpenClick BtnOpen"});
        QCOMPARE(seen, 42);
    }

    // Enter in a grid's cell editor is the grid's: it takes the value, and
    // the focus stays with the grid.
    void enterInGridEditor()
    {
        const Opened opened = openChild();
        m_common->searchRaises = true;
        TestForm *form = opened.form;
        const QModelIndex cell = form->Rows->index(0, 0);
        focus(form->GrdRows);
        form->GrdRows->setCurrentIndex(cell);
        form->GrdRows->edit(cell);
        QCoreApplication::processEvents();
        // The cell editor is created by the grid while editing starts and has no name, so it is
        // found through the focus; the check after it makes sure that it belongs to the grid.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && form->GrdRows->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("abc"));
        press(opened.child, Qt::Key_Return);
        // The item delegate commits the value through a queued call, so the model has the text
        // after the events were handled, not straight after the key.
        QCoreApplication::processEvents();
        QCOMPARE(form->Rows->data(cell).toString(), QStringLiteral("abc"));
        QCOMPARE(focusName(opened.child), QStringLiteral("GrdRows"));
        QVERIFY(m_log.isEmpty());
    }

    // Activating a tab shows its program in the main window's status bar
    // and its menu path in its own command bar.
    void activation()
    {
        const Opened first = openChild(QStringLiteral("PS02010"));
        const Opened second = openChild(QStringLiteral("PS05190"));
        QMdiArea *area = m_main->MDIManager;
        const QList<QMdiSubWindow *> tabs = area->subWindowList();
        QCOMPARE(tabs.size(), 2);
        // The second tab was opened last and is active, so the first step is a real change. Coming
        // back to the first tab at the end shows that the texts follow every activation, not just
        // the first one of a tab.
        for (const Opened &opened : {first, second, first}) {
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(opened.child->parentWidget()));
            QCoreApplication::processEvents();
            const TChildInfo &info = opened.child->FChildInfo;
            QCOMPARE(m_main->LblPgmRemark->Caption(), info.PgmRemark);
            // The main window shows name and id together, here "매출 조회 PS02010 (PS02010)"; the menu
            // path goes to the child's own bar instead.
            QCOMPARE(m_main->LblMenuLocation->Caption(), info.PgmNm + QStringLiteral(" (") + info.PgmID + ")");
            QCOMPARE(opened.child->LblMenuLocation->Caption(), info.MenuLocation);
        }
    }

    void findDllComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");

        QTest::newRow("exact") << "PnlSearch" << "PnlSearch";
        QTest::newRow("other case") << "pnlSEARCH" << "PnlSearch";
        QTest::newRow("nested") << "edtsearchtag" << "EdtSearchTag";
        // Objects such as the form's layouts have no name, so a plain comparison would match one
        // of them. An empty name has to find nothing.
        QTest::newRow("empty name") << "" << "";
        QTest::newRow("missing") << "PnlMissing" << "";
        // The search covers what lies inside the form and leaves out the form itself.
        QTest::newRow("the form itself") << "TestForm" << "";
    }

    void findDllComponent()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        const Opened opened = openChild();
        QObject *component = opened.child->FindDllComponent(name);
        QCOMPARE(component ? component->objectName() : QString(), found);
        // After the form is gone, the lookup has to answer null instead of reaching into the
        // deleted object.
        delete opened.form;
        QVERIFY(!opened.child->FindDllComponent(QStringLiteral("PnlSearch")));
    }

    // Closing releases the module form, then deletes it, then unloads its
    // library; errors on the way are swallowed; the tab goes with it, and a
    // second close does nothing more.
    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("expected");

        // The order matters: the release needs the form still alive, and the form's code lives in
        // the library, so the library has to go last.
        const QStringList all{"ReleaseModuleForm PS02010.TestForm", "form deleted", "library unloaded"};
        for (const char *how : {"menu", "tab"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: normal").arg(QLatin1String(how)))) << how << "normal" << all;
            QTest::newRow(qPrintable(QStringLiteral("%1: release raises").arg(QLatin1String(how))))
                << how << "release raises" << all;
        }
        // The module is released even when its form has gone first; the key does not depend on the
        // form.
        QTest::newRow("form already deleted") << "menu" << "form deleted"
                                              << QStringList{"form deleted", "ReleaseModuleForm PS02010.TestForm",
                                                             "library unloaded"};
        // Deleting the window directly goes through the same three steps in the same order as
        // closing it.
        QTest::newRow("window deleted without closing")
            << "delete" << "normal" << all;
    }

    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, situation);
        QFETCH(QStringList, expected);

        const Opened opened = openChild();
        TFChild *child = opened.child;
        const QPointer<TFChild> alive = child;
        const QPointer<QMdiSubWindow> tab = qobject_cast<QMdiSubWindow *>(child->parentWidget());
        QVERIFY(tab);
        // The test library takes the place of a business module's; the build passes its path in
        // the macro. The child window owns the handle, so resetting it unloads the library.
        child->FDLLHandle = std::make_unique<vrn::DynamicLibrary>();
        child->FDLLHandle->load(QStringLiteral(VRN_CHILDTESTLIBRARY));
        using TSetLog = void (*)(QStringList *);
        // The library keeps this pointer and appends its line while it is being unloaded. It
        // builds that text with fromLatin1, which copies it; a QStringLiteral would point into
        // memory that goes away with the library.
        reinterpret_cast<TSetLog>(child->FDLLHandle->resolve("ChildTestSetLog"))(&m_log);
        // From here on the services write into the form's log, so that a single list shows the
        // order of release, deletion and unloading.
        m_common->calls = &m_log;
        m_common->releaseRaises = situation == u"release raises";
        if (situation == u"form deleted")
            delete opened.form;

        if (how == u"menu")
            child->MenuClose->trigger();
        else if (how == u"tab")
            tab->close();
        else
            delete child;
        // Compared before any deferred delete is handled: the module has to be gone when the close
        // returns, not when the window is deleted later.
        QCOMPARE(m_log, expected);
        // After a close the window object still exists until its deferred delete, with its
        // buttons, form and library already let go. In that state a second close must add nothing
        // to the log. After a direct delete the pointer is null and this part is skipped.
        if (alive) {
            QVERIFY(child->FCmdBtnArr.isEmpty());
            QVERIFY(!child->FDLLForm);
            QVERIFY(!child->FDLLHandle);
            child->close();
            QCOMPARE(m_log, expected);
        }
        flushDeletes();
        QVERIFY(!alive);
        QVERIFY(!tab);
        QVERIFY(m_main->MDIManager->subWindowList().isEmpty());
    }

    // As a modal popup: the header's close button ends the run, the module
    // is released and the window is gone when the run returns.
    void popupClose()
    {
        const Opened opened = openChild(QStringLiteral("PS02010"), false);
        const QPointer<TFChild> alive = opened.child;
        opened.child->PnlHeader->show();
        // runModal does not return until the window closes, so the click is scheduled beforehand
        // and is carried out by the modal loop. With the child as context, the call is dropped
        // should the window go first.
        QTimer::singleShot(0, opened.child, [child = opened.child] {
            QTest::mouseClick(child->BtnClose, Qt::LeftButton);
        });
        QCOMPARE(vrn::runModal(opened.child), 2);
        // No flushDeletes here: the modal run itself has to see to the deletion before it returns.
        QVERIFY(!alive);
        // The services still log to their own list in this test and no library is loaded, so the
        // form's deletion is the one line here.
        QCOMPARE(m_log, QStringList{"form deleted"});
        QVERIFY(m_commonLog.contains(QStringLiteral("ReleaseModuleForm PS02010.TestForm")));
    }

    // As a popup the window is centred on the main window and moves by its
    // header.
    void popupHeader()
    {
        const Opened opened = openChild(QStringLiteral("PS02010"), false);
        TFChild *child = opened.child;
        // Without a frame, pos() and the size describe the whole window, so the centring below can
        // be checked exactly. Changing the flags hides a window, so this comes before show(), and
        // so does the resize, because the place is worked out from the size.
        child->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        child->PnlHeader->show();
        child->resize(400, 300);
        child->show();
        QVERIFY(QTest::qWaitForWindowExposed(child));
        const QRect main = m_main->frameGeometry();
        QCOMPARE(child->pos(), main.topLeft() + QPoint((main.width() - 400) / 2, (main.height() - 300) / 2));

        const QPoint start = child->pos();
        const QPoint grip = child->PnlHeader->mapTo(child, QPoint(60, 12));
        // The real cursor is put on the grip as well, so that the drag starts from the same point
        // whether it is read from the event or from the cursor.
        QCursor::setPos(child->mapToGlobal(grip));
        QTest::mousePress(child->windowHandle(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(child->windowHandle(), grip + QPoint(40, 25));
        QCOMPARE(child->pos(), start + QPoint(40, 25));
        // The window has moved under the cursor, so the release point is worked out again from
        // where the cursor is now.
        QTest::mouseRelease(child->windowHandle(), Qt::LeftButton, {}, child->mapFromGlobal(QCursor::pos()));
        flushDeletes();
        // This window is not in the MDI area, so closing the tabs in cleanup would not reach it.
        child->close();
    }
};

// Written out instead of using QTEST_MAIN, which would create a plain QApplication: init sets its
// exception handler on vrn::Application, and the error tests rely on it. The application is
// created before the test object and so outlives it.
int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    TestChild test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_child.moc"
