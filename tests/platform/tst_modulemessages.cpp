/*
 * Checks the byte layout of two fixed-size module messages, how they decode, and how they reach a
 * window's handler. Encoded records are compared slice by slice with literal bytes, while round
 * trips and hand-laid buffers exercise the decoders. In a data-driven test Qt Test first calls the
 * slot ending in _data to fill a table, then runs the slot of the plain name once per row. The
 * last test registers a handler that decodes the record while the send is still running.
 */
#include "ModuleMessages.h"

#include <QObject>
#include <QTest>

#include <limits>

using namespace vrn;

// Makes the record types storable in a QVariant, which is how addColumn and QFETCH carry them
// through a test table. The macro specialises a Qt template, so it has to stand at global scope
// with the type names qualified.
Q_DECLARE_METATYPE(vrn::OpenProgramRecord)
Q_DECLARE_METATYPE(vrn::CommandButtonRecord)

namespace {

// Builds the used part of a string field: a length byte, then the bytes themselves. "PS05190"
// becomes 0x07 and seven letters. The length passes through one char, so the input may hold at
// most 255 bytes; 256 would wrap to 0.
QByteArray shortString(const QByteArray &bytes)
{
    return char(bytes.size()) + bytes;
}

// A record as a module would lay it out by hand, field by field.
QByteArray handMadeOpenProgram(const QByteArray &programId, const QByteArray &paramInt,
                               const QByteArray &paramStr, char calledByUser, char toolbarVisible)
{
    // The filler is nonzero on purpose: bytes behind a string's counted length hold junk, so a
    // decoder that ignored the length byte and ran on would return it.
    QByteArray record(OpenProgramRecordSize, '\xEE');
    // Replacing as many bytes as are put in keeps the record's size and the later offsets fixed.
    // The string arguments bring their own length byte and may take 256 bytes in total, and
    // paramInt must be exactly four bytes.
    record.replace(0, programId.size(), programId);
    record.replace(256, 4, paramInt);
    record.replace(260, paramStr.size(), paramStr);
    record[516] = calledByUser;
    record[517] = toolbarVisible;
    return record;
}

// Answers what the record said while the send was running.
class Receiver : public WindowMessageHandler
{
public:
    // wParam carries the address of the record. The decoded values are stored, not the address,
    // because the test reads them after the send has returned.
    LResult handleWindowMessage(quint32 message, WParam wParam, LParam lParam) override
    {
        // The parameters hide the members of the same name, hence this->.
        this->message = message;
        this->lParam = lParam;
        const auto *record = reinterpret_cast<const char *>(wParam);
        if (message == OpenProgramMessage)
            openProgram = decodeOpenProgram(record);
        else if (message == CommandButtonMessage)
            commandButton = decodeCommandButton(record);
        // A value other than 0, so the test can tell a handled message from the 0 that a send to
        // an unregistered handle gives.
        return 77;
    }

    // lParam starts at -1 because the test expects 0 after a send; starting at 0, that check would
    // pass even if the handler never ran.
    quint32 message = 0;
    LParam lParam = -1;
    OpenProgramRecord openProgram;
    CommandButtonRecord commandButton;
};

// Each of these syllables takes two bytes in CP949, so the text needs 256 bytes, one more than a
// string field can count.
const QString hangul128 = QString(128, QChar(0xAC00));

} // namespace

