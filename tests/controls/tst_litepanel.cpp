/*
 * Checks how TLitePanel arranges its children, keeps their order and paints itself. The layout
 * arithmetic is tested twice: as tables of rectangles passed to the static FlowLayout, AlignLayout
 * and AlignFitSize, and on real panels whose children are moved, hidden, reparented or deleted.
 * The small helpers at the top build the items for those tables. On real panels the tests read
 * positions right after a change, so they also require that the panel lays out at once rather than
 * on a later event. Painting is checked by grabbing the panel and reading pixels.
 */
#include "LitePanel.h"

#include "PixelTestSupport.h"

#include "Exception.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QTest>

using namespace LiteUtils;

// The data tables carry these types in QVariants, and lists of TAlignItem build on the last one.
Q_DECLARE_METATYPE(LiteUtils::TRect)
Q_DECLARE_METATYPE(TLitePanel::TFlowStyle)
Q_DECLARE_METATYPE(TLitePanel::TAlignItem)

namespace {

// Builds the rows where every child has the same size and only the order of placing matters.
QList<QSize> sizes(int count, QSize size)
{
    return QList<QSize>(count, size);
}

// A panel with three children A, B and C of 40 x 20.
struct ThreeChildren
{
    // Owns the three children through Qt's parent link, so they go when the fixture does. A test
    // may delete one earlier, but must not touch its pointer after that.
    TLitePanel panel;
    QWidget *a;
    QWidget *b;
    QWidget *c;

    ThreeChildren()
    {
        panel.resize(100, 50);
        // Creation order sets the order in the panel's control list, which the flow follows.
        a = new QWidget(&panel);
        b = new QWidget(&panel);
        c = new QWidget(&panel);
        for (QWidget *w : {a, b, c})
            w->resize(40, 20);
        // Children resized or hidden before the panel shows report it only
        // when shown, as on screen.
        panel.show();
    }
    // Turns a list of indexes into widgets, with 0, 1 and 2 standing for a, b and c. The result
    // can be compared directly with ControlList().
    QList<QWidget *> abc(std::initializer_list<int> order) const
    {
        const QWidget *all[] = {a, b, c};
        QList<QWidget *> result;
        for (const int i : order)
            result.append(const_cast<QWidget *>(all[i]));
        return result;
    }
};

// Leaves the anchor fields and Positioned at their defaults; the one row that needs children
// without a position clears that flag itself.
TLitePanel::TAlignItem aligned(const QRect &bounds, TAlign align, const QMargins &margins = {})
{
    TLitePanel::TAlignItem item;
    item.Bounds = bounds;
    item.Align = align;
    item.Margins = margins;
    return item;
}

// A child with alNone at bounds, anchored when it stood at anchorBounds in a
// client area of anchorClient.
TLitePanel::TAlignItem anchored(const QRect &bounds, TAnchors anchors, const QRect &anchorBounds,
                                QSize anchorClient)
{
    TLitePanel::TAlignItem item;
    item.Bounds = bounds;
    item.Anchors = anchors;
    item.AnchorBounds = anchorBounds;
    item.AnchorClient = anchorClient;
    return item;
}

// Takes the item by value, so the same item can serve visible in one row and hidden in another.
TLitePanel::TAlignItem hidden(TLitePanel::TAlignItem item)
{
    item.Visible = false;
    return item;
}

// An unaligned child that still stands where it was anchored. The client size of 200 x 100 matches
// the layout rectangle that most of the AlignFitSize rows use.
TLitePanel::TAlignItem loose(const QRect &bounds, TAnchors anchors = DefaultAnchors, const QMargins &margins = {})
{
    TLitePanel::TAlignItem item = anchored(bounds, anchors, bounds, QSize(200, 100));
    item.Margins = margins;
    return item;
}

} // namespace

// The class is declared in a .cpp file, so the .moc include at the end has to stay: it supplies
// the meta-object through which the slots are found.
class tst_LitePanel : public QObject
{
    Q_OBJECT

private slots:
    void flowLayout_data();
    void flowLayout();
    void flowPlacesChildren();
    void flowFollowsOrderAndVisibility();
    void flowClientAdjustment();
    void autoSizeWrapsWithinNewWidth();
    void alignedChildren();
    void alignLayout_data();
    void alignLayout();
    void alignFitSize_data();
    void alignFitSize();
    void alignedChildrenStackByPosition();
    void childrenWithoutPositionStackInOrder();
    void anchoredChildrenFollowResize();
    void anchorsTakenBeforeHiddenResize();
    void autoSizeWithoutFlow();
    void windowsStayOutOfLayout_data();
    void windowsStayOutOfLayout();

    void controlListFollowsChildren();
    void setControlIndex_data();
    void setControlIndex();
    void setControlIndexNegative();

    void defaults();
    void setters();

    void paintsFillAndFrame();
    void transparentShowsParent();
    void hiddenCaptionKeepsGlyph();
    void panelGlyphTopRow();
};

