/*
 * Checks how TLiteLabel sizes itself, reports and accepts its properties, takes its fill from its
 * parent, and draws its frame and caption. Sizes are compared as numbers, first on the static
 * AutoSizeBounds and then on real labels. Painting is judged by grabbing a widget into an image
 * and reading or counting exact pixel colours. Qt Test runs the private slots as tests and feeds a
 * slot the rows built by the slot of the same name ending in _data. Each test builds its own
 * widgets, so no label is carried over from one to the next.
 */
#include "LiteLabel.h"

#include "LitePanel.h"
#include "PixelTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

using namespace LiteUtils;

// Lets TAlignment travel in a QVariant, which the alignment columns need for addColumn and QFETCH.
// The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(LiteUtils::TAlignment)

namespace {

// The size is in pixels, so it does not depend on the screen resolution. Without antialiasing a
// text pixel has the full pen colour or none, and the emboss test relies on that when it counts
// exact colours.
QFont crispFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

class tst_LiteLabel : public QObject
{
    Q_OBJECT

private slots:
    void autoSizeBounds_data();
    void autoSizeBounds();
    void autoSizeFollowsCaptionAndGlyph();
    void autoSizeKeepsRightEdge_data();
    void autoSizeKeepsRightEdge();

    void defaults();
    void setters();
    void parentColour();
    void parentColourWithoutColorProperty_data();
    void parentColourWithoutColorProperty();

    void transparentDialogLine();
    void disabledCaptionIsEmbossed();
    void mnemonicFocusesControl();
    void plainFieldsDoNotPaint();
};

// Both axes get a border of 2 * (bevelWidth + spacing). The widths of glyph and caption add up,
// while the height takes the taller of the two.
void tst_LiteLabel::autoSizeBounds_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<int>("bevelWidth");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<QRect>("expected");

    // 50 + 16 + 4 = 70 wide and max(15, 16) + 4 = 20 high; the old size of 5 x 5 has no influence.
    QTest::newRow("glyph 16, caption 50 x 15") << QRect(10, 20, 5, 5) << QSize(50, 15) << QSize(16, 16) << 1 << 1
                                               << taLeftJustify << QRect(10, 20, 70, 20);
    QTest::newRow("taller text than glyph") << QRect(10, 20, 5, 5) << QSize(50, 25) << QSize(16, 16) << 1 << 1
                                            << taCenter << QRect(10, 20, 70, 29);
    // The border is 2 * (3 + 2) = 10, giving 30 + 10 by 13 + 10; an empty glyph adds nothing.
    QTest::newRow("no glyph, wider frame") << QRect(0, 0, 5, 5) << QSize(30, 13) << QSize(0, 0) << 3 << 2
                                           << taLeftJustify << QRect(0, 0, 40, 23);
    // The old right edge is 100 + 80 = 180, so a width of 70 moves the left edge to 110.
    QTest::newRow("right keeps right edge") << QRect(100, 10, 80, 20) << QSize(50, 15) << QSize(16, 16) << 1 << 1
                                            << taRightJustify << QRect(110, 10, 70, 20);
}

void tst_LiteLabel::autoSizeBounds()
{
    QFETCH(QRect, bounds);
    QFETCH(QSize, text);
    QFETCH(QSize, glyph);
    QFETCH(int, bevelWidth);
    QFETCH(int, spacing);
    QFETCH(TAlignment, alignment);
    QFETCH(QRect, expected);
    QCOMPARE(TLiteLabel::AutoSizeBounds(bounds, text, glyph, bevelWidth, spacing, alignment), expected);
}

