/*
 * Checks the rectangles that layoutMessage computes for a message dialog, without creating a
 * widget or using a font. FakeText stands in for text measuring: the layout calls it with a width
 * and gets back the wrapped size, so the expected sizes follow from plain arithmetic. layoutOf and
 * inside are shared by the tests. Two of the tests take their rows from a _data slot, and each run
 * builds its own FakeText, so no state passes between runs.
 */
#include "MessageLayout.h"

#include <QTest>

using vrn::common::layoutMessage;
using vrn::common::MessageLayout;

namespace {

constexpr int charWidth = 7;
constexpr int lineHeight = 16;

// Text of `length` characters of one width that wraps anywhere; remembers
// the widths it was measured at.
struct FakeText
{
    // May be 0; the measured text is then 0 wide but still one line high.
    int length;
    // Grows with each call, in call order, so the last entry is the width measured last.
    QList<int> widths;

    // At width 420, 60 characters fit on a line, so a length of 60 gives 420 x 16. At 419 only 59
    // fit, which gives two lines and 413 x 32.
    QSize operator()(int width)
    {
        widths.append(width);
        // At least one character per line, or a width below 7 would lead to a division by zero
        // below.
        const int perLine = std::max(1, width / charWidth);
        // Division rounded up: a started line counts as a whole one.
        const int lines = (length + perLine - 1) / perLine;
        return QSize(std::min(length, perLine) * charWidth, std::max(lines, 1) * lineHeight);
    }
};

MessageLayout layoutOf(FakeText &text, int buttons, bool hasDetail = false, bool detailShown = false)
{
    // The lambda holds a reference, so the widths are recorded in the caller's object even if the
    // callback itself is copied.
    return layoutMessage([&text](int width) { return text(width); }, buttons, hasDetail, detailShown);
}

bool inside(const QRect &part, const QSize &size)
{
    return QRect(QPoint(0, 0), size).contains(part);
}

} // namespace

class TestMessageLayout : public QObject
{
    Q_OBJECT

private slots:
    void sizedToText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");

