/*
 * Waits until the notice check has found news of three kinds, has the main window handle its
 * notice message again and pictures the popup that results, over the window and alone. It then
 * pictures the status bar twice, a change of the message button's colour apart. The waits run in
 * short steps that keep events going, which the check and the blinking depend on.
 */
#include "ShotSession.h"

#include "Exception.h"
#include "LiteButton.h"
#include "LitePanel.h"
#include "UMain.h"
#include "UNoticeDisplay.h"
#include "UPopup.h"
#include "UShellMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTest>

void TShotSession::RenderNoticePopup()
{
    TFMain *main = FMain.get();
    auto *display = main->findChild<TNoticeDisplay *>();
    if (!display)
        throw vrn::Exception(QStringLiteral("the main window has no notice display"));
    // The first check after the sign-in finds every unread notice new.
    const QDeadlineTimer checked(10000);
    // Counts the kinds with news, not the notices: counts of 2, 0 and 5 give 2. The lock is held
    // for the counting only, so it is free between two looks.
    const auto kindsWithNews = [main] {
        QMutexLocker locker(&main->FChkLock);
        int kinds = 0;
        for (int news : main->FChkNewTrdCnt)
            kinds += news > 0 ? 1 : 0;
        return kinds;
    };
    while (kindsWithNews() < 3 && !checked.hasExpired())
        QTest::qWait(20);
    // Asked afresh, because the loop also ends when the 10 seconds are up; news that came in at
    // the last moment still counts.
    if (kindsWithNews() < 3)
        throw vrn::Exception(QStringLiteral("the first notice check found no news of every kind"));
    main->activateWindow();
    Settle();
    // The handler again, as the thread's message runs it.
    vrn::sendMessage(main->Handle(), ShellMessage::Notice, 0, 0);
    Settle();
    TFPopup *popup = display->Popup();
    if (!popup)
        throw vrn::Exception(QStringLiteral("the notice popup did not open"));
    popup->repaint();
    SaveWithPopups(main, {popup}, QStringLiteral("notice-popup"));
    Save(popup, QStringLiteral("notice-popup-alone"));

    // The quick buttons of kinds with unread notices blink: both phases.
    auto *messages = main->findChild<TLiteButton *>(QStringLiteral("BtnSY03070"));
    if (!messages || !messages->Blink())
        throw vrn::Exception(QStringLiteral("the message button does not blink"));
    for (const char *phase : {"statusbar-blink-1", "statusbar-blink-2"}) {
        // The colour is noted anew for each picture, and the wait of up to 3 seconds ends as soon
        // as it differs, so the second picture shows the phase after the first.
        const LiteUtils::TColor before = messages->FontColor();
        const QDeadlineTimer turned(3000);
        while (messages->FontColor() == before && !turned.hasExpired())
            QTest::qWait(20);
        main->PnlStatusBar->repaint();
        Save(main->PnlStatusBar, QLatin1String(phase));
    }
    main->activateWindow();
    Settle();
}
