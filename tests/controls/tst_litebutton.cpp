/*
 * Tests TLiteButton on two levels. PaintState(), AutoSizeBounds(), Look() and LayoutCaption()
 * return plain values, which tables of rows check without painting. The behaviour tests put the
 * button in a Host window, send it mouse, key and enter or leave events, and read the state,
 * signals or pixels afterwards. Pixel tests choose colours so that fill, frame, text and the green
 * window behind can be told apart, and read them from Host::picture(). Where a test calls show(),
 * that comes before the pointer state is set or the button is pressed.
 */
#include "LiteButton.h"
#include "LitePanel.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace LiteUtils;
using State = TLiteButton::TButtonState;


namespace {

// Colours given in the platform encoding $00BBGGRR.
constexpr TColor cRed = 0x0000FF;
constexpr TColor cBlue = 0xFF0000;
constexpr TColor cYellow = 0x00FFFF;
constexpr TColor cWhite = 0xFFFFFF;
constexpr TColor cBlack = 0x000000;
// A QColor, not a TColor, since it is compared with pixels. No colour set on the button is this
// green, so finding it means that the button left the pixel unpainted.
const QColor hostColor(0, 255, 0);

QColor qc(TColor c)
{
    return ToQColor(c);
}

QImage solidImage(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A green window with one button on it; pictures are taken of the window so
// that whatever the button leaves unpainted shows the window's green.
struct Host
{
    std::unique_ptr<QWidget> window;
    TLiteButton *button;

    // The window is 20 pixels larger each way and the button sits at (10, 10), which leaves a
    // green rim of 10 pixels: a 75 x 25 button gets a 95 x 45 window. The window has to be
    // initialised before the button, which takes it as parent and is deleted with it.
    explicit Host(QSize buttonSize = QSize(75, 25))
        : window(new QWidget)
        , button(new TLiteButton(window.get()))
    {
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, hostColor);
        window->setPalette(palette);
        window->resize(buttonSize.width() + 20, buttonSize.height() + 20);
        button->setGeometry(10, 10, buttonSize.width(), buttonSize.height());
    }

    // False when the window was not exposed in time, so callers wrap this in QVERIFY. grab()
    // renders hidden widgets too, so tests that just look at pixels can leave it out.
    bool show()
    {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // The button's pixels, as the window shows them.
    QImage picture() const
    {
        // Cropping to the button's geometry puts its top-left corner at (0, 0), so tests probe in
        // button coordinates; that holds for a device pixel ratio of 1. RGB32 makes the pixels
        // opaque, which the exact comparison in pixelsOf() relies on.
        return window->grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Presses without releasing, so that the button stays held while a picture is taken or the
    // state is read.
    void press() { QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center()); }
};

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return c.name();
}

// The match is exact, so pixels blended by antialiasing are not found.
QSet<QPoint> pixelsOf(const QImage &image, const QColor &color)
{
    QSet<QPoint> result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                result.insert({x, y});
        }
    }
    return result;
}

// A null rect joined with another gives the other, so the first point starts the bounds. An empty
// set returns the null rect, for which isEmpty() is true; disabledCaptionEmbossed() relies on
// that.
QRect boundsOf(const QSet<QPoint> &points)
{
    QRect r;
    for (const QPoint &p : points)
        r |= QRect(p, QSize(1, 1));
    return r;
}

// Counts the paint events that reach the object it is installed on. Returning false lets them
// through, so the button still paints.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestLiteButton : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the function with the _data suffix first and then calls the test once for each
    // row it added, so the two must agree on column names and types.
    void paintState_data();
    void paintState();
    void autoSizeBounds_data();
    void autoSizeBounds();
    void look_data();
    void look();
    void colorIndexes_data();
    void colorIndexes();
    void colorSetterAlwaysRepaints();
    void publishedDefaults_data();
    void publishedDefaults();
    void clamping_data();
    void clamping();
    void glyphPositionDifferences_data();
    void glyphPositionDifferences();
    void pressOffset_data();
    void pressOffset();
    void captionRect_data();
    void captionRect();

    void grouping_data();
    void grouping();
    void mouseClick_data();
    void mouseClick();
    void dragOutAndBack();
    void hoverFollowsEnterAndLeave();
    void mnemonicClicks_data();
    void mnemonicClicks();
    void modalResult_data();
    void modalResult();
    void blinkTimer_data();
    void blinkTimer();
    void blinkRaisesOnBlinkAndChangesNothing();
    void autoSizeKeepsEdge_data();
    void autoSizeKeepsEdge();
    void alignsInPanel();
    void destroyedImageListIsForgotten();

    void newButtonLook();
    void frameLines_data();
    void frameLines();
    void transparentModes_data();
    void transparentModes();
    void frameModes_data();
    void frameModes();
    void dropDownMark_data();
    void dropDownMark();
    void disabledCaptionEmbossed();
    void tiledGlyph_data();
    void tiledGlyph();
    void stateGlyph_data();
    void stateGlyph();
    void imageListEntryIsCopiedIn();
};

void TestLiteButton::paintState_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("groupIndex");
    QTest::addColumn<State>("expected");

    // The stored state can lag behind the other settings. Disabled overrides it; a stored
    // bsDisabled on an enabled button is worked out anew and gives bsExclusive when the button is
    // both down and in a group, otherwise bsUp.
    QTest::newRow("disabled wins over down") << TLiteButton::bsDown << false << false << 0 << TLiteButton::bsDisabled;
    QTest::newRow("disabled wins over exclusive") << TLiteButton::bsExclusive << false << true << 1 << TLiteButton::bsDisabled;
    QTest::newRow("re-enabled grouped down") << TLiteButton::bsDisabled << true << true << 1 << TLiteButton::bsExclusive;
    QTest::newRow("re-enabled down without group") << TLiteButton::bsDisabled << true << true << 0 << TLiteButton::bsUp;
    QTest::newRow("re-enabled grouped up") << TLiteButton::bsDisabled << true << false << 1 << TLiteButton::bsUp;
    QTest::newRow("held stays held") << TLiteButton::bsDown << true << false << 0 << TLiteButton::bsDown;
    QTest::newRow("exclusive stays") << TLiteButton::bsExclusive << true << true << 1 << TLiteButton::bsExclusive;
}

void TestLiteButton::paintState()
{
    QFETCH(State, state);
    QFETCH(bool, enabled);
    QFETCH(bool, down);
    QFETCH(int, groupIndex);
    QFETCH(State, expected);
    QCOMPARE(TLiteButton::PaintState(state, enabled, down, groupIndex), expected);
}

void TestLiteButton::autoSizeBounds_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("bevelWidth");
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<QRect>("expected");

    // Width is text + glyph + Spacing, plus BevelWidth and Spacing on both sides: 60 + 16 + 4 + 2
    // * (1 + 4) = 90. Height is the taller of text and glyph plus the same border: 16 + 10 = 26.
    QTest::newRow("glyph taller than caption") << QRect(5, 7, 75, 25) << QSize(60, 15) << QSize(16, 16) << 4 << 1
                                               << taCenter << QRect(5, 7, 90, 26);
    QTest::newRow("caption taller than glyph") << QRect(0, 0, 75, 25) << QSize(60, 20) << QSize(16, 16) << 4 << 1
                                               << taLeftJustify << QRect(0, 0, 90, 30);
    // The gap between glyph and text is added even when there is no glyph: 40 + 0 + 4 + 2 * (0 +
    // 4) = 52, and 13 + 8 = 21.
    QTest::newRow("no glyph still adds spacing") << QRect(0, 0, 75, 25) << QSize(40, 13) << QSize() << 4 << 0
                                                 << taCenter << QRect(0, 0, 52, 21);
    // The right edge lies at 100 + 75 = 175 and stays there, so the new left is 175 - 90 = 85.
    QTest::newRow("right-justified keeps right edge") << QRect(100, 3, 75, 25) << QSize(60, 15) << QSize(16, 16) << 4
                                                      << 1 << taRightJustify << QRect(85, 3, 90, 26);
}