        // The part of the dialog's width that the text cannot use: both outer margins, the icon
        // and the gap after it.
        const int beside = MessageLayout::Margin + MessageLayout::IconSize + MessageLayout::Gap + MessageLayout::Margin;
        const int widestLine = (MessageLayout::MaxWidth - beside) / charWidth;
        QTest::newRow("short text: the smallest dialog") << 10 << 1 << MessageLayout::MinWidth << 1;
        QTest::newRow("one line wider than the smallest") << 60 << 1 << beside + 60 * charWidth << 1;
        QTest::newRow("just the widest line") << widestLine << 1 << MessageLayout::MaxWidth << 1;
        // Three full lines and one character more, hence four lines.
        QTest::newRow("wraps at the widest") << widestLine * 3 + 1 << 2 << MessageLayout::MaxWidth << 4;
        QTest::newRow("empty text") << 0 << 1 << MessageLayout::MinWidth << 1;
    }

    void sizedToText()
    {
        QFETCH(int, length);
        QFETCH(int, buttons);
        QFETCH(int, width);
        QFETCH(int, lines);

        FakeText text{length, {}};
        const MessageLayout l = layoutOf(text, buttons);

        QCOMPARE(l.size.width(), width);
        QVERIFY(l.size.height() >= MessageLayout::MinHeight);
        // The text is wrapped at the width it is finally shown at.
        QCOMPARE(text.widths.last(), l.text.width());
        // textContent has the height of the whole text, text that of the visible box. They are
        // equal here because no row reaches the height limit.
        QCOMPARE(l.textContent.height(), lines * lineHeight);
        QCOMPARE(l.text.height(), lines * lineHeight);

        QCOMPARE(l.header, QRect(0, 0, width, MessageLayout::HeaderHeight));
        QVERIFY(inside(l.icon, l.size));
        QVERIFY(inside(l.text, l.size));
        QVERIFY(l.icon.right() < l.text.left());
        QVERIFY(l.text.top() >= l.header.bottom());
        QCOMPARE(l.buttons.size(), buttons);
        for (int i = 0; i < l.buttons.size(); ++i) {
            const QRect &b = l.buttons.at(i);
            QVERIFY(inside(b, l.size));
            // Both are compared because a single line of text can end higher than the icon.
            QVERIFY2(b.top() > l.text.bottom() && b.top() > l.icon.bottom(), "buttons below the body");
            if (i > 0)
                QVERIFY(l.buttons.at(i - 1).right() < b.left());
        }
        // QRect::right() is the last pixel inside, left + width - 1, hence the extra 1. The same
        // holds for bottom() in the next check.
        QCOMPARE(l.buttons.last().right(), width - MessageLayout::Margin - 1);
        QCOMPARE(l.size.height(), l.buttons.first().bottom() + 1 + MessageLayout::Margin);
        QVERIFY(l.detailButton.isNull());
        QVERIFY(l.detail.isNull());
    }

    // A message of a few lines grows, a very long one scrolls in a box of
    // the greatest height.
    void tallText()
    {
        FakeText few{400, {}};
        const MessageLayout l = layoutOf(few, 1);
        QVERIFY(l.size.height() > MessageLayout::MinHeight);

        FakeText endless{100000, {}};
        const MessageLayout capped = layoutOf(endless, 1);
        QCOMPARE(capped.text.height(), MessageLayout::MaxTextHeight);
        QVERIFY(capped.textContent.height() > MessageLayout::MaxTextHeight);
        QCOMPARE(capped.size.width(), MessageLayout::MaxWidth);
    }

    // On a low screen the text box, then the detail, gets lower: the whole
    // dialog stays on the screen with its buttons, and the text scrolls.
    void fitsTheScreen_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<bool>("hasDetail");
        QTest::addColumn<bool>("detailShown");

        QTest::newRow("laptop screen, detail unfolded") << 480 << true << true;
        QTest::newRow("laptop screen, detail folded") << 480 << true << false;
        QTest::newRow("low screen, no detail") << 300 << false << false;
        QTest::newRow("very low screen, detail unfolded") << 300 << true << true;
    }

    void fitsTheScreen()
    {
        QFETCH(int, screenHeight);
        QFETCH(bool, hasDetail);
        QFETCH(bool, detailShown);

        FakeText endless{100000, {}};
        // Called directly because layoutOf takes no screen height.
        const MessageLayout l = layoutMessage([&endless](int width) { return endless(width); }, 1, hasDetail,
                                              detailShown, screenHeight);
        QVERIFY2(l.size.height() <= screenHeight, qPrintable(QString::number(l.size.height())));
        QVERIFY(l.textContent.height() > l.text.height());
        // However low the screen, the text box keeps at least the icon's height.
        QVERIFY(l.text.height() >= MessageLayout::IconSize);
        QVERIFY(inside(l.text, l.size));
        QVERIFY(inside(l.buttons.first(), l.size));
        QVERIFY(l.buttons.first().top() > l.text.bottom());
        if (detailShown) {
            QVERIFY(inside(l.detail, l.size));
            QVERIFY(l.detail.height() >= MessageLayout::MinDetailHeight);
        }
    }

    // A single short line sits level with the icon.
    void shortTextBesideIcon()
    {
        FakeText text{5, {}};
        const MessageLayout l = layoutOf(text, 1);
        QCOMPARE(l.text.center().y(), l.icon.center().y());
    }

    void detail()
    {
        FakeText text{30, {}};
        const MessageLayout folded = layoutOf(text, 2, true, false);
        const MessageLayout shown = layoutOf(text, 2, true, true);

        QVERIFY(!folded.detailButton.isNull());
        QVERIFY(folded.detail.isNull());
        QCOMPARE(folded.detailButton.left(), MessageLayout::Margin);
        QVERIFY(folded.detailButton.right() < folded.buttons.first().left());
        QCOMPARE(folded.detailButton.top(), folded.buttons.first().top());

        QCOMPARE(shown.size.width(), folded.size.width());
        // Unfolding adds the detail box and one margin, nothing else.
        QCOMPARE(shown.size.height(), folded.size.height() + MessageLayout::DetailHeight + MessageLayout::Margin);
        QVERIFY(shown.detail.top() > shown.buttons.first().bottom());
        QVERIFY(inside(shown.detail, shown.size));
        QCOMPARE(shown.detail.width(), shown.size.width() - 2 * MessageLayout::Margin);
        // Unfolding changes nothing above the detail.
        QCOMPARE(shown.text, folded.text);
        QCOMPARE(shown.buttons, folded.buttons);
    }
};

// No GUI application is needed, since QRect and QSize are plain values and FakeText replaces font
// metrics.
QTEST_GUILESS_MAIN(TestMessageLayout)
#include "tst_messagelayout.moc"
