/*
 * Drives the input widgets with synthetic keys, clicks and pastes, reads painted results back from
 * grabbed images, and ends with the in-memory table that is loaded and searched. Many tests come
 * in pairs: a slot ending in _data fills a table, and the slot it is named after runs once for
 * each row. The function that turns short text into a date is shared by the whole process, so
 * cleanup resets it between runs. Widgets that need focus or a popup are shown and waited for
 * before input is sent.
 */
#include "ClientDataSet.h"
#include "DateEdit.h"
#include "ImageComboBox.h"
#include "ProgressBar.h"
#include "TextEdit.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>

using namespace vrn;

namespace {

// Stands in for the shell's smart date: one or two digits are a day of
// March 2024, anything else is not understood.
bool marchDay(const QString &text, QDate &date)
{
    bool ok = false;
    const int day = text.toInt(&ok);
    // Refusing longer text leaves a full date such as 2023-12-31 to the editor's own reading.
    if (!ok || text.size() > 2)
        return false;
    // The date is written even when the result is false: "32" stores an invalid date, so callers
    // have to go by the return value.
    date = QDate(2024, 3, day);
    return date.isValid();
}

// Gives the raw text while it is being typed, which date() does not show; null if the widget has
// no line edit inside.
QLineEdit *editorOf(QWidget *widget)
{
    return widget->findChild<QLineEdit *>();
}

// Three rows at positions 0 to 2. The last has a null name, and Seq holds integers, so searching
// it with a text needs a conversion.
DataSet sampleTable()
{
    return DataSet({{QStringLiteral("CompCD"), FieldType::String},
                    {QStringLiteral("CompNm"), FieldType::String},
                    {QStringLiteral("Seq"), FieldType::Integer}},
                   {{QStringLiteral("11"), QStringLiteral("본사"), 1},
                    {QStringLiteral("12"), QStringLiteral("A shop"), 2},
                    {QStringLiteral("13"), QVariant(), 3}});
}

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. Without it marchDay would
    // stay in force for the rows that expect no hook, and for the test that expects to find none
    // at its start.
    void cleanup() { DateEdit::setSmartTextToDateFunc({}); }

    void textEditLetterCase_data()
    {
        QTest::addColumn<CharCase>("charCase");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        // The é shows that the conversion has to reach beyond ASCII. 32767 is QLineEdit's default
        // length limit, so it cuts nothing here.
        QTest::newRow("upper") << CharCase::Upper << 32767 << QStringLiteral("cashier")
                               << QStringLiteral("1é") << QStringLiteral("CASHIER1É");
        QTest::newRow("lower") << CharCase::Lower << 32767 << QStringLiteral("Admin")
                               << QStringLiteral("XY") << QStringLiteral("adminxy");
        QTest::newRow("normal") << CharCase::Normal << 32767 << QStringLiteral("MiXed")
                                << QStringLiteral("Ab") << QStringLiteral("MiXedAb");
        // The four typed letters leave room for two, so the paste adds just "ef" and the result is
        // ABCDEF.
        QTest::newRow("upper, maximum length") << CharCase::Upper << 6 << QStringLiteral("abcd")
                                               << QStringLiteral("efgh") << QStringLiteral("ABCDEF");
    }

    void textEditLetterCase()
    {
        QFETCH(CharCase, charCase);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);