// Walks one label through successive changes, so each expected size builds on the state left by
// the steps before it.
void tst_LiteLabel::autoSizeFollowsCaptionAndGlyph()
{
    TLiteLabel label;
    label.setFont(crispFont());
    label.SetCaption(QStringLiteral("Company"));
    label.setGeometry(5, 5, 300, 100);
    label.SetAutoSize(true);
    const QSize fitted = label.size();
    QVERIFY(fitted.width() < 300);
    QVERIFY(fitted.height() < 100);

    // The glyph is taller than the text, so it now sets the height: 40 + 2 * (1 + 1) = 44.
    label.SetGlyph(solidGlyph(16, 40, Qt::red));
    QCOMPARE(label.width(), fitted.width() + 16);
    QCOMPARE(label.height(), 40 + 2 * (label.BevelWidth() + label.Spacing()));

    // Spacing and frame take effect only at the next resize.
    label.SetSpacing(5);
    label.SetBevelWidth(3);
    QCOMPARE(label.height(), 44);
    // A changed caption triggers the resize that picks up both pending values: 2 * (3 + 5) = 16
    // around the glyph.
    label.SetCaption(QStringLiteral("Company!"));
    QCOMPARE(label.height(), 40 + 16);

    label.setFont(QFont(crispFont().family(), 30));
    // 16 is the glyph and 12 the growth of the border from 4 to 16. Whatever lies beyond these two
    // is caption width.
    QVERIFY(label.width() > fitted.width() + 16 + 12);

    // An empty caption keeps one line of height.
    TLiteLabel empty;
    empty.setFont(crispFont());
    empty.SetAutoSize(true);
    QCOMPARE(empty.height(), QFontMetrics(crispFont()).height() + 4);

    // AutoSize is off by default, so setting a caption leaves the geometry alone.
    TLiteLabel off;
    off.setGeometry(0, 0, 300, 100);
    off.SetCaption(QStringLiteral("Company"));
    QCOMPARE(off.size(), QSize(300, 100));
}

// The alignment decides which edge stays put, and a right-to-left layout swaps the two sides.
void tst_LiteLabel::autoSizeKeepsRightEdge_data()
{
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("keepsRight");

    QTest::newRow("right justified") << taRightJustify << false << true;
    QTest::newRow("left justified") << taLeftJustify << false << false;
    QTest::newRow("left justified, right to left") << taLeftJustify << true << true;
    QTest::newRow("right justified, right to left") << taRightJustify << true << false;
}

void tst_LiteLabel::autoSizeKeepsRightEdge()
{
    QFETCH(TAlignment, alignment);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, keepsRight);
    TLiteLabel label;
    label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    label.SetAlignment(alignment);
    label.setGeometry(200, 10, 60, 20);
    label.SetAutoSize(true);
    // Taken after SetAutoSize, which may already have resized the label for its empty caption. The
    // sum is used because QRect::right() would be one less than the edge.
    const int right = label.x() + label.width();
    const int left = label.x();
    // Short, long, then medium, so the label has to grow as well as shrink around the fixed edge.
    for (const QString &caption : {QStringLiteral("A"), QStringLiteral("A much longer caption"),
                                   QStringLiteral("Mid length")}) {
        label.SetCaption(caption);
        if (keepsRight)
            QCOMPARE(label.x() + label.width(), right);
        else
            QCOMPARE(label.x(), left);
    }
}

// Reads the values through the meta-object, by name, so it covers the property declarations
// together with the defaults behind them. Enums and flags are compared by their key names.
void tst_LiteLabel::defaults()
{
    TLiteLabel label;
    const struct
    {
        const char *name;
        QString value;
    } expected[] = {
        {"AutoSize", QStringLiteral("false")},
        {"BevelEdges", QStringLiteral("beLeft|beTop|beRight|beBottom")},
        {"BevelWidth", QStringLiteral("1")},
        {"BorderRadius", QStringLiteral("0")},
        {"ColorEnd", QString::number(clBtnFace)},
        {"ColorFrame", QString::number(0x808080)},
        {"GlyphAlign", QStringLiteral("blGlyphLeft")},
        {"GlyphStretch", QStringLiteral("false")},
        {"GradientMode", QStringLiteral("gmHorizontal")},
        {"Required", QStringLiteral("false")},
        {"Spacing", QStringLiteral("1")},
        {"Transparent", QStringLiteral("false")},
        {"Usage", QString()},
        {"VerticalAlignment", QStringLiteral("taVerticalCenter")},
        {"ParentColor", QStringLiteral("true")},
        {"Alignment", QStringLiteral("taLeftJustify")},
        {"WordWrap", QStringLiteral("false")},
        {"FontColor", QString::number(clWindowText)},
    };
    for (const auto &e : expected) {
        const QVariant actual = label.property(e.name);
        // A name the label does not know gives an invalid QVariant; checking that first makes the
        // failure report the property's name instead of a mere text mismatch.
        QVERIFY2(actual.isValid(), e.name);
        QCOMPARE(actual.toString(), e.value);
    }
    QCOMPARE(label.property("Opacity").toInt(), 255);
    QVERIFY(label.Glyph().isNull());
}

