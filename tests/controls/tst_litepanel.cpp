#include "LitePanel.h"

#include "PixelTestSupport.h"

#include "Exception.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace LiteUtils;

Q_DECLARE_METATYPE(LiteUtils::TRect)
Q_DECLARE_METATYPE(TLitePanel::TFlowStyle)

namespace {

QList<QSize> sizes(int count, QSize size)
{
    return QList<QSize>(count, size);
}

// A panel with three children A, B and C of 40 x 20.
struct ThreeChildren
{
    TLitePanel panel;
    QWidget *a;
    QWidget *b;
    QWidget *c;

    ThreeChildren()
    {
        panel.resize(100, 50);
        a = new QWidget(&panel);
        b = new QWidget(&panel);
        c = new QWidget(&panel);
        for (QWidget *w : {a, b, c})
            w->resize(40, 20);
        // Children resized or hidden before the panel shows report it only
        // when shown, as on screen.
        panel.show();
    }
    QList<QWidget *> abc(std::initializer_list<int> order) const
    {
        const QWidget *all[] = {a, b, c};
        QList<QWidget *> result;
        for (const int i : order)
            result.append(const_cast<QWidget *>(all[i]));
        return result;
    }
};

} // namespace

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

    QTest::newRow("LR-TB three") << l << TLitePanel::fsLeftRightTopBottom << true << three
                                 << QList<QPoint>{{0, 0}, {40, 0}, {0, 20}};
    QTest::newRow("LR-TB never fills a row exactly") << l << TLitePanel::fsLeftRightTopBottom << true << twoWide
                                                     << QList<QPoint>{{0, 0}, {0, 20}};
    QTest::newRow("RL-TB wraps at zero") << l << TLitePanel::fsRightLeftTopBottom << true << twoWide
                                         << QList<QPoint>{{50, 0}, {50, 20}};
    QTest::newRow("RL-TB three") << l << TLitePanel::fsRightLeftTopBottom << true << three
                                 << QList<QPoint>{{60, 0}, {20, 0}, {60, 20}};
    QTest::newRow("LR-BT three") << l << TLitePanel::fsLeftRightBottomTop << true << three
                                 << QList<QPoint>{{0, 30}, {40, 30}, {0, 10}};
    QTest::newRow("RL-BT three") << l << TLitePanel::fsRightLeftBottomTop << true << three
                                 << QList<QPoint>{{60, 30}, {20, 30}, {60, 10}};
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
    QTest::newRow("RL-TB without AutoWrap") << l << TLitePanel::fsRightLeftTopBottom << false << three
                                            << QList<QPoint>{{60, 0}, {20, 0}, {-20, 0}};
    QTest::newRow("TB-LR without AutoWrap") << l << TLitePanel::fsTopBottomLeftRight << false << three
                                            << QList<QPoint>{{0, 0}, {0, 20}, {0, 40}};

    QTest::newRow("row height is the tallest")
        << TRect{0, 0, 100, 100} << TLitePanel::fsLeftRightTopBottom << true
        << QList<QSize>{{40, 10}, {40, 30}, {40, 20}} << QList<QPoint>{{0, 0}, {40, 0}, {0, 30}};
    QTest::newRow("row height restarts after a wrap")
        << TRect{0, 0, 100, 100} << TLitePanel::fsLeftRightTopBottom << true
        << QList<QSize>{{60, 30}, {60, 10}, {60, 10}} << QList<QPoint>{{0, 0}, {0, 30}, {0, 40}};
    QTest::newRow("column width is the widest")
        << TRect{0, 0, 100, 50} << TLitePanel::fsTopBottomLeftRight << true
        << QList<QSize>{{30, 20}, {45, 20}, {10, 20}} << QList<QPoint>{{0, 0}, {0, 20}, {45, 0}};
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
    QCOMPARE(f.c->pos(), QPoint(0, 0));
    f.panel.SetFlowPanelStyle(true);
    QCOMPARE(f.a->pos(), QPoint(0, 0));
    QCOMPARE(f.b->pos(), QPoint(40, 0));
    QCOMPARE(f.c->pos(), QPoint(0, 20));

    f.panel.SetFlowStyle(TLitePanel::fsTopBottomLeftRight);
    QCOMPARE(f.b->pos(), QPoint(0, 20));
    QCOMPARE(f.c->pos(), QPoint(40, 0));

    f.panel.SetAutoWrap(false);
    QCOMPARE(f.c->pos(), QPoint(0, 40));

    // A child that grows moves the ones after it.
    f.panel.SetFlowStyle(TLitePanel::fsLeftRightTopBottom);
    f.panel.SetAutoWrap(true);
    f.a->resize(70, 20);
    QCOMPARE(f.b->pos(), QPoint(0, 20));
    QCOMPARE(f.c->pos(), QPoint(40, 20));

    // A child aligned with margins takes its outer box.
    f.a->resize(40, 20);
    f.b->setProperty("Margins", QVariant::fromValue(QMargins(2, 3, 4, 5)));
    f.b->setProperty("AlignWithMargins", true);
    QCOMPARE(f.b->geometry(), QRect(42, 3, 40, 20));
    QCOMPARE(f.c->pos(), QPoint(0, 28));
}

