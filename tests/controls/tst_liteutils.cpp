/*
 * Checks the colour, caption, frame, glyph and image helpers of LiteUtils with Qt Test. Pure
 * arithmetic is compared with worked-out rectangles and points, and painting is checked by drawing
 * into small in-memory images and reading pixels back. The data slots fill tables whose rows are
 * fetched one at a time by the test slot of the same name. Layout and drawing are tied together in
 * several places: a rectangle or layout computed by one helper is handed to a drawing helper, and
 * the pixels must agree. Text and palette expectations are taken from the running Qt where
 * possible, since font metrics and system colours differ between machines.
 */
#include "LiteUtils.h"

#include "PixelTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTest>
#include <QWidget>

using namespace LiteUtils;

// QTest columns hold their values in QVariant, so a type used as a column has to be a declared
// metatype. QList<TFrameLine> needs no line of its own, because Qt derives list metatypes from a
// declared element type.
Q_DECLARE_METATYPE(LiteUtils::TRect)
Q_DECLARE_METATYPE(LiteUtils::TLiteGlyphAlign)
Q_DECLARE_METATYPE(LiteUtils::TAlignment)
Q_DECLARE_METATYPE(LiteUtils::TVerticalAlignment)
Q_DECLARE_METATYPE(LiteUtils::TBevelEdges)
Q_DECLARE_METATYPE(LiteUtils::TFrameLine)
Q_DECLARE_METATYPE(LiteUtils::TGlyphRules)

namespace {

QImage canvasImage(int w, int h, QColor fill = Qt::white)
{
    // A new QImage has uninitialised pixels, so the fill is what makes later comparisons
    // repeatable. The format is not premultiplied, so an opaque colour reads back exactly as
    // written.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// Crisp text, so that colours of drawn pixels are exact.
QFont crispFont(int pixelSize = 20)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is in pixels rather than points, so the metrics do not depend on the screen's DPI.
    // With antialiasing off, a text pixel has either the pen colour or the background, which lets
    // tests count and compare exact colours.
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Grows a rectangle around the pixels that differ from the background and returns a null QRect
// when there are none. The result follows QRect's inclusive convention: ink in columns 3 to 7
// gives right() 7, not 8, which matters when it is compared with the exclusive Right of a TRect.
QRect inkBounds(const QImage &image, QRgb background)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Draws black, left-aligned text on white through DoDrawText and returns the picture. The font is
// the same 12 pixel one that the callers measure with QFontMetrics, so changing the size here
// would break their expected rows and widths.
QImage drawCaption(const QString &text, const TRect &rect, TVerticalAlignment v, bool enabled = true,
                   bool wordWrap = false, QSize size = QSize(100, 50))
{
    QImage image = canvasImage(size.width(), size.height());
    QPainter p(&image);
    p.setFont(crispFont(12));
    p.setPen(Qt::black);
    DoDrawText(p, text, rect, enabled, taLeftJustify, v, wordWrap, 0);
    return image;
}

// Paints a left half in red and a right half in blue, giving a parent whose pixels reveal which
// part of it was copied. The second width is the remainder, so an odd width leaves no gap: 101
// splits into 50 and 51.
class ParentPattern : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), Qt::red);
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

// A child whose whole appearance comes from DrawParentImage, so grabbing it shows exactly what
// that helper painted. The painter must be opened on the widget itself inside its paint event, as
// Qt requires.
class ParentCopy : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        DrawParentImage(this, p);
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and calls them in declaration order. A
// slot ending in _data is not a test: it runs before its namesake, which is then called once for
// each row. A new test therefore has to be declared here as a slot or it will not run.
class tst_LiteUtils : public QObject
{
    Q_OBJECT

private slots:
    void colorToARGB_data();
    void colorToARGB();
    void systemColourFollowsPalette();
    void colorText_data();
    void colorText();
    void captionFlags_data();
    void captionFlags();

    void calcTextLayout();
    void placeTextRect_data();
    void placeTextRect();
    void drawTextPlacement_data();
    void drawTextPlacement();
    void disabledTextIsEmbossed();
    void mnemonics();
    void wordWrap();

    void roundRectangle_data();
    void roundRectangle();

    void frameLines_data();
    void frameLines();
    void framePixels_data();
    void framePixels();
    void fillCoversHalfOfLeadingBoundary();
    void fillOpacityAndGradient();
    void roundedFrameDrawsWholeOutline();

    void glyphPosition_data();
    void glyphPosition();
    void glyphStretchRect_data();
    void glyphStretchRect();
    void layoutGlyph_data();
    void layoutGlyph();
    void glyphTiles();
    void tiledGlyphPixels();

    void drawParentImage();
    void makeImageHalfTransparent_data();
    void makeImageHalfTransparent();
};

void tst_LiteUtils::colorToARGB_data()
{
    // Column names and types must match the QFETCH lines of the test exactly, since they are
    // looked up by string at run time and a mismatch stops the test.
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<quint32>("expected");

    // System colours are expected to come from the application palette, so the expected values are
    // read from it instead of being fixed numbers: shadow maps to Dark and highlight to Light.
    const QPalette palette = QGuiApplication::palette();
    QTest::newRow("button face") << clBtnFace << 255 << quint32(palette.color(QPalette::Button).rgba());
    QTest::newRow("window text") << clWindowText << 255 << quint32(palette.color(QPalette::WindowText).rgba());
    QTest::newRow("button shadow") << clBtnShadow << 255 << quint32(palette.color(QPalette::Dark).rgba());
    QTest::newRow("button highlight") << clBtnHighlight << 255 << quint32(palette.color(QPalette::Light).rgba());
    QTest::newRow("pure red, half alpha") << TColor(0x0000FF) << 128 << quint32(0x80FF0000);
    // TColor keeps blue in the high byte and red in the low one, the reverse of QRgb. 0x563412 is
    // red 0x12, green 0x34 and blue 0x56, which becomes 0x123456, and alpha 0 leaves the top byte
    // zero.
    QTest::newRow("bytes swap") << TColor(0x00563412) << 0 << quint32(0x00123456);
    // Only the low 24 bits of clNone reach the result. They are all ones, so it comes out as white
    // with the requested alpha.
    QTest::newRow("high byte ignored") << clNone << 255 << quint32(0xFFFFFFFF);
}

void tst_LiteUtils::colorToARGB()
{
    QFETCH(TColor, colour);
    QFETCH(int, alpha);
    QFETCH(quint32, expected);
    QCOMPARE(ColorToARGB(colour, quint8(alpha)), expected);
}

