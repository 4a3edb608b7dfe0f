/*
 * Runs the request head parser over raw bytes and checks what it makes of them. Accepted heads are
 * compared field by field, including the offset where the body begins, and refused heads by the
 * HTTP status the parser offers for the answer. Each table row gets a new parser and a new head,
 * so rows cannot affect one another. The last test does the opposite and keeps one parser while
 * the input grows byte by byte.
 */
#include "HttpRequestParser.h"

#include <QTest>

using vrn::appserver::HttpRequestHead;
using vrn::appserver::HttpRequestParser;

Q_DECLARE_METATYPE(HttpRequestParser::Result)

namespace {

// Has to stay above the longest head that should pass, and the two over-limit rows build their
// padding from it.
constexpr std::size_t headLimit = 256;

// Copies the view, so the comparison works on bytes of its own. A default view gives a null array,
// which equals the empty QByteArray() that rows expect for an absent session token.
QByteArray str(std::string_view v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

} // namespace

// Qt Test pairs the slots by name: the _data slot fills the table, then its partner runs once for
// each row. Renaming just one of a pair leaves QFETCH without data.
class TestHttpRequestParser : public QObject
{
    Q_OBJECT

private slots:
    void completeHeads_data();
    void completeHeads();
    void refusedHeads_data();
    void refusedHeads();
    void incompleteUntilBlankLine();
};

// Values in a row must follow the order of the addColumn calls, since the stream operators fill
// columns by position. Where a row has nothing special to show, it expects keep-alive for
// HTTP/1.1, length 0, no session and both flags false.
void TestHttpRequestParser::completeHeads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<qulonglong>("length");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<bool>("expectContinue");
    QTest::addColumn<bool>("transferEncoding");
    // Where the body starts; -1: the whole input is the head.
    QTest::addColumn<int>("headBytes");

