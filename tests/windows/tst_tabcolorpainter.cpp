/*
 * Tests the tab painter registered under style number 50 in two ways: by asking it directly for
 * colours and rectangles, and by painting a QTabBar and reading pixels from the grabbed image. The
 * painter is registered before a test and removed after it, so applyTabPainter() can find it by
 * its number and no registration is carried over. The colour queries use a painter object of their
 * own and need no registration. Pixels are compared exactly, at points chosen on the frame or
 * clear of frame and label.
 */
#include "UTabColorPainter.h"

#include <QImage>
#include <QPalette>
#include <QTabBar>
#include <QTest>

namespace {

const QColor White(0xFF, 0xFF, 0xFF);
// Only 8 steps per channel away from White (0xF7 against 0xFF), so the pixel checks leave no room
// for tolerance.
const QColor LightGrey(0xF7, 0xF7, 0xF7);
const QColor FrameGrey(0xD8, 0xD8, 0xD8);

QColor pixel(QTabBar &bar, QPoint point)
{
    // Paints the bar afresh on each call, so the result reflects a tab change made just before.
    // The bar need not be shown.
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
        // Qt Test calls this before each test function and, for data-driven ones, before each data
        // row.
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
        // One call must undo both registrations. cleanup() then calls it again with nothing
        // registered, so that has to be harmless too.
        UnregisterTabColorPainter();
        QVERIFY(!vrn::tabPainter(50));
    }

    void colourQueries_data()
    {
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");

        const TcxUltraFlatColorPainter painter;
        QTest::newRow("active tab body") << painter.tabBodyColor(true) << White;
        QTest::newRow("other tab body") << painter.tabBodyColor(false) << LightGrey;
        QTest::newRow("page behind the active tab") << painter.pageColor() << White;
        QTest::newRow("empty part of the tab row") << painter.tabRowColor() << LightGrey;
        QTest::newRow("main tab frame, light") << painter.mainTabFrameColors().light << FrameGrey;
        QTest::newRow("main tab frame, shadow") << painter.mainTabFrameColors().shadow << FrameGrey;
        QTest::newRow("tabs region frame") << painter.tabsRegionFrameColor() << FrameGrey;
    }

    void colourQueries()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        QCOMPARE(actual, expected);
    }

    void tabsRegionFrameLosesTwoPixelsTopAndBottom()
    {
        const TcxUltraFlatColorPainter painter;
        // The top moves from 10 to 12 and the height shrinks from 26 to 22, two pixels at either
        // end; left edge and width stay.
        QCOMPARE(painter.tabsRegionFrameRect(QRect(5, 10, 300, 26)), QRect(5, 12, 300, 22));
    }

    void rowsDelimiterColours_data()
    {
        QTest::addColumn<bool>("mainTabRow");
        QTest::addColumn<QColor>("buttonFace");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<QColor>("third");

        // Differs from the painter's own greys, so a line taken from the palette's button colour
        // can be told from a fixed one.
        const QColor face(0xEC, 0xE9, 0xD8);
        // Two of the three lines have the button colour. The frame grey is the third line in the
        // main tab's row and the second in other rows.
        QTest::newRow("row of the main tab") << true << face << face << face << FrameGrey;
        QTest::newRow("other row") << false << face << face << FrameGrey << face;
    }

    void rowsDelimiterColours()
    {
        QFETCH(bool, mainTabRow);
        QFETCH(QColor, buttonFace);
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(QColor, third);

        QPalette palette;
        palette.setColor(QPalette::Button, buttonFace);
        const std::array<QColor, 3> lines =
            TcxUltraFlatColorPainter().tabsRowsDelimiterColors(mainTabRow, palette);
        QCOMPARE(lines[0], first);
        QCOMPARE(lines[1], second);
        QCOMPARE(lines[2], third);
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
        // The height is taken after the tabs are added, as the size hint depends on them.
        bar.resize(600, bar.sizeHint().height());
        // Works only because init() has registered the painter; the lookup goes by number.
        QVERIFY(vrn::applyTabPainter(&bar, TcxUltraFlatColorPainter::StyleNumber));
        bar.setCurrentIndex(current);

        const QImage image = bar.grab().toImage();
        for (int i = 0; i < bar.count(); ++i)
            QCOMPARE(image.pixelColor(body(bar, i)), i == current ? White : LightGrey);
        const QRect active = bar.tabRect(current);
        const int middle = active.center().y();
        // The active tab is framed on the left, top and right. QRect::right() and bottom() are the
        // last pixels inside the rectangle, so these points still lie on the tab.
        QCOMPARE(image.pixelColor(QPoint(active.left(), middle)), FrameGrey);
        QCOMPARE(image.pixelColor(QPoint(active.center().x(), active.top())), FrameGrey);
        QCOMPARE(image.pixelColor(QPoint(active.right(), middle)), FrameGrey);
        // No frame at the bottom: the white body runs on into the white page. Three pixels to the
        // right keeps the point clear of the left frame.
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
        QCOMPARE(pixel(bar, QPoint(bar.tabRect(2).left(), bar.tabRect(2).center().y())), FrameGrey);
        // The tab that was active has lost its frame as well: its left edge now has the plain body
        // colour.
        QCOMPARE(pixel(bar, QPoint(bar.tabRect(0).left(), bar.tabRect(0).center().y())), LightGrey);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestTabColorPainter)
#include "tst_tabcolorpainter.moc"