void tst_LiteLabel::setters()
{
    TLiteLabel label;
    label.SetBorderRadius(-3);
    QCOMPARE(label.BorderRadius(), 0);
    label.SetBorderRadius(7);
    QCOMPARE(label.BorderRadius(), 7);
    // setProperty returns true only if the property exists and the value could be converted, so
    // this also covers turning a key name into the enum.
    QVERIFY(label.setProperty("VerticalAlignment", QStringLiteral("taAlignBottom")));
    QCOMPARE(label.VerticalAlignment(), taAlignBottom);
    QVERIFY(label.setProperty("Opacity", 128));
    QCOMPARE(label.Opacity(), quint8(128));
}

// A label starts with ParentColor on and follows the panel's Color, including later changes.
// Setting a colour of its own ends that.
void tst_LiteLabel::parentColour()
{
    TLitePanel parent;
    parent.resize(120, 40);
    parent.SetColor(clRed);
    auto *label = new TLiteLabel(&parent);
    label->setGeometry(10, 10, 100, 20);
    // With no bevel edges there is no frame, so pixels near the sides show the fill.
    label->SetBevelEdges({});
    QCOMPARE(label->Color(), clRed);

    // Following the parent, the fill is flat whatever ColorEnd says.
    const QImage flat = label->grab().toImage();
    QCOMPARE(flat.pixel(2, 10), qRgb(255, 0, 0));
    QCOMPARE(flat.pixel(97, 10), qRgb(255, 0, 0));

    parent.SetColor(clBlue);
    QCOMPARE(label->Color(), clBlue);

    // Setting ColorEnd switches ParentColor off but keeps the blue last taken from the parent as
    // the start of the gradient.
    label->SetColorEnd(clWhite);
    QVERIFY(!label->ParentColor());
    QCOMPARE(label->Color(), clBlue);
    const QImage gradient = label->grab().toImage();
    // From blue to white the red channel climbs from 0 to 255 across 100 pixels: roughly 5 at x =
    // 2 and 247 at x = 97. The limits leave room for rounding.
    QVERIFY(qRed(gradient.pixel(2, 10)) < 20);
    QVERIFY(qRed(gradient.pixel(97, 10)) > 235);

    QWidget plain;
    TLiteLabel onPlain(&plain);
    const QColor window = plain.palette().color(QPalette::Window);
    // TColor holds red in the lowest byte and blue in the third, the reverse of QRgb, so the
    // expected value is put together by hand.
    QCOMPARE(onPlain.Color(), TColor(window.red() | window.green() << 8 | window.blue() << 16));
    onPlain.SetColor(clGreen);
    QVERIFY(!onPlain.ParentColor());
    QCOMPARE(onPlain.Color(), clGreen);
}

// depth is the number of plain widgets nested between the label and the window or panel.
void tst_LiteLabel::parentColourWithoutColorProperty_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("fillsBackground");
    QTest::addColumn<bool>("overPanel");
    QTest::addColumn<QRgb>("expected");

    // The window is light blue, a filled background role light yellow, the
    // panel at the bottom of the chain red.
    QTest::newRow("on the window") << 0 << false << false << qRgb(0xC0, 0xD0, 0xF0);
    QTest::newRow("on a filled child") << 1 << true << false << qRgb(0xF0, 0xF0, 0xC0);
    // The child has a Base role but does not paint it, so its yellow must not reach the label.
    QTest::newRow("on an unfilled child, from the window") << 1 << false << false << qRgb(0xC0, 0xD0, 0xF0);
    QTest::newRow("two unfilled children, from the window") << 2 << false << false << qRgb(0xC0, 0xD0, 0xF0);
    QTest::newRow("on an unfilled child, from the panel under it") << 1 << false << true << qRgb(255, 0, 0);
}

