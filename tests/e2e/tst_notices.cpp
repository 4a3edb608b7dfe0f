#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "ClientDataSet.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "NoticeRules.h"
#include "UChild.h"
#include "UICommon.h"
#include "ULogin.h"
#include "UMain.h"
#include "UNoticeDisplay.h"
#include "UPopup.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using vrn::test::AppServerProcess;

namespace {

QStringList Titles(const vrn::DataSet &rows)
{
    QStringList titles;
    const int title = rows.fieldIndex(QStringLiteral("TITLE"));
    for (const vrn::DataRow &row : rows.rows())
        titles.append(row.value(title).toString());
    return titles;
}

// The shown lines of the popup, by label.
QStringList Lines(const TFPopup *popup)
{
    QStringList lines;
    for (const TLiteLabel *label : {popup->LblMsg, popup->LblAlm, popup->LblAnn}) {
        if (!label->isHidden())
            lines.append(label->objectName() + u'=' + label->Caption());
    }
    return lines;
}

} // namespace

// The background check against the real server: a signed-in shop user's
// notices reach the popup, the start program and the status-bar buttons,
// and a notice written while the shell runs arrives with the next check.
class TestNotices : public QObject
{
    Q_OBJECT

    AppServerProcess m_server;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    void noticeArrives()
    {
        TProgramBench bench;
        // The shortest interval there is.
        bench.SignInBench().WriteConfig(QStringLiteral("Set"), QStringLiteral("ChkMsgInterval"), QStringLiteral("5000"));
        QVERIFY(bench.SignIn(m_server, QStringLiteral("TESTER"), QStringLiteral("1234")));
        TFMain *main = bench.Main();
        const auto display = main->findChild<TNoticeDisplay *>();
        QVERIFY(display);
        ICommon *common = main->Common;
        const auto line = [common](int kind, int count) {
            return NoticeRules::NoticeLine(common->GetText(NoticeRules::KindNameKey(kind)), count);
        };

        // The first check finds every unread notice new: two messages, one
        // alarm, three announcements (the shop's and two of every shop).
        QTRY_VERIFY(display->Popup());
        QCOMPARE(Lines(display->Popup()), (QStringList{QStringLiteral("LblMsg=") + line(0, 2),
                                                       QStringLiteral("LblAlm=") + line(1, 1),
                                                       QStringLiteral("LblAnn=") + line(2, 3)}));
        TFChild *start = bench.Child(0);
        QCOMPARE(start->PgmID(), QStringLiteral("SY01010"));
        auto *messages = dynamic_cast<vrn::ClientDataSet *>(start->FindDllComponent(QStringLiteral("CDS4")));
        QVERIFY(messages);
        QTRY_VERIFY(messages->fieldIndex(QStringLiteral("READCNT")) >= 0);
        for (const char *name : {"BtnSY03030", "BtnSY03070", "BtnSY03080"}) {
            auto *button = main->findChild<TLiteButton *>(QLatin1String(name));
            QVERIFY2(button, name);
            QVERIFY2(button->Blink(), name);
        }
        // The main window taking the activation leaves the popup; a click
        // ends it.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QVERIFY(display->Popup());
        QTest::mouseClick(display->Popup()->LblNotice, Qt::LeftButton);
        QTRY_VERIFY(!display->Popup());

        const QString title = QStringLiteral("재고 실사 결과 보고 요청");
        QElapsedTimer sinceWritten;
        QProcess notify;
        notify.start(AppServerProcess::executablePath(),
                     {QStringLiteral("--notify"), QStringLiteral("10"), QStringLiteral("TESTER"), QStringLiteral("0"),
                      title, QStringLiteral("--data"), m_server.dataDir()});
        QVERIFY(notify.waitForFinished(30000));
        QCOMPARE(notify.exitCode(), 0);
        sinceWritten.start();

        QTRY_VERIFY_WITH_TIMEOUT(Titles(*messages).contains(title), 15000);
        qInfo("the notice reached the start program %lld ms after it was written", sinceWritten.elapsed());
        QVERIFY(display->Popup());
        QCOMPARE(Lines(display->Popup()), QStringList{QStringLiteral("LblMsg=") + line(0, 1)});
        QCOMPARE(Titles(*messages).first(), title);
    }

    // Each line of the popup opens the program of its kind as a tab, the
    // announcements' reader too, which stands in the menu for that.
    void popupLinesOpenTheirPrograms_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("pgmId");
        QTest::newRow("messages") << "LblMsg" << "SY03070";
        QTest::newRow("alarms") << "LblAlm" << "SY03080";
        QTest::newRow("announcements") << "LblAnn" << "SY03010";
    }

    void popupLinesOpenTheirPrograms()
    {
        QFETCH(QString, label);
        QFETCH(QString, pgmId);
        TProgramBench bench;
        bench.SignInBench().WriteConfig(QStringLiteral("Set"), QStringLiteral("ChkMsgInterval"), QStringLiteral("600000"));
        QVERIFY(bench.SignIn(m_server, QStringLiteral("TESTER"), QStringLiteral("1234")));
        const auto display = bench.Main()->findChild<TNoticeDisplay *>();
        QVERIFY(display);
        // The popup itself may already have lost the activation; its lines
        // are told apart by their names.
        QObject line;
        line.setObjectName(label);
        display->LblNoticeClick(&line);
        QTRY_VERIFY(bench.ActiveChild() && bench.ActiveChild()->PgmID() == pgmId);
        QCOMPARE(bench.TabPrograms(), (QStringList{QStringLiteral("SY01010"), pgmId}));
    }
};

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