void tst_LiteUtils::systemColourFollowsPalette()
{
    const QPalette saved = QGuiApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(changed);
    const quint32 argb = ColorToARGB(clBtnFace, 200);
    const TColor rgb = ColorToRGB(clBtnFace);
    // The palette is global to the application, so it is put back before the comparisons. QCOMPARE
    // returns from the function on failure, and restoring afterwards would leak the changed button
    // colour into later tests.
    QGuiApplication::setPalette(saved);
    // Alpha 200 is 0xC8, placed above the red, green and blue of the new palette entry. The TColor
    // below holds the same colour with its bytes in reverse order.
    QCOMPARE(argb, quint32(0xC8123456));
    QCOMPARE(rgb, TColor(0x563412));
}

void tst_LiteUtils::colorText_data()
{
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<QString>("text");

    QTest::newRow("white") << clWhite << QStringLiteral("clWhite");
    QTest::newRow("medium grey") << clMedGray << QStringLiteral("clMedGray");
    QTest::newRow("button face") << clBtnFace << QStringLiteral("clBtnFace");
    // Two constants share one value here, so the text form can carry only one of the names, and
    // clGray is the one expected. A colour without a name falls back to a dollar sign and eight
    // hex digits.
    QTest::newRow("frame default is clGray") << clFrameDefault << QStringLiteral("clGray");
    QTest::newRow("no name") << TColor(0x00123456) << QStringLiteral("$00123456");
    QTest::newRow("none") << clNone << QStringLiteral("clNone");
}

void tst_LiteUtils::colorText()
{
    QFETCH(TColor, colour);
    QFETCH(QString, text);
    QCOMPARE(ColorToString(colour), text);
    // The conversion must round-trip: whatever ColorToString writes, StringToColor has to read
    // back as the same value, including the hex form and clNone.
    QCOMPARE(StringToColor(text), std::optional<TColor>(colour));

    // These checks do not depend on the row and are repeated for each one. They fix what the
    // parser accepts beyond its own output: names in any case, the alias clDkGray, plain decimal
    // (16777215 is 0xFFFFFF) and $ hex in blue-green-red order, so $00FF0000 is blue.
    QCOMPARE(StringToColor(QStringLiteral("CLWHITE")), std::optional<TColor>(clWhite));
    QCOMPARE(StringToColor(QStringLiteral("clDkGray")), std::optional<TColor>(clGray));
    QCOMPARE(StringToColor(QStringLiteral("16777215")), std::optional<TColor>(clWhite));
    QCOMPARE(StringToColor(QStringLiteral("$00FF0000")), std::optional<TColor>(clBlue));
    // Unknown names, bad hex digits and an empty string give an empty optional rather than a
    // default colour, so a caller can tell failure from a real black.
    QCOMPARE(StringToColor(QStringLiteral("clNoSuchColour")), std::nullopt);
    QCOMPARE(StringToColor(QStringLiteral("$zz")), std::nullopt);
    QCOMPARE(StringToColor(QString()), std::nullopt);
}

void tst_LiteUtils::captionFlags_data()
{
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<TVerticalAlignment>("vertical");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<quint32>("flags");

    // The values are the Win32 DrawText flags. Tab expansion, 0x40, is present in every row. The
    // second row adds 0x10 for wrapping, 0x08 for bottom and 0x02 for right, giving 0x5A, and the
    // third adds 0x04 and 0x01 for the two centrings, giving 0x45.
    QTest::newRow("left top") << taLeftJustify << taAlignTop << false << quint32(0x40);
    QTest::newRow("right bottom wrap") << taRightJustify << taAlignBottom << true << quint32(0x5A);
    QTest::newRow("centre centre") << taCenter << taVerticalCenter << false << quint32(0x45);
}

void tst_LiteUtils::captionFlags()
{
    QFETCH(TAlignment, alignment);
    QFETCH(TVerticalAlignment, vertical);
    QFETCH(bool, wordWrap);
    QFETCH(quint32, flags);
    QCOMPARE(CaptionFlags(alignment, vertical, wordWrap), flags);
}

void tst_LiteUtils::calcTextLayout()
{
    const QFont font = crispFont(12);
    const QFontMetrics metrics(font);
    // The area starts away from the origin on purpose: the measured rectangle is a size at (0, 0),
    // so an offset of 10 and 20 must not show up in it.
    const TRect area{10, 20, 200, 100};

    // Empty text measures as an all-zero rectangle, not as one line of height with no width.
    QCOMPARE(CalcTextLayout(font, nullptr, area, QString(), DT_CENTER), TRect());

    // Horizontal alignment must not shift the measured rectangle. With centre or right, a raw
    // bounding box would begin well inside the area, so Left is checked to be 0 for all three.
    for (const quint32 h : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
        const TRect single = CalcTextLayout(font, nullptr, area, QStringLiteral("Hello"), h | DT_EXPANDTABS);
        QCOMPARE(single.Left, 0);
        QCOMPARE(single.Top, 0);
        QCOMPARE(single.Bottom, metrics.height());
        QVERIFY(single.Right > 0);
    }

    const TRect plain = CalcTextLayout(font, nullptr, area, QStringLiteral("OK"), 0);
    // The ampersand marks a mnemonic and takes no room, so the marked and unmarked captions
    // measure the same.
    QCOMPARE(CalcTextLayout(font, nullptr, area, QStringLiteral("&OK"), 0), plain);

    const TRect tab = CalcTextLayout(font, nullptr, area, QStringLiteral("a\tb"), DT_EXPANDTABS);
    const TRect space = CalcTextLayout(font, nullptr, area, QStringLiteral("a b"), DT_EXPANDTABS);
    QVERIFY(tab.Right > space.Right);

    const QString words = QStringLiteral("alpha beta gamma");
    // Wide enough for the first two words but not for the third, so wrapping has to produce a
    // second line while the unwrapped text must run past the right edge. The 2 spare pixels keep
    // the first line from breaking on an exact fit.
    const TRect narrow{0, 0, metrics.horizontalAdvance(QStringLiteral("alpha beta")) + 2, 100};
    const TRect oneLine = CalcTextLayout(font, nullptr, narrow, words, 0);
    const TRect wrapped = CalcTextLayout(font, nullptr, narrow, words, DT_WORDBREAK);
    QCOMPARE(oneLine.Bottom, metrics.height());
    QVERIFY(wrapped.Bottom >= 2 * metrics.height());
    QVERIFY(wrapped.Right <= narrow.Right);
    QVERIFY(oneLine.Right > narrow.Right);

    QImage image = canvasImage(10, 10);
    QPainter painter(&image);
    painter.setFont(font);
    // The output starts with junk values to show that the painter overload overwrites the
    // rectangle instead of merging with it. Its result must equal the font overload given the same
    // font and paint device.
    TRect out{1, 2, 3, 4};
    CalcTextLayout(painter, area, QStringLiteral("Hello"), out, 0);
    QCOMPARE(out, CalcTextLayout(font, &image, area, QStringLiteral("Hello"), 0));
}