void TestLiteButton::autoSizeBounds()
{
    QFETCH(QRect, bounds);
    QFETCH(QSize, text);
    QFETCH(QSize, glyph);
    QFETCH(int, spacing);
    QFETCH(int, bevelWidth);
    QFETCH(TAlignment, alignment);
    QFETCH(QRect, expected);
    // A default QSize is -1 x -1, which would shorten the sum by one, so a missing glyph is passed
    // as 0 x 0.
    QCOMPARE(TLiteButton::AutoSizeBounds(bounds, text, glyph.isValid() ? glyph : QSize(0, 0), spacing, bevelWidth,
                                         alignment),
             expected);
}

void TestLiteButton::look_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("mouseIn");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<int>("frameVisible");
    QTest::addColumn<bool>("parentColor");
    // Colour indexes of start, end and frame colour.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("frameColor");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("frame");
    // -1 for the font colour, -2 for clBtnShadow, else a colour index.
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("glyph");
    QTest::addColumn<int>("offset");

    // Colours come in threes of start, end and frame: 0 to 2 idle, 3 to 5 down, 6 to 8 hovered, 9
    // to 11 disabled; 12 and 13 are the text colours for down and hovered. Glyphs are numbered in
    // a different order: 0 idle, 1 down, 2 hovered, 3 disabled. An offset of 3 is the ClickOffset
    // set in look().
    const int none = TLiteButton::tmNone, always = TLiteButton::tmAlways, notFocused = TLiteButton::tmNotFocused;
    const int fAlways = TLiteButton::lfvAlways, fFocused = TLiteButton::lfvFocused, fNone = TLiteButton::lfvNone;
    QTest::newRow("idle") << TLiteButton::bsUp << false << none << fAlways << false << 0 << 1 << 2 << true << true
                          << -1 << 0 << 0;
    QTest::newRow("hover") << TLiteButton::bsUp << true << none << fAlways << false << 6 << 7 << 8 << true << true
                           << 13 << 2 << 0;
    QTest::newRow("held") << TLiteButton::bsDown << true << none << fAlways << false << 3 << 4 << 5 << true << true
                          << 12 << 1 << 3;
    // A button that stays down has the colours and glyph of a held one but is not shifted; the
    // offset belongs to the press itself.
    QTest::newRow("exclusive not offset") << TLiteButton::bsExclusive << false << none << fAlways << false << 3 << 4
                                          << 5 << true << true << 12 << 1 << 0;
    QTest::newRow("disabled") << TLiteButton::bsDisabled << false << none << fAlways << false << 9 << 10 << 11 << true
                              << true << -2 << 3 << 0;
    // End repeats start and nothing is filled, while the frame, text and glyph still follow the
    // state.
    QTest::newRow("always transparent") << TLiteButton::bsUp << false << always << fAlways << false << 0 << 0 << 2
                                        << false << true << -1 << 0 << 0;
    QTest::newRow("always transparent hovered") << TLiteButton::bsUp << true << always << fAlways << false << 6 << 6
                                                << 8 << false << true << 13 << 2 << 0;
    // tmNotFocused leaves the idle button unfilled and keeps the end colour as set. Once hovered
    // or held, the button is filled with a single colour, end equal to start.
    QTest::newRow("not focused idle") << TLiteButton::bsUp << false << notFocused << fAlways << false << 0 << 1 << 2
                                      << false << true << -1 << 0 << 0;
    QTest::newRow("not focused hovered flat") << TLiteButton::bsUp << true << notFocused << fAlways << false << 6 << 6
                                              << 8 << true << true << 13 << 2 << 0;
    QTest::newRow("not focused held flat") << TLiteButton::bsDown << true << notFocused << fAlways << false << 3 << 3
                                           << 5 << true << true << 12 << 1 << 3;
    // ParentColor flattens the gradient by using the start colour as the end, and unlike tmAlways
    // it still fills.
    QTest::newRow("parent colour flat") << TLiteButton::bsUp << false << none << fAlways << true << 0 << 0 << 2
                                        << true << true << -1 << 0 << 0;
    // lfvFocused frames the button while it is hovered, held or staying down. Keyboard focus plays
    // no part in these rows, and a disabled button gets no frame even under the mouse.
    QTest::newRow("focused frame idle") << TLiteButton::bsUp << false << none << fFocused << false << 0 << 1 << 2
                                        << true << false << -1 << 0 << 0;
    QTest::newRow("focused frame hovered") << TLiteButton::bsUp << true << none << fFocused << false << 6 << 7 << 8
                                           << true << true << 13 << 2 << 0;
    QTest::newRow("focused frame held") << TLiteButton::bsDown << false << none << fFocused << false << 3 << 4 << 5
                                        << true << true << 12 << 1 << 3;
    QTest::newRow("focused frame exclusive") << TLiteButton::bsExclusive << false << none << fFocused << false << 3
                                             << 4 << 5 << true << true << 12 << 1 << 0;
    QTest::newRow("focused frame disabled hovered") << TLiteButton::bsDisabled << true << none << fFocused << false
                                                    << 9 << 10 << 11 << true << false << -2 << 3 << 0;
    QTest::newRow("no frame hovered") << TLiteButton::bsUp << true << none << fNone << false << 6 << 7 << 8 << true
                                      << false << 13 << 2 << 0;
}

void TestLiteButton::look()
{
    QFETCH(State, state);
    QFETCH(bool, mouseIn);
    QFETCH(int, transparent);
    QFETCH(int, frameVisible);
    QFETCH(bool, parentColor);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, frameColor);
    QFETCH(bool, fill);
    QFETCH(bool, frame);
    QFETCH(int, text);
    QFETCH(int, glyph);
    QFETCH(int, offset);

    TLiteButton button;
    // Index i gets the grey 0x101010 * (i + 1), from 0x101010 up to 0xE0E0E0 for 13. No two are
    // equal, so a colour taken from a wrong index shows up in the comparison.
    for (int i = 0; i < TLiteButton::ColorCount; ++i)
        button.SetColor(i, TColor(0x101010 * (i + 1)));
    button.SetFontColor(0x123456);
    button.SetClickOffset(3);
    button.SetOpacity(200);
    button.SetGradientMode(gmForwardDiagonal);
    button.SetBorderRadius(6);
    button.SetBevelEdges(beLeft | beTop);
    button.SetBevelWidth(2);
    button.SetMouseInControl(mouseIn);
    button.SetTransparent(TLiteButton::TTransparentMode(transparent));
    button.SetFrameVisible(TLiteButton::TLiteFrameVisible(frameVisible));
    button.SetParentColor(parentColor);

    const TLiteButtonLook look = button.Look(state);
    QCOMPARE(look.Background.StartColor, TColor(0x101010 * (start + 1)));
    QCOMPARE(look.Background.EndColor, TColor(0x101010 * (end + 1)));
    QCOMPARE(look.Background.FrameColor, TColor(0x101010 * (frameColor + 1)));
    QCOMPARE(look.Background.Fill, fill);
    QCOMPARE(look.Background.Frame, frame);
    const TColor expectedText = text == -1 ? TColor(0x123456) : text == -2 ? clBtnShadow : TColor(0x101010 * (text + 1));
    QCOMPARE(look.TextColor, expectedText);
    QCOMPARE(look.Glyph, glyph);
    QCOMPARE(look.PressOffset, offset);
    // These settings have to pass through unchanged whatever the state, so they have no column in
    // the table.
    QCOMPARE(look.Background.Opacity, quint8(200));
    QCOMPARE(look.Background.GradientMode, gmForwardDiagonal);
    QCOMPARE(look.Background.BorderRadius, 6);
    QCOMPARE(look.Background.Edges, TBevelEdges(beLeft | beTop));
    QCOMPARE(look.Background.BevelWidth, 2);
}

void TestLiteButton::colorIndexes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("property");

    // The position in this list is the colour index, and colorIndexes() needs the same names to
    // read the properties. The loop runs up to ColorCount, so a colour added to the button needs a
    // name here as well.
    const char *names[] = {"Color",         "ColorEnd",         "ColorFrame",         "DownColor",
                           "DownColorEnd",  "DownColorFrame",   "OverColor",          "OverColorEnd",
                           "OverColorFrame", "DisabledColor",   "DisabledColorEnd",   "DisabledColorFrame",
                           "FontDownColor", "FontOverColor"};
    for (int i = 0; i < TLiteButton::ColorCount; ++i)
        QTest::addRow("%d %s", i, names[i]) << i << QByteArray(names[i]);
    // An empty name matches no property, so these rows expect all colours to keep their values.
    QTest::newRow("14 stores nothing") << 14 << QByteArray();
    QTest::newRow("-1 stores nothing") << -1 << QByteArray();
}

