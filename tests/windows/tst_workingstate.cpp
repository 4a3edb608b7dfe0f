/*
 * Feeds sequences of requests to a fresh TWorkingState and checks the state they leave: the
 * window's presence, the progress strip with its caption and position, and whether the last
 * request asks for messages to be processed. The table in requests_data() writes each sequence as
 * text, which requests() splits and replays in order. Cancel has its own test, since its outcome
 * has to be checked between requests and not just at the end.
 */
#include "UShellMessages.h"
#include "UWorkingState.h"

#include <QTest>

// Lets the enum serve as a QTest column type and be read back by QFETCH.
Q_DECLARE_METATYPE(TWorkingState::TPresence)

// The state that the working window requests (message 0x418) drive, request
// by request, as the main window applies it.
class TestWorkingState : public QObject
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        // "1,8:40" means request 1 with lParam 0, then request 8 with lParam 40.
        QTest::addColumn<QString>("requests"); // wParam or wParam:lParam, comma separated
        QTest::addColumn<TWorkingState::TPresence>("presence");
        QTest::addColumn<bool>("stripVisible");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");
        // In these rows it is true when the last request took effect and left the window shown,
        // and false after hiding, destroying or an ignored request.
        QTest::addColumn<bool>("processMessages"); // asked by the last request

        using S = TWorkingState;
        QTest::newRow("no request") << "" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("1 creates and shows") << "1" << S::wpShown << false << "" << 0 << true;
        QTest::newRow("1 on a shown window shows it again") << "1,1" << S::wpShown << false << "" << 0 << true;
        QTest::newRow("2 hides") << "1,2" << S::wpHidden << false << "" << 0 << false;
        QTest::newRow("3 shows again") << "1,2,3" << S::wpShown << false << "" << 0 << true;
        QTest::newRow("1 on a hidden window shows it") << "1,2,1" << S::wpShown << false << "" << 0 << true;
        QTest::newRow("2 without a window") << "2" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("3 without a window") << "3" << S::wpAbsent << false << "" << 0 << false;
        // Progress 8 and 9 never create the window: without an earlier 1 they leave caption and
        // position untouched. Request 10 below differs in this.
        QTest::newRow("8 before any 1") << "8:50" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("9 before any 1") << "9:50" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("8 download progress") << "1,8:40" << S::wpShown << true << "Download File" << 40 << true;
        QTest::newRow("9 upload progress") << "1,9:5" << S::wpShown << true << "Upload File" << 5 << true;
        QTest::newRow("progress 0 shows the strip") << "1,8:0" << S::wpShown << true << "Download File" << 0
                                                    << true;
        QTest::newRow("100 hides the strip, not the window")
            << "1,8:40,8:100" << S::wpShown << false << "Download File" << 100 << true;
        // Positions are clamped to 0..100: 150 becomes 100 and hides the strip, while -5 in the
        // next row becomes 0 and keeps it visible.
        QTest::newRow("beyond 100 counts as done") << "1,9:150" << S::wpShown << false << "Upload File" << 100
                                                   << true;
        QTest::newRow("below 0 stays at the start") << "1,8:-5" << S::wpShown << true << "Download File" << 0
                                                    << true;
        QTest::newRow("progress shows a hidden window") << "1,2,9:30" << S::wpShown << true << "Upload File" << 30
                                                        << true;
        QTest::newRow("1 keeps the strip of a shown window")
            << "1,8:30,1" << S::wpShown << true << "Download File" << 30 << true;
        // Destroying also resets caption and position, so a later 1 does not bring back the old
        // strip.
        QTest::newRow("0 destroys") << "1,8:30,0" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("0 after a modal hid it, then 3") << "1,2,0,3" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("other values destroy too") << "1,4" << S::wpAbsent << false << "" << 0 << false;
        // 4294967295 is the largest unsigned 32-bit value; it must count as just another unknown
        // request.
        QTest::newRow("a large value destroys") << "1,4294967295" << S::wpAbsent << false << "" << 0 << false;
        QTest::newRow("1 after 0 starts afresh") << "1,8:30,0,1" << S::wpShown << false << "" << 0 << true;
        QTest::newRow("10 makes the window for local work") << "10:30" << S::wpShown << true << "Working" << 30
                                                            << true;
        // Who made the window decides its fate at 100: one created by request 10 goes with the
        // work, one shown by request 1 stays. A 1 sent during the work also makes it stay.
        QTest::newRow("the work's end removes the window it made") << "10:30,10:100" << S::wpAbsent << false << ""
                                                                   << 0 << false;
        QTest::newRow("the work's end leaves a window shown before")
            << "1,10:30,10:100" << S::wpShown << false << "Working" << 100 << true;
        QTest::newRow("1 during the work keeps the window after it")
            << "10:30,1,10:100" << S::wpShown << false << "Working" << 100 << true;
        // The end of the work updates strip and position but must not bring a hidden window back.
        QTest::newRow("the work's end under a modal window") << "1,10:30,2,10:100" << S::wpHidden << false
                                                             << "Working" << 100 << false;
        // With no work running, 10:100 is ignored: the caption stays empty and the position 0,
        // unlike the rows above.
        QTest::newRow("an end without work") << "1,10:100" << S::wpShown << false << "" << 0 << false;
    }

    void requests()
    {
        QFETCH(QString, requests);
        QFETCH(TWorkingState::TPresence, presence);
        QFETCH(bool, stripVisible);
        QFETCH(QString, caption);
        QFETCH(int, position);
        QFETCH(bool, processMessages);

        TWorkingState state;
        bool processed = false;
        // Skipping empty parts makes "" mean no request at all, so processed keeps its initial
        // false.
        for (const QString &request : requests.split(u',', Qt::SkipEmptyParts)) {
            const QStringList parts = request.split(u':');
            // Overwritten on each pass, so the comparison below sees the answer to the last
            // request. A missing lParam counts as 0.
            processed = state.Request(parts.at(0).toULongLong(), parts.size() > 1 ? parts.at(1).toLongLong() : 0);
        }
        QCOMPARE(state.Presence(), presence);
        QCOMPARE(state.ProgressVisible(), stripVisible);
        QCOMPARE(state.ProgressCaption(), caption);
        QCOMPARE(state.ProgressPosition(), position);
        QCOMPARE(processed, processMessages);
    }

    void cancelBelongsToTheRunningWork()
    {
        TWorkingState state;
        // Asking to cancel with no work running must leave no mark that a later piece of work
        // could pick up.
        state.AskCancel();
        QVERIFY(!state.CancelAsked());
        state.Request(WorkingRequest::Show, 0);
        // Download progress shows the strip but offers no Cancel, so asking again is ignored.
        state.Request(WorkingRequest::DownloadProgress, 40);
        QVERIFY(!state.CancelVisible());
        state.AskCancel();
        QVERIFY(!state.CancelAsked());

        // Position 0 is enough to begin work, even in a window already showing a download.
        state.Request(WorkingRequest::WorkProgress, 0);
        QVERIFY(state.CancelVisible());
        state.AskCancel();
        // Further progress must keep the pending Cancel, so that the running work can still notice
        // it; reaching 100 clears it.
        state.Request(WorkingRequest::WorkProgress, 60);
        QVERIFY(state.CancelAsked());
        state.Request(WorkingRequest::WorkProgress, 100);
        QVERIFY(!state.CancelVisible());
        QVERIFY(!state.CancelAsked());
        // The next work starts without the last one's Cancel.
        state.Request(WorkingRequest::WorkProgress, 0);
        QVERIFY(!state.CancelAsked());
    }
};

// The state is tested without any widget, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestWorkingState)
#include "tst_workingstate.moc"
