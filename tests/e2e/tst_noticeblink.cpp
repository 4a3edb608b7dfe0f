/*
 * Signs in to the shell once and opens three notice programs in turn, checking after each that
 * reading there stops the blinking of its own status-bar button while those not yet read go on.
 * The steps build on each other: each needs the buttons of the later programs still blinking from
 * the check made after sign-in. Two programs are read with their command button, the alarms by
 * selecting the unread row.
 */
#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "ClientDataSet.h"
#include "LiteButton.h"
#include "UChild.h"
#include "ULogin.h"
#include "UMain.h"

#include <QTableView>
#include <QTest>

using vrn::test::AppServerProcess;

// The notice programs in the signed-in POS shell against the real server:
// reading a kind's notices there stops the blinking of its status-bar
// button, and of no other.
class TestNoticeBlink : public QObject
{
    Q_OBJECT

    AppServerProcess m_server;

    // A button that is not found counts as not blinking. The wait for all three to blink comes
    // first and so proves that they exist before any check that one has stopped.
    static bool blinking(TFMain *main, const char *button)
    {
        auto *found = main->findChild<TLiteButton *>(QLatin1String(button));
        return found && found->Blink();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    void readingStopsTheBlinking()
    {
        TProgramBench bench;
        // One check, at the start; none comes between the programs' requests.
        bench.SignInBench().WriteConfig(QStringLiteral("Set"), QStringLiteral("ChkMsgInterval"), QStringLiteral("600000"));
        // The interval has to be in the configuration before this call, which brings up the shell
        // that uses it.
        QVERIFY(bench.SignIn(m_server, QStringLiteral("CASHIER1"), QStringLiteral("1234")));
        TFMain *main = bench.Main();
        // Polls, since the buttons may start to blink only some time after sign-in, and wants all
        // three blinking at the same moment.
        QTRY_VERIFY(blinking(main, "BtnSY03030") && blinking(main, "BtnSY03070") && blinking(main, "BtnSY03080"));

        // Messages: all read with the command button.
        main->LoadLib(QStringLiteral("SY03070"), 0, QString(), false, false, true);
        TFChild *child = bench.ActiveChild();
        QVERIFY(child && child->PgmID() == u"SY03070");
        QVERIFY(child->BtnETC1->isVisible());
        QTest::mouseClick(child->BtnETC1, Qt::LeftButton);
        QVERIFY(!blinking(main, "BtnSY03070"));
        QVERIFY(blinking(main, "BtnSY03030"));
        QVERIFY(blinking(main, "BtnSY03080"));

        // The one unread alarm, opened in the list.
        main->LoadLib(QStringLiteral("SY03080"), 0, QString(), false, false, true);
        child = bench.ActiveChild();
        QVERIFY(child && child->PgmID() == u"SY03080");
        auto *alarms = dynamic_cast<vrn::ClientDataSet *>(child->FindDllComponent(QStringLiteral("CDSMain")));
        QVERIFY(alarms);
        const int readCnt = alarms->fieldIndex(QStringLiteral("READCNT"));
        int unread = 0;
        // Stops at the first record whose READCNT is 0; reaching recordCount() means that there is
        // no unread alarm, and the test fails.
        while (unread < alarms->recordCount() && alarms->rows().at(unread).at(readCnt).toInt() != 0)
            ++unread;
        QVERIFY(unread < alarms->recordCount());
        auto *grid = qobject_cast<QWidget *>(child->FindDllComponent(QStringLiteral("GridMain")));
        auto *view = grid ? grid->findChild<QTableView *>() : nullptr;
        // GridMain may be a widget that contains the table view or the table view itself; both are
        // handled.
        if (!view)
            view = qobject_cast<QTableView *>(grid);
        QVERIFY(view);
        // The record number serves as the view's row, which relies on the list showing records in
        // data set order. Selecting the row is all it takes to read the alarm.
        view->selectRow(unread);
        QVERIFY(!blinking(main, "BtnSY03080"));
        QVERIFY(blinking(main, "BtnSY03030"));

        main->LoadLib(QStringLiteral("SY03030"), 0, QString(), false, false, true);
        child = bench.ActiveChild();
        QVERIFY(child && child->PgmID() == u"SY03030");
        QTest::mouseClick(child->BtnETC1, Qt::LeftButton);
        QVERIFY(!blinking(main, "BtnSY03030"));
        // None of the three programs may have raised a message on the way.
        QVERIFY(bench.Messages.isEmpty());
    }
};

QTEST_MAIN(TestNoticeBlink)
#include "tst_noticeblink.moc"
