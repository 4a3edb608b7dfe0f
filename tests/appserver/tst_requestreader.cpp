/*
 * Feeds an HTTP request reader hand-written bytes and checks what it makes of them: the parts of a
 * whole request, the status of a refusal, or the wait for more. drive() plays the connection for
 * all tests but the last: it offers bytes, drops what feed() reports as used and stops once the
 * state is Complete or Refused. The two table-driven tests run each row with several arrival
 * sizes, so a result must not depend on where the bytes are cut. A reader serves one request at a
 * time, and reset() has to come between two requests.
 */
#include "RequestReader.h"

#include <QTest>

using vrn::appserver::RequestReader;
using State = RequestReader::State;

Q_DECLARE_METATYPE(RequestReader::State)

namespace {

// Small enough that a row can pass it with a short string, yet large enough for the longest valid
// head used here, the 96 bytes in needsMoreUntilWhole().
constexpr std::size_t headLimit = 256;
// Bodies of 64 bytes are taken and bodies of 65 refused; the rows below sit on both sides of this
// edge.
constexpr std::size_t bodyLimit = 64;

// Copies the viewed bytes by length, so a NUL inside would be kept, and the copy stays usable
// after the reader is reset. An empty view compares equal to QByteArray().
QByteArray str(std::string_view v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

// Offers the bytes as a connection would: `step` bytes arrive at a time
// (0: all at once), what the reader leaves is offered again with the next
// ones. Returns what is left once the reader is done or the bytes end.
QByteArray drive(RequestReader &reader, const QByteArray &bytes, qsizetype step)
{
    // Bytes that arrived but that the reader has not used yet. The array dies when drive()
    // returns, so what the tests read from head() and body() afterwards cannot be a view into it.
    QByteArray pending;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The last portion may be shorter: 10 bytes with a step of 7 arrive as 7 and then 3.
        const qsizetype n = step > 0 ? std::min(step, bytes.size() - at) : bytes.size() - at;
        pending += bytes.mid(at, n);
        at += n;
        const std::size_t used = reader.feed(std::string_view(pending.constData(), std::size_t(pending.size())));
        // feed() may use only a part of what it gets. Only that part is cut off the front, so the
        // remainder is offered again together with the next bytes.
        pending.remove(0, qsizetype(used));
        if (reader.state() == State::Complete || reader.state() == State::Refused)
            break;
    }
    // Two kinds of bytes are left over: those the reader was shown and did not use, and those that
    // never arrived because the loop stopped early. Joined, they read the same whatever the step
    // was.
    return pending + bytes.mid(at);
}

RequestReader::Limits limits()
{
    RequestReader::Limits l;
    l.maxHeadBytes = headLimit;
    l.maxBodyBytes = bodyLimit;
    return l;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data, which fills the table;
// the test then runs once for each row.
class TestRequestReader : public QObject
{
    Q_OBJECT

private slots:
    void completeRequests_data();
    void completeRequests();
    void refusedRequests_data();
    void refusedRequests();
    void needsMoreUntilWhole();
    void pipelinedRequests();
    void expectContinueWaitsForBody();
};

// Rows list their values in the order of the addColumn() calls, and the names must match the
// QFETCH() calls in completeRequests().
void TestRequestReader::completeRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("body");
    // What the request leaves for the next one.
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("post with body") << QByteArray("POST /a/b HTTP/1.1\r\nHost: x\r\nContent-Length: 12\r\n\r\n{\"k\": true}\n")
                                    << QByteArray("POST") << QByteArray("/a/b") << 1 << true << QByteArray()
                                    << QByteArray("{\"k\": true}\n") << QByteArray();
    QTest::newRow("query left off the path") << QByteArray("GET /m?x=1&y=/z HTTP/1.1\r\n\r\n") << QByteArray("GET")
                                             << QByteArray("/m") << 1 << true << QByteArray() << QByteArray() << QByteArray();
    // Blanks and tabs around a value go, so "\t2 " is read as the length 2 and the body is "xy".
    QTest::newRow("names in any case, values trimmed")
        << QByteArray("POST /p HTTP/1.1\r\ncontent-LENGTH:\t2 \r\nx-vrn-session:   ab12  \r\n\r\nxy") << QByteArray("POST")
        << QByteArray("/p") << 1 << true << QByteArray("ab12") << QByteArray("xy") << QByteArray();
    // The tab is the one control character shown to be accepted within a value;
    // refusedRequests_data() has NUL, ESC and DEL refused.
    QTest::newRow("tab inside a value") << QByteArray("POST /p HTTP/1.1\r\nX-VRN-Session: a\tb\r\n\r\n") << QByteArray("POST")
                                        << QByteArray("/p") << 1 << true << QByteArray("a\tb") << QByteArray() << QByteArray();
    // Without a Connection header the version decides: minor version 0 closes, minor version 1
    // stays open.
    QTest::newRow("HTTP/1.0 closes by default") << QByteArray("POST /p HTTP/1.0\r\n\r\n") << QByteArray("POST") << QByteArray("/p")
                                                << 0 << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("HTTP/1.0 asking keep-alive") << QByteArray("POST /p HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n")
                                                << QByteArray("POST") << QByteArray("/p") << 0 << true << QByteArray()
                                                << QByteArray() << QByteArray();
    QTest::newRow("HTTP/1.1 Connection: close") << QByteArray("POST /p HTTP/1.1\r\nConnection: close\r\n\r\n")
                                                << QByteArray("POST") << QByteArray("/p") << 1 << false << QByteArray()
                                                << QByteArray() << QByteArray();
    // The value is a list of options. Keep-alive alone would hold a 1.0 connection open, as the
    // row above shows, but close overrides it.
    QTest::newRow("close among other options wins") << QByteArray("POST /p HTTP/1.0\r\nConnection: close, keep-alive\r\n\r\n")
                                                    << QByteArray("POST") << QByteArray("/p") << 0 << false << QByteArray()
                                                    << QByteArray() << QByteArray();
    // Options count across all Connection headers, so looking at the first header alone would give
    // the wrong answer here.
    QTest::newRow("close in a second Connection header")
        << QByteArray("POST /p HTTP/1.1\r\nConnection: keep-alive\r\nConnection: close\r\n\r\n") << QByteArray("POST")
        << QByteArray("/p") << 1 << false << QByteArray() << QByteArray() << QByteArray();
    // Two lengths that agree are read as one. The counterpart with 3 and 4 is refused with 400,
    // because the end of the body would be in doubt.
    QTest::newRow("repeated equal lengths") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc")
                                            << QByteArray("POST") << QByteArray("/p") << 1 << true << QByteArray()
                                            << QByteArray("abc") << QByteArray();
    // Two empty lines are skipped here; the refused rows show that three are too many.
    QTest::newRow("blank lines before the request") << QByteArray("\r\n\r\nPOST /p HTTP/1.1\r\n\r\n") << QByteArray("POST")
                                                    << QByteArray("/p") << 1 << true << QByteArray() << QByteArray()
                                                    << QByteArray();
    // The length of 1 ends the body after "x". The reader must leave the next request line unused
    // even when it came in the same receive.
    QTest::newRow("second request not taken") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 1\r\n\r\nxPOST /q HTTP/1.1\r\n\r\n")
                                              << QByteArray("POST") << QByteArray("/p") << 1 << true << QByteArray()
                                              << QByteArray("x") << QByteArray("POST /q HTTP/1.1\r\n\r\n");
    QTest::newRow("body that starts with a blank") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\n a\n")
                                                   << QByteArray("POST") << QByteArray("/p") << 1 << true << QByteArray()
                                                   << QByteArray(" a\n") << QByteArray();
    // Exactly bodyLimit bytes, the largest length that is not answered with 413.
    QTest::newRow("largest body") << "POST /p HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + QByteArray(64, 'b') << QByteArray("POST")
                                  << QByteArray("/p") << 1 << true << QByteArray() << QByteArray(64, 'b') << QByteArray();
}

void TestRequestReader::completeRequests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, minor);
    QFETCH(bool, keepAlive);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, rest);

    // However the bytes fall across receives, the request reads the same.
    for (const qsizetype step : {qsizetype(0), qsizetype(1), qsizetype(7)}) {
        RequestReader reader(limits());
        QCOMPARE(drive(reader, bytes, step), rest);
        QCOMPARE(reader.state(), State::Complete);
        QCOMPARE(str(reader.head().method), method);
        QCOMPARE(str(reader.head().path), path);
        QCOMPARE(reader.head().minorVersion, minor);
        QCOMPARE(reader.head().keepAlive, keepAlive);
        QCOMPARE(str(reader.head().sessionToken), session);
        // A request without a Content-Length header must report 0, which is the size of the empty
        // body in its row.
        QCOMPARE(reader.head().contentLength, std::size_t(body.size()));
        QCOMPARE(str(reader.body()), body);
    }
}

