#include "AppPaths.h"
#include "ClientDataSet.h"
#include "FakeCommon.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "MenuRows.h"
#include "NoticeRules.h"
#include "UChild.h"
#include "UMain.h"
#include "UNoticeDisplay.h"
#include "UPopup.h"
#include "UShellMessages.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

using namespace LiteUtils;

namespace {

// A dataset of a module form, found by name, that counts the change notices.
class TFormDataSet : public QObject, public vrn::ClientDataSet
{
    Q_OBJECT
public:
    TFormDataSet(const QString &name, QObject *owner)
        : QObject(owner)
    {
        setObjectName(name);
    }
    // Q_INVOKABLE makes this callable by name through the meta-object, so a caller need not know
    // this class.
    Q_INVOKABLE void notifyContentsChanged() { ++Notified; }
    int Notified = 0;
};

// Builds a table of unread rows with numbered titles: Rows("message", 3) holds "message 1" to
// "message 3".
vrn::DataSet Rows(const QString &title, int count)
{
    QList<vrn::DataRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({i + 1, QStringLiteral("%1 %2").arg(title).arg(i + 1), 0, QStringLiteral("2026-12-21 10:00:00")});
    return vrn::DataSet({{QStringLiteral("NOTICENO"), vrn::FieldType::Integer},
                         {QStringLiteral("TITLE"), vrn::FieldType::String},
                         {QStringLiteral("READCNT"), vrn::FieldType::Integer},
                         {QStringLiteral("UPDATEDT"), vrn::FieldType::String}},
                        rows);
}

// Writes the labels that are not hidden as name=caption, joined by a bar. They are sorted by their
// y position, so the expected text also checks the order in which the lines appear on the screen.
QString LabelsText(TFPopup *popup)
{
    QStringList lines;
    QList<TLiteLabel *> shown;
    for (TLiteLabel *label : {popup->LblNotice, popup->LblMsg, popup->LblAlm, popup->LblAnn}) {
        if (!label->isHidden())
            shown.append(label);
    }
    std::sort(shown.begin(), shown.end(), [](TLiteLabel *a, TLiteLabel *b) { return a->y() < b->y(); });
    for (TLiteLabel *label : shown)
        lines.append(label->objectName() + u'=' + label->Caption());
    return lines.join(u'|');
}

} // namespace

class TestNoticeDisplay : public QObject
{
    Q_OBJECT

    TAppPaths m_paths;
    QStringList m_log;
    TFMain *m_main = nullptr;
    FakeCommon *m_common = nullptr;

    // Null if the window has no popup. If there are several, the last in the order of the children
    // is taken.
    TFPopup *shownPopup() const
    {
        const QList<TFPopup *> popups = m_main->findChildren<TFPopup *>();
        return popups.isEmpty() ? nullptr : popups.last();
    }
    TLiteButton *button(const char *name) const { return m_main->findChild<TLiteButton *>(QLatin1String(name)); }
    // Reads all three buttons without a null check, so a test that removes one must not call this.
    // The order is that of the NoticeBlink numbers 1 to 3, not that of the slots: announcements
    // drive BtnSY03030, messages BtnSY03070 and alarms BtnSY03080.
    QList<bool> blinks() const
    {
        return {button("BtnSY03030")->Blink(), button("BtnSY03070")->Blink(), button("BtnSY03080")->Blink()};
    }

    // Fills counts and rows under the window's lock. A kind with news gets one row more than its
    // news count, so a test can tell the number of rows from the number of news; a kind without
    // news gets a null slot.
    void setSlots(const QList<int> &unread, const QList<int> &news, bool withRows = true)
    {
        QMutexLocker locker(&m_main->FChkLock);
        const char *titles[] = {"message", "alarm", "announcement"};
        for (int kind = 0; kind < 3; ++kind) {
            m_main->FChkUnreadCnt[kind] = unread[kind];
            m_main->FChkNewTrdCnt[kind] = news[kind];
            m_main->FChkThreadData[kind] = withRows && news[kind] > 0
                ? QVariant::fromValue(Rows(QLatin1String(titles[kind]), news[kind] + 1))
                : QVariant();
        }
    }
    // The handler has run when this returns, so a test can look at the result at once.
    void notice() { vrn::sendMessage(m_main->Handle(), ShellMessage::Notice, 0, 0); }