void TestLiteButton::colorIndexes()
{
    QFETCH(int, index);
    QFETCH(QByteArray, property);

    TLiteButton button;
    const QByteArray names[] = {"Color",         "ColorEnd",       "ColorFrame",       "DownColor",
                                "DownColorEnd",  "DownColorFrame", "OverColor",        "OverColorEnd",
                                "OverColorFrame", "DisabledColor", "DisabledColorEnd", "DisabledColorFrame",
                                "FontDownColor", "FontOverColor"};
    // All colours are read first, so that the loop below can show that setting one leaves the
    // other thirteen alone. The new value has to differ from the defaults, or a setter that does
    // nothing would pass.
    QHash<QByteArray, TColor> before;
    for (const QByteArray &name : names)
        before.insert(name, button.property(name).value<TColor>());
    QCOMPARE(before.value("Color"), clBtnFace);
    QCOMPARE(before.value("DisabledColorFrame"), TColor(0x808080));
    QCOMPARE(before.value("FontOverColor"), clWindowText);

    button.SetColor(index, 0x00ABCDEF);
    for (const QByteArray &name : names) {
        const TColor expected = name == property ? TColor(0x00ABCDEF) : before.value(name);
        QCOMPARE(button.property(name).value<TColor>(), expected);
    }
}

void TestLiteButton::colorSetterAlwaysRepaints()
{
    Host host;
    QVERIFY(host.show());
    PaintCounter counter;
    host.button->installEventFilter(&counter);

    // Two calls that leave the colours as they are: an index outside the range, and the colour
    // that is already set. Both are still expected to repaint.
    const struct
    {
        int index;
        TColor value;
    } calls[] = {{14, cRed}, {0, host.button->Color()}};
    for (const auto &call : calls) {
        // Paint events pending from show() or the previous call are delivered before the counter
        // is reset; otherwise they would be counted as the effect of SetColor(). QTRY_VERIFY2 then
        // keeps the event loop running, since a repaint may be delivered later.
        QCoreApplication::processEvents();
        counter.paints = 0;
        host.button->SetColor(call.index, call.value);
        QTRY_VERIFY2(counter.paints > 0, qPrintable(QStringLiteral("index %1").arg(call.index)));
    }
}

void TestLiteButton::publishedDefaults_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    // Expected values are written as text, because the settings are compared through
    // QVariant::toString(), which here has to give the key names of enums and flags, the latter
    // joined by a bar.
    const struct
    {
        const char *name;
        QString value;
    } rows[] = {
        {"Alignment", QStringLiteral("taCenter")},
        {"AutoSize", QStringLiteral("false")},
        {"BevelEdges", QStringLiteral("beLeft|beTop|beRight|beBottom")},
        {"BevelWidth", QStringLiteral("1")},
        {"BorderRadius", QStringLiteral("0")},
        {"ClickOffset", QStringLiteral("0")},
        {"DropDownButton", QStringLiteral("false")},
        {"FrameVisible", QStringLiteral("lfvAlways")},
        {"GlyphAlign", QStringLiteral("blGlyphLeft")},
        {"GradientMode", QStringLiteral("gmHorizontal")},
        {"ImageIndex", QStringLiteral("-1")},
        {"ModalResult", QStringLiteral("0")},
        {"Opacity", QStringLiteral("255")},
        {"GlyphStretch", QStringLiteral("false")},
        {"Transparent", QStringLiteral("tmNone")},
        {"Usage", QString()},
        {"WordWrap", QStringLiteral("false")},
        {"VerticalAlignment", QStringLiteral("taVerticalCenter")},
        {"Blink", QStringLiteral("false")},
        {"BlinkInterval", QStringLiteral("1000")},
        {"Spacing", QStringLiteral("4")},
        {"FontColor", QString::number(clWindowText)},
        {"ParentColor", QStringLiteral("false")},
        {"Align", QStringLiteral("alNone")},
        {"AlignWithMargins", QStringLiteral("false")},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QByteArray(row.name) << row.value;
}

// The published defaults as the property system reads them, so that a
// setting declared on any level of the class keeps its button default.
void TestLiteButton::publishedDefaults()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    TLiteButton button;
    const QVariant actual = button.property(property);
    // An unknown property name gives an invalid QVariant, which converts to an empty string.
    // Without this check the Usage row, whose default is empty, would pass for a property that
    // does not exist.
    QVERIFY(actual.isValid());
    // A byte setting would read as a character, so it is compared as a number.
    const QString text = actual.typeId() == QMetaType::UChar ? QString::number(actual.toInt()) : actual.toString();
    QCOMPARE(text, expected);
}

void TestLiteButton::clamping_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // Values below the lowest allowed one, 0 for BorderRadius and -1 for ImageIndex, are raised to
    // it: -3 becomes 0 and -7 becomes -1.
    QTest::newRow("BorderRadius -3") << QByteArray("BorderRadius") << -3 << 0;
    QTest::newRow("BorderRadius 7") << QByteArray("BorderRadius") << 7 << 7;
    QTest::newRow("ImageIndex -7") << QByteArray("ImageIndex") << -7 << -1;
    QTest::newRow("ImageIndex 3") << QByteArray("ImageIndex") << 3 << 3;
}

void TestLiteButton::clamping()
{
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QFETCH(int, expected);
    TLiteButton button;
    // 5 is set first, so that a second write that is ignored shows up as 5 and not as the default,
    // which for these two properties equals the clamped value.
    QVERIFY(button.setProperty(property, 5));
    QVERIFY(button.setProperty(property, value));
    QCOMPARE(button.property(property).toInt(), expected);
}

void TestLiteButton::glyphPositionDifferences_data()
{
    QTest::addColumn<TLiteGlyphAlign>("align");
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<TVerticalAlignment>("verticalAlignment");
    QTest::addColumn<bool>("dropDown");
    QTest::addColumn<QPoint>("expected");

    // A 100 x 40 button, 16 x 16 glyph, BevelWidth 1, Spacing 4, ClickOffset 2;
    // the default position is (42, 12).
    QTest::newRow("right, right-justified") << blGlyphRight << taRightJustify << taVerticalCenter << false
                                            << QPoint(77, 12);
    // The 77 of the rows without a mark is 100 - 16 - (1 + 4) - 2: glyph width, inset and
    // ClickOffset taken off the button's width. A drop-down mark takes 8 more, which gives 69.
    QTest::newRow("right, right-justified, drop-down") << blGlyphRight << taRightJustify << taVerticalCenter << true
                                                       << QPoint(69, 12);
    QTest::newRow("right-most") << blGlyphRightMost << taCenter << taVerticalCenter << false << QPoint(77, 12);
    QTest::newRow("right-most, drop-down") << blGlyphRightMost << taCenter << taVerticalCenter << true
                                           << QPoint(69, 12);
    // Downwards the same sum gives 40 - 16 - 5 - 2 = 17. The drop-down mark is on in this row but
    // does not move the glyph sideways: x stays at the centred (100 - 16) / 2 = 42.
    QTest::newRow("bottom, bottom-aligned") << blGlyphBottom << taCenter << taAlignBottom << true << QPoint(42, 17);
    QTest::newRow("bottom-most") << blGlyphBottomMost << taCenter << taVerticalCenter << false << QPoint(42, 17);
    // On the left and at the top the glyph sits at the bare inset, 1 + 4 = 5; neither ClickOffset
    // nor the drop-down mark takes anything off there.
    QTest::newRow("left-justified left keeps shared row") << blGlyphLeft << taLeftJustify << taVerticalCenter << true
                                                          << QPoint(5, 12);
    QTest::newRow("top, top-aligned keeps shared row") << blGlyphTop << taCenter << taAlignTop << false
                                                       << QPoint(42, 5);
    QTest::newRow("bottom, top-aligned keeps shared row") << blGlyphBottom << taCenter << taAlignTop << false
                                                          << QPoint(42, 10);
}