// A row or column ends as soon as the next child would reach the far edge, even if it would just
// fit. Style names give the direction within a line first and the direction of the lines second.
void tst_LitePanel::flowLayout_data()
{
    QTest::addColumn<TRect>("layout");
    QTest::addColumn<TLitePanel::TFlowStyle>("style");
    QTest::addColumn<bool>("autoWrap");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<QPoint>>("positions");

    const TRect l{0, 0, 100, 50};
    const QList<QSize> three = sizes(3, {40, 20});
    const QList<QSize> twoWide = sizes(2, {50, 20});

    // The third child would span 80 to 120 and pass the edge at 100, so it starts a new row at y =
    // 20.
    QTest::newRow("LR-TB three") << l << TLitePanel::fsLeftRightTopBottom << true << three
                                 << QList<QPoint>{{0, 0}, {40, 0}, {0, 20}};
    // 50 + 50 reaches 100 exactly, and that already wraps.
    QTest::newRow("LR-TB never fills a row exactly") << l << TLitePanel::fsLeftRightTopBottom << true << twoWide
                                                     << QList<QPoint>{{0, 0}, {0, 20}};
    // The mirrored case: the second child would start at 50 - 50 = 0, which counts as reaching the
    // left edge.
    QTest::newRow("RL-TB wraps at zero") << l << TLitePanel::fsRightLeftTopBottom << true << twoWide
                                         << QList<QPoint>{{50, 0}, {50, 20}};
    QTest::newRow("RL-TB three") << l << TLitePanel::fsRightLeftTopBottom << true << three
                                 << QList<QPoint>{{60, 0}, {20, 0}, {60, 20}};
    // Rows start at 50 - 20 = 30 and move up by the row height to 10.
    QTest::newRow("LR-BT three") << l << TLitePanel::fsLeftRightBottomTop << true << three
                                 << QList<QPoint>{{0, 30}, {40, 30}, {0, 10}};
    QTest::newRow("RL-BT three") << l << TLitePanel::fsRightLeftBottomTop << true << three
                                 << QList<QPoint>{{60, 30}, {20, 30}, {60, 10}};
    // Two children end at y = 40; a third would end at 60, past 50, so it opens a column at x =
    // 40.
    QTest::newRow("TB-LR three") << l << TLitePanel::fsTopBottomLeftRight << true << three
                                 << QList<QPoint>{{0, 0}, {0, 20}, {40, 0}};
    QTest::newRow("BT-LR three") << l << TLitePanel::fsBottomTopLeftRight << true << three
                                 << QList<QPoint>{{0, 30}, {0, 10}, {40, 30}};
    QTest::newRow("TB-RL three") << l << TLitePanel::fsTopBottomRightLeft << true << three
                                 << QList<QPoint>{{60, 0}, {60, 20}, {20, 0}};
    QTest::newRow("BT-RL three") << l << TLitePanel::fsBottomTopRightLeft << true << three
                                 << QList<QPoint>{{60, 30}, {60, 10}, {20, 30}};

    QTest::newRow("LR-TB without AutoWrap") << l << TLitePanel::fsLeftRightTopBottom << false << three
                                            << QList<QPoint>{{0, 0}, {40, 0}, {80, 0}};
    // Without wrapping, children may leave the rectangle; here the third ends up at 20 - 40 = -20.
    QTest::newRow("RL-TB without AutoWrap") << l << TLitePanel::fsRightLeftTopBottom << false << three
                                            << QList<QPoint>{{60, 0}, {20, 0}, {-20, 0}};
    QTest::newRow("TB-LR without AutoWrap") << l << TLitePanel::fsTopBottomLeftRight << false << three
                                            << QList<QPoint>{{0, 0}, {0, 20}, {0, 40}};

    QTest::newRow("row height is the tallest")
        << TRect{0, 0, 100, 100} << TLitePanel::fsLeftRightTopBottom << true
        << QList<QSize>{{40, 10}, {40, 30}, {40, 20}} << QList<QPoint>{{0, 0}, {40, 0}, {0, 30}};
    // The second row starts at 30 and is only 10 high, so the third child lands at 40. Had the 30
    // of the first row been kept, it would land at 60.
    QTest::newRow("row height restarts after a wrap")
        << TRect{0, 0, 100, 100} << TLitePanel::fsLeftRightTopBottom << true
        << QList<QSize>{{60, 30}, {60, 10}, {60, 10}} << QList<QPoint>{{0, 0}, {0, 30}, {0, 40}};
    QTest::newRow("column width is the widest")
        << TRect{0, 0, 100, 50} << TLitePanel::fsTopBottomLeftRight << true
        << QList<QSize>{{30, 20}, {45, 20}, {10, 20}} << QList<QPoint>{{0, 0}, {0, 20}, {45, 0}};
    // The edges are the rectangle's own: 85 + 40 passes 105, and the new row starts at x = 5, not
    // 0.
    QTest::newRow("offset layout rectangle") << TRect{5, 5, 105, 55} << TLitePanel::fsLeftRightTopBottom << true
                                             << three << QList<QPoint>{{5, 5}, {45, 5}, {5, 25}};
    QTest::newRow("no children") << l << TLitePanel::fsBottomTopRightLeft << true << QList<QSize>()
                                 << QList<QPoint>();
}

void tst_LitePanel::flowLayout()
{
    QFETCH(TRect, layout);
    QFETCH(TLitePanel::TFlowStyle, style);
    QFETCH(bool, autoWrap);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QPoint>, positions);
    QCOMPARE(TLitePanel::FlowLayout(layout, style, autoWrap, sizes), positions);
}

void tst_LitePanel::flowPlacesChildren()
{
    ThreeChildren f;
    // With flow off the children stay where they were created, so the moves that follow come from
    // the setter.
    QCOMPARE(f.c->pos(), QPoint(0, 0));
    f.panel.SetFlowPanelStyle(true);
    QCOMPARE(f.a->pos(), QPoint(0, 0));
    QCOMPARE(f.b->pos(), QPoint(40, 0));
    QCOMPARE(f.c->pos(), QPoint(0, 20));

    f.panel.SetFlowStyle(TLitePanel::fsTopBottomLeftRight);
    // Each setter lays the children out again by itself; no call to Realign is needed here.
    QCOMPARE(f.b->pos(), QPoint(0, 20));
    QCOMPARE(f.c->pos(), QPoint(40, 0));

    f.panel.SetAutoWrap(false);
    QCOMPARE(f.c->pos(), QPoint(0, 40));

    // A child that grows moves the ones after it.
    f.panel.SetFlowStyle(TLitePanel::fsLeftRightTopBottom);
    f.panel.SetAutoWrap(true);
    // 70 + 40 = 110 passes 100, so b moves to the second row and takes c along.
    f.a->resize(70, 20);
    QCOMPARE(f.b->pos(), QPoint(0, 20));
    QCOMPARE(f.c->pos(), QPoint(40, 20));

    // A child aligned with margins takes its outer box.
    f.a->resize(40, 20);
    // A plain QWidget has no margin members, so the values are set as dynamic properties, which
    // the panel reads by name.
    f.b->setProperty("Margins", QVariant::fromValue(QMargins(2, 3, 4, 5)));
    f.b->setProperty("AlignWithMargins", true);
    // The outer box is 2 + 40 + 4 = 46 wide and 3 + 20 + 5 = 28 high and starts at x = 40. The
    // child sits inside it at 42, 3, and c wraps to y = 28.
    QCOMPARE(f.b->geometry(), QRect(42, 3, 40, 20));
    QCOMPARE(f.c->pos(), QPoint(0, 28));
}

void tst_LitePanel::flowFollowsOrderAndVisibility()
{
    ThreeChildren f;
    f.panel.SetFlowPanelStyle(true);
    // A hidden child gives up its place in the flow but not in the control list, so showing it
    // again restores the old arrangement.
    f.b->hide();
    QCOMPARE(f.c->pos(), QPoint(40, 0));
    f.b->show();
    QCOMPARE(f.c->pos(), QPoint(0, 20));

    // The order becomes b, c, a, and the flow places them in that order.
    f.panel.SetControlIndex(f.a, 2);
    QCOMPARE(f.b->pos(), QPoint(0, 0));
    QCOMPARE(f.c->pos(), QPoint(40, 0));
    QCOMPARE(f.a->pos(), QPoint(0, 20));

    auto *d = new QWidget(&f.panel);
    d->resize(40, 20);
    d->show();
    QCOMPARE(d->pos(), QPoint(40, 20));
    // The panel has to drop a child while it is being destroyed; the rest close up as c, a, d.
    // From here on f.b is dangling.
    delete f.b;
    QCOMPARE(f.c->pos(), QPoint(0, 0));
    QCOMPARE(f.a->pos(), QPoint(40, 0));
    QCOMPARE(d->pos(), QPoint(0, 20));
}