void tst_LiteUtils::placeTextRect_data()
{
    QTest::addColumn<TRect>("rect");
    QTest::addColumn<int>("height");
    QTest::addColumn<TVerticalAlignment>("vertical");
    QTest::addColumn<TRect>("expected");

    QTest::newRow("top unchanged") << TRect{5, 5, 95, 45} << 13 << taAlignTop << TRect{5, 5, 95, 45};
    // Bottom placement moves only the top edge: 45 - 13 = 32.
    QTest::newRow("bottom ends on bottom") << TRect{5, 5, 95, 45} << 13 << taAlignBottom << TRect{5, 32, 95, 45};
    // Centring insets both edges by half the free height, truncated: (30 - 13) / 2 = 8, so the
    // result runs from 8 to 30 - 8 = 22. That is 14 high rather than 13, because the odd pixel
    // stays in the rectangle.
    QTest::newRow("centre, 13 in 30") << TRect{0, 0, 100, 30} << 13 << taVerticalCenter << TRect{0, 8, 100, 22};
    QTest::newRow("centre truncates toward zero") << TRect{0, 0, 100, 30} << 15 << taVerticalCenter
                                                  << TRect{0, 7, 100, 23};
    // Taller text gives a negative inset: (10 - 25) / 2 is -7 with C++ integer division, where
    // rounding down would give -8. The rectangle grows by 7 at both ends, to -7 and 17.
    QTest::newRow("centre, text taller") << TRect{0, 0, 100, 10} << 25 << taVerticalCenter << TRect{0, -7, 100, 17};
    QTest::newRow("centre, offset rect") << TRect{0, 10, 50, 40} << 10 << taVerticalCenter
                                         << TRect{0, 20, 50, 30};
}

void tst_LiteUtils::placeTextRect()
{
    QFETCH(TRect, rect);
    QFETCH(int, height);
    QFETCH(TVerticalAlignment, vertical);
    QFETCH(TRect, expected);
    QCOMPARE(PlaceTextRect(rect, height, vertical), expected);
}

void tst_LiteUtils::drawTextPlacement_data()
{
    QTest::addColumn<TRect>("rect");
    QTest::addColumn<TVerticalAlignment>("vertical");

    QTest::newRow("centre") << TRect{0, 0, 100, 30} << taVerticalCenter;
    QTest::newRow("bottom") << TRect{5, 5, 95, 45} << taAlignBottom;
}

// Drawing placed text must equal drawing top-aligned text in the placed
// rectangle, which the placement arithmetic computes.
void tst_LiteUtils::drawTextPlacement()
{
    QFETCH(TRect, rect);
    QFETCH(TVerticalAlignment, vertical);
    const int lineHeight = QFontMetrics(crispFont(12)).height();
    const TRect placed = PlaceTextRect(rect, lineHeight, vertical);
    // Guards against an empty test: if placement did not move the top edge, the image comparison
    // below would hold even when vertical alignment was ignored.
    QVERIFY(placed.Top != rect.Top);

    const QImage aligned = drawCaption(QStringLiteral("Hg"), rect, vertical);
    QCOMPARE(aligned, drawCaption(QStringLiteral("Hg"), placed, taAlignTop));
    QVERIFY(aligned != drawCaption(QStringLiteral("Hg"), rect, taAlignTop));
}

void tst_LiteUtils::disabledTextIsEmbossed()
{
    const QRgb highlight = ColorToARGB(clBtnHighlight, 255);
    const QRgb shadow = ColorToARGB(clBtnShadow, 255);
    // The background must differ from black, highlight and shadow, or the pixel counts below could
    // not tell the text copies from the canvas.
    const QRgb background = qRgb(0x70, 0x70, 0x70);
    QVERIFY(highlight != shadow);

    const auto draw = [&](bool enabled) {
        QImage image = canvasImage(80, 40, QColor(background));
        QPainter p(&image);
        p.setFont(crispFont(24));
        p.setPen(Qt::black);
        DoDrawText(p, QStringLiteral("L"), TRect{10, 5, 70, 35}, enabled, taLeftJustify, taAlignTop, false, 0);
        return image;
    };

    const QImage enabled = draw(true);
    QVERIFY(countPixels(enabled, qRgb(0, 0, 0)) > 0);
    QCOMPARE(countPixels(enabled, highlight), 0);

    const QImage disabled = draw(false);
    // The painter's black pen must leave no trace in disabled text: its two copies take their
    // colours from the palette instead.
    QCOMPARE(countPixels(disabled, qRgb(0, 0, 0)), 0);
    QVERIFY(countPixels(disabled, highlight) > 0);
    QVERIFY(countPixels(disabled, shadow) > 0);
    // The shadow copy sits exactly where the enabled text was; the
    // highlight copy shows one pixel right and down from under it.
    const QRect ink = inkBounds(enabled, background);
    const QRect embossed = inkBounds(disabled, background);
    // Two copies one pixel apart cover the enabled ink plus one more column and row at the right
    // and bottom, and nothing at the left or top.
    QCOMPARE(embossed, ink.adjusted(0, 0, 1, 1));
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            // Checking each formerly black pixel also fixes the drawing order. The copies overlap,
            // so if the highlight were painted last it would replace some of these shadow pixels.
            if (enabled.pixel(x, y) == qRgb(0, 0, 0))
                QCOMPARE(disabled.pixel(x, y), shadow);
        }
    }
}