class TestModuleMessages : public QObject
{
    Q_OBJECT

private slots:
    // A row names a request, an offset and the bytes expected there, so a failure points to a
    // single field.
    void openProgramLayout_data()
    {
        QTest::addColumn<OpenProgramRecord>("request");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");

        // The four bytes of the number differ, so any wrong byte order shows up.
        const OpenProgramRecord plain{QStringLiteral("PS05190"), 0x01020304,
                                      QStringLiteral("재고 확인"), true, false};
        QTest::newRow("program id") << plain << 0 << shortString("PS05190");
        // One length byte and seven letters use bytes 0 to 7; the remaining 248 up to offset 256
        // must be zero.
        QTest::newRow("program id padding") << plain << 8 << QByteArray(248, '\0');
        QTest::newRow("ParamInt little-endian") << plain << 256 << QByteArray("\x04\x03\x02\x01");
        QTest::newRow("ParamStr in CP949")
            << plain << 260 << shortString("\xC0\xE7\xB0\xED\x20\xC8\xAE\xC0\xCE");
        // The text is four syllables of two bytes and a blank, nine bytes in all. With the length
        // byte it ends at 260 + 10 = 270, which leaves 246 padding bytes before offset 516.
        QTest::newRow("ParamStr padding") << plain << 270 << QByteArray(246, '\0');
        QTest::newRow("CalledByUser") << plain << 516 << QByteArray(1, '\x01');
        // The count is given explicitly because QByteArray("\0") would be empty, and an empty
        // slice matches anything.
        QTest::newRow("ToolbarVisible off") << plain << 517 << QByteArray(1, '\0');
        QTest::newRow("reserved") << plain << 518 << QByteArray(2, '\0');

        // Empty strings must yield a zero length byte and zero padding, and -2 in two's complement
        // is FE FF FF FF with the low byte first.
        const OpenProgramRecord negative{QString(), -2, QString(), false, true};
        QTest::newRow("empty program id") << negative << 0 << QByteArray(256, '\0');
        QTest::newRow("negative ParamInt") << negative << 256 << QByteArray("\xFE\xFF\xFF\xFF");
        QTest::newRow("CalledByUser off") << negative << 516 << QByteArray(1, '\0');
        QTest::newRow("ToolbarVisible") << negative << 517 << QByteArray(1, '\x01');
    }

    void openProgramLayout()
    {
        QFETCH(OpenProgramRecord, request);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);

        const QByteArray record = encodeOpenProgram(request);
        // mid() clips at the end of the array, so the record's size is settled on its own first.
        QCOMPARE(record.size(), OpenProgramRecordSize);
        // The expected bytes set the length of the slice. Hex text keeps a mismatch readable in
        // the test output.
        QCOMPARE(record.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
    }

    void commandButtonLayout_data()
    {
        QTest::addColumn<CommandButtonRecord>("request");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");

        // The name is expected exactly as passed in; encoding must not change its case.
        const CommandButtonRecord save{QStringLiteral("btnsave"), 0};
        QTest::newRow("button name") << save << 0 << shortString("btnsave");
        QTest::newRow("button name padding") << save << 8 << QByteArray(248, '\0');
        QTest::newRow("no sender") << save << 256 << QByteArray(4, '\0');
        const CommandButtonRecord withSender{QStringLiteral("BtnOpen"), 0x00000180};
        // 0x180 is stored as 80 01 00 00. Without the explicit size the array would end at the
        // first zero byte and check only two of the four.
        QTest::newRow("sender flag little-endian") << withSender << 256 << QByteArray("\x80\x01\0\0", 4);
    }

    void commandButtonLayout()
    {
        QFETCH(CommandButtonRecord, request);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);

        const QByteArray record = encodeCommandButton(request);
        QCOMPARE(record.size(), CommandButtonRecordSize);
        QCOMPARE(record.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
    }

    // The layout rows fix where the bytes go; these fix that nothing is lost on the way back,
    // including text in CP949, empty strings and the lowest qint32.
    void openProgramRoundTrip_data()
    {
        QTest::addColumn<OpenProgramRecord>("request");

        QTest::newRow("Hangul ParamStr")
            << OpenProgramRecord{QStringLiteral("PS05190"), 1, QStringLiteral("재고 확인"), true, true};
        QTest::newRow("Hangul program name")
            << OpenProgramRecord{QStringLiteral("매출 조회"), -1, QStringLiteral("ㅁㅊ"), false, true};
        QTest::newRow("length 0 program id")
            << OpenProgramRecord{QString(), 0, QString(), false, false};
        QTest::newRow("extreme ParamInt")
            << OpenProgramRecord{QStringLiteral("SY01110"), std::numeric_limits<qint32>::min(),
                                 QStringLiteral("a,b \"c\""), true, false};
    }

    void openProgramRoundTrip()
    {
        QFETCH(OpenProgramRecord, request);

        // The encoded array is a temporary that lives until the end of this statement, so the
        // pointer is valid during the decoding. Keeping the pointer in a variable for a later
        // statement would leave it dangling.
        const OpenProgramRecord decoded = decodeOpenProgram(encodeOpenProgram(request).constData());
        QCOMPARE(decoded.programId, request.programId);
        QCOMPARE(decoded.paramInt, request.paramInt);
        QCOMPARE(decoded.paramStr, request.paramStr);
        QCOMPARE(decoded.calledByUser, request.calledByUser);
        QCOMPARE(decoded.toolbarVisible, request.toolbarVisible);
    }