// Border width, the bevels and the contents margins each move the area in which children are
// placed.
void tst_LitePanel::flowClientAdjustment()
{
    ThreeChildren f;
    f.panel.SetFlowPanelStyle(true);
    f.panel.SetBorderWidth(2);
    QCOMPARE(f.a->pos(), QPoint(2, 2));
    QCOMPARE(f.b->pos(), QPoint(42, 2));
    // 82 + 40 reaches the adjusted right edge 98.
    QCOMPARE(f.c->pos(), QPoint(2, 22));

    f.panel.SetBorderWidth(0);
    f.panel.SetBevelOuter(TLitePanel::bvRaised);
    f.panel.SetBevelWidth(3);
    // One bevel counts as BevelWidth, here 3; outer and inner together make 6.
    QCOMPARE(f.a->pos(), QPoint(3, 3));
    f.panel.SetBevelInner(TLitePanel::bvLowered);
    QCOMPARE(f.a->pos(), QPoint(6, 6));

    f.panel.SetBevelOuter(TLitePanel::bvNone);
    f.panel.SetBevelInner(TLitePanel::bvNone);
    f.panel.setContentsMargins(4, 1, 0, 0);
    // The contents margins are set on QWidget and not through one of the panel's own setters, so
    // the layout is asked for explicitly.
    f.panel.Realign();
    QCOMPARE(f.a->pos(), QPoint(4, 1));
}

// An auto-sized flow panel has two widths: the one given from outside, within which children wrap,
// and the smaller one it shrinks to. Wrapping within the shrunken width would break the rows again
// at the next layout, because a child that reaches the edge exactly wraps.
void tst_LitePanel::autoSizeWrapsWithinNewWidth()
{
    ThreeChildren f;
    f.panel.SetFlowPanelStyle(true);
    f.panel.SetAutoSize(true);
    f.panel.show();
    // Within the given 100 two children fit side by side, leaving 80 x 40 once the panel shrinks.
    QCOMPARE(f.panel.size(), QSize(80, 40));
    QCOMPARE(f.c->pos(), QPoint(0, 20));

    f.panel.resize(130, 50);
    // With 130 all three fit, since 80 + 40 = 120 stays below the edge.
    QCOMPARE(f.c->pos(), QPoint(80, 0));
    QCOMPARE(f.panel.size(), QSize(120, 20));

    // A new child wraps within the width last set from outside.
    auto *d = new QWidget(&f.panel);
    d->resize(40, 20);
    d->show();
    // 120 + 40 passes 130, so d opens a second row. The first row stays whole only because 130 is
    // still in use; at 120 c would wrap too.
    QCOMPARE(d->pos(), QPoint(0, 20));
    QCOMPARE(f.panel.size(), QSize(120, 40));
}

// The client child is created first and still gets what the others leave over, so the side decides
// before the order of creation does.
void tst_LitePanel::alignedChildren()
{
    TLitePanel panel;
    panel.resize(200, 100);
    panel.show();
    auto *client = new TLitePanel(&panel);
    client->SetAlign(alClient);
    auto *top = new QWidget(&panel);
    top->resize(10, 20);
    top->setProperty("Align", int(alTop));
    auto *bottom = new TLitePanel(&panel);
    bottom->resize(10, 15);
    bottom->SetMargins(QMargins(1, 2, 3, 4));
    bottom->SetAlignWithMargins(true);
    bottom->SetAlign(alBottom);
    auto *left = new QWidget(&panel);
    left->resize(30, 10);
    left->setProperty("Align", int(alLeft));
    auto *loose = new QWidget(&panel);
    loose->setGeometry(150, 30, 10, 10);
    for (QWidget *child : panel.ControlList())
        child->show();

    QCOMPARE(top->geometry(), QRect(0, 0, 200, 20));
    // The bottom child's outer box is 21 high: 15 and margins 2 and 4.
    QCOMPARE(bottom->geometry(), QRect(1, 81, 196, 15));
    // Between the top strip and the bottom box remain the rows from 20 to 79, hence 59.
    QCOMPARE(left->geometry(), QRect(0, 20, 30, 59));
    QCOMPARE(client->geometry(), QRect(30, 20, 170, 59));
    // An unaligned child takes no part in dividing up the area and may lie over the client child.
    QCOMPARE(loose->geometry(), QRect(150, 30, 10, 10));

    panel.resize(300, 100);
    QCOMPARE(top->width(), 300);
    QCOMPARE(client->geometry(), QRect(30, 20, 270, 59));
}

