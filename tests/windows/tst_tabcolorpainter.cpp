/*
 * Checks the tab painter registered as style 50 by rendering real QTabBar widgets to images and
 * comparing single pixels with exact colours. Qt Test calls init() and cleanup() around each test
 * function and data row, so the painter is registered before a test body applies it to a bar and
 * removed afterwards. The tests cover the registration itself, the empty part of the row, the
 * active tab's frame and fill, and the repaint after a change of tab.
 */
#include "UTabColorPainter.h"

#include <QImage>
#include <QPalette>
#include <QTabBar>
#include <QTest>

namespace {

const QColor White(0xFF, 0xFF, 0xFF);
const QColor LightGrey(0xF7, 0xF7, 0xF7);
const QColor FrameGrey(0xD8, 0xD8, 0xD8);

QColor pixel(QTabBar &bar, QPoint point)
{
    // Renders the bar anew on each call, so a pixel read after setCurrentIndex() shows the new
    // state.
    return bar.grab().toImage().pixelColor(point);
}

// A point of the tab's body clear of its frame and label.
QPoint body(const QTabBar &bar, int index)
{
    return bar.tabRect(index).topLeft() + QPoint(3, 3);
}

} // namespace

class TestTabColorPainter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        RegisterTabColorPainter();
    }

    void cleanup()
    {
        UnregisterTabColorPainter();
    }

    void registeredAsStyle50()
    {
        const vrn::TabPainter *painter = vrn::tabPainter(50);
        QVERIFY(painter);
        QCOMPARE(painter->styleNumber(), 50);
        QCOMPARE(painter->styleName(), QStringLiteral("UltraFlatColorTab"));
        // Registering again at a second start-up keeps one painter.
        RegisterTabColorPainter();
        // One call must be enough although init() and the line above both registered. cleanup()
        // then unregisters once more, with the painter already gone.
        UnregisterTabColorPainter();
        QVERIFY(!vrn::tabPainter(50));
    }

    // The row beside the last tab: the region's frame colour, and the row's
    // own light grey in the two pixels above and below it.
    void emptyPartOfTheRow()
    {
        QWidget page;
        QTabBar bar(&page);
        // Without this the tabs could stretch over the whole width and leave no empty row to
        // sample.
        bar.setExpanding(false);
        for (const char *text : {"One", "Two"})
            bar.addTab(QString::fromLatin1(text));
        bar.resize(500, bar.sizeHint().height());
        QVERIFY(vrn::applyTabPainter(&bar, TcxUltraFlatColorPainter::StyleNumber));
        const QImage image = bar.grab().toImage();
        const int x = bar.tabRect(1).right() + 40;
        // Wide labels or fonts could push the sample point off the bar; this fails with the x
        // value instead of a misleading colour.
        QVERIFY2(x < bar.width() - 1, qPrintable(QString::number(x)));
        // For a height of 24, bottom is 23: rows 0, 1, 22 and 23 must be light grey, and rows 2,
        // 12 and 21 the frame colour.
        const int bottom = bar.height() - 1;
        for (int y : {0, 1, bottom - 1, bottom})
            QCOMPARE(image.pixelColor(QPoint(x, y)), LightGrey);
        for (int y : {2, bar.height() / 2, bottom - 2})
            QCOMPARE(image.pixelColor(QPoint(x, y)), FrameGrey);
    }

    void activeTabIsWhiteTheOthersLightGrey_data()
    {
        QTest::addColumn<int>("current");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }

    void activeTabIsWhiteTheOthersLightGrey()
    {
        QFETCH(int, current);

        QWidget page;
        QTabBar bar(&page);
        for (const char *text : {"시작 화면", "매출 조회", "재고 현황"})
            bar.addTab(QString::fromUtf8(text));
        bar.resize(600, bar.sizeHint().height());
        QVERIFY(vrn::applyTabPainter(&bar, TcxUltraFlatColorPainter::StyleNumber));
        bar.setCurrentIndex(current);

        const QImage image = bar.grab().toImage();
        for (int i = 0; i < bar.count(); ++i)
            QCOMPARE(image.pixelColor(body(bar, i)), i == current ? White : LightGrey);
        // QRect's right() and bottom() are the last pixels inside the tab, so these points lie on
        // its own edges. The frame runs along the left, top and right; the bottom edge stays
        // white, leaving the active tab open below.
        const QRect active = bar.tabRect(current);
        const int middle = active.center().y();
        QCOMPARE(image.pixelColor(QPoint(active.left(), middle)), FrameGrey);
        QCOMPARE(image.pixelColor(QPoint(active.center().x(), active.top())), FrameGrey);
        QCOMPARE(image.pixelColor(QPoint(active.right(), middle)), FrameGrey);
        QCOMPARE(image.pixelColor(QPoint(active.left() + 3, active.bottom())), White);
    }

    void activatingAnotherTabSwapsTheColours()
    {
        QWidget page;
        QTabBar bar(&page);
        for (const char *text : {"One", "Two", "Three"})
            bar.addTab(QString::fromLatin1(text));
        bar.resize(400, bar.sizeHint().height());
        QVERIFY(vrn::applyTabPainter(&bar, TcxUltraFlatColorPainter::StyleNumber));
        QCOMPARE(pixel(bar, body(bar, 0)), White);
        QCOMPARE(pixel(bar, body(bar, 2)), LightGrey);

        bar.setCurrentIndex(2);
        QCOMPARE(pixel(bar, body(bar, 0)), LightGrey);
        QCOMPARE(pixel(bar, body(bar, 2)), White);
        // The frame has to move with the selection: the left edge of tab 2 gains it, and that of
        // tab 0 falls back to light grey.
        QCOMPARE(pixel(bar, QPoint(bar.tabRect(2).left(), bar.tabRect(2).center().y())), FrameGrey);
        QCOMPARE(pixel(bar, QPoint(bar.tabRect(0).left(), bar.tabRect(0).center().y())), LightGrey);
    }
};

QTEST_MAIN(TestTabColorPainter)
#include "tst_tabcolorpainter.moc"