void tst_LiteUtils::mnemonics()
{
    const TRect rect{2, 2, 98, 48};
    const QImage plain = drawCaption(QStringLiteral("OK"), rect, taAlignTop);
    const QImage marked = drawCaption(QStringLiteral("&OK"), rect, taAlignTop);
    QVERIFY(plain != marked);
    // Only the underline differs: below the letters and under the O alone.
    const QFontMetrics metrics(crispFont(12));
    // Text is top-aligned, so its baseline lies one ascent below the rectangle's top. The checks
    // below allow one pixel of slack for where the font puts its underline.
    const int baseline = rect.Top + metrics.ascent();
    const int oWidth = metrics.horizontalAdvance(QLatin1Char('O'));
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                QVERIFY2(y >= baseline - 1, qPrintable(QStringLiteral("row %1").arg(y)));
                QVERIFY2(x <= rect.Left + oWidth + 1, qPrintable(QStringLiteral("column %1").arg(x)));
            }
        }
    }

    QImage reference = canvasImage(100, 50);
    {
        QPainter p(&reference);
        p.setFont(crispFont(12));
        p.setPen(Qt::black);
        // QPainter shows a single ampersand literally unless Qt::TextShowMnemonic is set, so this
        // is the picture that the doubled ampersand must reduce to. It also ties the helper's text
        // position to Qt's own.
        p.drawText(rect.toQRect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A&B"));
    }
    QCOMPARE(drawCaption(QStringLiteral("A&&B"), rect, taAlignTop), reference);
}

void tst_LiteUtils::wordWrap()
{
    const QFontMetrics metrics(crispFont(12));
    // Room for the first word only, so the second must move to a new line when wrapping is on and
    // is cut off when it is not.
    const TRect rect{0, 0, metrics.horizontalAdvance(QStringLiteral("alpha")) + 4, 50};
    const QImage wrapped = drawCaption(QStringLiteral("alpha beta"), rect, taAlignTop, true, true);
    const QImage single = drawCaption(QStringLiteral("alpha beta"), rect, taAlignTop, true, false);
    const QRgb white = qRgb(255, 255, 255);
    // The first line occupies rows 0 to height - 1, so ink at row height or lower can only belong
    // to a second line.
    QVERIFY(inkBounds(wrapped, white).bottom() >= metrics.height());
    QVERIFY(inkBounds(single, white).bottom() < metrics.height());
    // Text outside the rectangle is clipped.
    QVERIFY(inkBounds(single, white).right() < rect.Right);
}

void tst_LiteUtils::roundRectangle_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("corner");

    QTest::newRow("8") << 8 << 4;
    // The corner is half the radius in integer division, so 9 gives 4 just as 8 does, and 1 gives
    // 0, meaning square corners.
    QTest::newRow("9 truncates") << 9 << 4;
    QTest::newRow("1 gives none") << 1 << 0;
    QTest::newRow("20") << 20 << 10;
}

void tst_LiteUtils::roundRectangle()
{
    QFETCH(int, radius);
    QFETCH(int, corner);
    QCOMPARE(RoundCornerSize(radius), corner);

    const QRectF r(10, 20, 60, 30);
    const QPainterPath path = CreateRoundRectangle(r, radius);
    QCOMPARE(path.fillRule(), Qt::OddEvenFill);
    QCOMPARE(path.boundingRect(), r);
    // The first arc starts at the left side of the top-left square.
    QCOMPARE(path.elementAt(0).x, r.x());
    // The corner size is the side of the square that holds the arc, so the arc's own radius is
    // half of it. For radius 20 the corner is 10 and the path begins 5 below the top, at y 25.
    QCOMPARE(path.elementAt(0).y, r.y() + corner / 2.0);
    QVERIFY(path.contains(r.center()));
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        // Nudge a hair inside from the corner point towards the centre.
        const QPointF probe = c + (r.center() - c) * 0.01;
        QCOMPARE(path.contains(probe), corner == 0);
    }
}

void tst_LiteUtils::frameLines_data()
{
    QTest::addColumn<TBevelEdges>("edges");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<TFrameLine>>("lines");

    QTest::newRow("width 0") << AllBevelEdges << 0 << QList<TFrameLine>();
    QTest::newRow("no edges") << TBevelEdges() << 3 << QList<TFrameLine>();
    // The rectangle's right and bottom are exclusive, so 40 by 20 has its last column at 39 and
    // last row at 19. The order is left, top, right, bottom, and the list comparison depends on
    // it.
    QTest::newRow("all, width 1") << AllBevelEdges << 1
                                  << QList<TFrameLine>{{{0, 0}, {0, 19}},
                                                       {{0, 0}, {39, 0}},
                                                       {{39, 0}, {39, 19}},
                                                       {{0, 19}, {39, 19}}};
    // Lines come one ring at a time, each ring one pixel further in: column 0 and row 19, then
    // column 1 and row 18. Inner lines keep the full length instead of shrinking, which leaves no
    // notches at the corners.
    QTest::newRow("left and bottom, width 2") << TBevelEdges(beLeft | beBottom) << 2
                                              << QList<TFrameLine>{{{0, 0}, {0, 19}},
                                                                   {{0, 19}, {39, 19}},
                                                                   {{1, 0}, {1, 19}},
                                                                   {{0, 18}, {39, 18}}};
}

void tst_LiteUtils::frameLines()
{
    QFETCH(TBevelEdges, edges);
    QFETCH(int, width);
    QFETCH(QList<TFrameLine>, lines);
    QCOMPARE(FrameLines(TRect{0, 0, 40, 20}, edges, width), lines);
}

void tst_LiteUtils::framePixels_data()
{
    QTest::addColumn<TBevelEdges>("edges");
    QTest::addColumn<int>("width");

    QTest::newRow("all, 1") << AllBevelEdges << 1;
    QTest::newRow("all, 3") << AllBevelEdges << 3;
    QTest::newRow("left, 1") << TBevelEdges(beLeft) << 1;
    QTest::newRow("top, 2") << TBevelEdges(beTop) << 2;
    QTest::newRow("right, 2") << TBevelEdges(beRight) << 2;
    QTest::newRow("bottom, 1") << TBevelEdges(beBottom) << 1;
    QTest::newRow("left and bottom, 2") << TBevelEdges(beLeft | beBottom) << 2;
    QTest::newRow("width 0") << AllBevelEdges << 0;
}

// Each frame line covers exactly its own row or column, solid to the corner;
// every other pixel keeps the background.
void tst_LiteUtils::framePixels()
{
    QFETCH(TBevelEdges, edges);
    QFETCH(int, width);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb frame = ColorToARGB(clFrameDefault, 255);

    QImage image = canvasImage(40, 20);
    {
        QPainter p(&image);
        TBackgroundPass pass;
        pass.Edges = edges;
        pass.BevelWidth = width;
        // Without the fill, only frame lines can change the canvas. The frame colour is left
        // alone, so this also relies on clFrameDefault being the default of the pass.
        pass.Fill = false;
        PaintBackground(p, TRect{0, 0, 40, 20}, pass);
    }
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Works out the frame independently of FrameLines. At width 3 the right edge covers
            // columns 37, 38 and 39, and an edge missing from the set must leave its side white.
            // Exact equality also rules out blended pixels.
            const bool onFrame = ((edges & beLeft) && x < width) || ((edges & beTop) && y < width)
                                 || ((edges & beRight) && x >= 40 - width)
                                 || ((edges & beBottom) && y >= 20 - width);
            QCOMPARE(image.pixel(x, y), onFrame ? frame : white);
        }
    }
}