void TestLiteButton::glyphPositionDifferences()
{
    QFETCH(TLiteGlyphAlign, align);
    QFETCH(TAlignment, alignment);
    QFETCH(TVerticalAlignment, verticalAlignment);
    QFETCH(bool, dropDown);
    QFETCH(QPoint, expected);

    TLiteButton button;
    button.resize(100, 40);
    button.SetClickOffset(2);
    button.SetGlyphAlign(align);
    button.SetAlignment(alignment);
    button.SetVerticalAlignment(verticalAlignment);
    button.SetDropDownButton(dropDown);
    const TLiteButtonLayout layout = button.LayoutCaption(QSize(16, 16), 0);
    QCOMPARE(layout.Glyph.Position, expected);
}

void TestLiteButton::pressOffset_data()
{
    QTest::addColumn<TLiteGlyphAlign>("align");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QPoint>("glyphMove");
    QTest::addColumn<QPoint>("captionMove");

    // The glyph moves by the press offset. A caption placed beside it starts from the moved glyph
    // and adds the offset again, so its near edge moves by 2. With the glyph centred, tiled or
    // stretched the caption moves by 1 both ways.
    QTest::newRow("left: caption follows the glyph") << blGlyphLeft << false << QPoint(1, 1) << QPoint(2, 1);
    QTest::newRow("top: caption follows the glyph") << blGlyphTop << false << QPoint(1, 1) << QPoint(1, 2);
    QTest::newRow("centre") << blGlyphCenter << false << QPoint(1, 1) << QPoint(1, 1);
    QTest::newRow("tiled glyph stays") << blTile << false << QPoint(0, 0) << QPoint(1, 1);
    QTest::newRow("stretched glyph stays") << blGlyphLeft << true << QPoint(0, 0) << QPoint(1, 1);
}

void TestLiteButton::pressOffset()
{
    QFETCH(TLiteGlyphAlign, align);
    QFETCH(bool, stretch);
    QFETCH(QPoint, glyphMove);
    QFETCH(QPoint, captionMove);

    TLiteButton button;
    button.SetCaption(QStringLiteral("Open"));
    button.SetClickOffset(1);
    button.SetGlyphAlign(align);
    button.SetGlyphStretch(stretch);
    const TLiteButtonLayout idle = button.LayoutCaption(QSize(16, 16), 0);
    const TLiteButtonLayout held = button.LayoutCaption(QSize(16, 16), 1);
    QCOMPARE(held.Glyph.Position - idle.Glyph.Position, glyphMove);
    const TRect a = idle.Glyph.CaptionRect;
    const TRect b = held.Glyph.CaptionRect;
    QCOMPARE(QPoint(b.Left - a.Left, b.Top - a.Top), captionMove);
    // The far edges move by 1 in all rows, so a caption to the right of the glyph gets one pixel
    // narrower while held: its left moves by 2, its right by 1.
    QCOMPARE(b.Right - a.Right, 1);
    QCOMPARE(b.Bottom - a.Bottom, 1);
}

void TestLiteButton::captionRect_data()
{
    QTest::addColumn<bool>("withGlyph");
    QTest::addColumn<TLiteGlyphAlign>("align");
    QTest::addColumn<int>("pressOffset");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<TVerticalAlignment>("verticalAlignment");

    // A 100 x 40 button with an empty caption: BevelWidth 1 + Spacing 4 inset.
    QTest::newRow("no glyph") << false << blGlyphLeft << 0 << QRect(QPoint(5, 5), QPoint(94, 34)) << taCenter
                              << taVerticalCenter;
    // The corners given to QRect are inclusive: an inset of 5 in 100 x 40 ends at 94 and 34.
    // Pressing moves the whole rect by 1.
    QTest::newRow("no glyph, pressed") << false << blGlyphLeft << 1 << QRect(QPoint(6, 6), QPoint(95, 35))
                                       << taCenter << taVerticalCenter;
    // Glyph and Spacing take 16 + 4 = 20 pixels; centred in 100 they leave 40 on each side. The
    // caption starts at 40 + 20 = 60, and at 62 when pressed, by the doubled offset that
    // pressOffset() checks.
    QTest::newRow("left") << true << blGlyphLeft << 0 << QRect(QPoint(60, 5), QPoint(94, 34)) << taLeftJustify
                          << taVerticalCenter;
    QTest::newRow("left, pressed") << true << blGlyphLeft << 1 << QRect(QPoint(62, 6), QPoint(95, 35))
                                   << taLeftJustify << taVerticalCenter;
    // The mirror image of the left case: the caption ends before 40, at 39 inclusive, and is
    // justified towards the glyph.
    QTest::newRow("right") << true << blGlyphRight << 0 << QRect(QPoint(5, 5), QPoint(39, 34)) << taRightJustify
                           << taVerticalCenter;
    // Vertically the 20 pixels leave (40 - 20) / 2 = 10 on each side, so the caption starts at 10
    // + 20 = 30, and with the glyph at the bottom it ends at 9.
    QTest::newRow("top") << true << blGlyphTop << 0 << QRect(QPoint(5, 30), QPoint(94, 34)) << taCenter
                         << taAlignTop;
    QTest::newRow("bottom") << true << blGlyphBottom << 0 << QRect(QPoint(5, 5), QPoint(94, 9)) << taCenter
                            << taAlignBottom;
    QTest::newRow("centre leaves it") << true << blGlyphCenter << 0 << QRect(QPoint(5, 5), QPoint(94, 34))
                                      << taCenter << taVerticalCenter;
}

void TestLiteButton::captionRect()
{
    QFETCH(bool, withGlyph);
    QFETCH(TLiteGlyphAlign, align);
    QFETCH(int, pressOffset);
    QFETCH(QRect, expected);
    QFETCH(TAlignment, alignment);
    QFETCH(TVerticalAlignment, verticalAlignment);

    TLiteButton button;
    button.resize(100, 40);
    button.SetGlyphAlign(align);
    const TLiteButtonLayout layout = button.LayoutCaption(withGlyph ? QSize(16, 16) : QSize(0, 0), pressOffset);
    QCOMPARE(layout.Glyph.CaptionRect.toQRect(), expected);
    QCOMPARE(layout.Glyph.Alignment, alignment);
    QCOMPARE(layout.Glyph.VerticalAlignment, verticalAlignment);
}

void TestLiteButton::grouping_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    // Buttons A, B and C share group 1, D is in group 2, E in no group.
    // "A+" sets A down, "A-" sets it up, "B*" switches AllowAllUp on at B,
    // "D=1" moves D into group 1.
    QTest::newRow("no group cannot stay down") << QStringList{"E+"} << "00000";
    QTest::newRow("one down") << QStringList{"A+"} << "10000";
    QTest::newRow("next one releases the first") << QStringList{"A+", "B+"} << "01000";
    QTest::newRow("other group untouched") << QStringList{"A+", "D+"} << "10010";
    // Without AllowAllUp a group keeps its last down button, so setting A up has no effect.
    QTest::newRow("last one stays down") << QStringList{"A+", "A-"} << "10000";
    // AllowAllUp is switched on at B but lets A come up, so the setting has to reach the siblings
    // in the group. The next row shows D in group 2 still held to the rule.
    QTest::newRow("AllowAllUp spreads through the group") << QStringList{"B*", "A+", "A-"} << "00000";
    QTest::newRow("AllowAllUp stays in its group") << QStringList{"B*", "D+", "D-"} << "00010";
    QTest::newRow("joining a group releases its down button") << QStringList{"A+", "D+", "D=1"} << "00010";
}