void TestRequestReader::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    // Whether the connection may go on after the refusal.
    QTest::addColumn<bool>("keep");
    // Compared with the end of what is left, so an empty value checks nothing about the leftover
    // bytes.
    QTest::addColumn<QByteArray>("rest");

    const QByteArray post("POST /p HTTP/1.1\r\n");
    QTest::newRow("no version") << QByteArray("POST /p\r\n\r\n") << 400 << false << QByteArray();
    QTest::newRow("two spaces") << QByteArray("POST  /p HTTP/1.1\r\n\r\n") << 400 << false << QByteArray();
    QTest::newRow("space in the target") << QByteArray("POST /a b HTTP/1.1\r\n\r\n") << 400 << false << QByteArray();
    QTest::newRow("lower-case protocol") << QByteArray("POST /p http/1.1\r\n\r\n") << 400 << false << QByteArray();
    QTest::newRow("target not a path") << QByteArray("POST p HTTP/1.1\r\n\r\n") << 400 << false << QByteArray();
    QTest::newRow("method not a token") << QByteArray("PO(ST /p HTTP/1.1\r\n\r\n") << 400 << false << QByteArray();
    QTest::newRow("control byte in the target") << QByteArray("POST /a\x01 HTTP/1.1\r\n\r\n") << 400 << false << QByteArray();
    // One empty line more than the accepted row in completeRequests_data().
    QTest::newRow("too many blank lines before") << "\r\n\r\n\r\n" + post + "\r\n" << 400 << false << QByteArray();
    QTest::newRow("HTTP/2.0") << QByteArray("POST /p HTTP/2.0\r\n\r\n") << 505 << false << QByteArray();
    QTest::newRow("HTTP/0.9") << QByteArray("POST /p HTTP/0.9\r\n\r\n") << 505 << false << QByteArray();
    QTest::newRow("bare LF line ends") << QByteArray("POST /p HTTP/1.1\nContent-Length: 2\n\nab") << 400 << false << QByteArray();
    QTest::newRow("header without colon") << post + "Host x\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("space before the colon") << post + "Content-Length : 1\r\n\r\nx" << 400 << false << QByteArray();
    // A line that begins with a blank or a tab would continue the value before it; both forms are
    // refused instead of being joined.
    QTest::newRow("folded header") << post + "X-A: 1\r\n  2\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("folded by a tab") << post + "X-VRN-Session: ab\r\n\tcd\r\n\r\n" << 400 << false << QByteArray();
    // The NUL is added as a QByteArray of length 1, because a string literal would end at it when
    // converted.
    QTest::newRow("NUL in a value") << post + "X-VRN-Session: ab" + QByteArray(1, '\0') + "cd\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("bare CR in a value") << post + "X-VRN-Session: ab\rcd\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("bare LF in a value") << post + "X-A: ab\ncd: x\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("control byte in a value") << post + "X-A: a\x1b[0m\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("DEL in a value") << post + "X-A: a\x7f\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("two session tokens") << post + "X-VRN-Session: a\r\nX-VRN-Session: b\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("negative length") << post + "Content-Length: -1\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("length with sign") << post + "Content-Length: +1\r\n\r\nx" << 400 << false << QByteArray();
    QTest::newRow("empty length") << post + "Content-Length:\r\n\r\n" << 400 << false << QByteArray();
    // The number is 2 to the power of 64, one more than an unsigned 64-bit integer can hold. A
    // parser that wrapped round would read it as 0.
    QTest::newRow("length past 64 bits") << post + "Content-Length: 18446744073709551616\r\n\r\n" << 400 << false << QByteArray();
    QTest::newRow("conflicting lengths") << post + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd" << 400 << false
                                         << QByteArray();
    // A length beside a chunked body gives two different ends for the body, hence 400. Without the
    // length the same coding gets 411, and so does a coding other than chunked even when a length
    // is given.
    QTest::newRow("length and chunked") << post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nabc" << 400 << false
                                        << QByteArray();
    QTest::newRow("chunked body") << post + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n" << 411 << false
                                  << QByteArray();
    QTest::newRow("other coding beside a length") << post + "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc" << 411
                                                  << false << QByteArray();
    // 18 bytes of request line, 7 of field name and 256 of padding make 281, with no blank line to
    // end the head. The refusal must come without waiting for that end.
    QTest::newRow("head over the limit, unfinished") << post + "X-Pad: " + QByteArray(int(headLimit), 'a') << 431 << false
                                                     << QByteArray();
    QTest::newRow("head over the limit, finished") << post + "X-Pad: " + QByteArray(int(headLimit), 'a') + "\r\n\r\n" << 431
                                                   << false << QByteArray();
    QByteArray manyFields = post;
    // Fields 0 to 9 take 9 bytes and later ones 10, so from 18 bytes the head grows to 108 and
    // then to 258 after 25 fields. No single field is long; only the sum passes the limit.
    for (int i = 0; manyFields.size() <= int(headLimit); ++i)
        manyFields += "X-F" + QByteArray::number(i) + ": 1\r\n";
    QTest::newRow("head over the limit in short fields") << manyFields + "\r\n" << 431 << false << QByteArray();
    // The reader refuses but still swallows the 100 body bytes, so the next request starts at the
    // right place and the connection can go on.
    QTest::newRow("body a little over the limit, dropped")
        << post + "Content-Length: 100\r\n\r\n" + QByteArray(100, 'x') + "POST /q HTTP/1.1\r\n\r\n" << 413 << true
        << QByteArray("POST /q HTTP/1.1\r\n\r\n");
    QTest::newRow("dropped body, then close") << "POST /p HTTP/1.0\r\nContent-Length: 100\r\n\r\n" + QByteArray(100, 'x') << 413
                                              << false << QByteArray();
    // Here the body is not worth reading: the refusal follows the head at once, the 10 bytes that
    // came stay unused, and the connection ends.
    QTest::newRow("body far over the limit") << post + "Content-Length: 100000\r\n\r\n" + QByteArray(10, 'x') << 413 << false
                                             << QByteArray(10, 'x');
    // The client holds its body back until it is told to continue, so no body byte arrives and the
    // reader has to refuse on the head alone. 65 is one more than the limit.
    QTest::newRow("oversize body awaited by the client") << post + "Expect: 100-continue\r\nContent-Length: 65\r\n\r\n" << 413
                                                         << false << QByteArray();
}

