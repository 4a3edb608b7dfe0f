/*
 * Puts a test painter on a tab bar, renders the bar into an image and compares single pixels with
 * the colours the painter hands out. Painters live in a registry shared by the tests and keyed by
 * style number, so init() registers one before each test and cleanup() takes it out again.
 * TestPainter gives the surfaces distinct colours, FixedHeightStyle gives the bar a style whose
 * sizes must survive, and TabBarFixture joins bar, page and style. A test builds the fixture,
 * applies a painter by number, grabs the picture and probes points computed from tabRect().
 */
#include "TabPainter.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>

using namespace vrn;

namespace {

constexpr int TestStyle = 901;
constexpr int OtherStyle = 902;
// Also the height of the whole row: the bar is resized to its size hint, which is taken after
// FixedHeightStyle is set. The expected rows in emptyRowAroundTheRegionFrame_data() are computed
// from it.
constexpr int TabHeight = 26;

const QColor ActiveBody(0xF0, 0x10, 0x10);
const QColor OtherBody(0x10, 0xC0, 0x10);
const QColor Row(0x10, 0x10, 0xE0);
const QColor FrameLight(0xE0, 0xE0, 0x20);
const QColor FrameShadow(0xC0, 0x20, 0xC0);
const QColor RegionFrame(0x20, 0xD0, 0xD0);

// Every surface in a colour of its own, so a mix-up shows.
class TestPainter : public TabPainter
{
public:
    // The number is the key in the registry. A different otherBody lets a test tell two painters
    // apart by one pixel of an inactive tab.
    explicit TestPainter(int number = TestStyle, QColor otherBody = OtherBody)
        : m_number(number)
        , m_otherBody(otherBody)
    {
    }

    int styleNumber() const override { return m_number; }
    QString styleName() const override { return QStringLiteral("Test%1").arg(m_number); }
    QColor tabBodyColor(bool active) const override { return active ? ActiveBody : m_otherBody; }
    QColor pageColor() const override { return Qt::white; }
    QColor tabRowColor() const override { return Row; }
    TabFrameColors mainTabFrameColors() const override { return {FrameLight, FrameShadow}; }
    // For a region 26 high (rows 0 to 25) this leaves rows 3 to 22, with the row colour showing in
    // the three rows above and the three below.
    QRect tabsRegionFrameRect(const QRect &region) const override { return region.adjusted(0, 3, 0, -3); }
    QColor tabsRegionFrameColor() const override { return RegionFrame; }
    // Three default-constructed colours, which are invalid. The pixel checks compare delimiter
    // columns with the row and region frame colours instead.
    std::array<QColor, 3> tabsRowsDelimiterColors(bool, const QPalette &) const override { return {}; }

private:
    int m_number;
    QColor m_otherBody;
};

// Stands for a tab bar's own style, as the shell's tabbed area has one.
class FixedHeightStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        // The base style answers first, so a tab's width still follows its text; then the height
        // alone is replaced, and for tabs alone.
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab)
            result.setHeight(TabHeight);
        return result;
    }
};

// A bar of three tabs on a page, narrower than the row.
struct TabBarFixture
{
    TabBarFixture()
    {
        // A child of the page, which deletes it; the raw pointer stays valid as long as the
        // fixture lives.
        bar = new QTabBar(&page);
        ownStyle = new FixedHeightStyle;
        // QWidget::setStyle() does not take ownership, so the page is made the owner.
        ownStyle->setParent(&page);
        bar->setStyle(ownStyle);
        // Keeps the tabs at their hinted width. Stretched tabs would fill the 500 pixels and leave
        // no empty row to probe.
        bar->setExpanding(false);
        // Set to the value that unknownStyleLeavesTheBarAlone() later expects to find unchanged.
        bar->setDrawBase(false);
        for (const char *text : {"One", "Two", "Three"})
            bar->addTab(QString::fromLatin1(text));
        // Has to follow setStyle() and addTab(), since the hint depends on both.
        bar->resize(500, bar->sizeHint().height());
        page.resize(500, 200);
    }

    // grab() renders the bar without showing the page. Widget coordinates equal image pixels only
    // at a device pixel ratio of 1, which the probes rely on.
    QImage picture() const { return bar->grab().toImage(); }
    QColor at(const QImage &image, QPoint point) const { return image.pixelColor(point); }
    // A point of the tab's body clear of its frame and label.
    QPoint body(int index) const { return bar->tabRect(index).topLeft() + QPoint(3, 3); }