void TestLiteButton::grouping()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    QWidget parent;
    QWidget elsewhere;
    QHash<QChar, TLiteButton *> buttons;
    const QString names = QStringLiteral("ABCDE");
    const int groups[] = {1, 1, 1, 2, 0};
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new TLiteButton(&parent);
        b->SetGroupIndex(groups[i]);
        buttons.insert(names[i], b);
    }
    // A button of group 1 on another parent is not a sibling.
    auto *stranger = new TLiteButton(&elsewhere);
    // The group has to be set before SetDown(), because a button without a group does not stay
    // down. The other tests that need a button staying down keep the same order.
    stranger->SetGroupIndex(1);
    stranger->SetDown(true);

    for (const QString &step : steps) {
        // A step is the button's letter followed by an action character; anything but +, - and *
        // is read as =, with the group number from the third character on.
        TLiteButton *b = buttons.value(step[0]);
        if (step[1] == QLatin1Char('+'))
            b->SetDown(true);
        else if (step[1] == QLatin1Char('-'))
            b->SetDown(false);
        else if (step[1] == QLatin1Char('*'))
            b->SetAllowAllUp(true);
        else
            b->SetGroupIndex(step.mid(2).toInt());
    }
    QString actual;
    for (QChar name : names) {
        TLiteButton *b = buttons.value(name);
        actual += b->Down() ? QLatin1Char('1') : QLatin1Char('0');
        // The state has to follow Down for buttons released by a sibling as well as for the one
        // named in the step.
        QCOMPARE(b->State(), b->Down() ? TLiteButton::bsExclusive : TLiteButton::bsUp);
    }
    QCOMPARE(actual, expected);
    // Set down before the steps and still down after them, although several rows put buttons of
    // group 1 down: a group ends at the parent widget.
    QVERIFY(stranger->Down());
}

void TestLiteButton::mouseClick_data()
{
    QTest::addColumn<int>("groupIndex");
    QTest::addColumn<bool>("allowAllUp");
    QTest::addColumn<bool>("downBefore");
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<State>("whileHeld");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("downAfter");
    QTest::addColumn<State>("stateAfter");

    // While held, a button shows bsDown unless it was already staying down, which keeps
    // bsExclusive. A click counts on release inside the button; after a release outside, Down and
    // the state are what they were before the press.
    QTest::newRow("plain click") << 0 << false << false << true << TLiteButton::bsDown << 1 << false
                                 << TLiteButton::bsUp;
    QTest::newRow("plain, released outside") << 0 << false << false << false << TLiteButton::bsDown << 0 << false
                                             << TLiteButton::bsUp;
    QTest::newRow("grouped goes down") << 1 << false << false << true << TLiteButton::bsDown << 1 << true
                                       << TLiteButton::bsExclusive;
    QTest::newRow("grouped down stays without AllowAllUp") << 1 << false << true << true << TLiteButton::bsExclusive
                                                           << 1 << true << TLiteButton::bsExclusive;
    QTest::newRow("grouped down comes up with AllowAllUp") << 1 << true << true << true << TLiteButton::bsExclusive
                                                           << 1 << false << TLiteButton::bsUp;
    QTest::newRow("grouped, released outside") << 1 << false << false << false << TLiteButton::bsDown << 0 << false
                                                << TLiteButton::bsUp;
    QTest::newRow("grouped down, released outside") << 1 << true << true << false << TLiteButton::bsExclusive << 0
                                                    << true << TLiteButton::bsExclusive;
}

void TestLiteButton::mouseClick()
{
    QFETCH(int, groupIndex);
    QFETCH(bool, allowAllUp);
    QFETCH(bool, downBefore);
    QFETCH(bool, releaseInside);
    QFETCH(State, whileHeld);
    QFETCH(int, clicks);
    QFETCH(bool, downAfter);
    QFETCH(State, stateAfter);

    Host host;
    TLiteButton *b = host.button;
    b->SetGroupIndex(groupIndex);
    b->SetAllowAllUp(allowAllUp);
    b->SetDown(downBefore);
    QVERIFY(host.show());
    // Created after the set-up, so that signals raised by the setters, if any, are not counted.
    QSignalSpy spy(b, &TLiteButton::OnClick);

    host.press();
    QCOMPARE(b->State(), whileHeld);
    // Outside is 5 pixels past the right edge, x = 80 on the 75 wide button, at half height. The
    // move is sent first, with the left button held, so that the button learns of the new position
    // before the release, as in a real drag.
    const QPoint releaseAt = releaseInside ? b->rect().center() : QPoint(b->width() + 5, b->height() / 2);
    QMouseEvent move(QEvent::MouseMove, releaseAt, b->mapToGlobal(releaseAt), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(b, &move);
    QTest::mouseRelease(b, Qt::LeftButton, {}, releaseAt);

    QCOMPARE(spy.count(), clicks);
    if (clicks > 0)
        QCOMPARE(spy.first().first().value<QObject *>(), b);
    QCOMPARE(b->Down(), downAfter);
    QCOMPARE(b->State(), stateAfter);
}

void TestLiteButton::dragOutAndBack()
{
    Host host;
    TLiteButton *b = host.button;
    QVERIFY(host.show());
    // NoButton is the button that caused the event, LeftButton the one held during it; without a
    // held button this would be a hover and not a drag.
    const auto moveTo = [b](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, b->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(b, &move);
    };
    host.press();
    // x = -3 lies left of the button. Leaving while held shows it up, coming back shows it down
    // again, and the release ends the press.
    moveTo(QPoint(-3, 4));
    QCOMPARE(b->State(), TLiteButton::bsUp);
    moveTo(QPoint(4, 4));
    QCOMPARE(b->State(), TLiteButton::bsDown);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(b->State(), TLiteButton::bsUp);
}

void TestLiteButton::hoverFollowsEnterAndLeave()
{
    Host host;
    TLiteButton *b = host.button;
    QCOMPARE(b->MouseInControl(), false);
    // Sent straight to the button, so neither the real cursor nor a shown window matters.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), b->mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(b, &enter);
    QCOMPARE(b->MouseInControl(), true);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    QCOMPARE(b->MouseInControl(), false);
}

void TestLiteButton::mnemonicClicks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    QTest::newRow("&OK") << QStringLiteral("&OK") << true << 1;
    QTest::newRow("&OK disabled") << QStringLiteral("&OK") << false << 0;
    QTest::newRow("&&OK has no mnemonic") << QStringLiteral("&&OK") << true << 0;
    QTest::newRow("no ampersand") << QStringLiteral("OK") << true << 0;
}

void TestLiteButton::mnemonicClicks()
{
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    Host host;
    // This caption also answers to Alt+O. Replacing it has to drop the old key, or the rows that
    // expect no click from "&&OK" and "OK" would still get one.
    host.button->SetCaption(QStringLiteral("&Other"));
    host.button->SetCaption(caption);
    host.button->setEnabled(enabled);
    QVERIFY(host.show());
    // Shortcuts are matched for the active window, so without waiting for activation the key could
    // go nowhere.
    host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
    QSignalSpy spy(host.button, &TLiteButton::OnClick);
    // Sent to the window because the button takes no focus; the mnemonic has to find it.
    QTest::keyClick(host.window.get(), Qt::Key_O, Qt::AltModifier);
    QCOMPARE(spy.count(), clicks);
}

void TestLiteButton::modalResult_data()
{
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("staysOpen");

    // The dialog closes when it is modal and ModalResult is not 0. The result is stored in all six
    // rows, 0 and modeless included.
    QTest::newRow("0 leaves the dialog open") << 0 << true << true;
    QTest::newRow("1 closes with 1") << 1 << true << false;
    QTest::newRow("2 closes with 2") << 2 << true << false;
    QTest::newRow("modeless, 0 stays open") << 0 << false << true;
    QTest::newRow("modeless, 1 stays open with 1") << 1 << false << true;
    QTest::newRow("modeless, 2 stays open with 2") << 2 << false << true;
}

void TestLiteButton::modalResult()
{
    QFETCH(int, modalResult);
    QFETCH(bool, modal);
    QFETCH(bool, staysOpen);

    QDialog dialog;
    auto *panel = new QWidget(&dialog);
    // The button sits on a panel inside the dialog, so the dialog has to be found beyond the
    // direct parent.
    auto *button = new TLiteButton(panel);
    button->SetModalResult(modalResult);
    int resultWhenClicked = -1;
    // Reads the dialog's result inside the handler, which shows that it is stored before OnClick
    // is raised. The initial -1 is no row's result, so a handler that was not called is noticed.
    connect(button, &TLiteButton::OnClick, &dialog, [&] { resultWhenClicked = dialog.result(); });
    if (modal)
        dialog.open();
    else
        dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Set after open(), which resets the result to 0. The 7 makes a stored 0 visible: without it
    // the rows with ModalResult 0 would pass even if nothing was written.
    dialog.setResult(7);

    button->Click();
    QCOMPARE(resultWhenClicked, modalResult);
    QCOMPARE(dialog.isVisible(), staysOpen);
    QCOMPARE(dialog.result(), modalResult);
}