void TestRequestReader::refusedRequests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(bool, keep);
    QFETCH(QByteArray, rest);
    for (const qsizetype step : {qsizetype(0), qsizetype(1), qsizetype(5)}) {
        RequestReader reader(limits());
        const QByteArray left = drive(reader, bytes, step);
        QCOMPARE(reader.state(), State::Refused);
        QCOMPARE(reader.refusalStatus(), status);
        QCOMPARE(reader.keepAfterRefusal(), keep);
        // Only a request that may be followed by the next one must stop at its end.
        if (keep || step == 0)
            QCOMPARE(left.right(rest.size()), rest);
        // Once refused, the reader uses nothing more, not even a valid request, until it is reset.
        QCOMPARE(reader.feed("POST /q HTTP/1.1\r\n\r\n"), std::size_t(0));
    }
}

void TestRequestReader::needsMoreUntilWhole()
{
    // Every cut short of the last body byte waits for more, in Head until the
    // blank line and in Body after it, taking what it can.
    const QByteArray head("POST /datasnap/rest/TServerMethods/OpenData HTTP/1.1\r\nContent-Length: 5\r\n"
                          "X-VRN-Session: 0f0f\r\n\r\n");
    const QByteArray whole = head + "hello";
    // The head has 96 bytes and the body 5, so there are 101 cuts. At cut 96 the state is Body
    // with 5 bytes to come, at cut 98 with 3.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        RequestReader reader(limits());
        drive(reader, whole.left(cut), 0);
        QCOMPARE(reader.state(), cut < head.size() ? State::Head : State::Body);
        // At cut 0 drive() does not call feed() at all; from the first byte on, the request counts
        // as started.
        QCOMPARE(reader.started(), cut > 0);
        if (cut >= head.size())
            QCOMPARE(reader.bodyRemaining(), std::size_t(whole.size() - cut));
    }
    RequestReader reader(limits());
    QCOMPARE(drive(reader, whole, 0), QByteArray());
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(str(reader.body()), QByteArray("hello"));
    QCOMPARE(str(reader.head().sessionToken), QByteArray("0f0f"));
}