    // Opens a program window in the MDI area, with an empty widget if no form is given. Pending
    // events are processed so that the window is in place before the test goes on; the tab opened
    // last is the active one.
    TFChild *openTab(const QString &pgmId, QWidget *form = nullptr)
    {
        auto *child = new TFChild(m_main);
        child->FChildInfo.PgmID = pgmId;
        child->FChildInfo.PgmNm = pgmId;
        child->EmbedForm(form ? form : new QWidget);
        m_main->MDIManager->addSubWindow(child);
        child->show();
        QCoreApplication::processEvents();
        return child;
    }
    QList<bool> slotsHoldRows()
    {
        QMutexLocker locker(&m_main->FChkLock);
        return {!m_main->FChkThreadData[0].isNull(), !m_main->FChkThreadData[1].isNull(),
                !m_main->FChkThreadData[2].isNull()};
    }

private slots:
    void initTestCase() { m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS")); }

    void init()
    {
        // The log is a member of the test object and would otherwise carry entries over from the
        // test before.
        m_log.clear();
        m_main = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        m_common = new FakeCommon(&m_log);
        // Each text is its own key, so the expected captions can be written with the key words.
        for (const char *key : {"Notice", "Message", "Alarm", "Announce"})
            m_common->texts.insert(QLatin1String(key), QLatin1String(key));
        m_main->Common = m_common;
        m_main->SysParamList->setValue(QStringLiteral("PGMGB"), QStringLiteral("P"));
        m_main->SysParamList->setValue(QStringLiteral("LOGINDT"), QStringLiteral("2026-12-21"));
        // The window looks these buttons up by object name, so they must carry exactly these
        // names.
        for (const char *name : {"BtnSY03030", "BtnSY03070", "BtnSY03080"}) {
            auto *quick = new TLiteButton(m_main->PnlStatusBar);
            quick->setObjectName(QLatin1String(name));
        }
        m_main->show();
        m_main->activateWindow();
        // Popup and window take the activation from each other in the tests, so the window has to
        // have it first.
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    }

    void cleanup()
    {
        m_main->MDIManager->closeAllSubWindows();
        // Deferred deletions are delivered by hand, so the closed tabs are gone before the window
        // is deleted. The second call below does the same for whatever the window's own
        // destruction left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_main;
        m_main = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void popup_data()
    {
        QTest::addColumn<QList<int>>("news");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("lines");

        // The height is 30 for the heading and 30 for each line: one kind of news gives 60, two
        // give 90 and three give 120.
        QTest::newRow("messages only") << QList<int>{3, 0, 0} << 60 << "LblNotice=Notice|LblMsg=New  Message : 3";
        QTest::newRow("alarms only") << QList<int>{0, 12, 0} << 60 << "LblNotice=Notice|LblAlm=New    Alarm : 12";
        QTest::newRow("alarms and announcements")
            << QList<int>{0, 1, 5} << 90 << "LblNotice=Notice|LblAlm=New    Alarm : 1|LblAnn=New Announce : 5";
        QTest::newRow("all three kinds") << QList<int>{1, 2, 3} << 120
                                         << "LblNotice=Notice|LblMsg=New  Message : 1|LblAlm=New    Alarm : 2"
                                            "|LblAnn=New Announce : 3";
    }

    // Above the status bar, bold "Notice" and one blue line a kind with
    // news, in kind order; the main window keeps the activation.
    void popup()
    {
        QFETCH(QList<int>, news);
        QFETCH(int, height);
        setSlots(news, news);
        notice();

        TFPopup *shown = shownPopup();
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        const QPoint bar = m_main->PnlStatusBar->mapToGlobal(QPoint(0, 0));
        QCOMPARE(shown->geometry(), QRect(bar.x(), bar.y() - height, 240, height));
        QTEST(LabelsText(shown), "lines");
        QVERIFY(shown->LblNotice->font().bold());
        for (TLiteLabel *label : {shown->LblMsg, shown->LblAlm, shown->LblAnn}) {
            if (!label->isHidden())
                QCOMPARE(label->FontColor(), clBlue);
        }
        QCOMPARE(shown->font().family(), m_main->font().family());
        QTRY_VERIFY(m_main->isActiveWindow());
        QVERIFY(shown->isVisible());
    }

    void typingGoesOn_data()
    {
        QTest::addColumn<bool>("inModalDialog");
        QTest::newRow("field of a tab") << false;
        QTest::newRow("field of a modal dialog open before the notice") << true;
    }

    // A scanner types into a field while a notice comes: every key reaches
    // the field, and the next click, in that field, ends the popup.
    void typingGoesOn()
    {
        QFETCH(bool, inModalDialog);
        auto *form = new QWidget;
        openTab(QStringLiteral("PS02010"), form);
        QDialog dialog(m_main);
        QLineEdit *field = nullptr;
        if (inModalDialog) {
            field = new QLineEdit(&dialog);
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
        } else {
            field = new QLineEdit(form);
            field->show();
        }
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        const QPointer<QWindow> typedInto = QGuiApplication::focusWindow();
        // Keys go where the window system sends them: the window with the
        // activation.
        const auto type = [](const char *keys) {
            for (const char *key = keys; *key; ++key)
                QTest::keyClick(QGuiApplication::focusWindow(), *key);
        };

        type("123");
        setSlots({1, 0, 0}, {1, 0, 0});
        notice();
        const QPointer<TFPopup> shown = shownPopup();
        QTRY_VERIFY(shown && shown->windowHandle()->isExposed());
        QTRY_COMPARE(QGuiApplication::focusWindow(), typedInto.get());
        type("456");
        QCOMPARE(field->text(), QStringLiteral("123456"));
        QVERIFY(shown->isVisible());

        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(!shown);
    }

    // No news, no popup; the buttons follow the unread counts all the same.
    void blinkAfterCheck_data()
    {
        QTest::addColumn<QString>("pgmGB");
        QTest::addColumn<QList<int>>("news");
        QTest::addColumn<QList<bool>>("blinks");
        // The test sets unread counts of 2, 0 and 4, so messages and announcements blink and the
        // alarm button stops. The last row expects the buttons as they were before the notice.
        QTest::newRow("P without news") << "P" << QList<int>{0, 0, 0} << QList<bool>{true, true, false};
        QTest::newRow("P with news") << "P" << QList<int>{1, 0, 0} << QList<bool>{true, true, false};
        QTest::newRow("not P") << "E" << QList<int>{0, 0, 0} << QList<bool>{false, false, true};
    }

    void blinkAfterCheck()
    {
        QFETCH(QString, pgmGB);
        QFETCH(QList<int>, news);
        m_main->SysParamList->setValue(QStringLiteral("PGMGB"), pgmGB);
        // Switched on beforehand, so that both outcomes can be seen: for "P" the missing alarms
        // turn it off, otherwise it stays on.
        button("BtnSY03080")->SetBlink(true);
        // Unread: 2 messages, no alarm, 4 announcements.
        setSlots({2, 0, 4}, news);
        notice();
        QCOMPARE(shownPopup() != nullptr, news[0] > 0);
        QTEST(blinks(), "blinks");
    }

    // The rows of kinds with news go to the open start program's datasets
    // by name; a missing dataset is skipped, its slot cleared all the same.
    void feedStartProgram()
    {
        // The form has CDS4 and CDS2 but no dataset for the alarms. CDS4 gets the messages, 2 news
        // and so 3 rows, with one change notice for the whole load. CDS2 stays untouched, since
        // the announcements bring no rows.
        auto *form = new QWidget;
        auto *cds4 = new TFormDataSet(QStringLiteral("CDS4"), form);
        auto *cds2 = new TFormDataSet(QStringLiteral("CDS2"), form);
        openTab(QStringLiteral("PS02010"));
        openTab(QStringLiteral("SY01010"), form);
        setSlots({3, 2, 1}, {2, 1, 0});
        notice();

        QCOMPARE(slotsHoldRows(), (QList<bool>{false, false, false}));
        QCOMPARE(cds4->recordCount(), 3);
        QCOMPARE(cds4->text(QStringLiteral("TITLE")), QStringLiteral("message 1"));
        QCOMPARE(cds4->Notified, 1);
        QCOMPARE(cds2->recordCount(), 0);
        QCOMPARE(cds2->Notified, 0);
    }

    // Without the start program the rows stay in their slots. The popup still comes, and the
    // absence is not reported as an error.
    void startProgramClosed()
    {
        openTab(QStringLiteral("PS02010"));
        setSlots({3, 2, 1}, {2, 1, 1});
        notice();
        QCOMPARE(slotsHoldRows(), (QList<bool>{true, true, true}));
        QVERIFY(shownPopup());
        QVERIFY2(m_log.filter(QStringLiteral("ShowMsg")).isEmpty(), qPrintable(m_log.join(u'|')));
    }

    // wParam picks the button, 1 to 3, and lParam switches it: 0 and -1 both stop the blinking,
    // while the 7 in noticeBlinkStarts starts it.
    void noticeBlink_data()
    {
        QTest::addColumn<QString>("pgmGB");
        QTest::addColumn<quintptr>("wParam");
        QTest::addColumn<qintptr>("lParam");
        QTest::addColumn<QList<bool>>("blinks");
        // From all three blinking.
        QTest::newRow("2 with 0 stops BtnSY03070") << "P" << quintptr(2) << qintptr(0) << QList<bool>{true, false, true};
        QTest::newRow("1 with -1 stops BtnSY03030") << "P" << quintptr(1) << qintptr(-1) << QList<bool>{false, true, true};
        QTest::newRow("3 with 0 stops BtnSY03080") << "P" << quintptr(3) << qintptr(0) << QList<bool>{true, true, false};
        QTest::newRow("4 selects nothing") << "P" << quintptr(4) << qintptr(0) << QList<bool>{true, true, true};
        QTest::newRow("ignored when not P") << "E" << quintptr(2) << qintptr(0) << QList<bool>{true, true, true};
    }

    void noticeBlink()
    {
        QFETCH(QString, pgmGB);
        QFETCH(quintptr, wParam);
        QFETCH(qintptr, lParam);
        m_main->SysParamList->setValue(QStringLiteral("PGMGB"), pgmGB);
        for (const char *name : {"BtnSY03030", "BtnSY03070", "BtnSY03080"})
            button(name)->SetBlink(true);
        QCOMPARE(vrn::sendMessage(m_main->Handle(), ShellMessage::NoticeBlink, wParam, lParam), 0);
        QTEST(blinks(), "blinks");
    }

    void noticeBlinkStarts()
    {
        QCOMPARE(blinks(), (QList<bool>{false, false, false}));
        // Posted rather than sent, so the result appears once the event loop has run.
        vrn::postMessage(m_main->Handle(), ShellMessage::NoticeBlink, 3, 7);
        QTRY_COMPARE(blinks(), (QList<bool>{false, false, true}));
    }

    void missingButtonsAreSkipped()
    {
        // The notice and the direct message for number 2 both meet the missing button. BtnSY03030
        // must still follow its one unread announcement.
        delete button("BtnSY03070");
        setSlots({1, 1, 1}, {0, 0, 0});
        notice();
        vrn::sendMessage(m_main->Handle(), ShellMessage::NoticeBlink, 2, 1);
        QCOMPARE(button("BtnSY03030")->Blink(), true);
    }

    void clickLine_data()
    {
        QTest::addColumn<QString>("label");
        // Empty: nothing opens.
        QTest::addColumn<QString>("program");
        QTest::newRow("Notice") << "LblNotice" << "";
        QTest::newRow("message") << "LblMsg" << "SY03070";
        QTest::newRow("alarm") << "LblAlm" << "SY03080";
        QTest::newRow("announcement") << "LblAnn" << "SY03010";
    }

    // A line opens its program through the loader (here its open copy gets
    // the parameters and comes forward); the popup is gone.
    void clickLine()
    {
        QFETCH(QString, label);
        QFETCH(QString, program);
        const FakeCommon::Answer menu = MenuAnswer({{"SY03070", "메시지"}, {"SY03080", "알람"}, {"SY03010", "공지사항 조회"}});
        m_main->CDSMenu->loadFrom(vrn::DataSet(menu.fields, menu.rows));
        for (const char *pgmId : {"SY03070", "SY03080", "SY03010", "PS02010"})
            openTab(QLatin1String(pgmId));
        setSlots({1, 1, 1}, {1, 1, 1});
        notice();
        const QPointer<TFPopup> shown = shownPopup();
        QVERIFY(shown && shown->isVisible());
        m_log.clear();

        QTest::mouseClick(shown->findChild<TLiteLabel *>(label), Qt::LeftButton);
        const TFChild *active = qobject_cast<TFChild *>(m_main->MDIManager->currentSubWindow()->widget());
        if (program.isEmpty()) {
            QCOMPARE(m_log, QStringList{});
            QCOMPARE(active->PgmID(), QStringLiteral("PS02010"));
        } else {
            QCOMPARE(m_log, QStringList{QStringLiteral("PassModuleParam 1 2026-12-21")});
            QCOMPARE(active->PgmID(), program);
        }
        QTRY_VERIFY(m_main->isActiveWindow());
        QTRY_VERIFY(!shown);
    }

    // Any window but the main one taking the activation ends the popup; the
    // next check with news makes a new one.
    void popupClosesForGood()
    {
        setSlots({1, 0, 0}, {1, 0, 0});
        notice();
        const QPointer<TFPopup> first = shownPopup();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QTRY_VERIFY(m_main->isActiveWindow());
        QVERIFY(first);
        QDialog other(m_main);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!first);

        notice();
        const QPointer<TFPopup> second = shownPopup();
        QVERIFY(second);
        QVERIFY(second != first);
    }
};

QTEST_MAIN(TestNoticeDisplay)
#include "tst_noticedisplay.moc"