// The first rows cover aligned children, which share out the layout rectangle. The later ones
// cover anchored children, which go by the client size; they keep the 200 x 100 layout while the
// client changes, so mixing up the two would show.
void tst_LitePanel::alignLayout_data()
{
    QTest::addColumn<TRect>("layout");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QList<TLitePanel::TAlignItem>>("items");
    QTest::addColumn<QList<QRect>>("expected");

    const TRect l{0, 0, 200, 100};
    const QSize c(200, 100);

    QTest::newRow("tops stack by y, not by list order")
        << l << c << QList{aligned({0, 50, 10, 20}, alTop), aligned({0, 10, 10, 30}, alTop)}
        << QList<QRect>{{0, 30, 200, 20}, {0, 0, 200, 30}};
    QTest::newRow("tops at the same y keep list order")
        << l << c << QList{aligned({0, 0, 10, 20}, alTop), aligned({0, 0, 10, 30}, alTop)}
        << QList<QRect>{{0, 0, 200, 20}, {0, 20, 200, 30}};
    // The bottom edges are 30 and 50. The child at 50 goes to the very bottom, though it comes
    // second in the list.
    QTest::newRow("bottoms: the lower bottom edge is nearer the bottom")
        << l << c << QList{aligned({0, 10, 10, 20}, alBottom), aligned({0, 40, 10, 10}, alBottom)}
        << QList<QRect>{{0, 70, 200, 20}, {0, 90, 200, 10}};
    QTest::newRow("bottoms at the same edge keep list order")
        << l << c << QList{aligned({0, 0, 10, 20}, alBottom), aligned({0, 0, 10, 20}, alBottom)}
        << QList<QRect>{{0, 80, 200, 20}, {0, 60, 200, 20}};
    QTest::newRow("lefts stack by x")
        << l << c << QList{aligned({90, 0, 30, 10}, alLeft), aligned({5, 0, 20, 10}, alLeft)}
        << QList<QRect>{{20, 0, 30, 100}, {0, 0, 20, 100}};
    // The right edges are 30 and 120, so the second child sits at 180 and the first left of it at
    // 150.
    QTest::newRow("rights: the farther right edge is nearer the right")
        << l << c << QList{aligned({0, 0, 30, 10}, alRight), aligned({100, 0, 20, 10}, alRight)}
        << QList<QRect>{{150, 0, 30, 100}, {180, 0, 20, 100}};
    // The list runs against the order of the sides, so a result that followed the list would
    // differ. Top and bottom take the full width; left, right and client share the 75 rows between
    // them.
    QTest::newRow("sides in the order top, bottom, left, right, client")
        << l << c
        << QList{aligned({0, 0, 5, 5}, alClient), aligned({0, 0, 20, 5}, alRight), aligned({0, 0, 30, 5}, alLeft),
                 aligned({0, 0, 5, 15}, alBottom), aligned({0, 0, 5, 10}, alTop)}
        << QList<QRect>{{30, 10, 150, 75}, {180, 10, 20, 75}, {0, 10, 30, 75}, {0, 85, 200, 15}, {0, 0, 200, 10}};
    TLitePanel::TAlignItem fresh = aligned({0, 0, 10, 10}, alTop);
    // Such a child was sized but never placed, so its y of 0 must not count as a wish to be at the
    // top.
    fresh.Positioned = false;
    QTest::newRow("children without a position stack after the rest, in list order")
        << l << c << QList{fresh, aligned({0, 40, 10, 20}, alTop), fresh, aligned({0, 2, 10, 20}, alTop)}
        << QList<QRect>{{0, 40, 200, 10}, {0, 20, 200, 20}, {0, 50, 200, 10}, {0, 0, 200, 20}};
    QTest::newRow("hidden aligned child keeps its bounds and takes no space")
        << l << c << QList{hidden(aligned({0, 0, 10, 20}, alTop)), aligned({0, 30, 10, 30}, alTop)}
        << QList<QRect>{{0, 0, 10, 20}, {0, 0, 200, 30}};
    // The next strip starts below the whole outer box: 2 + 20 + 4 = 26.
    QTest::newRow("margins around an aligned child")
        << l << c << QList{aligned({0, 0, 10, 20}, alTop, {1, 2, 3, 4}), aligned({0, 50, 10, 10}, alTop)}
        << QList<QRect>{{1, 2, 196, 20}, {0, 26, 200, 10}};
    QTest::newRow("within the adjusted layout rectangle")
        << TRect{2, 2, 198, 98} << c << QList{aligned({0, 0, 10, 20}, alTop), aligned({0, 0, 30, 5}, alLeft)}
        << QList<QRect>{{2, 2, 196, 20}, {2, 22, 30, 76}};
    // The second strip reaches to 40 in a rectangle only 30 high. Nothing is left for the left
    // child, so it keeps its height of 15 instead of getting a negative one.
    QTest::newRow("a used-up rectangle leaves a child its own extent")
        << TRect{0, 0, 200, 30} << QSize(200, 30)
        << QList{aligned({0, 0, 10, 20}, alTop), aligned({0, 50, 10, 20}, alTop), aligned({0, 0, 40, 15}, alLeft)}
        << QList<QRect>{{0, 0, 200, 20}, {0, 20, 200, 20}, {0, 40, 40, 15}};

    // The right edge is at 196, which is 4 short of the old client width of 200; that gap is what
    // the rows below preserve.
    const QRect corner(178, 4, 18, 18);
    const QSize was(200, 100);
    QTest::newRow("top-right anchored follows the right edge")
        << l << QSize(300, 100) << QList{anchored(corner, akTop | akRight, corner, was)}
        << QList<QRect>{{278, 4, 18, 18}};
    QTest::newRow("top-right anchored, narrower")
        << l << QSize(150, 40) << QList{anchored(corner, akTop | akRight, corner, was)}
        << QList<QRect>{{128, 4, 18, 18}};
    QTest::newRow("default anchors keep the child in place")
        << l << QSize(300, 150) << QList{anchored(corner, DefaultAnchors, corner, was)}
        << QList<QRect>{corner};
    // The client grows by 60 and both sides keep their distance, so the width goes from 100 to
    // 160.
    QTest::newRow("left and right stretch")
        << l << QSize(260, 100) << QList{anchored({10, 10, 100, 20}, akLeft | akTop | akRight, {10, 10, 100, 20}, was)}
        << QList<QRect>{{10, 10, 160, 20}};
    QTest::newRow("bottom only follows the bottom edge")
        << l << QSize(200, 130) << QList{anchored({10, 70, 40, 20}, akLeft | akBottom, {10, 70, 40, 20}, was)}
        << QList<QRect>{{10, 100, 40, 20}};
    QTest::newRow("top and bottom stretch")
        << l << QSize(200, 60) << QList{anchored({10, 10, 40, 80}, akLeft | akTop | akBottom, {10, 10, 40, 80}, was)}
        << QList<QRect>{{10, 10, 40, 40}};
    // The width would be 100 - 150 = -50 and is held at 0.
    QTest::newRow("stretched below nothing is empty")
        << l << QSize(50, 100) << QList{anchored({10, 10, 100, 20}, akLeft | akTop | akRight, {10, 10, 100, 20}, was)}
        << QList<QRect>{{10, 10, 0, 20}};
    // The centre was at 100 of 200, so it goes to 200 of 400, and half the width of 40 puts the
    // left edge at 180.
    QTest::newRow("no horizontal anchor keeps the centre in proportion")
        << l << QSize(400, 100) << QList{anchored({80, 10, 40, 20}, akTop, {80, 10, 40, 20}, was)}
        << QList<QRect>{{180, 10, 40, 20}};
    // The child now stands at 240, but the gap of 4 recorded at anchoring counts. Resizing back
    // and forth thus adds up no errors.
    QTest::newRow("distances from where it was anchored, not where it stands")
        << l << QSize(300, 100) << QList{anchored({240, 4, 18, 18}, akTop | akRight, corner, was)}
        << QList<QRect>{{278, 4, 18, 18}};
    // Unlike a hidden aligned child, which keeps its bounds, an anchored one goes on following, so
    // it is in place when shown.
    QTest::newRow("hidden anchored child moves too")
        << l << QSize(300, 100) << QList{hidden(anchored(corner, akTop | akRight, corner, was))}
        << QList<QRect>{{278, 4, 18, 18}};
    // A default QSize is invalid, which marks a child with no recorded client size to measure
    // from.
    QTest::newRow("not yet anchored stays")
        << l << QSize(300, 100) << QList{anchored(corner, akTop | akRight, QRect(), QSize())}
        << QList<QRect>{corner};
    // The right strip starts at 250 and the anchored child still goes to 278, on top of it.
    QTest::newRow("anchors ignore the aligned siblings")
        << TRect{0, 0, 300, 100} << QSize(300, 100)
        << QList{aligned({0, 0, 10, 30}, alTop), aligned({0, 0, 50, 10}, alRight),
                 anchored(corner, akTop | akRight, corner, was)}
        << QList<QRect>{{0, 0, 300, 30}, {250, 30, 50, 70}, {278, 4, 18, 18}};
}