    // The sender flag is signed: -5 must come back as -5, not as a large positive number.
    void commandButtonRoundTrip_data()
    {
        QTest::addColumn<CommandButtonRecord>("request");

        QTest::newRow("lower case, no sender") << CommandButtonRecord{QStringLiteral("btnsave"), 0};
        QTest::newRow("with sender") << CommandButtonRecord{QStringLiteral("BtnETC1"), 1};
        QTest::newRow("negative flag") << CommandButtonRecord{QStringLiteral("BtnRefresh"), -5};
    }

    void commandButtonRoundTrip()
    {
        QFETCH(CommandButtonRecord, request);

        const CommandButtonRecord decoded =
            decodeCommandButton(encodeCommandButton(request).constData());
        QCOMPARE(decoded.buttonName, request.buttonName);
        QCOMPARE(decoded.senderFlag, request.senderFlag);
    }

    // Strings are cut at 255 bytes before the first character that does not
    // fit whole; the field after is not touched.
    void longStringsAreCutWithoutSplittingACharacter_data()
    {
        QTest::addColumn<QString>("text");
        // The value expected in the length byte, counted in CP949 bytes and not in characters.
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("ASCII") << QString(300, QLatin1Char('x')) << 255 << QString(255, QLatin1Char('x'));
        QTest::newRow("exactly 255") << QString(255, QLatin1Char('y')) << 255 << QString(255, QLatin1Char('y'));
        // 127 syllables use 254 bytes. The 128th would need bytes 255 and 256, so it is dropped
        // whole and one byte stays unused.
        QTest::newRow("double-byte across the end") << hangul128 << 254 << hangul128.left(127);
        // The leading letter shifts the pairs by one: 1 + 127 * 2 = 255 fills the field exactly,
        // and only the last syllable is lost.
        QTest::newRow("double-byte ending at 255")
            << QLatin1Char('a') + hangul128 << 255 << QLatin1Char('a') + hangul128.left(127);
        // After 254 bytes the next syllable does not fit. The "b" behind it would fit in the one
        // byte left, but the cut ends the text there instead of skipping ahead.
        QTest::newRow("nothing after the cut")
            << hangul128.left(127) + QStringLiteral("가b") << 254 << hangul128.left(127);
    }

    void longStringsAreCutWithoutSplittingACharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, decoded);

        // The same text goes into both string fields, so both cuts are checked. The number between
        // them would be overwritten if the program id ran past its 256 bytes.
        const QByteArray record =
            encodeOpenProgram(OpenProgramRecord{text, 0x11223344, text, false, false});
        // The cast to uchar is needed where char is signed: a length byte of 255 would otherwise
        // read as -1.
        QCOMPARE(int(uchar(record.at(0))), length);
        QCOMPARE(int(uchar(record.at(260))), length);
        QCOMPARE(record.mid(256, 4), QByteArray("\x44\x33\x22\x11"));
        const OpenProgramRecord back = decodeOpenProgram(record.constData());
        QCOMPARE(back.programId, decoded);
        QCOMPARE(back.paramStr, decoded);
    }

    // The expected bytes include the length byte, which must count the marks written, not the
    // UTF-16 units read.
    void charactersOutsideCp949BecomeQuestionMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("Thai") << QStringLiteral("A\u0E01B") << shortString("A?B");
        // The emoji is a surrogate pair, two QChars in the string, yet it must give a single mark.
        // The syllable after it still encodes normally.
        QTest::newRow("outside the BMP is one mark")
            << QString::fromUtf8("\xF0\x9F\x98\x80가") << shortString("?\xB0\xA1");
        // Half a surrogate pair is no character. It is appended as a QChar because a string
        // literal cannot name a surrogate.
        QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xD800)) << shortString("x?");
    }

    void charactersOutsideCp949BecomeQuestionMarks()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);

        const QByteArray record = encodeCommandButton(CommandButtonRecord{text, 0});
        QCOMPARE(record.left(bytes.size()).toHex(' '), bytes.toHex(' '));
    }

    void handMadeRecordDecodes()
    {
        // Here the bytes do not come from the encoder, so a mistake shared by both directions
        // would still show. The flag byte 2 checks that any nonzero value, not just 1, reads as
        // true.
        const QByteArray record =
            handMadeOpenProgram(shortString("ZZ00001"), QByteArray("\xFF\xFF\xFF\xFF"),
                                shortString("\xC0\xE7\xB0\xED"), '\x02', '\0');
        const OpenProgramRecord request = decodeOpenProgram(record.constData());
        QCOMPARE(request.programId, QStringLiteral("ZZ00001"));
        QCOMPARE(request.paramInt, -1);
        QCOMPARE(request.paramStr, QStringLiteral("재고"));
        QVERIFY(request.calledByUser);
        QVERIFY(!request.toolbarVisible);

        QByteArray command(CommandButtonRecordSize, '\xEE');
        // Eight bytes are replaced by eight: the length byte and seven letters. The filler stays
        // behind them and must not appear in the name.
        command.replace(0, 8, shortString("BtnSave"));
        command.replace(256, 4, QByteArray("\x01\0\0\0", 4));
        const CommandButtonRecord button = decodeCommandButton(command.constData());
        QCOMPARE(button.buttonName, QStringLiteral("BtnSave"));
        QCOMPARE(button.senderFlag, 1);
    }

    void invalidBytesDecodeAsReplacementCharacters_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");

        // The explicit size keeps the leading zero, which is the length byte; the letters after it
        // must be ignored.
        QTest::newRow("length 0 with bytes after") << QByteArray("\0abc", 4) << QString();
        // The literal is split because a hex escape takes in every hex digit that follows, and B
        // is one.
        QTest::newRow("byte that starts nothing") << shortString("A\xFF" "B") << QStringLiteral("A\uFFFDB");
        // The length byte says 2, so 0xC0 is the last counted byte. It must not be paired with the
        // filler byte that follows it in the record.
        QTest::newRow("lead byte at the end") << shortString("A\xC0") << QStringLiteral("A\uFFFD");
        // Only the lead byte is replaced. The blank after it is read again as a character of its
        // own, and decoding is back in step for the syllable.
        QTest::newRow("lead byte with a wrong second byte")
            << shortString("\xC0 \xB0\xA1") << QStringLiteral("\uFFFD 가");
        // One replacement per byte, 255 in all. It also needs the length byte to be read as
        // unsigned.
        QTest::newRow("every byte bad") << shortString(QByteArray(255, '\xFF')) << QString(255, QChar(0xFFFD));
    }

    void invalidBytesDecodeAsReplacementCharacters()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);

        const QByteArray record = handMadeOpenProgram(field, QByteArray(4, '\0'), shortString(""), 0, 0);
        QCOMPARE(decodeOpenProgram(record.constData()).programId, text);
    }

    void sendsHandTheRecordDuringTheSend()
    {
        QObject window;
        Receiver receiver;
        const WindowHandle handle = registerWindow(&window, &receiver);

        // The result is the handler's own 77, so the send has to wait for the handler rather than
        // queue the message.
        QCOMPARE(sendOpenProgram(handle, OpenProgramRecord{QStringLiteral("PS05190"), 1,
                                                           QStringLiteral("재고 확인"), true, true}),
                 LResult(77));
        QCOMPARE(receiver.message, OpenProgramMessage);
        QCOMPARE(receiver.lParam, LParam(0));
        QCOMPARE(receiver.openProgram.programId, QStringLiteral("PS05190"));
        QCOMPARE(receiver.openProgram.paramInt, 1);
        QCOMPARE(receiver.openProgram.paramStr, QStringLiteral("재고 확인"));
        QVERIFY(receiver.openProgram.calledByUser);

        // The same receiver is used again, so the message number must change from the one the
        // first send left behind.
        QCOMPARE(sendCommandButton(handle, CommandButtonRecord{QStringLiteral("btnsave"), 0}),
                 LResult(77));
        QCOMPARE(receiver.message, CommandButtonMessage);
        QCOMPARE(receiver.commandButton.buttonName, QStringLiteral("btnsave"));
        QCOMPARE(receiver.commandButton.senderFlag, 0);

        // Taking the window out of the registry makes the handle stale: the same kind of send that
        // gave 77 now gives 0, and the handler is not reached.
        unregisterWindow(handle);
        QCOMPARE(sendCommandButton(handle, CommandButtonRecord{QStringLiteral("BtnOpen"), 1}),
                 LResult(0));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestModuleMessages)
#include "tst_modulemessages.moc"