void tst_LitePanel::flowFollowsOrderAndVisibility()
{
    ThreeChildren f;
    f.panel.SetFlowPanelStyle(true);
    f.b->hide();
    QCOMPARE(f.c->pos(), QPoint(40, 0));
    f.b->show();
    QCOMPARE(f.c->pos(), QPoint(0, 20));

    f.panel.SetControlIndex(f.a, 2);
    QCOMPARE(f.b->pos(), QPoint(0, 0));
    QCOMPARE(f.c->pos(), QPoint(40, 0));
    QCOMPARE(f.a->pos(), QPoint(0, 20));

    auto *d = new QWidget(&f.panel);
    d->resize(40, 20);
    d->show();
    QCOMPARE(d->pos(), QPoint(40, 20));
    delete f.b;
    QCOMPARE(f.c->pos(), QPoint(0, 0));
    QCOMPARE(f.a->pos(), QPoint(40, 0));
    QCOMPARE(d->pos(), QPoint(0, 20));
}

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
    QCOMPARE(f.a->pos(), QPoint(3, 3));
    f.panel.SetBevelInner(TLitePanel::bvLowered);
    QCOMPARE(f.a->pos(), QPoint(6, 6));

    f.panel.SetBevelOuter(TLitePanel::bvNone);
    f.panel.SetBevelInner(TLitePanel::bvNone);
    f.panel.setContentsMargins(4, 1, 0, 0);
    f.panel.Realign();
    QCOMPARE(f.a->pos(), QPoint(4, 1));
}

void tst_LitePanel::autoSizeWrapsWithinNewWidth()
{
    ThreeChildren f;
    f.panel.SetFlowPanelStyle(true);
    f.panel.SetAutoSize(true);
    f.panel.show();
    QCOMPARE(f.panel.size(), QSize(80, 40));
    QCOMPARE(f.c->pos(), QPoint(0, 20));

    f.panel.resize(130, 50);
    QCOMPARE(f.c->pos(), QPoint(80, 0));
    QCOMPARE(f.panel.size(), QSize(120, 20));

    // A new child wraps within the width last set from outside.
    auto *d = new QWidget(&f.panel);
    d->resize(40, 20);
    d->show();
    QCOMPARE(d->pos(), QPoint(0, 20));
    QCOMPARE(f.panel.size(), QSize(120, 40));
}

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
    QCOMPARE(left->geometry(), QRect(0, 20, 30, 59));
    QCOMPARE(client->geometry(), QRect(30, 20, 170, 59));
    QCOMPARE(loose->geometry(), QRect(150, 30, 10, 10));

    panel.resize(300, 100);
    QCOMPARE(top->width(), 300);
    QCOMPARE(client->geometry(), QRect(30, 20, 270, 59));
}

void tst_LitePanel::controlListFollowsChildren()
{
    ThreeChildren f;
    QCOMPARE(f.panel.ControlList(), f.abc({0, 1, 2}));
    QCOMPARE(f.panel.GetControlIndex(f.c), 2);

    QWidget elsewhere;
    QCOMPARE(f.panel.GetControlIndex(&elsewhere), -1);
    QCOMPARE(f.panel.GetControlIndex(nullptr), -1);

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
    QTest::newRow("not a child, negative index") << -1 << -1 << QList<int>{0, 1, 2};
}

void tst_LitePanel::setControlIndex()
{
    QFETCH(int, child);
    QFETCH(int, index);
    QFETCH(QList<int>, order);
    ThreeChildren f;
    QWidget stranger;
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
    QCOMPARE(f.panel.ControlList(), f.abc({0, 1, 2}));
}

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
    QVERIFY(!panel->setProperty("Ctl3D", true));
    QCOMPARE(panel->Ctl3D(), false);
}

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

    const QImage opaque = parent.grab().toImage();
    QCOMPARE(opaque.pixel(30, 20), ColorToARGB(clBtnFace, 255));

    panel->SetTransparent(true);
    const QImage image = parent.grab().toImage();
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
    font.setStyleStrategy(QFont::NoAntialias);
    panel.setFont(font);
    panel.SetCaption(QStringLiteral("HHH"));
    panel.SetGlyph(solidGlyph(8, 8, Qt::red));
    panel.SetGlyphAlign(blGlyphLeftMost);
    const QRect inner(2, 2, 76, 26);

    const QImage shown = panel.grab().toImage();
    QVERIFY(countPixels(shown, inner, qRgb(0, 0, 0)) > 0);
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
    QCOMPARE(image.pixel(30, 4), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(30, 11), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(30, 12), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(26, 4), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(25, 4), qRgb(255, 255, 255));
}

QTEST_MAIN(tst_LitePanel)
#include "tst_litepanel.moc"