// A label that follows a parent without a Color property looks like that
// parent, not like a button face.
void tst_LiteLabel::parentColourWithoutColorProperty()
{
    QFETCH(int, depth);
    QFETCH(bool, fillsBackground);
    QFETCH(bool, overPanel);
    QFETCH(QRgb, expected);

    QWidget window;
    window.resize(160, 60);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xD0, 0xF0));
    palette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xC0));
    window.setPalette(palette);
    QWidget *parent = &window;
    if (overPanel) {
        auto *panel = new TLitePanel(parent);
        panel->setGeometry(0, 0, 160, 60);
        panel->SetColor(clRed);
        // Panels draw a gradient from Color to ColorEnd; equal ends make the whole panel one red.
        panel->SetColorEnd(clRed);
        parent = panel;
    }
    for (int i = 0; i < depth; ++i) {
        auto *child = new QWidget(parent);
        child->setGeometry(0, 0, 160, 60);
        child->setBackgroundRole(QPalette::Base);
        child->setAutoFillBackground(fillsBackground);
        parent = child;
    }
    auto *label = new TLiteLabel(parent);
    label->setGeometry(10, 10, 100, 20);
    label->SetBevelEdges({});
    QVERIFY(label->ParentColor());

    const QImage image = window.grab().toImage();
    const QRect inner(10, 10, 100, 20);
    // Each of the 100 * 20 = 2000 pixels has to match, so a slight gradient or a leftover frame
    // would fail as well.
    QCOMPARE(countPixels(image, inner, expected), inner.width() * inner.height());
}

// A transparent label with only a bottom edge serves as a separator line. It covers rows 10 to 29,
// so the frame, one pixel wide, lies on row 29 and the 19 rows above show the parent's green.
void tst_LiteLabel::transparentDialogLine()
{
    GreenParent parent;
    parent.resize(100, 40);
    auto *label = new TLiteLabel(&parent);
    label->setGeometry(10, 10, 60, 20);
    label->SetTransparent(true);
    label->SetBevelEdges(beBottom);
    label->SetColorFrame(clBlack);
    const QImage image = parent.grab().toImage();
    const QRect above(10, 10, 60, 19);
    QCOMPARE(countPixels(image, above, qRgb(0, 255, 0)), above.width() * above.height());
    const QRect line(10, 29, 60, 1);
    QCOMPARE(countPixels(image, line, qRgb(0, 0, 0)), 60);
}

void tst_LiteLabel::disabledCaptionIsEmbossed()
{
    TLiteLabel label;
    label.resize(80, 30);
    label.setFont(crispFont());
    label.SetCaption(QStringLiteral("Name"));
    // Equal fill colours at both ends give a flat grey that differs from the black of the caption,
    // so any black found is text.
    label.SetParentColor(false);
    label.SetColor(0x707070);
    label.SetColorEnd(0x707070);
    label.SetFontColor(clBlack);
    // Leaves out the frame, whose grey could otherwise be counted as part of the caption.
    const QRect inner(2, 2, 76, 26);
    const QRgb highlight = ColorToARGB(clBtnHighlight, 255);
    const QRgb shadow = ColorToARGB(clBtnShadow, 255);

    const QImage enabled = label.grab().toImage();
    QVERIFY(countPixels(enabled, inner, qRgb(0, 0, 0)) > 0);
    QCOMPARE(countPixels(enabled, inner, highlight), 0);

    label.setEnabled(false);
    const QImage disabled = label.grab().toImage();
    // Disabled, the caption is drawn in highlight and shadow, and its own font colour is gone
    // altogether.
    QCOMPARE(countPixels(disabled, inner, qRgb(0, 0, 0)), 0);
    QVERIFY(countPixels(disabled, inner, highlight) > 0);
    QVERIFY(countPixels(disabled, inner, shadow) > 0);
}

void tst_LiteLabel::mnemonicFocusesControl()
{
    QWidget window;
    auto *label = new TLiteLabel(&window);
    label->SetCaption(QStringLiteral("&Name"));
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    edit->move(0, 30);
    other->move(0, 60);
    label->SetFocusControl(edit);
    window.show();
    // Shortcuts act only in the active window, so the test waits for activation before it sends
    // the key.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Puts the focus elsewhere first, so that finding it in edit afterwards is due to Alt+N.
    other->setFocus();
    QVERIFY(other->hasFocus());
    QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
    QVERIFY(edit->hasFocus());
}

// Required and Usage are stored for the program to read and must leave the picture unchanged,
// pixel for pixel.
void tst_LiteLabel::plainFieldsDoNotPaint()
{
    TLiteLabel label;
    label.resize(80, 24);
    label.SetCaption(QStringLiteral("Company"));
    const QImage before = label.grab().toImage();
    label.SetRequired(true);
    label.SetUsage(QStringLiteral("1"));
    QCOMPARE(label.grab().toImage(), before);
    QVERIFY(label.Required());
    QCOMPARE(label.Usage(), QStringLiteral("1"));
}

QTEST_MAIN(tst_LiteLabel)
#include "tst_litelabel.moc"