    QWidget page;
    QTabBar *bar = nullptr;
    // Becomes null when the style is deleted, so a test can see whether applying a painter
    // destroyed it.
    QPointer<QStyle> ownStyle;
};

} // namespace

class TestTabPainter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before each data row too, so a painter replaced or removed by one
        // run is back for the next.
        registerTabPainter(std::make_unique<TestPainter>());
    }

    void cleanup()
    {
        unregisterTabPainter(TestStyle);
        // Most tests register nothing under this number, so removing an absent painter has to be
        // harmless.
        unregisterTabPainter(OtherStyle);
    }

    void registryFindsPaintersByNumber()
    {
        QVERIFY(tabPainter(TestStyle));
        QCOMPARE(tabPainter(TestStyle)->styleName(), QStringLiteral("Test901"));
        QVERIFY(!tabPainter(OtherStyle));

        registerTabPainter(std::make_unique<TestPainter>(OtherStyle));
        QCOMPARE(tabPainter(OtherStyle)->styleNumber(), OtherStyle);
        QCOMPARE(tabPainter(TestStyle)->styleNumber(), TestStyle);

        // Registering a number a second time replaces its painter: the inactive body turns from
        // OtherBody to black.
        registerTabPainter(std::make_unique<TestPainter>(TestStyle, Qt::black));
        QCOMPARE(tabPainter(TestStyle)->tabBodyColor(false), QColor(Qt::black));

        unregisterTabPainter(TestStyle);
        QVERIFY(!tabPainter(TestStyle));
        QVERIFY(tabPainter(OtherStyle));
        // Neither removing an absent number nor registering null may disturb the painter still
        // held under OtherStyle.
        unregisterTabPainter(TestStyle);
        registerTabPainter(nullptr);
        QVERIFY(tabPainter(OtherStyle));
    }

    // A number without a painter makes applyTabPainter() return false before it has changed
    // anything on the bar, neither its style nor its base line setting.
    void unknownStyleLeavesTheBarAlone()
    {
        TabBarFixture fixture;
        QVERIFY(!applyTabPainter(fixture.bar, OtherStyle));
        QCOMPARE(fixture.bar->style(), fixture.ownStyle.data());
        QVERIFY(!fixture.bar->drawBase());
    }

    // Tab 0 is the active one here, as QTabBar makes the first tab added the current one.
    void tabsTakeThePaintersColours()
    {
        TabBarFixture fixture;
        QVERIFY(applyTabPainter(fixture.bar, TestStyle));
        // The bar's own style still decides the sizes.
        QCOMPARE(fixture.bar->tabRect(0).height(), TabHeight);
        // Applying a painter must leave the earlier style alive, as it is still asked for sizes.
        QVERIFY(fixture.ownStyle);

        const QImage image = fixture.picture();
        QCOMPARE(fixture.at(image, fixture.body(0)), ActiveBody);
        QCOMPARE(fixture.at(image, fixture.body(1)), OtherBody);
        QCOMPARE(fixture.at(image, fixture.body(2)), OtherBody);

        const QRect active = fixture.bar->tabRect(0);
        const int middle = active.center().y();
        // The left and top edges take the first colour of TabFrameColors, the right edge the
        // second.
        QCOMPARE(fixture.at(image, QPoint(active.left(), middle)), FrameLight);
        QCOMPARE(fixture.at(image, QPoint(active.center().x(), active.top())), FrameLight);
        QCOMPARE(fixture.at(image, QPoint(active.right(), middle)), FrameShadow);
        // Open towards the page.
        QCOMPARE(fixture.at(image, QPoint(active.left() + 3, active.bottom())), ActiveBody);

        // An inactive tab leaves its last column to the row beneath as a
        // delimiter.
        const QRect second = fixture.bar->tabRect(1);
        QCOMPARE(fixture.at(image, QPoint(second.right() - 1, middle)), OtherBody);
        // The same column gives two colours: at mid-height it lies within the region frame, at the
        // tab's top above it, where the plain row shows.
        QCOMPARE(fixture.at(image, QPoint(second.right(), middle)), RegionFrame);
        QCOMPARE(fixture.at(image, QPoint(second.right(), second.top())), Row);
    }

    void emptyRowAroundTheRegionFrame_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<QColor>("color");

        QTest::newRow("top") << 0 << Row;
        QTest::newRow("above the frame") << 2 << Row;
        QTest::newRow("frame begins") << 3 << RegionFrame;
        QTest::newRow("middle") << TabHeight / 2 << RegionFrame;
        // The last row of the frame: 26 - 4 = 22, the bottom row 25 less the 3 taken off. One row
        // further down the row colour is back.
        QTest::newRow("frame ends") << TabHeight - 4 << RegionFrame;
        QTest::newRow("below the frame") << TabHeight - 3 << Row;
        QTest::newRow("bottom") << TabHeight - 1 << Row;
    }

    void emptyRowAroundTheRegionFrame()
    {
        QFETCH(int, y);
        QFETCH(QColor, color);

        TabBarFixture fixture;
        QVERIFY(applyTabPainter(fixture.bar, TestStyle));
        QCOMPARE(fixture.bar->height(), TabHeight);
        const int x = fixture.bar->tabRect(2).right() + 20;
        // Makes sure the probe lies within the bar; outside the image pixelColor() would return an
        // invalid colour.
        QVERIFY(x < fixture.bar->width());
        QCOMPARE(fixture.at(fixture.picture(), QPoint(x, y)), color);
    }

    void anotherCurrentTabSwapsTheColours()
    {
        TabBarFixture fixture;
        QVERIFY(applyTabPainter(fixture.bar, TestStyle));
        // Changed after applying, so the colours have to be chosen when the bar paints, not when
        // the painter is applied.
        fixture.bar->setCurrentIndex(2);

        const QImage image = fixture.picture();
        QCOMPARE(fixture.at(image, fixture.body(0)), OtherBody);
        QCOMPARE(fixture.at(image, fixture.body(1)), OtherBody);
        QCOMPARE(fixture.at(image, fixture.body(2)), ActiveBody);
        const QRect active = fixture.bar->tabRect(2);
        QCOMPARE(fixture.at(image, QPoint(active.left(), active.center().y())), FrameLight);
        // No delimiter of its own right before the main tab's frame.
        const QRect second = fixture.bar->tabRect(1);
        QCOMPARE(fixture.at(image, QPoint(second.right(), second.center().y())), OtherBody);
    }

    void applyingAgainSwitchesThePainter()
    {
        TabBarFixture fixture;
        registerTabPainter(std::make_unique<TestPainter>(OtherStyle, Qt::black));
        QVERIFY(applyTabPainter(fixture.bar, TestStyle));
        QStyle *const style = fixture.bar->style();
        QVERIFY(applyTabPainter(fixture.bar, OtherStyle));
        // The style installed by the first call is kept and merely given another painter. A new
        // one per call would stack styles on the bar.
        QCOMPARE(fixture.bar->style(), style);
        QCOMPARE(fixture.at(fixture.picture(), fixture.body(1)), QColor(Qt::black));
    }

    void withoutItsPainterTheBarPaintsWithItsBaseStyle()
    {
        TabBarFixture fixture;
        QVERIFY(applyTabPainter(fixture.bar, TestStyle));
        // Removed while the bar still refers to it. Painting must cope with a number that no
        // longer finds a painter, while sizes keep coming from the bar's own style.
        unregisterTabPainter(TestStyle);

        const QImage image = fixture.picture();
        QVERIFY(fixture.at(image, fixture.body(0)) != ActiveBody);
        QVERIFY(fixture.at(image, fixture.body(1)) != OtherBody);
        QCOMPARE(fixture.bar->tabRect(0).height(), TabHeight);
    }

    // A bar without a style of its own reports the application's. QProxyStyle takes ownership of a
    // base style handed to it, so using the shared one as base would reparent it and let it die
    // with the bar. Parent and proxy are therefore compared with their state before.
    void theApplicationStyleIsNotTaken()
    {
        QStyle *const application = QApplication::style();
        QObject *const owner = application->parent();
        {
            QTabBar bar;
            bar.addTab(QStringLiteral("One"));
            bar.addTab(QStringLiteral("Two"));
            bar.resize(300, bar.sizeHint().height());
            QVERIFY(applyTabPainter(&bar, TestStyle));
            QVERIFY(bar.style() != application);
            QCOMPARE(bar.grab().toImage().pixelColor(bar.tabRect(1).topLeft() + QPoint(3, 3)), OtherBody);
            QCOMPARE(application->proxy(), application);
            QCOMPARE(application->parent(), owner);
        }
        // Checked after the inner block, when the bar is gone: its destruction must not have taken
        // the application style along.
        QCOMPARE(QApplication::style(), application);
    }
};

QTEST_MAIN(TestTabPainter)
#include "tst_tabpainter.moc"