void TestLiteButton::blinkTimer_data()
{
    QTest::addColumn<bool>("blink");
    QTest::addColumn<uint>("interval");
    QTest::addColumn<bool>("running");

    QTest::newRow("on") << true << 500u << true;
    QTest::newRow("off") << false << 500u << false;
    QTest::newRow("on with interval 0 never ticks") << true << 0u << false;
}

void TestLiteButton::blinkTimer()
{
    QFETCH(bool, blink);
    QFETCH(uint, interval);
    QFETCH(bool, running);

    TLiteButton button;
    // Relies on the timer being a child object of the button and the one QTimer among its
    // children.
    auto *timer = button.findChild<QTimer *>();
    QVERIFY(timer);
    QCOMPARE(timer->isActive(), false);
    QCOMPARE(timer->interval(), 1000);
    // Starting from the opposite setting makes the last SetBlink() a real change, so that "off"
    // has to stop a running timer rather than find one that was not started.
    button.SetBlink(!blink);
    button.SetInterval(interval);
    button.SetBlink(blink);
    QCOMPARE(timer->isActive(), running);
    if (interval > 0)
        QCOMPARE(timer->interval(), int(interval));
    button.SetBlink(false);
    QCOMPARE(timer->isActive(), false);
}

void TestLiteButton::blinkRaisesOnBlinkAndChangesNothing()
{
    Host host;
    QVERIFY(host.show());
    const QImage before = host.picture();
    QSignalSpy spy(host.button, &TLiteButton::OnBlink);
    host.button->SetInterval(20);
    host.button->SetBlink(true);
    // wait() returns at the first signal; the second one shows that the timer repeats.
    QVERIFY(spy.wait());
    QTRY_VERIFY(spy.count() >= 2);
    QCOMPARE(spy.first().first().value<QObject *>(), host.button);
    // The picture after at least two ticks has to equal the one from before: the button raises the
    // signal and leaves its look alone.
    QCOMPARE(host.picture(), before);
}

void TestLiteButton::autoSizeKeepsEdge_data()
{
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("keepsRight");

    QTest::newRow("centred keeps left") << taCenter << false << false;
    QTest::newRow("right-justified keeps right") << taRightJustify << false << true;
    // In a right-to-left layout a left-justified button grows from its right edge, as if
    // right-justified.
    QTest::newRow("left-justified right-to-left keeps right") << taLeftJustify << true << true;
}

void TestLiteButton::autoSizeKeepsEdge()
{
    QFETCH(TAlignment, alignment);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, keepsRight);

    QWidget parent;
    TLiteButton button(&parent);
    button.setGeometry(200, 10, 75, 25);
    button.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    button.SetAlignment(alignment);
    button.SetGlyph(solidImage(QSize(16, 16), Qt::red));
    button.SetAutoSize(true);

    // The captions get longer and then shorter, so the edge has to hold in both directions.
    const QStringList captions{QStringLiteral("Short"), QStringLiteral("A much longer caption"), QStringLiteral("Mid")};
    for (const QString &caption : captions) {
        button.SetCaption(caption);
        const TRect text = CalcTextLayout(button.font(), nullptr, TRect::fromQRect(button.rect()), caption,
                                          CaptionFlags(alignment, taVerticalCenter, false));
        // The sum checked in autoSizeBounds(), with measured text: 16 for the glyph, 4 for Spacing
        // and 2 * (1 + 4) for the border make the button 30 wider than its caption.
        QCOMPARE(button.width(), text.Right + 16 + 4 + 2 * (1 + 4));
        QCOMPARE(button.height(), std::max(text.Bottom, 16) + 2 * (1 + 4));
        // QRect::right() is the last pixel inside: 200 + 75 - 1 = 274.
        if (keepsRight)
            QCOMPARE(button.geometry().right(), 274);
        else
            QCOMPARE(button.x(), 200);
    }
}

// The panel lays its children out by their Align and Margins, and a change
// of either on the button lays the panel out again.
void TestLiteButton::alignsInPanel()
{
    TLitePanel panel;
    panel.resize(300, 30);
    auto *first = new TLiteButton(&panel);
    auto *second = new TLiteButton(&panel);
    first->SetAlign(alLeft);
    second->SetAlignWithMargins(true);
    second->SetAlign(alLeft);
    // The first button keeps its width of 75 and takes the panel's height. The second follows it
    // with the default margin of 3 on all sides: x = 75 + 3 = 78, height 30 - 2 * 3 = 24.
    QCOMPARE(first->geometry(), QRect(0, 0, 75, 30));
    QCOMPARE(second->geometry(), QRect(78, 3, 75, 24));
    // A left margin of 5 alone gives x = 75 + 5 = 80 and the full height. The geometry is compared
    // right after the setter, so the panel has to lay out at once and not through a posted event.
    second->SetMargins(QMargins(5, 0, 0, 0));
    QCOMPARE(second->geometry(), QRect(80, 0, 75, 30));
    // With alNone the first button gives up its place in the layout, so the second one moves to x
    // = 0.
    first->SetAlign(alNone);
    second->SetAlignWithMargins(false);
    QCOMPARE(second->geometry(), QRect(0, 0, 75, 30));
}

void TestLiteButton::destroyedImageListIsForgotten()
{
    Host host(QSize(40, 20));
    auto *images = new QStandardItemModel;
    auto *item = new QStandardItem;
    item->setData(solidImage(QSize(8, 8), Qt::blue), Qt::DecorationRole);
    images->appendRow(item);
    // No picture is taken before the delete: imageListEntryIsCopiedIn() shows that an entry once
    // copied into Glyph stays, and its blue would then still be painted after the model is gone.
    host.button->SetImages(images);
    host.button->SetImageIndex(0);
    QCOMPARE(host.button->Images(), images);
    delete images;
    QCOMPARE(host.button->Images(), nullptr);
    QVERIFY(pixelsOf(host.picture(), QColor(0, 0, 255)).isEmpty());
}

void TestLiteButton::newButtonLook()
{
    Host host;
    // Created without Host, which sets a size of its own, so that the size seen here is the
    // constructor's.
    TLiteButton fresh;
    QCOMPARE(fresh.size(), QSize(75, 25));
    QCOMPARE(fresh.focusPolicy(), Qt::NoFocus);

    const QImage image = host.picture();
    const QColor frame(0x80, 0x80, 0x80);
    const QColor face = qc(clBtnFace);
    // The default frame is 1 pixel wide, so rows 0 and 24 and columns 0 and 74 are grey all along,
    // corners included.
    for (int x = 0; x < 75; ++x) {
        QCOMPARE(image.pixelColor(x, 0), frame);
        QCOMPARE(image.pixelColor(x, 24), frame);
    }
    for (int y = 0; y < 25; ++y) {
        QCOMPARE(image.pixelColor(0, y), frame);
        QCOMPARE(image.pixelColor(74, y), frame);
    }
    // Probes just inside two opposite corners and at the centre: the face starts directly after
    // the frame, and the default start and end colours paint as one.
    QCOMPARE(image.pixelColor(1, 1), face);
    QCOMPARE(image.pixelColor(37, 12), face);
    QCOMPARE(image.pixelColor(73, 23), face);
}

void TestLiteButton::frameLines_data()
{
    QTest::addColumn<TBevelEdges>("edges");
    QTest::addColumn<int>("width");

    QTest::newRow("all, 1") << TBevelEdges(AllBevelEdges) << 1;
    QTest::newRow("all, 0 draws nothing") << TBevelEdges(AllBevelEdges) << 0;
    QTest::newRow("none") << TBevelEdges() << 1;
    QTest::newRow("left and bottom, 2") << TBevelEdges(beLeft | beBottom) << 2;
    QTest::newRow("top, 1") << TBevelEdges(beTop) << 1;
    QTest::newRow("right, 3") << TBevelEdges(beRight) << 3;
}

