#pragma once

#include "HttpMessage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vrn::appserver {

// The request rules of the wire without a socket: takes the bytes a
// connection received, one HTTP/1.x request at a time, and says when a
// request is complete, needs more bytes or is refused with a status.
//
// Heads are parsed by Beast, which refuses control characters other than
// HTAB in header values (NUL, a bare CR) with 400. On top of its rules this
// refuses bare LFs and folded header lines (400), any Transfer-Encoding
// (411), versions other than 1.0 and 1.1 (505), targets that are not a path
// and a repeated X-VRN-Session (400), heads over the limit however they are
// split (431) and bodies over the limit (413). A body a little over the
// limit is read and dropped, so that the connection stays usable; one far
// over it, or one the client waits to send, ends the connection.
// True for a Content-Type of application/json, with or without parameters
// ("; charset=utf-8"), in any case.
bool isJsonMediaType(std::string_view contentType);

class RequestReader
{
public:
    struct Limits
    {
        std::size_t maxHeadBytes = 64 * 1024;
        std::size_t maxBodyBytes = 16 * 1024 * 1024;
    };

    enum class State {
        Head, // the head has not arrived whole
        Body, // head() is valid, the body is arriving
        Discard, // an oversize body is being dropped; refused with 413 once it has passed
        Complete, // head() and body() hold the request
        Refused, // answer refusalStatus(), then close unless keepAfterRefusal()
    };

    explicit RequestReader(Limits limits);
    ~RequestReader();

    RequestReader(const RequestReader &) = delete;
    RequestReader &operator=(const RequestReader &) = delete;

    // Takes what it can of the bytes and returns how many it took; the
    // caller keeps the rest and offers it again with more, or to the next
    // request after reset(). Takes nothing once Complete or Refused.
    std::size_t feed(std::string_view bytes);

    State state() const { return m_state; }
    // From Body on; the views live until reset().
    const HttpRequestHead &head() const { return m_head; }
    std::string_view body() const { return m_body; }
    // Body bytes still to come, in Body and Discard.
    std::size_t bodyRemaining() const { return m_remaining; }
    // Whether bytes of this request have arrived (a leading blank line counts).
    bool started() const { return m_started; }

    int refusalStatus() const { return m_status; }
    bool keepAfterRefusal() const { return m_keepAfterRefusal; }

    // Forgets the request; the next bytes begin a new one.
    void reset();

private:
    struct Parser;

    std::size_t feedHead(std::string_view bytes);
    std::size_t feedBody(std::string_view bytes);
    void headDone();
    void refuse(int status);
    // True when the head so far holds a bare LF or a folded (continued)
    // header line.
    bool brokenLine(std::string_view bytes);
    static int versionStatus(std::string_view bytes);

    Limits m_limits;
    std::unique_ptr<Parser> m_parser;
    State m_state = State::Head;
    HttpRequestHead m_head;
    std::string m_body;
    std::size_t m_remaining = 0;
    // Bytes of the head offered so far that hold no folded line.
    std::size_t m_scanned = 0;
    std::size_t m_leadingBlank = 0;
    bool m_started = false;
    int m_status = 0;
    bool m_keepAfterRefusal = false;
};

} // namespace vrn::appserver