void tst_LitePanel::alignLayout()
{
    QFETCH(TRect, layout);
    QFETCH(QSize, client);
    QFETCH(QList<TLitePanel::TAlignItem>, items);
    QFETCH(QList<QRect>, expected);
    QCOMPARE(TLitePanel::AlignLayout(layout, client, items), expected);
}

// Works out the size a panel needs for its children. On either axis -1 means that no child decides
// it, so the panel keeps the extent it has.
void tst_LitePanel::alignFitSize_data()
{
    QTest::addColumn<TRect>("layout");
    QTest::addColumn<QList<TLitePanel::TAlignItem>>("items");
    QTest::addColumn<QSize>("expected");

    const TRect l{0, 0, 200, 100};
    QTest::newRow("no children decide nothing") << l << QList<TLitePanel::TAlignItem>() << QSize(-1, -1);
    QTest::newRow("top strips add up, the width is not theirs")
        << l << QList{aligned({0, 0, 200, 20}, alTop), aligned({0, 20, 200, 30}, alTop)} << QSize(-1, 50);
    QTest::newRow("top and bottom strips add up")
        << l << QList{aligned({0, 0, 200, 20}, alTop), aligned({0, 90, 200, 10}, alBottom)} << QSize(-1, 30);
    // The width is 30 + 30 = 60. The height is the top strip's 20 plus the taller side child's 80.
    QTest::newRow("band of left and right below a top strip")
        << l
        << QList{aligned({0, 0, 200, 20}, alTop), aligned({0, 20, 30, 80}, alLeft), aligned({170, 20, 30, 60}, alRight)}
        << QSize(60, 100);
    // The widths add up to 30 + 70, while the height is the larger of 100 and 40.
    QTest::newRow("client adds its width to the band")
        << l << QList{aligned({0, 0, 30, 100}, alLeft), aligned({30, 0, 70, 40}, alClient)} << QSize(100, 100);
    QTest::newRow("aligned margins count")
        << l << QList{aligned({3, 3, 194, 20}, alTop, {3, 3, 3, 3})} << QSize(-1, 26);
    // The farthest right edge is 40 + 30 = 70 and the lowest bottom edge 60 + 10 = 70; the size is
    // measured from the corner, not from the first child.
    QTest::newRow("loose children reach out from the corner")
        << l << QList{loose({10, 10, 50, 20}), loose({40, 60, 30, 10})} << QSize(70, 70);
    QTest::newRow("loose margins count")
        << l << QList{loose({10, 10, 50, 20}, DefaultAnchors, {0, 0, 5, 6})} << QSize(65, 36);
    // The child ends at 60 and 30; less the rectangle's corner at 4 that leaves 56 x 26.
    QTest::newRow("measured from the layout rectangle")
        << TRect{4, 4, 196, 96} << QList{loose({10, 10, 50, 20})} << QSize(56, 26);
    QTest::newRow("loose beside strips")
        << l << QList{aligned({0, 0, 200, 20}, alTop), loose({10, 30, 250, 20})} << QSize(260, 50);
    // The second child moves with the far edges. Letting it count would make the panel's size
    // depend on itself.
    QTest::newRow("anchored to the far edges it follows")
        << l << QList{loose({10, 10, 50, 20}), loose({150, 80, 40, 15}, akRight | akBottom)} << QSize(60, 30);
    // Each axis is judged alone: the first child stretches sideways and gives only the height of
    // 10 + 20, and the second has no vertical anchor and gives only the width of 20.
    QTest::newRow("stretched or centred it follows too")
        << l << QList{loose({10, 10, 150, 20}, akLeft | akRight | akTop), loose({0, 0, 20, 90}, akLeft)}
        << QSize(20, 30);
    QTest::newRow("hidden children take no space")
        << l << QList{hidden(aligned({0, 0, 200, 20}, alTop)), hidden(loose({10, 10, 50, 20}))} << QSize(-1, -1);
}

void tst_LitePanel::alignFitSize()
{
    QFETCH(TRect, layout);
    QFETCH(QList<TLitePanel::TAlignItem>, items);
    QFETCH(QSize, expected);
    QCOMPARE(TLitePanel::AlignFitSize(layout, items), expected);
}

// The designer's rule on the widgets: a child placed below another of the
// same side stays below it, whichever was created first.
void tst_LitePanel::alignedChildrenStackByPosition()
{
    TLitePanel panel;
    panel.resize(200, 100);
    panel.show();
    auto *header = new TLitePanel(&panel);
    header->resize(10, 20);
    header->SetAlign(alTop);
    auto *strip = new TLitePanel(&panel);
    strip->resize(10, 10);
    strip->SetAlign(alTop);
    auto *status = new TLitePanel(&panel);
    status->resize(10, 15);
    status->SetAlign(alBottom);
    auto *buttons = new TLitePanel(&panel);
    // Being placed explicitly with its bottom edge at 25, far above the status bar's, puts it
    // above that bar.
    buttons->setGeometry(0, 0, 10, 25);
    buttons->SetAlign(alBottom);
    for (QWidget *child : panel.ControlList())
        child->show();

    QCOMPARE(header->geometry(), QRect(0, 0, 200, 20));
    QCOMPARE(strip->geometry(), QRect(0, 20, 200, 10));
    // Created later at the top, the button bar stacks above the status bar.
    QCOMPARE(status->geometry(), QRect(0, 85, 200, 15));
    QCOMPARE(buttons->geometry(), QRect(0, 60, 200, 25));

    // Dragged below the status bar, it takes the bottom.
    buttons->move(0, 95);
    QCOMPARE(buttons->geometry(), QRect(0, 75, 200, 25));
    QCOMPARE(status->geometry(), QRect(0, 60, 200, 15));

    // Dragged above the header, the strip takes the top.
    strip->move(0, -5);
    QCOMPARE(strip->geometry(), QRect(0, 0, 200, 10));
    QCOMPARE(header->geometry(), QRect(0, 10, 200, 20));

    // The order survives a resize.
    panel.resize(300, 140);
    QCOMPARE(strip->geometry(), QRect(0, 0, 300, 10));
    QCOMPARE(header->geometry(), QRect(0, 10, 300, 20));
    QCOMPARE(buttons->geometry(), QRect(0, 115, 300, 25));
    QCOMPARE(status->geometry(), QRect(0, 100, 300, 15));

    header->hide();
    QCOMPARE(strip->geometry(), QRect(0, 0, 300, 10));
}