void TestLiteButton::frameLines()
{
    QFETCH(TBevelEdges, edges);
    QFETCH(int, width);

    const int w = 30, h = 20;
    Host host(QSize(w, h));
    TLiteButton *b = host.button;
    b->SetColor(cBlack);
    b->SetColorEnd(cBlack);
    b->SetColorFrame(cRed);
    b->SetBevelEdges(edges);
    b->SetBevelWidth(width);
    const QImage image = host.picture();

    const QColor red(255, 0, 0);
    // Rings 0 to 3 go one further than the widest frame of 3, so that a line that is too thick is
    // caught as well.
    for (int i = 0; i < 4; ++i) {
        // The probes sit at the middle of their side, i pixels in from the edge, where the lines
        // of the neighbouring sides do not reach: for i = 3 the right one is at (26, 10).
        const struct
        {
            TBevelEdge edge;
            QPoint at;
        } probes[] = {{beLeft, {i, h / 2}}, {beTop, {w / 2, i}}, {beRight, {w - 1 - i, h / 2}},
                      {beBottom, {w / 2, h - 1 - i}}};
        for (const auto &probe : probes) {
            const QColor c = image.pixelColor(probe.at);
            const QString where = QStringLiteral("edge %1 ring %2: %3").arg(int(probe.edge)).arg(i).arg(describe(c));
            // A set edge is red for the first BevelWidth rings. Elsewhere the red channel alone is
            // tested, as the fill is black.
            if ((edges & probe.edge) && i < width)
                QVERIFY2(c == red, qPrintable(where));
            else
                QVERIFY2(c.red() == 0, qPrintable(where));
        }
    }
}

void TestLiteButton::transparentModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::addColumn<int>("tolerance");

    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0), white(255, 255, 255);
    const int none = TLiteButton::tmNone, always = TLiteButton::tmAlways, notFocused = TLiteButton::tmNotFocused;
    // At x = 3 of 40 a red-to-blue gradient has gone about 3/40 of the way, some 19 of 255 levels,
    // so a tolerance of 40 leaves room for rounding. Flat colours and the parent's green have to
    // match exactly.
    QTest::newRow("none: gradient") << none << false << false << red << blue << 40;
    QTest::newRow("none hovered: over gradient") << none << true << false << yellow << blue << 40;
    QTest::newRow("always: parent shows") << always << false << false << hostColor << hostColor << 0;
    QTest::newRow("always hovered: parent shows") << always << true << false << hostColor << hostColor << 0;
    QTest::newRow("not focused: parent shows") << notFocused << false << false << hostColor << hostColor << 0;
    QTest::newRow("not focused hovered: flat over colour") << notFocused << true << false << yellow << yellow << 0;
    QTest::newRow("not focused pressed: flat down colour") << notFocused << true << true << white << white << 0;
}

void TestLiteButton::transparentModes()
{
    QFETCH(int, mode);
    QFETCH(bool, hover);
    QFETCH(bool, pressed);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QFETCH(int, tolerance);

    Host host(QSize(40, 20));
    TLiteButton *b = host.button;
    // The three end colours are all blue, so a gradient shows blue at the right probe, while a
    // flat fill shows its start colour there too.
    b->SetColor(cRed);
    b->SetColorEnd(cBlue);
    b->SetOverColor(cYellow);
    b->SetOverColorEnd(cBlue);
    b->SetDownColor(cWhite);
    b->SetDownColorEnd(cBlue);
    b->SetFrameVisible(TLiteButton::lfvNone);
    b->SetTransparent(TLiteButton::TTransparentMode(mode));
    QVERIFY(host.show());
    b->SetMouseInControl(hover);
    if (pressed)
        host.press();

    const QImage image = host.picture();
    const QColor l = image.pixelColor(3, 10);
    const QColor r = image.pixelColor(36, 10);
    QVERIFY2(near(l, left, tolerance), qPrintable(describe(l)));
    QVERIFY2(near(r, right, tolerance), qPrintable(describe(r)));
}

void TestLiteButton::frameModes_data()
{
    QTest::addColumn<int>("frameVisible");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("framed");

    const int always = TLiteButton::lfvAlways, focused = TLiteButton::lfvFocused, none = TLiteButton::lfvNone;
    QTest::newRow("always, idle") << always << "idle" << true;
    QTest::newRow("always, disabled") << always << "disabled" << true;
    QTest::newRow("focused, idle") << focused << "idle" << false;
    QTest::newRow("focused, hovered") << focused << "hover" << true;
    QTest::newRow("focused, pressed") << focused << "pressed" << true;
    QTest::newRow("focused, stays down") << focused << "exclusive" << true;
    QTest::newRow("focused, disabled and hovered") << focused << "disabled hover" << false;
    QTest::newRow("none, hovered") << none << "hover" << false;
    QTest::newRow("none, pressed") << none << "pressed" << false;
}

void TestLiteButton::frameModes()
{
    QFETCH(int, frameVisible);
    QFETCH(QString, situation);
    QFETCH(bool, framed);

    Host host(QSize(40, 20));
    TLiteButton *b = host.button;
    // The start and end colours of the four states go black and their frame colours red, so that
    // one probe works in whichever state the button is painted.
    for (int i : {0, 1, 3, 4, 6, 7, 9, 10})
        b->SetColor(i, cBlack);
    for (int i : {2, 5, 8, 11})
        b->SetColor(i, cRed);
    b->SetFrameVisible(TLiteButton::TLiteFrameVisible(frameVisible));
    if (situation == QLatin1String("exclusive")) {
        b->SetGroupIndex(1);
        b->SetDown(true);
    }
    // The situation is read by its first and last word: "disabled hover" starts with one and ends
    // with the other, so it sets both.
    b->setEnabled(!situation.startsWith(QLatin1String("disabled")));
    QVERIFY(host.show());
    b->SetMouseInControl(situation.endsWith(QLatin1String("hover")));
    if (situation == QLatin1String("pressed"))
        host.press();

    // Column 0 at half height lies on the left frame line, which has the default width of 1.
    const QColor c = host.picture().pixelColor(0, 10);
    if (framed)
        QCOMPARE(c, QColor(255, 0, 0));
    else
        QVERIFY2(c.red() == 0, qPrintable(describe(c)));
}

void TestLiteButton::dropDownMark_data()
{
    QTest::addColumn<bool>("dropDown");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QColor>("color");

    QTest::newRow("idle: font colour") << true << false << QColor(255, 0, 0);
    QTest::newRow("hovered: over font colour") << true << true << QColor(0, 0, 255);
    QTest::newRow("no mark") << false << false << QColor(255, 0, 0);
}

void TestLiteButton::dropDownMark()
{
    QFETCH(bool, dropDown);
    QFETCH(bool, hover);
    QFETCH(QColor, color);

    Host host(QSize(40, 21));
    TLiteButton *b = host.button;
    b->SetTransparent(TLiteButton::tmAlways);
    // Without fill, frame or caption the mark is all that the button paints, so the set of
    // coloured pixels can be compared as a whole; for the row without a mark it is empty.
    b->SetFrameVisible(TLiteButton::lfvNone);
    b->SetFontColor(cRed);
    b->SetFontOverColor(cBlue);
    b->SetDropDownButton(dropDown);
    b->SetMouseInControl(hover);

    QSet<QPoint> expected;
    // Rows of 5, 3 and 1 pixels form a triangle pointing down. x runs from Right - 8 = 32 to Right
    // - 4 = 36, with the tip in the middle at 34. The odd height of 21 gives a single middle row.
    if (dropDown) {
        // midY = 10, Right = 40.
        for (int x = 32; x <= 36; ++x)
            expected.insert({x, 9});
        for (int x = 33; x <= 35; ++x)
            expected.insert({x, 10});
        expected.insert({34, 11});
    }
    const QImage image = host.picture();
    QCOMPARE(pixelsOf(image, color), expected);
}

