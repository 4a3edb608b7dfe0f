/*
 * Checks the working window on real widgets. Except for the corner test, which calls the static
 * region builder directly, the tests construct a fresh TFWorking on a local owner, so no state
 * passes between them. Progress reaches the window in two steps: requests change a TWorkingState,
 * then ApplyProgress shows that state on the strip, label and bar.
 */
#include "LiteLabel.h"
#include "LitePanel.h"
#include "LiteUtils.h"
#include "ProgressBar.h"
#include "UWorking.h"
#include "UWorkingState.h"

#include <QTest>

// The working window: its shape and place, its controls, and how it shows a
// transfer.
class TestWorking : public QObject
{
    Q_OBJECT

private slots:
    // Pixels count from 0, so a 305 by 117 window ends at column 304 and row 116. The rows allow a
    // very small cut: (0, 0) is out while its neighbours (1, 0) and (0, 1) are in.
    void roundedOutline_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("inside");
        QTest::newRow("top-left corner") << QPoint(0, 0) << false;
        QTest::newRow("top-right corner") << QPoint(304, 0) << false;
        QTest::newRow("bottom-left corner") << QPoint(0, 116) << false;
        QTest::newRow("bottom-right corner") << QPoint(304, 116) << false;
        QTest::newRow("beside the top-left corner") << QPoint(1, 0) << true;
        QTest::newRow("below the top-left corner") << QPoint(0, 1) << true;
        QTest::newRow("beside the bottom-right corner") << QPoint(303, 116) << true;
        QTest::newRow("middle of the left edge") << QPoint(0, 58) << true;
        QTest::newRow("middle") << QPoint(152, 58) << true;
        QTest::newRow("outside") << QPoint(305, 58) << false;
    }

    // The window is never shown here, so the mask must already be set once the constructor
    // returns.
    void roundedOutline()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, inside);
        // The owner is declared first so that it is destroyed last; otherwise it would delete its
        // child, which lives on the stack.
        QWidget owner;
        TFWorking working(&owner);
        QCOMPARE(working.mask().contains(pixel), inside);
    }

    void largerCornersCutMore()
    {
        // The 16s act as the full width and height of the corner ellipse, a radius of 8: the top
        // edge is already solid at x = 8, which a radius of 16 would still cut.
        const QRegion region = TFWorking::RoundRectRegion(QRect(0, 0, 40, 40), 16, 16);
        QVERIFY(!region.contains(QPoint(1, 1)));
        QVERIFY(!region.contains(QPoint(38, 38)));
        QVERIFY(region.contains(QPoint(8, 0)));
        QVERIFY(region.contains(QPoint(4, 4)));
        QVERIFY(region.contains(QPoint(20, 20)));
    }

    void toolWindowOfItsOwner()
    {
        QWidget owner;
        owner.setGeometry(100, 60, 1280, 680);
        TFWorking working(&owner);
        QCOMPARE(working.size(), QSize(305, 117));
        QVERIFY(working.isWindow());
        QCOMPARE(working.parentWidget(), &owner);
        QCOMPARE(working.windowType(), Qt::Tool);
        QVERIFY(working.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(working.windowTitle(), QStringLiteral("Working"));
        // Integer division drops the halves: 100 + 487 = 587 and 60 + 281 = 341.
        QCOMPARE(working.pos(), QPoint(100 + (1280 - 305) / 2, 60 + (680 - 117) / 2));
    }

    void controls()
    {
        QWidget owner;
        TFWorking working(&owner);
        working.show();
        QVERIFY(QTest::qWaitForWindowExposed(&working));

        QCOMPARE(working.PnlWorking->geometry(), working.rect());
        QCOMPARE(working.PnlWorking->BorderWidth(), 1);
        QCOMPARE(working.PnlWorking->ColorFrame(), LiteUtils::TColor(0x6964DD));
        QVERIFY(!working.PnlWorking->Glyph().isNull());
        QVERIFY(working.PnlWorking->GlyphStretch());

        QVERIFY(working.PnlProgress->isHidden());
        QVERIFY(working.PnlProgress->Transparent());
        QCOMPARE(working.PnlProgress->height(), 21);

        QCOMPARE(working.LblUpDownFile->width(), 120);
        QCOMPARE(working.LblUpDownFile->Alignment(), LiteUtils::taRightJustify);
        QCOMPARE(working.LblUpDownFile->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(working.LblUpDownFile->font().pixelSize(), 12);
        QCOMPARE(working.ProgressBar->size(), QSize(120, 15));
        QCOMPARE(working.ProgressBar->minimum(), 0);
        QCOMPARE(working.ProgressBar->maximum(), 100);
        QVERIFY(!working.ProgressBar->isTextVisible());
        QCOMPARE(working.ProgressBar->barColor(), QColor(0xDA, 0x6F, 0x29));
        // The label and the bar lie side by side inside the strip.
        QVERIFY(working.LblUpDownFile->geometry().right() < working.ProgressBar->geometry().left());
        QVERIFY(working.PnlProgress->rect().contains(working.ProgressBar->geometry()));
    }

    void transferStrip()
    {
        QWidget owner;
        TFWorking working(&owner);
        working.show();
        QVERIFY(QTest::qWaitForWindowExposed(&working));
        TWorkingState state;
        // Request 1 has to come first, because progress is ignored while the state holds no
        // window.
        state.Request(1, 0);
        state.Request(9, 35);
        working.ApplyProgress(state);
        QVERIFY(working.PnlProgress->isVisible());
        // bottom() is the last row inside the strip. With a height of 117 that is row 115, leaving
        // row 116 to the one-pixel border.
        QCOMPARE(working.PnlProgress->geometry().bottom(), working.PnlWorking->height() - 2);
        QCOMPARE(working.LblUpDownFile->Caption(), QStringLiteral("Upload File"));
        QCOMPARE(working.ProgressBar->value(), 35);

        // Completion hides only the strip; closing the window takes a separate request.
        state.Request(9, 100);
        working.ApplyProgress(state);
        QVERIFY(working.PnlProgress->isHidden());
        QVERIFY(working.isVisible());
    }
};

QTEST_MAIN(TestWorking)
#include "tst_working.moc"