// Filled integer rectangles name pixel centres: the leading edge pixels are
// half covered, the rest fully.
void tst_LiteUtils::fillCoversHalfOfLeadingBoundary()
{
    QImage image = canvasImage(10, 10);
    {
        QPainter p(&image);
        TBackgroundPass pass;
        pass.StartColor = clRed;
        pass.EndColor = clRed;
        pass.Frame = false;
        PaintBackground(p, TRect{0, 0, 10, 10}, pass);
    }
    QCOMPARE(image.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(9, 9), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(9, 5), qRgb(255, 0, 0));
    const QColor edge = image.pixelColor(0, 5);
    QCOMPARE(edge.red(), 255);
    // Painting red over white leaves the red channel at 255 and takes green from 255 to 0, so
    // green measures coverage: about 128 is half. The tolerance absorbs rounding in the blend.
    QVERIFY(qAbs(edge.green() - 128) <= 2);
    const QColor top = image.pixelColor(5, 0);
    QVERIFY(qAbs(top.green() - 128) <= 2);
}

void tst_LiteUtils::fillOpacityAndGradient()
{
    // Paints a fill without a frame, varying only colours, direction and opacity. The samples
    // taken below stay at least two pixels from the edges, clear of the half-covered leading row
    // and column.
    const auto fill = [](TColor start, TColor end, TLiteGradientMode mode, quint8 opacity) {
        QImage image = canvasImage(100, 60);
        QPainter p(&image);
        TBackgroundPass pass;
        pass.StartColor = start;
        pass.EndColor = end;
        pass.GradientMode = mode;
        pass.Opacity = opacity;
        pass.Frame = false;
        PaintBackground(p, TRect{0, 0, 100, 60}, pass);
        return image;
    };

    const QColor half = fill(clRed, clRed, gmHorizontal, 128).pixelColor(50, 30);
    QCOMPARE(half.red(), 255);
    // Opacity 128 of 255 leaves 127/255 of the white canvas showing, so green ends near 127 while
    // red stays at 255.
    QVERIFY(qAbs(half.green() - 127) <= 2);

    const QImage flat = fill(clNavy, clNavy, gmForwardDiagonal, 255);
    QCOMPARE(flat.pixel(2, 2), flat.pixel(97, 57));

    const QImage horizontal = fill(clBlack, clWhite, gmHorizontal, 255);
    // A black to white ramp over 100 pixels has reached about 3 percent at x 3 and 97 percent at x
    // 97, roughly 8 and 247 in grey, so the limits leave room for rounding. Equal values along the
    // other axis show that the ramp has only one direction.
    QVERIFY(qGray(horizontal.pixel(3, 30)) < 20);
    QVERIFY(qGray(horizontal.pixel(97, 30)) > 235);
    QCOMPARE(horizontal.pixel(50, 2), horizontal.pixel(50, 57));

    const QImage vertical = fill(clBlack, clWhite, gmModeVertical, 255);
    QVERIFY(qGray(vertical.pixel(50, 2)) < 20);
    QVERIFY(qGray(vertical.pixel(50, 57)) > 235);
    QCOMPARE(vertical.pixel(3, 30), vertical.pixel(97, 30));

    const QImage forward = fill(clBlack, clWhite, gmForwardDiagonal, 255);
    QVERIFY(qGray(forward.pixel(2, 2)) < qGray(forward.pixel(97, 57)));
    const QImage backward = fill(clBlack, clWhite, gmBackwardDiagonal, 255);
    // The backward diagonal starts at the top right and ends at the bottom left, so the dark end
    // is at x 97, y 2.
    QVERIFY(qGray(backward.pixel(97, 2)) < qGray(backward.pixel(2, 57)));
}

void tst_LiteUtils::roundedFrameDrawsWholeOutline()
{
    const auto paint = [](TBevelEdges edges, bool fill) {
        QImage image = canvasImage(60, 30);
        QPainter p(&image);
        TBackgroundPass pass;
        pass.StartColor = clRed;
        pass.EndColor = clRed;
        pass.FrameColor = clBlack;
        pass.BorderRadius = 24;
        pass.Edges = edges;
        pass.Fill = fill;
        PaintBackground(p, TRect{0, 0, 60, 30}, pass);
        return image;
    };
    const QRgb white = qRgb(255, 255, 255);

    // A rounded outline is a single path and cannot be drawn one side at a time, so choosing just
    // the left edge still gives the top, right and bottom. The white pixel at (0, 0) shows that
    // the fill follows the rounded corner too.
    const QImage leftOnly = paint(beLeft, true);
    QCOMPARE(leftOnly.pixel(0, 0), white);
    QCOMPARE(leftOnly.pixel(30, 15), qRgb(255, 0, 0));
    QVERIFY(qGray(leftOnly.pixel(30, 0)) < 40);
    QVERIFY(qGray(leftOnly.pixel(59, 15)) < 40);
    QVERIFY(qGray(leftOnly.pixel(30, 29)) < 40);

    // An empty edge set is the one case that removes the rounded outline. The top row is then only
    // half-covered red, far lighter than the black frame, while the fill just inside stays solid.
    const QImage noEdges = paint(TBevelEdges(), true);
    QCOMPARE(noEdges.pixel(30, 1), qRgb(255, 0, 0));
    QCOMPARE(noEdges.pixel(58, 15), qRgb(255, 0, 0));
    QVERIFY(qGray(noEdges.pixel(30, 0)) > 40);

    const QImage frameOnly = paint(AllBevelEdges, false);
    QCOMPARE(frameOnly.pixel(30, 15), white);
    QVERIFY(qGray(frameOnly.pixel(30, 0)) < 40);
}