        TextEdit edit;
        edit.setCharCase(charCase);
        edit.setMaxLength(maxLength);
        // Text comes in by two routes, key events and the clipboard, and both have to end up in
        // the chosen case. The paste lands behind the typed letters because the cursor is still at
        // the end.
        QTest::keyClicks(&edit, typed);
        QGuiApplication::clipboard()->setText(pasted);
        edit.paste();
        QCOMPARE(edit.text(), expected);
    }

    void textEditCaseKeepsTheCursor()
    {
        TextEdit edit;
        edit.setCharCase(CharCase::Upper);
        QTest::keyClicks(&edit, QStringLiteral("ac"));
        QTest::keyClick(&edit, Qt::Key_Left);
        // The cursor stands between A and C, so the result is ABC with the cursor at 2. Replacing
        // the whole text to change its case would send the cursor to the end, at 3.
        QTest::keyClicks(&edit, QStringLiteral("b"));
        QCOMPARE(edit.text(), QStringLiteral("ABC"));
        QCOMPARE(edit.cursorPosition(), 2);
        // insert() brings in text without a key event and must keep case and cursor too: x goes in
        // at 2, and the cursor moves to 3.
        edit.insert(QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("ABXC"));
        QCOMPARE(edit.cursorPosition(), 3);
    }

    void textEditTurningUpperCaseOnChangesTheText()
    {
        TextEdit edit;
        edit.setText(QStringLiteral("pos01"));
        // No input follows, so the setter itself has to convert the text already there.
        edit.setCharCase(CharCase::Upper);
        QCOMPARE(edit.text(), QStringLiteral("POS01"));
    }

    void textEditKeyPressHook_data()
    {
        QTest::addColumn<QChar>("replacement");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("returns");
        // A null replacement swallows the key; '\r' stands for "keep the key".
        QTest::newRow("Enter swallowed") << QChar() << QStringLiteral("ab") << 0;
        QTest::newRow("Enter kept") << QChar(u'\r') << QStringLiteral("ab") << 1;
        // The z is entered in place of Enter, so returnPressed must not fire.
        QTest::newRow("Enter becomes a letter") << QChar(u'z') << QStringLiteral("abz") << 0;
    }

    void textEditKeyPressHook()
    {
        QFETCH(QChar, replacement);
        QFETCH(QString, text);
        QFETCH(int, returns);

        TextEdit edit;
        QString seen;
        // The key is passed by reference, and what the hook leaves in it decides what the editor
        // does. Letters go through unchanged here; Enter alone is replaced.
        edit.setOnKeyPress([&](QObject *sender, QChar &key) {
            QCOMPARE(sender, &edit);
            seen.append(key);
            if (key == u'\r')
                key = replacement;
        });
        QSignalSpy returnPressed(&edit, &QLineEdit::returnPressed);
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QTest::keyClick(&edit, Qt::Key_Return);
        // The hook sees Enter as '\r', also in the rows where the key is then swallowed or
        // changed.
        QCOMPARE(seen, QStringLiteral("ab\r"));
        QCOMPARE(edit.text(), text);
        QCOMPARE(returnPressed.size(), returns);
    }

    void textEditKeyPressHookReplacesLetters()
    {
        TextEdit edit;
        edit.setCharCase(CharCase::Upper);
        // The hook tests for a small o, so it has to see the character as typed, before it is put
        // in upper case. From "po-s1o" the dash is dropped and both o become 0, which gives P0S10.
        edit.setOnKeyPress([](QObject *, QChar &key) {
            if (key == u'-')
                key = QChar();
            else if (key == u'o')
                key = u'0';
        });
        QTest::keyClicks(&edit, QStringLiteral("po-s1o"));
        QCOMPARE(edit.text(), QStringLiteral("P0S10"));
    }

    void textEditPasswordAndInputMethod()
    {
        TextEdit edit;
        edit.setCentred(true);
        QCOMPARE(edit.alignment(), Qt::AlignCenter);
        QVERIFY(edit.testAttribute(Qt::WA_InputMethodEnabled));

        // Password echo masks what is displayed but not what text() returns, and it turns the
        // input method off although nobody asked for that directly.
        edit.setPasswordEcho(true);
        QTest::keyClicks(&edit, QStringLiteral("secret"));
        QVERIFY(edit.passwordEcho());
        QCOMPARE(edit.text(), QStringLiteral("secret"));
        QVERIFY(!edit.displayText().contains(QStringLiteral("secret")));
        QVERIFY(!edit.testAttribute(Qt::WA_InputMethodEnabled));

        // The input method is switched off while password echo also holds it off. Ending the echo
        // must not bring it back, since the explicit choice still stands.
        edit.setInputMethodEnabled(false);
        edit.setPasswordEcho(false);
        QVERIFY(!edit.inputMethodEnabled());
        QVERIFY(!edit.testAttribute(Qt::WA_InputMethodEnabled));
        // QLineEdit turns the input method on again on its own here.
        edit.setReadOnly(true);
        edit.setReadOnly(false);
        QVERIFY(!edit.testAttribute(Qt::WA_InputMethodEnabled));

        // Neither password echo nor read-only is in force any more, so the request takes effect at
        // once.
        edit.setInputMethodEnabled(true);
        QVERIFY(edit.testAttribute(Qt::WA_InputMethodEnabled));
    }

    void dateEditShowsTheDisplayFormat()
    {
        DateEdit edit;
        QCOMPARE(edit.displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(edit.calendarPopup());
        edit.setDate(QDate(2024, 3, 5));
        QCOMPARE(edit.text(), QStringLiteral("2024-03-05"));
    }

    void dateEditReadsText_data()
    {
        QTest::addColumn<bool>("hook");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // The hook is asked about short text, while a text it refuses is read in the display
        // format. "2023-12-31" is longer than two characters, so marchDay turns it down and the
        // format reads it.
        QTest::newRow("hook, short text") << true << QStringLiteral("5") << QDate(2024, 3, 5);
        QTest::newRow("hook, full text") << true << QStringLiteral("2023-12-31") << QDate(2023, 12, 31);
        QTest::newRow("no hook, full text") << false << QStringLiteral("2023-12-31") << QDate(2023, 12, 31);
        QTest::newRow("no hook, short text") << false << QStringLiteral("5") << QDate();
        // marchDay finds no 32 March and the display format does not match either, so the result
        // is a null date.
        QTest::newRow("hook, impossible day") << true << QStringLiteral("32") << QDate();
    }

    void dateEditReadsText()
    {
        QFETCH(bool, hook);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        if (hook)
            DateEdit::setSmartTextToDateFunc(marchDay);
        DateEdit edit;
        // Rows that expect no date compare with QDate(), and two null dates are equal.
        QCOMPARE(edit.dateFromText(text), date);
    }

    // Typed into the editor as the user does: entering it, typing, Enter.
    // With the hook, the date stays as it was while a short form is typed
    // ("2" of "21" is a date to the hook, too).
    void dateEditTakesTypedText_data()
    {
        QTest::addColumn<bool>("hook");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("whileTyping");
        QTest::addColumn<QDate>("date");
        const QDate before(2020, 1, 1);
        QTest::newRow("hook, one digit") << true << QStringLiteral("7") << before << QDate(2024, 3, 7);
        QTest::newRow("hook, two digits") << true << QStringLiteral("21") << before << QDate(2024, 3, 21);
        // A complete date in the display format is taken while typing, unlike the short forms,
        // which wait for Enter.
        QTest::newRow("hook, full text") << true << QStringLiteral("2022-08-09") << QDate(2022, 8, 9)
                                         << QDate(2022, 8, 9);
        // With the hook the digits stay one free text and are not spread over year, month and day.
        // Eight digits are too long for marchDay and lack the dashes of the format, so the old
        // date stays.
        QTest::newRow("hook, not understood") << true << QStringLiteral("20220809") << before << before;
        QTest::newRow("hook, no date") << true << QStringLiteral("abc") << before << before;
        // Without the hook QDateEdit fills its sections in turn: 2022 completes the year, 08 the
        // month and 09 the day.
        QTest::newRow("no hook, digits by section") << false << QStringLiteral("20220809") << QDate(2022, 8, 9)
                                                    << QDate(2022, 8, 9);
        QTest::newRow("no hook, short text") << false << QStringLiteral("7") << before << before;
    }

    void dateEditTakesTypedText()
    {
        QFETCH(bool, hook);
        QFETCH(QString, typed);
        QFETCH(QDate, whileTyping);
        QFETCH(QDate, date);
        if (hook)
            DateEdit::setSmartTextToDateFunc(marchDay);
        DateEdit edit;
        // This has to be the same date as "before" in the data slot, which is what rows with
        // refused text expect to find again.
        edit.setDate(QDate(2020, 1, 1));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.date(), whileTyping);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.date(), date);
        // Enter also rewrites the text from the date, so refused input such as "abc" gives way to
        // 2020-01-01.
        QCOMPARE(edit.text(), date.toString(QStringLiteral("yyyy-MM-dd")));
    }

    // Arrow keys, Backspace and Delete edit the typed text as in a line
    // edit, and leaving the editor with Tab reads it.
    void dateEditEditsFreeTextWithTheHook()
    {
        DateEdit::setSmartTextToDateFunc(marchDay);
        QWidget window;
        // The layout hands both editors to the window as children, so they are deleted with it and
        // need no delete here.
        auto *layout = new QVBoxLayout(&window);
        auto *first = new DateEdit;
        auto *second = new DateEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        first->setDate(QDate(2020, 1, 1));
        window.show();
        // Being exposed is not enough: focus, and with it the step by Tab, works in the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QLineEdit *line = editorOf(first);

        // The first digit has to replace the shown date as a whole. Typing 21, removing the 1 and
        // typing 5 then leaves 25.
        QTest::keyClicks(first, QStringLiteral("21"));
        QTest::keyClick(first, Qt::Key_Backspace);
        QTest::keyClicks(first, QStringLiteral("5"));
        QCOMPARE(line->text(), QStringLiteral("25"));
        // Left goes between 2 and 5 and Delete removes the 5; Home and a 1 then make 12.
        QTest::keyClick(first, Qt::Key_Left);
        QTest::keyClick(first, Qt::Key_Delete);
        QCOMPARE(line->text(), QStringLiteral("2"));
        QTest::keyClick(first, Qt::Key_Home);
        QTest::keyClicks(first, QStringLiteral("1"));
        QCOMPARE(line->text(), QStringLiteral("12"));
        // 21, 2, 25 and 12 are all days to marchDay, yet none may change the date before the
        // editor is left.
        QCOMPARE(first->date(), QDate(2020, 1, 1));

        // A single Tab must leave the whole editor, where a plain QDateTimeEdit could step to its
        // next section, and 12 is read as 12 March on the way out.
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QCOMPARE(first->date(), QDate(2024, 3, 12));
        QCOMPARE(first->text(), QStringLiteral("2024-03-12"));
    }

    void dateEditHookIsProcessWide()
    {
        // The setter returns the function it replaces, so a caller can put it back later. Here
        // that is empty, because cleanup ran after the test before.
        const DateEdit::SmartTextToDateFunc none = DateEdit::setSmartTextToDateFunc(marchDay);
        QVERIFY(!none);
        DateEdit first;
        DateEdit second;
        QCOMPARE(second.dateFromText(QStringLiteral("9")), QDate(2024, 3, 9));
        const DateEdit::SmartTextToDateFunc previous = DateEdit::setSmartTextToDateFunc({});
        QVERIFY(previous);
        // The first editor was created while the hook was set and still loses it, so editors must
        // look the hook up when they read text, not keep their own.
        QCOMPARE(first.dateFromText(QStringLiteral("9")), QDate());
    }

    void dateEditTodayButton()
    {
        DateEdit edit;
        edit.setDate(QDate(2001, 2, 3));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // With a calendar popup the date editor is laid out like a combo box, so the style is
        // asked for the arrow of one to find the point to click.
        QStyleOptionComboBox option;
        option.initFrom(&edit);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow =
            edit.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &edit);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, arrow.center());
        QCalendarWidget *calendar = edit.calendarWidget();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        // The button is found by its object name, so renaming it in the widget makes this lookup
        // return null.
        auto *today = calendar->findChild<QPushButton *>(QStringLiteral("BtnToday"));
        QVERIFY(today);
        QVERIFY(today->isVisible());
        QTest::mouseClick(today, Qt::LeftButton);
        QCOMPARE(edit.date(), QDate::currentDate());
        QCOMPARE(edit.text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // The click has to close the popup as well as set the date.
        QVERIFY(!calendar->isVisible());
    }

    void imageComboBoxValues_data()
    {
        QTest::addColumn<QVariant>("wanted");
        QTest::addColumn<int>("index");
        QTest::newRow("text value") << QVariant(QStringLiteral("12")) << 1;
        // Values are compared as text in both directions: the number 12 finds the entry "12", and
        // the text "3" in the next row finds the integer 3.
        QTest::newRow("number compared as text") << QVariant(12) << 1;
        QTest::newRow("number value") << QVariant(QStringLiteral("3")) << 2;
        QTest::newRow("unknown") << QVariant(QStringLiteral("99")) << -1;
        QTest::newRow("null") << QVariant() << -1;
    }

    void imageComboBoxValues()
    {
        QFETCH(QVariant, wanted);
        QFETCH(int, index);

        ImageComboBox box;
        box.addEntry(QStringLiteral("11"), QStringLiteral("본사"));
        box.addEntry(QStringLiteral("12"), QStringLiteral("A shop"));
        box.addEntry(3, QStringLiteral("Third"));
        QCOMPARE(box.valueAt(0), QVariant(QStringLiteral("11")));
        QCOMPARE(box.textAt(0), QStringLiteral("본사"));
        // Nothing was selected by hand; the first entry added to an empty box becomes the current
        // one.
        QCOMPARE(box.selectedValue(), QVariant(QStringLiteral("11")));

        QCOMPARE(box.indexOfValue(wanted), index);
        // An unknown or null value returns false and also clears the selection: the index goes
        // from 0 to -1 and does not stay on the earlier entry.
        QCOMPARE(box.selectValue(wanted), index >= 0);
        QCOMPARE(box.currentIndex(), index);
        if (index < 0)
            QVERIFY(box.selectedValue().isNull());
        else
            QCOMPARE(box.selectedValue(), box.valueAt(index));

        box.clearEntries();
        QCOMPARE(box.count(), 0);
        QVERIFY(box.selectedValue().isNull());
    }

    void imageComboBoxTypingSelectsOnlyListTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text of the list") << QStringLiteral("Third") << QVariant(3) << QStringLiteral("Third");
        // Case is ignored in the match, and the text shown afterwards takes the spelling of the
        // list.
        QTest::newRow("other case") << QStringLiteral("a SHOP") << QVariant(QStringLiteral("12"))
                                    << QStringLiteral("A shop");
        QTest::newRow("not in the list") << QStringLiteral("Nowhere") << QVariant(QStringLiteral("11"))
                                         << QStringLiteral("본사");
    }

    void imageComboBoxTypingSelectsOnlyListTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);

        ImageComboBox box;
        box.addEntry(QStringLiteral("11"), QStringLiteral("본사"));
        box.addEntry(QStringLiteral("12"), QStringLiteral("A shop"));
        box.addEntry(3, QStringLiteral("Third"));
        box.setTypingAllowed(true);
        // Gives the row with an unknown text a known entry to fall back to.
        box.selectValue(QStringLiteral("11"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLineEdit *line = box.lineEdit();
        QVERIFY(line);
        line->setFocus();
        // With the old text selected, typing replaces it; otherwise the keys would be added to it
        // and match no entry.
        line->selectAll();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        // Compared as text, so the row that expects 3 holds whether the value comes back as a
        // number or a string.
        QCOMPARE(box.selectedValue().toString(), value.toString());
        QCOMPARE(box.currentText(), shown);
        // An editable QComboBox adds unknown text to its list on Enter by default, which must not
        // happen here.
        QCOMPARE(box.count(), 3);
    }

    void imageComboBoxHiddenButtonKeepsTheText()
    {
        // Counts the different colours in an area, so 1 means that nothing stands out there.
        // QRect's bottom() and right() are the last row and column inside it, hence the <= in both
        // loops.
        const auto coloursIn = [](const QImage &image, const QRect &area) {
            QSet<QRgb> colours;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    colours.insert(image.pixel(x, y));
            return colours.size();
        };
        ImageComboBox box;
        box.addEntry(QStringLiteral("11"), QStringLiteral("HQ"));
        box.resize(200, 37);
        // A reference of the same size with neither text nor button: if the label area of the
        // other box looks different, its text is still painted.
        ImageComboBox empty;
        empty.resize(200, 37);
        empty.setButtonVisible(false);

        QStyleOptionComboBox option;
        option.initFrom(&box);
        // Three pixels are taken off each side, which keeps border lines at the edge of the button
        // out of the colour count.
        const QRect arrow = box.style()
                                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box)
                                .adjusted(3, 3, -3, -3);
        const QRect label = box.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, &box);
        // In an empty rectangle the helper would count no colours at all, and the checks below
        // would say nothing about the button.
        QVERIFY(!arrow.isEmpty());

        QVERIFY(coloursIn(box.grab().toImage(), arrow) > 1);
        box.setButtonVisible(false);
        QVERIFY(!box.buttonVisible());
        const QImage hidden = box.grab().toImage();
        QCOMPARE(coloursIn(hidden, arrow), 1);
        QVERIFY(hidden.copy(label) != empty.grab().toImage().copy(label));
    }

    void progressBarFillsItsShare_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("filled");
        // The last column is a width in pixels for a bar 200 wide: 200 * (value - minimum) /
        // (maximum - minimum). 25 of 0 to 100 gives 50, and 0 in -100 to 100 gives 100.
        QTest::newRow("quarter") << 0 << 100 << 25 << 50;
        QTest::newRow("other range") << 0 << 400 << 100 << 50;
        QTest::newRow("negative minimum") << -100 << 100 << 0 << 100;
        QTest::newRow("empty") << 0 << 100 << 0 << 0;
        QTest::newRow("full") << 0 << 100 << 100 << 200;
    }

    void progressBarFillsItsShare()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(int, filled);

        ProgressBar bar;
        QVERIFY(!bar.isTextVisible());
        bar.setBarColor(QColor(200, 10, 10));
        bar.setRange(minimum, maximum);
        bar.setValue(value);
        bar.resize(200, 10);
        const QImage image = bar.grab().toImage();
        // The image is in device pixels. A width of 200 confirms that its columns match those of
        // the widget, which the loop relies on.
        QCOMPARE(image.width(), 200);
        const QColor bg = bar.palette().color(QPalette::Base);
        for (int x = 0; x < image.width(); ++x) {
            // The filled part ends before the column named: for 50, columns 0 to 49 have the bar
            // colour and 50 is background.
            const QColor expected = x < filled ? QColor(200, 10, 10) : bg;
            // Top, middle and bottom row of the ten: the colour has to reach both edges, with no
            // frame around it.
            for (int y : {0, 5, 9})
                QVERIFY2(image.pixelColor(x, y) == expected, qPrintable(QStringLiteral("x %1 y %2").arg(x).arg(y)));
        }
    }

    void progressBarColourIsAProperty()
    {
        ProgressBar bar;
        // setProperty returns true just for a property the class declares; a misspelt name would
        // create a dynamic one and return false.
        QVERIFY(bar.setProperty("BarColor", QColor(Qt::blue)));
        QCOMPARE(bar.barColor(), QColor(Qt::blue));
    }

    void clientDataSetLoadsACopy()
    {
        DataSet source = sampleTable();
        source.open();
        // Moves the source to its third record, so that the checks can tell whether loading takes
        // over the position (it must start at 0) or disturbs the source (it must stay at 2).
        source.next();
        source.next();

        ClientDataSet copy;
        // No open() follows: loading has to leave the copy active on its first record.
        copy.loadFrom(source);
        QVERIFY(copy.active());
        QCOMPARE(copy.recNo(), 0);
        QCOMPARE(copy.fields(), source.fields());
        QCOMPARE(copy.rows(), source.rows());
        QCOMPARE(copy.text(QStringLiteral("CompNm")), QStringLiteral("본사"));
        QCOMPARE(source.recNo(), 2);

        ClientDataSet reloaded;
        reloaded.loadFrom(copy);
        // A second load replaces fields and rows together. The new table has no rows, so it is at
        // its end at once, while the set it was loaded from before keeps its three.
        reloaded.loadFrom(DataSet({{QStringLiteral("Only"), FieldType::Integer}}, {}));
        QCOMPARE(reloaded.fieldCount(), 1);
        QVERIFY(reloaded.eof());
        QCOMPARE(copy.recordCount(), 3);
    }

    void clientDataSetLocate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("row");
        QTest::newRow("text") << QStringLiteral("CompCD") << QVariant(QStringLiteral("13")) << 2;
        // The column is called Seq, so field names match without regard to case, and the text "1"
        // finds the integer 1.
        QTest::newRow("number as text") << QStringLiteral("seq") << QVariant(QStringLiteral("1")) << 0;
        QTest::newRow("not there") << QStringLiteral("CompCD") << QVariant(QStringLiteral("99")) << -1;
        QTest::newRow("unknown field") << QStringLiteral("Nothing") << QVariant(QStringLiteral("11")) << -1;
    }

    void clientDataSetLocate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, row);

        ClientDataSet data;
        data.loadFrom(sampleTable());
        // Starting from row 1 shows two things: a search for row 0 has to cover records before the
        // current one, and a failed search has to leave the position at 1.
        data.next();
        QCOMPARE(data.locate(field, value), row >= 0);
        QCOMPARE(data.recNo(), row >= 0 ? row : 1);
    }
};

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