void TestRequestReader::pipelinedRequests()
{
    // Three requests in one receive, then a refusal that ends the line: each
    // is read after reset() from what the one before left.
    QByteArray bytes("POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nabPOST /b HTTP/1.1\r\nX-VRN-Session: s\r\n\r\n"
                     "POST /c HTTP/1.1\r\nContent-Length: 100\r\n\r\n");
    // The third request announces 100 bytes, over the limit, so they are dropped and reading goes
    // on at "BAD". That is refused without keeping the connection, so /d is not reached.
    bytes += QByteArray(100, 'z') + "BAD\r\n\r\nPOST /d HTTP/1.1\r\n\r\n";
    RequestReader reader(limits());
    QByteArrayList seen;
    for (;;) {
        // The leftover becomes the input of the next round. If the reader stopped making progress,
        // its state would be neither Refused nor Complete and the check below would end the test.
        bytes = drive(reader, bytes, 0);
        if (reader.state() == State::Refused) {
            seen += QByteArray::number(reader.refusalStatus());
            if (!reader.keepAfterRefusal())
                break;
        } else {
            QCOMPARE(reader.state(), State::Complete);
            // Collected before reset(), since the views of the head and body belong to the request
            // just read.
            seen += str(reader.head().path) + '|' + str(reader.head().sessionToken) + '|' + str(reader.body());
        }
        reader.reset();
    }
    QCOMPARE(seen, (QByteArrayList{"/a||ab", "/b|s|", "413", "400"}));
}

void TestRequestReader::expectContinueWaitsForBody()
{
    RequestReader reader(limits());
    const QByteArray head("POST /a HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n");
    // Only the head is offered, and all of it must be used. The state then tells the caller that a
    // body is still expected, and the header value matches although it is spelled "100-Continue".
    QCOMPARE(reader.feed(std::string_view(head.constData(), std::size_t(head.size()))), std::size_t(head.size()));
    QCOMPARE(reader.state(), State::Body);
    QVERIFY(reader.head().expectContinue);
    QCOMPARE(reader.bodyRemaining(), std::size_t(3));
    QCOMPARE(reader.feed("abc"), std::size_t(3));
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(str(reader.body()), QByteArray("abc"));
}

QTEST_GUILESS_MAIN(TestRequestReader)
#include "tst_requestreader.moc"