    // The head is 20 bytes of request line, 9 of Host, 20 of Content-Length and 2 of blank line,
    // 51 in all; the 12 body bytes are not counted.
    QTest::newRow("post with body") << QByteArray("POST /a/b HTTP/1.1\r\nHost: x\r\nContent-Length: 12\r\n\r\n{\"k\": true}\n")
                                    << QByteArray("POST") << QByteArray("/a/b") << 1 << true << 12ull << QByteArray() << false
                                    << false << 51;
    QTest::newRow("query left off the path") << QByteArray("GET /m?x=1&y=/z HTTP/1.1\r\n\r\n") << QByteArray("GET")
                                             << QByteArray("/m") << 1 << true << 0ull << QByteArray() << false << false << -1;
    // A lone LF ends a line as CRLF does, and the offset counts the real bytes: 17 + 18 + 1 = 36.
    QTest::newRow("bare LF line ends") << QByteArray("POST /p HTTP/1.1\nContent-Length: 2\n\nab") << QByteArray("POST")
                                       << QByteArray("/p") << 1 << true << 2ull << QByteArray() << false << false << 36;
    // A tab counts as blank space too, and trailing blanks go as well as leading ones.
    QTest::newRow("names in any case, values trimmed")
        << QByteArray("POST /p HTTP/1.1\r\ncontent-LENGTH:\t7 \r\nx-vrn-session:   ab12  \r\n\r\n") << QByteArray("POST")
        << QByteArray("/p") << 1 << true << 7ull << QByteArray("ab12") << false << false << -1;
    QTest::newRow("HTTP/1.0 closes by default") << QByteArray("POST /p HTTP/1.0\r\n\r\n") << QByteArray("POST") << QByteArray("/p")
                                                << 0 << false << 0ull << QByteArray() << false << false << -1;
    QTest::newRow("HTTP/1.0 asking keep-alive") << QByteArray("POST /p HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n")
                                                << QByteArray("POST") << QByteArray("/p") << 0 << true << 0ull << QByteArray()
                                                << false << false << -1;
    QTest::newRow("HTTP/1.1 Connection: close") << QByteArray("POST /p HTTP/1.1\r\nConnection: close\r\n\r\n")
                                                << QByteArray("POST") << QByteArray("/p") << 1 << false << 0ull << QByteArray()
                                                << false << false << -1;
    // In HTTP/1.0, keep-alive alone would hold the connection open, as in the row above, so this
    // shows close overruling it whatever their order.
    QTest::newRow("close among other options wins") << QByteArray("POST /p HTTP/1.0\r\nConnection: close, keep-alive\r\n\r\n")
                                                    << QByteArray("POST") << QByteArray("/p") << 0 << false << 0ull
                                                    << QByteArray() << false << false << -1;
    // A repeated length is accepted only when the values agree; 3 followed by 4 is among the
    // refused heads.
    QTest::newRow("repeated equal lengths") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n")
                                            << QByteArray("POST") << QByteArray("/p") << 1 << true << 3ull << QByteArray()
                                            << false << false << -1;
    QTest::newRow("expect continue") << QByteArray("POST /p HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 9\r\n\r\n")
                                     << QByteArray("POST") << QByteArray("/p") << 1 << true << 9ull << QByteArray() << true
                                     << false << -1;
    // The parser accepts such a head and only sets the flag, with length 0, leaving the decision
    // to its caller. The chunks begin at 18 + 28 + 2 = 48.
    QTest::newRow("chunked body flagged") << QByteArray("POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n")
                                          << QByteArray("POST") << QByteArray("/p") << 1 << true << 0ull << QByteArray() << false
                                          << true << 48;
    // The skipped line still counts in headBytes: 2 + 18 + 2 = 22, the whole input. Leaving it out
    // would make a caller start the body two bytes early.
    QTest::newRow("blank line before the request") << QByteArray("\r\nPOST /p HTTP/1.1\r\n\r\n") << QByteArray("POST")
                                                   << QByteArray("/p") << 1 << true << 0ull << QByteArray() << false << false
                                                   << -1;
    // The head ends at byte 20, so the bytes from there on remain for a later parse.
    QTest::newRow("second request not taken") << QByteArray("POST /p HTTP/1.1\r\n\r\nPOST /q HTTP/1.1\r\n\r\n")
                                              << QByteArray("POST") << QByteArray("/p") << 1 << true << 0ull << QByteArray()
                                              << false << false << 20;
}

void TestHttpRequestParser::completeHeads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, minor);
    QFETCH(bool, keepAlive);
    QFETCH(qulonglong, length);
    QFETCH(QByteArray, session);
    QFETCH(bool, expectContinue);
    QFETCH(bool, transferEncoding);
    QFETCH(int, headBytes);

    HttpRequestParser parser(headLimit);
    HttpRequestHead head;
    QCOMPARE(parser.parse(bytes.constData(), std::size_t(bytes.size()), head), HttpRequestParser::Result::Complete);
    QCOMPARE(str(head.method), method);
    QCOMPARE(str(head.path), path);
    QCOMPARE(head.minorVersion, minor);
    QCOMPARE(head.keepAlive, keepAlive);
    QCOMPARE(qulonglong(head.contentLength), length);
    QCOMPARE(str(head.sessionToken), session);
    QCOMPARE(head.expectContinue, expectContinue);
    QCOMPARE(head.transferEncoding, transferEncoding);
    // headBytes is checked even when nothing follows the head, because a caller finds the body or
    // the next request by it.
    QCOMPARE(head.headBytes, std::size_t(headBytes < 0 ? bytes.size() : headBytes));
}

