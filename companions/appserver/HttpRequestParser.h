#pragma once

#include "HttpMessage.h"

#include <cstddef>

namespace vrn::appserver {

// Parses the head of an HTTP/1.x request from the bytes received so far,
// without copying: request line, Content-Length, Transfer-Encoding,
// Connection, Expect and X-VRN-Session. Lines end with CRLF or a bare LF.
class HttpRequestParser
{
public:
    enum class Result {
        Incomplete, // the blank line has not arrived yet
        Complete,
        Invalid, // answer errorStatus() and close
    };

    explicit HttpRequestParser(std::size_t maxHeadBytes);

    Result parse(const char *data, std::size_t size, HttpRequestHead &head);
    // After Invalid: 400, 431 (head too large) or 505 (not HTTP/1.x).
    int errorStatus() const { return m_errorStatus; }

private:
    Result fail(int status);

    std::size_t m_maxHeadBytes;
    int m_errorStatus = 0;
};

} // namespace vrn::appserver