void tst_LiteUtils::glyphPosition_data()
{
    QTest::addColumn<TLiteGlyphAlign>("align");
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<TVerticalAlignment>("vertical");
    QTest::addColumn<TGlyphRules>("rules");
    QTest::addColumn<QPoint>("expected");

    // Client 100 x 50, glyph 16 x 16, text 40 x 13, BevelWidth 1, Spacing 2.
    const TGlyphRules plain;
    // The first two values pull the glyph back from the right and bottom edges: 81 becomes 72 and
    // 31 becomes 30. The rows below show that they apply when the glyph itself ends at that edge,
    // not when the caption does.
    const TGlyphRules button{9, 1, false};
    // The flag changes only top and bottom glyphs with top alignment, by 3 each: the top glyph
    // moves from 3 to 6 and the bottom one from 19 to 16. Centred and topmost positions stay as
    // they were.
    const TGlyphRules panel{0, 0, true};
    const auto row = [](const char *name, TLiteGlyphAlign a, TAlignment h, TVerticalAlignment v, TGlyphRules r,
                        QPoint p) { QTest::newRow(name) << a << h << v << r << p; };

    // The margin is BevelWidth + Spacing = 3. Against an edge it is used outside and between glyph
    // and text: the glyph is at 3, or at 100 - 3 - 40 - 3 - 16 = 38 when right-aligned. Centring
    // uses Spacing alone: (100 - 16 - 2 - 40) / 2 = 21.
    row("left/left", blGlyphLeft, taLeftJustify, taVerticalCenter, plain, {3, 17});
    row("left/right", blGlyphLeft, taRightJustify, taVerticalCenter, plain, {38, 17});
    row("left/centre", blGlyphLeft, taCenter, taVerticalCenter, plain, {21, 17});
    row("right/left", blGlyphRight, taLeftJustify, taVerticalCenter, plain, {46, 17});
    row("right/right", blGlyphRight, taRightJustify, taVerticalCenter, plain, {81, 17});
    row("right/centre", blGlyphRight, taCenter, taVerticalCenter, plain, {63, 17});
    // The same scheme turned upright, with text height 13: bottom alignment gives 50 - 3 - 13 - 3
    // - 16 = 15 and centring gives (50 - 16 - 2 - 13) / 2 = 9, truncated from 9.5.
    row("top/top", blGlyphTop, taCenter, taAlignTop, plain, {42, 3});
    row("top/bottom", blGlyphTop, taCenter, taAlignBottom, plain, {42, 15});
    row("top/centre", blGlyphTop, taCenter, taVerticalCenter, plain, {42, 9});
    row("bottom/top", blGlyphBottom, taCenter, taAlignTop, plain, {42, 19});
    row("bottom/bottom", blGlyphBottom, taCenter, taAlignBottom, plain, {42, 31});
    row("bottom/centre", blGlyphBottom, taCenter, taVerticalCenter, plain, {42, 24});
    // From here on the glyph ignores the text and both alignments. Centre and tile use (100 - 16)
    // / 2 = 42 and (50 - 16) / 2 = 17, and the outermost kinds sit one margin from their own edge.
    row("centre", blGlyphCenter, taLeftJustify, taAlignTop, plain, {42, 17});
    row("tile", blTile, taRightJustify, taAlignBottom, plain, {42, 17});
    row("leftmost", blGlyphLeftMost, taRightJustify, taAlignTop, plain, {3, 17});
    row("rightmost", blGlyphRightMost, taLeftJustify, taAlignTop, plain, {81, 17});
    row("topmost", blGlyphTopMost, taLeftJustify, taAlignBottom, plain, {42, 3});
    row("bottommost", blGlyphBottomMost, taLeftJustify, taAlignTop, plain, {42, 31});

    row("button right/right", blGlyphRight, taRightJustify, taVerticalCenter, button, {72, 17});
    row("button rightmost", blGlyphRightMost, taCenter, taVerticalCenter, button, {72, 17});
    row("button right/left unchanged", blGlyphRight, taLeftJustify, taVerticalCenter, button, {46, 17});
    row("button bottom/bottom", blGlyphBottom, taCenter, taAlignBottom, button, {42, 30});
    row("button bottommost", blGlyphBottomMost, taCenter, taVerticalCenter, button, {42, 30});
    row("button top/bottom unchanged", blGlyphTop, taCenter, taAlignBottom, button, {42, 15});

    row("panel top/top", blGlyphTop, taCenter, taAlignTop, panel, {42, 6});
    row("panel bottom/top", blGlyphBottom, taCenter, taAlignTop, panel, {42, 16});
    row("panel top/centre unchanged", blGlyphTop, taCenter, taVerticalCenter, panel, {42, 9});
    row("panel topmost unchanged", blGlyphTopMost, taCenter, taAlignTop, panel, {42, 3});
}

void tst_LiteUtils::glyphPosition()
{
    QFETCH(TLiteGlyphAlign, align);
    QFETCH(TAlignment, alignment);
    QFETCH(TVerticalAlignment, vertical);
    QFETCH(TGlyphRules, rules);
    QFETCH(QPoint, expected);

    TGlyphPass pass;
    pass.ClientRect = {0, 0, 100, 50};
    pass.GlyphSize = {16, 16};
    pass.TextSize = {40, 13};
    pass.GlyphAlign = align;
    pass.BevelWidth = 1;
    pass.Spacing = 2;
    pass.Alignment = alignment;
    pass.VerticalAlignment = vertical;
    pass.Rules = rules;
    QCOMPARE(GlyphPosition(pass), expected);
}

void tst_LiteUtils::glyphStretchRect_data()
{
    QTest::addColumn<TLiteGlyphAlign>("align");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<TRect>("expected");

    // A left glyph stretches from the client edge to its far side, 3 + 16 = 19, so its position
    // matters. The leftmost kind below ignores the position and takes exactly the glyph width, 16.
    // The other sides mirror this, and centre and tile cover the whole client.
    QTest::newRow("left") << blGlyphLeft << QPoint(3, 17) << TRect{0, 0, 19, 50};
    QTest::newRow("right") << blGlyphRight << QPoint(81, 17) << TRect{81, 0, 100, 50};
    QTest::newRow("top") << blGlyphTop << QPoint(42, 3) << TRect{0, 0, 100, 19};
    QTest::newRow("bottom") << blGlyphBottom << QPoint(42, 31) << TRect{0, 31, 100, 50};
    QTest::newRow("leftmost") << blGlyphLeftMost << QPoint(3, 17) << TRect{0, 0, 16, 50};
    QTest::newRow("rightmost") << blGlyphRightMost << QPoint(81, 17) << TRect{84, 0, 100, 50};
    QTest::newRow("topmost") << blGlyphTopMost << QPoint(42, 3) << TRect{0, 0, 100, 16};
    QTest::newRow("bottommost") << blGlyphBottomMost << QPoint(42, 31) << TRect{0, 34, 100, 50};
    QTest::newRow("centre") << blGlyphCenter << QPoint(42, 17) << TRect{0, 0, 100, 50};
    QTest::newRow("tile") << blTile << QPoint(42, 17) << TRect{0, 0, 100, 50};
}