// Strips only sized, never placed, keep the order they were made in, also
// below a bevel, where a new strip's default top would come first.
void tst_LitePanel::childrenWithoutPositionStackInOrder()
{
    TLitePanel panel;
    panel.resize(200, 100);
    panel.SetBevelOuter(TLitePanel::bvRaised);
    panel.SetBevelWidth(2);
    panel.show();
    QList<QWidget *> strips;
    for (int i = 0; i < 3; ++i) {
        auto *strip = new QWidget(&panel);
        // The heights of 10, 11 and 12 differ, so a swapped order would show in the positions.
        strip->resize(10, 10 + i);
        strip->setProperty("Align", int(alTop));
        strip->show();
        strips.append(strip);
    }
    QCOMPARE(strips[0]->geometry(), QRect(2, 2, 196, 10));
    QCOMPARE(strips[1]->geometry(), QRect(2, 12, 196, 11));
    QCOMPARE(strips[2]->geometry(), QRect(2, 23, 196, 12));

    // Placed from outside, a strip takes its place by position.
    auto *placed = new QWidget(&panel);
    // Its top of 0 lies above the first strip's 2, and because it was set from outside it counts.
    placed->setGeometry(0, 0, 10, 5);
    placed->setProperty("Align", int(alTop));
    placed->show();
    QCOMPARE(placed->geometry(), QRect(2, 2, 196, 5));
    QCOMPARE(strips[0]->geometry(), QRect(2, 7, 196, 10));
}

void tst_LitePanel::anchoredChildrenFollowResize()
{
    TLitePanel panel;
    panel.resize(200, 60);
    panel.show();
    auto *corner = new TLitePanel(&panel);
    corner->setGeometry(178, 4, 18, 18);
    corner->SetAnchors(akTop | akRight);
    auto *edit = new QWidget(&panel);
    edit->setGeometry(10, 30, 100, 20);
    // Anchors reach the panel both as TAnchors and, for foot below, as a plain int; either form
    // has to be understood.
    edit->setProperty("Anchors", QVariant::fromValue(TAnchors(akLeft | akTop | akRight)));
    auto *foot = new QWidget(&panel);
    foot->setGeometry(10, 50, 30, 8);
    foot->setProperty("Anchors", int(akLeft | akBottom));
    auto *plain = new QWidget(&panel);
    plain->setGeometry(120, 30, 30, 8);
    for (QWidget *child : panel.ControlList())
        child->show();

    // The client grows by 100 x 20: corner moves right, edit gets 100 wider, foot moves down by 20
    // and plain has the default anchors and stays.
    panel.resize(300, 80);
    QCOMPARE(corner->geometry(), QRect(278, 4, 18, 18));
    QCOMPARE(edit->geometry(), QRect(10, 30, 200, 20));
    QCOMPARE(foot->geometry(), QRect(10, 70, 30, 8));
    QCOMPARE(plain->geometry(), QRect(120, 30, 30, 8));

    // Placed anew from outside, a child keeps its distances from there.
    corner->move(250, 4);
    panel.resize(250, 80);
    // After the move the right gap is 300 - 268 = 32, so at 250 the left edge is 250 - 32 - 18 =
    // 200.
    QCOMPARE(corner->geometry(), QRect(200, 4, 18, 18));

    // New anchors count from where the child stands when they are set.
    corner->SetAnchors(akLeft | akTop);
    panel.resize(400, 80);
    QCOMPARE(corner->geometry(), QRect(200, 4, 18, 18));
    // Set at a client width of 400, the gap is 400 - 218 = 182, and at 300 that gives 300 - 182 -
    // 18 = 100.
    corner->SetAnchors(akTop | akRight);
    panel.resize(300, 80);
    QCOMPARE(corner->geometry(), QRect(100, 4, 18, 18));
}

// A hidden panel learns of its own resizes only when it shows; a child placed
// before that keeps its distances to the size it was placed in.
void tst_LitePanel::anchorsTakenBeforeHiddenResize()
{
    TLitePanel panel;
    panel.resize(200, 60);
    auto *corner = new TLitePanel(&panel);
    corner->SetAnchors(akTop | akRight);
    corner->setGeometry(178, 4, 18, 18);
    // Resized while still hidden. The child was placed against 200, so the gap of 4 must lead to
    // 500 - 4 - 18 = 478.
    panel.resize(500, 60);
    panel.show();
    QCOMPARE(corner->geometry(), QRect(478, 4, 18, 18));
}

void tst_LitePanel::autoSizeWithoutFlow()
{
    TLitePanel form;
    form.resize(300, 200);
    form.show();
    auto *strips = new TLitePanel(&form);
    strips->SetBevelOuter(TLitePanel::bvRaised);
    strips->SetBevelWidth(2);
    strips->SetAlign(alTop);
    strips->SetAutoSize(true);
    for (const int height : {20, 30}) {
        auto *strip = new QWidget(strips);
        // Placed far below the panel's content: the fitted height has to come from the stacked
        // strips, not from where they stood before.
        strip->setGeometry(0, 200, 10, height);
        strip->setProperty("Align", int(alTop));
    }
    auto *holder = new TLitePanel(&form);
    holder->setGeometry(10, 100, 40, 40);
    holder->SetAutoSize(true);
    auto *field = new QWidget(holder);
    field->setGeometry(10, 5, 120, 20);
    field->setProperty("Margins", QVariant::fromValue(QMargins(0, 0, 4, 4)));
    field->setProperty("AlignWithMargins", true);
    for (QWidget *child : form.ControlList())
        child->show();
    for (QWidget *child : strips->ControlList() + holder->ControlList())
        child->show();

    // The strips and the two bevels; an alTop panel keeps the width it is given.
    QCOMPARE(strips->geometry(), QRect(0, 0, 300, 54));
    QCOMPARE(strips->ControlList().at(1)->geometry(), QRect(2, 22, 296, 30));
    // The field ends at 130 and 25, and its right and bottom margins of 4 bring the holder to 134
    // x 29.
    QCOMPARE(holder->size(), QSize(134, 29));

    strips->ControlList().at(0)->hide();
    // With the first strip hidden, 30 + 4 remain.
    QCOMPARE(strips->height(), 34);
    field->resize(60, 40);
    QCOMPARE(holder->size(), QSize(74, 49));
    form.resize(400, 200);
    // The width follows the form through alTop while the height still comes from the strips.
    QCOMPARE(strips->geometry(), QRect(0, 0, 400, 34));
}

// Crosses the two layout modes with three kinds of window, because each mode has its own path that
// could pick up a window as a child.
void tst_LitePanel::windowsStayOutOfLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("flow");

    for (const bool flow : {true, false}) {
        for (const char *kind : {"menu", "dialog", "made a popup later"})
            QTest::addRow("%s, %s", kind, flow ? "flow" : "align") << QString::fromLatin1(kind) << flow;
    }
}