void TestLiteButton::disabledCaptionEmbossed()
{
    Host host(QSize(60, 30));
    TLiteButton *b = host.button;
    QFont font(QStringLiteral("DejaVu Sans"), 14);
    // Antialiasing would blend the text into the fill, and pixelsOf() would miss the mixed
    // colours.
    font.setStyleStrategy(QFont::NoAntialias);
    b->setFont(font);
    b->SetCaption(QStringLiteral("HI"));
    b->SetFrameVisible(TLiteButton::lfvNone);
    for (int i = 0; i < 12; ++i)
        b->SetColor(i, cBlack);
    b->SetFontColor(cRed);

    const QColor highlight = qc(clBtnHighlight);
    const QColor shadow = qc(clBtnShadow);
    // If two of these were equal, the checks below could not tell text from fill or highlight from
    // shadow.
    QVERIFY(highlight != shadow && highlight != Qt::black && shadow != Qt::black);

    const QImage enabled = host.picture();
    QVERIFY(!pixelsOf(enabled, QColor(255, 0, 0)).isEmpty());
    QVERIFY(pixelsOf(enabled, highlight).isEmpty());

    b->setEnabled(false);
    const QImage disabled = host.picture();
    QVERIFY(pixelsOf(disabled, QColor(255, 0, 0)).isEmpty());
    const QRect lit = boundsOf(pixelsOf(disabled, highlight));
    const QRect dark = boundsOf(pixelsOf(disabled, shadow));
    QVERIFY(!lit.isEmpty());
    QVERIFY(!dark.isEmpty());
    // The highlight copy lies one pixel right of and below the shadow copy. The bottom-right
    // corners are compared because the highlight sticks out there; elsewhere the two overlap and
    // one can hide the other.
    QCOMPARE(lit.bottomRight(), dark.bottomRight() + QPoint(1, 1));
    // The shadow copy stands exactly where the enabled text stood, so disabling does not shift the
    // caption.
    QCOMPARE(boundsOf(pixelsOf(enabled, QColor(255, 0, 0))), dark);
}

void TestLiteButton::tiledGlyph_data()
{
    QTest::addColumn<bool>("pressed");
    QTest::newRow("idle") << false;
    QTest::newRow("pressed: tiles are not offset") << true;
}

void TestLiteButton::tiledGlyph()
{
    QFETCH(bool, pressed);

    Host host(QSize(40, 20));
    TLiteButton *b = host.button;
    QImage glyph(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the one blue pixel is set. That
    // pixel marks the origin of a tile.
    glyph.fill(Qt::transparent);
    glyph.setPixelColor(0, 0, Qt::blue);
    b->SetGlyph(glyph);
    b->SetGlyphAlign(blTile);
    b->SetTransparent(TLiteButton::tmAlways);
    b->SetFrameVisible(TLiteButton::lfvNone);
    b->SetClickOffset(3);
    QVERIFY(host.show());
    if (pressed)
        host.press();

    // Tiles of 16 start at x = 0, 16 and 32 and at y = 0 and 16; the last column and row are cut
    // off by the 40 x 20 button. The same set is expected while pressed, although ClickOffset is
    // 3.
    const QSet<QPoint> expected{{0, 0}, {16, 0}, {32, 0}, {0, 16}, {16, 16}, {32, 16}};
    QCOMPARE(pixelsOf(host.picture(), QColor(0, 0, 255)), expected);
}

void TestLiteButton::stateGlyph_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("withOverGlyph");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("offset");

    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0);
    // A state without a glyph of its own falls back to Glyph, as the rows for hovered and disabled
    // show. The offset applies while pressed and not when the button stays down.
    QTest::newRow("idle: Glyph") << "idle" << true << red << 0;
    QTest::newRow("hovered: GlyphOver") << "hover" << true << yellow << 0;
    QTest::newRow("hovered without GlyphOver: Glyph") << "hover" << false << red << 0;
    QTest::newRow("pressed: GlyphDown, offset") << "pressed" << true << blue << 1;
    QTest::newRow("stays down: GlyphDown, no offset") << "exclusive" << true << blue << 0;
    QTest::newRow("disabled without GlyphDisabled: Glyph") << "disabled" << true << red << 0;
}

void TestLiteButton::stateGlyph()
{
    QFETCH(QString, situation);
    QFETCH(bool, withOverGlyph);
    QFETCH(QColor, expected);
    QFETCH(int, offset);

    Host host(QSize(40, 20));
    TLiteButton *b = host.button;
    b->SetGlyph(solidImage(QSize(8, 8), QColor(255, 0, 0)));
    b->SetGlyphDown(solidImage(QSize(8, 8), QColor(0, 0, 255)));
    if (withOverGlyph)
        b->SetGlyphOver(solidImage(QSize(8, 8), QColor(255, 255, 0)));
    b->SetGlyphAlign(blGlyphCenter);
    b->SetTransparent(TLiteButton::tmAlways);
    b->SetFrameVisible(TLiteButton::lfvNone);
    b->SetClickOffset(1);
    if (situation == QLatin1String("exclusive")) {
        b->SetGroupIndex(1);
        b->SetAllowAllUp(true);
        b->SetDown(true);
    }
    b->setEnabled(situation != QLatin1String("disabled"));
    QVERIFY(host.show());
    b->SetMouseInControl(situation == QLatin1String("hover"));
    if (situation == QLatin1String("pressed"))
        host.press();

    // Centred: (40 - 8) / 2, (20 - 8) / 2.
    const QImage image = host.picture();
    const QPoint topLeft(16 + offset, 6 + offset);
    QCOMPARE(image.pixelColor(topLeft), expected);
    QCOMPARE(image.pixelColor(topLeft + QPoint(7, 7)), expected);
    // Green just outside two opposite corners pins down the glyph's size as well as its place:
    // pressed, it covers (17, 7) to (24, 14).
    QCOMPARE(image.pixelColor(topLeft - QPoint(1, 1)), hostColor);
    QCOMPARE(image.pixelColor(topLeft + QPoint(8, 8)), hostColor);
}

void TestLiteButton::imageListEntryIsCopiedIn()
{
    Host host(QSize(40, 20));
    TLiteButton *b = host.button;
    b->SetGlyphAlign(blGlyphCenter);
    b->SetTransparent(TLiteButton::tmAlways);
    b->SetFrameVisible(TLiteButton::lfvNone);

    // An entry without alpha: its bottom-left colour (white) becomes see-through.
    QImage bitmap(8, 8, QImage::Format_RGB32);
    // A white field with a red 4 x 4 square from (2, 2) to (5, 5), so that both the see-through
    // border and the picture itself can be probed.
    bitmap.fill(Qt::white);
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x)
            bitmap.setPixelColor(x, y, Qt::red);
    }
    QStandardItemModel images;
    auto *first = new QStandardItem;
    first->setData(bitmap, Qt::DecorationRole);
    auto *second = new QStandardItem;
    second->setData(solidImage(QSize(8, 8), Qt::blue), Qt::DecorationRole);
    images.appendRow(first);
    images.appendRow(second);
    b->SetImages(&images);

    // The model has two entries, so 5 points past the end: nothing is painted and Glyph stays
    // null. This has to come before index 0, because an entry that has been copied in is not
    // replaced later.
    b->SetImageIndex(5);
    QImage image = host.picture();
    QVERIFY(pixelsOf(image, QColor(255, 0, 0)).isEmpty());
    QVERIFY(pixelsOf(image, QColor(0, 0, 255)).isEmpty());
    QVERIFY(b->Glyph().isNull());

    b->SetImageIndex(0);
    image = host.picture();
    // The 8 x 8 entry is centred at (16, 6), so its red square starts at (18, 8), while its own
    // corner lets the window's green through.
    QCOMPARE(image.pixelColor(16 + 2, 6 + 2), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(16, 6), hostColor);
    QVERIFY(!b->Glyph().isNull());
    // (0, 7) is the bottom-left pixel, the one whose colour decides what becomes see-through; in
    // the copy its alpha is 0.
    QCOMPARE(qAlpha(b->Glyph().pixel(0, 7)), 0);

    // Once copied in, the entry stays, whatever ImageIndex says next.
    b->SetImageIndex(1);
    image = host.picture();
    QCOMPARE(image.pixelColor(16 + 2, 6 + 2), QColor(255, 0, 0));
    QVERIFY(pixelsOf(image, QColor(0, 0, 255)).isEmpty());
}

QTEST_MAIN(TestLiteButton)
#include "tst_litebutton.moc"