void tst_LiteUtils::glyphStretchRect()
{
    QFETCH(TLiteGlyphAlign, align);
    QFETCH(QPoint, position);
    QFETCH(TRect, expected);
    TGlyphPass pass;
    pass.ClientRect = {0, 0, 100, 50};
    pass.GlyphSize = {16, 16};
    pass.GlyphAlign = align;
    QCOMPARE(GlyphStretchRect(pass, position), expected);
}

void tst_LiteUtils::layoutGlyph_data()
{
    QTest::addColumn<TLiteGlyphAlign>("align");
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<TVerticalAlignment>("vertical");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<int>("pressOffset");
    QTest::addColumn<QSize>("glyphSize");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<TRect>("caption");
    QTest::addColumn<TAlignment>("captionAlignment");
    QTest::addColumn<TVerticalAlignment>("captionVertical");

    // Client 100 x 50, text 40 x 13, BevelWidth 1, Spacing 2: caption
    // rectangle (3, 3, 97, 47).
    const QSize g(16, 16);
    // The caption starts after the glyph and one Spacing, 21 + 16 + 2 = 39, and is forced to the
    // glyph's side so the two stay together. On the opposite side the caption ends early instead:
    // 46 - 2 = 44.
    QTest::newRow("left forces left") << blGlyphLeft << taCenter << taVerticalCenter << false << 0 << g
                                      << QPoint(21, 17) << TRect{39, 3, 97, 47} << taLeftJustify
                                      << taVerticalCenter;
    QTest::newRow("right forces right") << blGlyphRight << taLeftJustify << taAlignTop << false << 0 << g
                                        << QPoint(46, 17) << TRect{3, 3, 44, 47} << taRightJustify << taAlignTop;
    QTest::newRow("top forces top") << blGlyphTop << taCenter << taVerticalCenter << false << 0 << g
                                    << QPoint(42, 9) << TRect{3, 27, 97, 47} << taCenter << taAlignTop;
    QTest::newRow("bottom forces bottom") << blGlyphBottom << taRightJustify << taAlignBottom << false << 0 << g
                                          << QPoint(42, 31) << TRect{3, 3, 97, 29} << taRightJustify
                                          << taAlignBottom;
    // A glyph that is centred, tiled or at an outermost edge takes no space from the caption, so
    // its rectangle and both alignments come back unchanged and the two may overlap.
    QTest::newRow("centre keeps all") << blGlyphCenter << taRightJustify << taAlignBottom << false << 0 << g
                                      << QPoint(42, 17) << TRect{3, 3, 97, 47} << taRightJustify << taAlignBottom;
    QTest::newRow("leftmost keeps all") << blGlyphLeftMost << taCenter << taAlignTop << false << 0 << g
                                        << QPoint(3, 17) << TRect{3, 3, 97, 47} << taCenter << taAlignTop;
    // The press offset of 1 moves the glyph from (3, 17) to (4, 18), and the caption's left edge
    // follows it: 4 + 16 + 2 = 22 instead of 21. The other caption edges stay put.
    QTest::newRow("press moves glyph and caption edge")
        << blGlyphLeft << taLeftJustify << taVerticalCenter << false << 1 << g << QPoint(4, 18)
        << TRect{22, 3, 97, 47} << taLeftJustify << taVerticalCenter;
    QTest::newRow("press ignored when stretched")
        << blGlyphLeft << taLeftJustify << taVerticalCenter << true << 1 << g << QPoint(3, 17)
        << TRect{21, 3, 97, 47} << taLeftJustify << taVerticalCenter;
    QTest::newRow("press ignored when tiled") << blTile << taLeftJustify << taVerticalCenter << false << 1 << g
                                              << QPoint(42, 17) << TRect{3, 3, 97, 47} << taLeftJustify
                                              << taVerticalCenter;
    // An empty glyph size hands back the caption rectangle and the alignments as given. The
    // position has no meaning then, and the test skips comparing it.
    QTest::newRow("no glyph keeps caption") << blGlyphLeft << taCenter << taAlignBottom << false << 0 << QSize()
                                            << QPoint() << TRect{3, 3, 97, 47} << taCenter << taAlignBottom;
}

void tst_LiteUtils::layoutGlyph()
{
    QFETCH(TLiteGlyphAlign, align);
    QFETCH(TAlignment, alignment);
    QFETCH(TVerticalAlignment, vertical);
    QFETCH(bool, stretch);
    QFETCH(int, pressOffset);
    QFETCH(QSize, glyphSize);
    QFETCH(QPoint, position);
    QFETCH(TRect, caption);
    QFETCH(TAlignment, captionAlignment);
    QFETCH(TVerticalAlignment, captionVertical);

    TGlyphPass pass;
    pass.ClientRect = {0, 0, 100, 50};
    pass.GlyphSize = glyphSize;
    pass.TextSize = {40, 13};
    pass.GlyphAlign = align;
    pass.GlyphStretch = stretch;
    pass.BevelWidth = 1;
    pass.Spacing = 2;
    pass.Alignment = alignment;
    pass.VerticalAlignment = vertical;
    pass.PressOffset = pressOffset;
    const TRect captionRect = CaptionRect(pass.ClientRect, pass.BevelWidth, pass.Spacing);
    // The caption area is the client inset on all sides by BevelWidth + Spacing, 1 + 2 = 3. The
    // expected captions in the table are built on this, so it is checked before the layout.
    QCOMPARE(captionRect, (TRect{3, 3, 97, 47}));

    const TGlyphLayout layout = LayoutGlyph(pass, captionRect);
    if (!glyphSize.isEmpty())
        QCOMPARE(layout.Position, position);
    QCOMPARE(layout.CaptionRect, caption);
    QCOMPARE(layout.Alignment, captionAlignment);
    QCOMPARE(layout.VerticalAlignment, captionVertical);
}

void tst_LiteUtils::glyphTiles()
{
    // Tiles run down each column before moving right, and the comparison depends on that order.
    // The last column starts at 32 and the second row at 16, so their tiles extend past the 40 by
    // 20 area.
    QCOMPARE(GlyphTiles(TRect{0, 0, 40, 20}, QSize(16, 16)),
             (QList<QPoint>{{0, 0}, {0, 16}, {16, 0}, {16, 16}, {32, 0}, {32, 16}}));
    // Both bounds are inclusive, so an exact fit adds a clipped column and row.
    QCOMPARE(GlyphTiles(TRect{0, 0, 32, 16}, QSize(16, 16)).size(), 6);
    // An empty glyph gives no step to advance by, so the answer is an empty list.
    QVERIFY(GlyphTiles(TRect{0, 0, 32, 16}, QSize()).isEmpty());
}