// A menu, dialog or popup can have the panel as its parent and still be a window of its own. It
// must not appear in ControlList or be moved by the layout.
void tst_LitePanel::windowsStayOutOfLayout()
{
    QFETCH(QString, kind);
    QFETCH(bool, flow);

    TLitePanel panel;
    panel.resize(200, 60);
    panel.SetFlowPanelStyle(flow);
    panel.show();
    auto *first = new QWidget(&panel);
    first->resize(40, 20);
    first->show();
    QWidget *window = nullptr;
    if (kind == QLatin1String("menu")) {
        auto *menu = new QMenu(&panel);
        menu->addAction(QStringLiteral("Open"));
        window = menu;
    } else if (kind == QLatin1String("dialog")) {
        window = new QDialog(&panel);
    } else {
        window = new QWidget(&panel);
        // As a plain widget it is in the list first, so the change of flags below has to take it
        // out again.
        QVERIFY(panel.ControlList().contains(window));
        window->setWindowFlags(Qt::Popup);
    }
    // If the layout still counted the window, this would stretch it over the panel, and the
    // geometry check would catch it.
    window->setProperty("Align", int(alClient));
    window->setGeometry(500, 400, 120, 90);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *last = new QWidget(&panel);
    last->resize(40, 20);
    last->show();

    QVERIFY(!panel.ControlList().contains(window));
    QCOMPARE(panel.ControlList(), (QList<QWidget *>{first, last}));
    QCOMPARE(window->geometry(), QRect(500, 400, 120, 90));
    if (flow)
        QCOMPARE(last->pos(), QPoint(40, 0));

    window->resize(130, 100);
    QCOMPARE(window->geometry(), QRect(500, 400, 130, 100));
    window->hide();
    // Turns the window back into an ordinary child. It joins at the end of the list and does not
    // return to its earlier place between first and last.
    window->setWindowFlags(Qt::Widget);
    window->show();
    QCOMPARE(panel.ControlList(), (QList<QWidget *>{first, last, window}));
}

void tst_LitePanel::controlListFollowsChildren()
{
    ThreeChildren f;
    QCOMPARE(f.panel.ControlList(), f.abc({0, 1, 2}));
    QCOMPARE(f.panel.GetControlIndex(f.c), 2);

    QWidget elsewhere;
    QCOMPARE(f.panel.GetControlIndex(&elsewhere), -1);
    QCOMPARE(f.panel.GetControlIndex(nullptr), -1);

    // Leaving and coming back counts as a new arrival, so b ends up last.
    f.b->setParent(&elsewhere);
    QCOMPARE(f.panel.ControlList(), f.abc({0, 2}));
    QCOMPARE(f.panel.GetControlIndex(f.b), -1);
    f.b->setParent(&f.panel);
    QCOMPARE(f.panel.ControlList(), f.abc({0, 2, 1}));

    delete f.a;
    QCOMPARE(f.panel.ControlList().size(), 2);
    QCOMPARE(f.panel.GetControlIndex(f.c), 0);

    // Objects that are not widgets do not take part.
    auto *timer = new QObject(&f.panel);
    QCOMPARE(f.panel.ControlList().size(), 2);
    delete timer;
    QCOMPARE(f.panel.ControlList().size(), 2);
}

// The index is the child's place in the finished order: moving the first child to 2 gives b, c, a.
// An index at or beyond the count changes nothing, and is not cut down to the last place.
void tst_LitePanel::setControlIndex_data()
{
    QTest::addColumn<int>("child");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("first to last") << 0 << 2 << QList<int>{1, 2, 0};
    QTest::newRow("last to first") << 2 << 0 << QList<int>{2, 0, 1};
    QTest::newRow("to the middle") << 0 << 1 << QList<int>{1, 0, 2};
    QTest::newRow("same place") << 1 << 1 << QList<int>{0, 1, 2};
    QTest::newRow("index equal to count") << 0 << 3 << QList<int>{0, 1, 2};
    QTest::newRow("index beyond count") << 1 << 40 << QList<int>{0, 1, 2};
    QTest::newRow("not a child") << -1 << 0 << QList<int>{0, 1, 2};
    // No exception here although the index is negative, so whether the widget is a child is
    // decided before the index is looked at.
    QTest::newRow("not a child, negative index") << -1 << -1 << QList<int>{0, 1, 2};
}

void tst_LitePanel::setControlIndex()
{
    QFETCH(int, child);
    QFETCH(int, index);
    QFETCH(QList<int>, order);
    ThreeChildren f;
    QWidget stranger;
    // A child of -1 stands for a widget that the panel does not own.
    QWidget *control = child < 0 ? &stranger : f.abc({child}).first();
    f.panel.SetControlIndex(control, index);
    QList<QWidget *> expected;
    for (const int i : order)
        expected.append(f.abc({i}).first());
    QCOMPARE(f.panel.ControlList(), expected);
}

void tst_LitePanel::setControlIndexNegative()
{
    ThreeChildren f;
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, f.panel.SetControlIndex(f.b, -1));
    // The exception must come before the list is touched, leaving the order as it was.
    QCOMPARE(f.panel.ControlList(), f.abc({0, 1, 2}));
}

// Goes by property name, so a default is checked together with its declaration; enums and flags
// appear as their key names, joined by a bar for flags.
void tst_LitePanel::defaults()
{
    TLitePanel panel;
    const struct
    {
        const char *name;
        QString value;
    } expected[] = {
        {"BevelOuter", QStringLiteral("bvNone")},
        {"BorderRadius", QStringLiteral("0")},
        {"Color", QString::number(clBtnFace)},
        {"ColorEnd", QString::number(clBtnFace)},
        {"ColorFrame", QString::number(0x808080)},
        {"FontColor", QString::number(clWindowText)},
        {"Ctl3D", QStringLiteral("false")},
        {"GlyphAlign", QStringLiteral("blGlyphLeft")},
        {"GradientMode", QStringLiteral("gmHorizontal")},
        {"ParentCtl3D", QStringLiteral("false")},
        {"ParentColor", QStringLiteral("false")},
        {"Spacing", QStringLiteral("1")},
        {"GlyphStretch", QStringLiteral("false")},
        {"Transparent", QStringLiteral("false")},
        {"Usage", QString()},
        {"WordWrap", QStringLiteral("false")},
        {"FlowPanelStyle", QStringLiteral("false")},
        {"AutoWrap", QStringLiteral("true")},
        {"FlowStyle", QStringLiteral("fsLeftRightTopBottom")},
        {"Alignment", QStringLiteral("taCenter")},
        {"VerticalAlignment", QStringLiteral("taVerticalCenter")},
        {"ShowCaption", QStringLiteral("true")},
        {"BevelWidth", QStringLiteral("1")},
        {"BevelEdges", QStringLiteral("beLeft|beTop|beRight|beBottom")},
        {"BorderWidth", QStringLiteral("0")},
        {"AutoSize", QStringLiteral("false")},
        {"Anchors", QStringLiteral("akLeft|akTop")},
    };
    for (const auto &e : expected) {
        const QVariant actual = panel.property(e.name);
        QVERIFY2(actual.isValid(), e.name);
        QCOMPARE(actual.toString(), e.value);
    }
    QCOMPARE(panel.property("Opacity").toInt(), 255);
    QVERIFY(panel.Glyph().isNull());
    QVERIFY(panel.ControlList().isEmpty());
}