void TestHttpRequestParser::refusedHeads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");

    QTest::newRow("no version") << QByteArray("POST /p\r\n\r\n") << 400;
    QTest::newRow("two spaces") << QByteArray("POST  /p HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("space in the target") << QByteArray("POST /a b HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("lower-case protocol") << QByteArray("POST /p http/1.1\r\n\r\n") << 400;
    QTest::newRow("target not a path") << QByteArray("POST p HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("method not a token") << QByteArray("PO(ST /p HTTP/1.1\r\n\r\n") << 400;
    // The space after \x01 also ends the hex escape; a letter from a to f or a digit there would
    // become part of it.
    QTest::newRow("control byte in the target") << QByteArray("POST /a\x01 HTTP/1.1\r\n\r\n") << 400;
    // A well-formed but unsupported version gets 505, while the misspelt protocol name above is a
    // plain 400.
    QTest::newRow("HTTP/2.0") << QByteArray("POST /p HTTP/2.0\r\n\r\n") << 505;
    QTest::newRow("header without colon") << QByteArray("POST /p HTTP/1.1\r\nHost x\r\n\r\n") << 400;
    // The name must touch its colon. Trimming the blank instead would read this as a valid length
    // of 1.
    QTest::newRow("space before the colon") << QByteArray("POST /p HTTP/1.1\r\nContent-Length : 1\r\n\r\nx") << 400;
    QTest::newRow("folded header") << QByteArray("POST /p HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n") << 400;
    QTest::newRow("negative length") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
    QTest::newRow("length with sign") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: +1\r\n\r\nx") << 400;
    QTest::newRow("empty length") << QByteArray("POST /p HTTP/1.1\r\nContent-Length:\r\n\r\n") << 400;
    // The number is 2^64, one more than 64 bits can hold; unchecked arithmetic would wrap it to 0.
    QTest::newRow("length past 64 bits") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n")
                                         << 400;
    QTest::newRow("conflicting lengths") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
                                         << 400;
    // 25 bytes before the padding and 256 of it make 281, over the limit of 256. The unfinished
    // head must be refused at once, not reported as Incomplete, or a sender could make the buffer
    // grow without end.
    QTest::newRow("head over the limit, unfinished") << "POST /p HTTP/1.1\r\nX-Pad: " + QByteArray(int(headLimit), 'a') << 431;
    QTest::newRow("head over the limit, finished") << "POST /p HTTP/1.1\r\nX-Pad: " + QByteArray(int(headLimit), 'a') + "\r\n\r\n"
                                                   << 431;
}

void TestHttpRequestParser::refusedHeads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    HttpRequestParser parser(headLimit);
    HttpRequestHead head;
    QCOMPARE(parser.parse(bytes.constData(), std::size_t(bytes.size()), head), HttpRequestParser::Result::Invalid);
    // errorStatus() is read after parse() has returned Invalid.
    QCOMPARE(parser.errorStatus(), status);
}

void TestHttpRequestParser::incompleteUntilBlankLine()
{
    // Every cut of a head short of its blank line waits for more, however the
    // bytes fall across receives; the whole head parses the same.
    const QByteArray whole("POST /datasnap/rest/TServerMethods/OpenData HTTP/1.1\r\nContent-Length: 5\r\n"
                           "X-VRN-Session: 0f0f\r\n\r\n");
    HttpRequestParser parser(headLimit);
    HttpRequestHead head;
    // The same parser gets each longer prefix from its first byte, as from a filling receive
    // buffer. Length 0 and the prefix ending in "\r\n\r" must both wait, and a cut inside a word
    // such as "Conte" must not count as malformed.
    for (qsizetype cut = 0; cut < whole.size(); ++cut)
        QCOMPARE(parser.parse(whole.constData(), std::size_t(cut), head), HttpRequestParser::Result::Incomplete);
    // The head is complete although none of the 5 announced body bytes are there; waiting for them
    // is the caller's task.
    QCOMPARE(parser.parse(whole.constData(), std::size_t(whole.size()), head), HttpRequestParser::Result::Complete);
    QCOMPARE(str(head.path), QByteArray("/datasnap/rest/TServerMethods/OpenData"));
    QCOMPARE(head.contentLength, std::size_t(5));
    QCOMPARE(str(head.sessionToken), QByteArray("0f0f"));
}

QTEST_GUILESS_MAIN(TestHttpRequestParser)
#include "tst_httprequestparser.moc"