void tst_LiteUtils::tiledGlyphPixels()
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    // One red pixel in the glyph's top-left corner marks each place it is drawn, so counting red
    // counts tiles and the pixel's position gives the glyph's origin.
    glyph.setPixel(0, 0, qRgb(255, 0, 0));

    const auto paint = [&](TLiteGlyphAlign align, bool stretch) {
        QImage image = canvasImage(40, 20);
        QPainter p(&image);
        TGlyphPass pass;
        pass.ClientRect = {0, 0, 40, 20};
        pass.GlyphSize = glyph.size();
        pass.GlyphAlign = align;
        pass.GlyphStretch = stretch;
        // Runs the same chain a control would: caption rectangle, then layout, then painting from
        // that layout. The text size is left unset, which is harmless here because tiled and
        // centred glyphs do not use it.
        PaintGlyph(p, glyph, pass, LayoutGlyph(pass, CaptionRect(pass.ClientRect, 1, 1)));
        return image;
    };

    const QImage tiled = paint(blTile, false);
    // Columns start at 0, 16 and 32 and rows at 0 and 16. All six corners fall inside the 40 by 20
    // client, so even the clipped tiles show their mark.
    QCOMPARE(countPixels(tiled, qRgb(255, 0, 0)), 6);
    QCOMPARE(tiled.pixel(32, 16), qRgb(255, 0, 0));

    const QImage single = paint(blGlyphCenter, false);
    QCOMPARE(countPixels(single, qRgb(255, 0, 0)), 1);
    // The centred origin is ((40 - 16) / 2, (20 - 16) / 2) = (12, 2).
    QCOMPARE(single.pixel(12, 2), qRgb(255, 0, 0));

    QImage solid(2, 2, QImage::Format_ARGB32);
    solid.fill(Qt::blue);
    QImage stretched = canvasImage(40, 20);
    {
        QPainter p(&stretched);
        TGlyphPass pass;
        pass.ClientRect = {0, 0, 40, 20};
        pass.GlyphSize = solid.size();
        pass.GlyphAlign = blGlyphCenter;
        pass.GlyphStretch = true;
        PaintGlyph(p, solid, pass, LayoutGlyph(pass, CaptionRect(pass.ClientRect, 1, 1)));
    }
    // A 2 by 2 glyph must fill all 800 pixels with exact blue, so neither uncovered edges nor
    // blending with the white canvas is allowed.
    QCOMPARE(countPixels(stretched, qRgb(0, 0, 255)), 40 * 20);
}

void tst_LiteUtils::drawParentImage()
{
    ParentPattern parent;
    parent.resize(100, 50);
    // The sibling lies exactly under the control and has a green background. Had the helper copied
    // what is on screen, or drawn the parent with its children, green would appear in the result.
    // Both children belong to the parent, which deletes them.
    auto *sibling = new QWidget(&parent);
    sibling->setAutoFillBackground(true);
    QPalette green = sibling->palette();
    green.setColor(QPalette::Window, Qt::green);
    sibling->setPalette(green);
    sibling->setGeometry(40, 10, 20, 20);
    auto *control = new ParentCopy(&parent);
    control->setGeometry(40, 10, 20, 20);

    const QImage copy = control->grab().toImage();
    QCOMPARE(copy.size(), QSize(20, 20));
    // Parent x 45 is red, x 55 blue; the sibling under the control is not
    // part of the parent's own painting.
    QCOMPARE(copy.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(copy.pixel(15, 15), qRgb(0, 0, 255));
    QCOMPARE(countPixels(copy, qRgb(0, 255, 0)), 0);

    QImage image = canvasImage(10, 10, Qt::yellow);
    {
        QPainter p(&image);
        ParentCopy orphan;
        // A widget without a parent and a null pointer must both leave the canvas untouched, so
        // all 10 by 10 yellow pixels survive.
        DrawParentImage(&orphan, p);
        DrawParentImage(nullptr, p);
    }
    QCOMPARE(countPixels(image, qRgb(255, 255, 0)), 100);
}

void tst_LiteUtils::makeImageHalfTransparent_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<int>("alpha");

    QImage opaque(3, 2, QImage::Format_ARGB32);
    opaque.fill(qRgba(10, 20, 30, 255));
    // The name says half, but alpha is divided by three: 255 gives 85, and 2 truncates to 0. A
    // source without an alpha channel counts as fully opaque, so it gives 85 as well.
    QTest::newRow("alpha 255") << opaque << 85;
    QImage faint(3, 2, QImage::Format_ARGB32);
    faint.fill(qRgba(10, 20, 30, 2));
    QTest::newRow("alpha 2") << faint << 0;
    QImage noAlpha(3, 2, QImage::Format_RGB32);
    noAlpha.fill(qRgb(10, 20, 30));
    QTest::newRow("no alpha channel") << noAlpha << 85;
}

void tst_LiteUtils::makeImageHalfTransparent()
{
    QFETCH(QImage, source);
    QFETCH(int, alpha);
    // Starts as a null image, so the helper has to give it the size and an alpha format of its
    // own.
    QImage dest;
    MakeImageHalfTransparent(source, dest);
    QCOMPARE(dest.size(), source.size());
    QVERIFY(dest.hasAlphaChannel());
    for (int y = 0; y < dest.height(); ++y) {
        for (int x = 0; x < dest.width(); ++x) {
            const QRgb p = dest.pixel(x, y);
            QCOMPARE(qAlpha(p), alpha);
            // Colour is compared only where some opacity is left, because a fully transparent
            // pixel need not keep its colour.
            if (alpha > 0)
                QCOMPARE(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(10, 20, 30));
        }
    }

    // Indexed images take a different path: they come back equal and still indexed, even though
    // this colour table holds a partly transparent entry of alpha 120 that could have been scaled.
    QImage palette(4, 4, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(1, 2, 3, 255), qRgba(4, 5, 6, 120)});
    palette.fill(1);
    QImage copy;
    MakeImageHalfTransparent(palette, copy);
    QCOMPARE(copy, palette);
    QCOMPARE(copy.format(), QImage::Format_Indexed8);
}

// Supplies main() with an application object, which must exist before fonts, palettes and widgets
// are used. The moc include after it is needed because the Q_OBJECT class is defined in a source
// file rather than in a header.
QTEST_MAIN(tst_LiteUtils)
#include "tst_liteutils.moc"