void tst_LitePanel::setters()
{
    TLitePanel parent;
    parent.SetColor(0x123456);
    auto *panel = new TLitePanel(&parent);

    panel->SetBorderRadius(-5);
    QCOMPARE(panel->BorderRadius(), 0);
    panel->SetBorderRadius(12);
    QCOMPARE(panel->BorderRadius(), 12);

    // Takes over the parent's colour at once. The SetColorEnd call that follows ends the link but
    // leaves the colour taken.
    panel->SetParentColor(true);
    QCOMPARE(panel->Color(), TColor(0x123456));
    panel->SetColorEnd(clWhite);
    QVERIFY(!panel->ParentColor());
    QCOMPARE(panel->Color(), TColor(0x123456));
    QCOMPARE(panel->ColorEnd(), clWhite);

    QVERIFY(panel->setProperty("GlyphAlign", QStringLiteral("blGlyphTopMost")));
    QCOMPARE(panel->GlyphAlign(), blGlyphTopMost);
    QVERIFY(panel->setProperty("FlowStyle", QStringLiteral("fsBottomTopRightLeft")));
    QCOMPARE(panel->FlowStyle(), TLitePanel::fsBottomTopRightLeft);
    QVERIFY(panel->setProperty("ColorFrame", 0x00FF00));
    QCOMPARE(panel->ColorFrame(), clLime);
    QVERIFY(panel->setProperty("BevelEdges", QStringLiteral("beTop|beBottom")));
    QCOMPARE(panel->BevelEdges(), TBevelEdges(beTop | beBottom));
    // A refused write is the expected result: Ctl3D can be read by name, as the defaults test
    // shows, but not set.
    QVERIFY(!panel->setProperty("Ctl3D", true));
    QCOMPARE(panel->Ctl3D(), false);
}

// An odd size of 75 x 25 gives an exact middle at 37, 12. Each side is read on its outermost pixel
// and on the one just inside.
void tst_LitePanel::paintsFillAndFrame()
{
    TLitePanel panel;
    panel.resize(75, 25);
    const QImage image = panel.grab().toImage();
    const QRgb face = ColorToARGB(clBtnFace, 255);
    const QRgb frame = ColorToARGB(clFrameDefault, 255);
    QCOMPARE(image.pixel(0, 12), frame);
    QCOMPARE(image.pixel(74, 12), frame);
    QCOMPARE(image.pixel(37, 0), frame);
    QCOMPARE(image.pixel(37, 24), frame);
    QCOMPARE(image.pixel(1, 12), face);
    QCOMPARE(image.pixel(73, 12), face);
    QCOMPARE(image.pixel(37, 1), face);
    QCOMPARE(image.pixel(37, 23), face);

    panel.SetBevelEdges(beLeft | beBottom);
    panel.SetBevelWidth(2);
    const QImage edges = panel.grab().toImage();
    // With a width of 2 the left edge covers columns 0 and 1 and the bottom edge rows 23 and 24.
    // Sides that are switched off show the fill right to the border.
    QCOMPARE(edges.pixel(1, 12), frame);
    QCOMPARE(edges.pixel(2, 12), face);
    QCOMPARE(edges.pixel(37, 23), frame);
    QCOMPARE(edges.pixel(37, 22), face);
    QCOMPARE(edges.pixel(74, 12), face);
}

void tst_LitePanel::transparentShowsParent()
{
    GreenParent parent;
    parent.resize(100, 60);
    auto *panel = new TLitePanel(&parent);
    panel->setGeometry(10, 10, 40, 20);
    panel->SetColorFrame(clBlack);

    // The opaque picture comes first, to show that the panel really covers the green before
    // transparency is switched on.
    const QImage opaque = parent.grab().toImage();
    QCOMPARE(opaque.pixel(30, 20), ColorToARGB(clBtnFace, 255));

    panel->SetTransparent(true);
    const QImage image = parent.grab().toImage();
    // The panel covers columns 10 to 49 and rows 10 to 29; one pixel of frame all round leaves 38
    // x 18. The frame is still drawn when the fill is not.
    const QRect inner(11, 11, 38, 18);
    QCOMPARE(countPixels(image, inner, qRgb(0, 255, 0)), inner.width() * inner.height());
    QCOMPARE(image.pixel(10, 20), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(49, 20), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(30, 10), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(30, 29), qRgb(0, 0, 0));

    // Drawn alone, the panel copies its parent's background itself.
    const QImage alone = panel->grab().toImage();
    QCOMPARE(alone.pixel(20, 10), qRgb(0, 255, 0));
}

void tst_LitePanel::hiddenCaptionKeepsGlyph()
{
    TLitePanel panel;
    panel.resize(80, 30);
    panel.SetColor(clWhite);
    panel.SetColorEnd(clWhite);
    panel.SetFontColor(clBlack);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    // Without antialiasing the text has pure black pixels that can be counted.
    font.setStyleStrategy(QFont::NoAntialias);
    panel.setFont(font);
    panel.SetCaption(QStringLiteral("HHH"));
    panel.SetGlyph(solidGlyph(8, 8, Qt::red));
    panel.SetGlyphAlign(blGlyphLeftMost);
    const QRect inner(2, 2, 76, 26);

    const QImage shown = panel.grab().toImage();
    QVERIFY(countPixels(shown, inner, qRgb(0, 0, 0)) > 0);
    // 64 is the whole 8 x 8 glyph, so the caption does not cover any of it, and the count must
    // stay the same once the caption is hidden.
    QCOMPARE(countPixels(shown, inner, qRgb(255, 0, 0)), 64);

    panel.SetShowCaption(false);
    const QImage hidden = panel.grab().toImage();
    QCOMPARE(countPixels(hidden, inner, qRgb(0, 0, 0)), 0);
    QCOMPARE(countPixels(hidden, inner, qRgb(255, 0, 0)), 64);
}

void tst_LitePanel::panelGlyphTopRow()
{
    TLitePanel panel;
    panel.resize(60, 60);
    panel.SetColor(clWhite);
    panel.SetColorEnd(clWhite);
    panel.SetGlyph(solidGlyph(8, 8, Qt::red));
    panel.SetGlyphAlign(blGlyphTop);
    panel.SetVerticalAlignment(taAlignTop);
    const QImage image = panel.grab().toImage();
    // 2 * (BevelWidth + Spacing) below the top, where the shared table gives 2.
    QCOMPARE(image.pixel(30, 3), qRgb(255, 255, 255));
    // 2 * (1 + 1) = 4 is the first glyph row and 4 + 8 - 1 = 11 the last.
    QCOMPARE(image.pixel(30, 4), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(30, 11), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(30, 12), qRgb(255, 255, 255));
    // Centred across, the glyph starts at (60 - 8) / 2 = 26.
    QCOMPARE(image.pixel(26, 4), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(25, 4), qRgb(255, 255, 255));
}

QTEST_MAIN(tst_LitePanel)
#include "tst_litepanel.moc"
