/*
 * Reads the head of a request line by line and fills an HttpRequestHead with views into the given
 * bytes. Each call of parse() starts again from the first byte, so after Incomplete the caller
 * passes all bytes received so far, not just the new ones. The views hold only while those bytes
 * stay where they are. After any result but Complete the head may be partly filled and must not be
 * used.
 */
#include "HttpRequestParser.h"

#include <cstring>
#include <limits>

namespace vrn::appserver {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr() also finds the zero that ends its text, so a zero byte has to be ruled out first.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Calls f for each comma-separated element of a list header, trimmed.
template<typename F>
void forEachElement(std::string_view list, F f)
{
    // An empty element between two commas is passed on as an empty view, but nothing is passed on
    // after a trailing comma.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        f(trimmed(list.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
}

bool parseLength(std::string_view s, std::size_t &length)
{
    if (s.empty())
        return false;
    std::size_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        const std::size_t digit = std::size_t(c - '0');
        // Tests value * 10 + digit against the maximum without computing it, since it could wrap.
        // With 64 bits and the value 1844674407370955161, digit 5 still fits and digit 6 is
        // refused.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    length = value;
    return true;
}

} // namespace

HttpRequestParser::HttpRequestParser(std::size_t maxHeadBytes)
    : m_maxHeadBytes(maxHeadBytes)
{
}

HttpRequestParser::Result HttpRequestParser::fail(int status)
{
    m_errorStatus = status;
    return Result::Invalid;
}

HttpRequestParser::Result HttpRequestParser::parse(const char *data, std::size_t size, HttpRequestHead &head)
{
    m_errorStatus = 0;
    const std::string_view bytes(data, size);
    std::size_t at = 0;
    // A blank line or two before a request is tolerated, as after a body
    // that a client ended with an extra CRLF.
    while (at < bytes.size() && at < 4 && (bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;

    bool sawLength = false;
    bool sawClose = false;
    bool firstLine = true;
    head = HttpRequestHead();
    for (;;) {
        const std::size_t newline = bytes.find('\n', at);
        // The limit counts from the start of data: with a limit of 100, a line feed at index 99 is
        // accepted and one at 100 gives 431.
        if (newline == std::string_view::npos || newline >= m_maxHeadBytes) {
            if (bytes.size() >= m_maxHeadBytes)
                return fail(431);
            return Result::Incomplete;
        }
        std::string_view line = bytes.substr(at, newline - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = newline + 1;

        if (firstLine) {
            firstLine = false;
            // METHOD SP target SP HTTP/1.x
            const std::size_t sp1 = line.find(' ');
            // Without a first space, sp1 + 1 would wrap to 0 and the search would start over.
            const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
            if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
                return fail(400);
            head.method = line.substr(0, sp1);
            const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            const std::string_view version = line.substr(sp2 + 1);
            if (!isToken(head.method) || target.empty() || target.front() != '/')
                return fail(400);
            for (const char c : target) {
                // The cast keeps bytes from 0x80 up, negative where char is signed, from passing
                // for control characters.
                if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
                    return fail(400);
            }
            head.path = target.substr(0, target.find('?'));
            // The form is judged before the number: HTTP/2.0 is well formed and gives 505, while
            // HTTP/2 is too short and gives 400.
            if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0'
                || version[5] > '9' || version[7] < '0' || version[7] > '9')
                return fail(400);
            if (version[5] != '1')
                return fail(505);
            head.minorVersion = version[7] == '0' ? 0 : 1;
            head.keepAlive = head.minorVersion >= 1;
            continue;
        }

        if (line.empty())
            break;
        // Folded continuation lines are obsolete and refused.
        if (line.front() == ' ' || line.front() == '\t')
            return fail(400);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return fail(400);
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));

        if (equalsNoCase(name, "Content-Length")) {
            std::size_t length = 0;
            // Repeated equal lengths pass; differing ones would leave the end of the body unclear.
            // sawLength is needed because contentLength is 0 before the header too.
            if (!parseLength(value, length) || (sawLength && length != head.contentLength))
                return fail(400);
            head.contentLength = length;
            sawLength = true;
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            head.transferEncoding = true;
        } else if (equalsNoCase(name, "Connection")) {
            // The option close wins in whatever order the options come, also across several
            // Connection lines, because sawClose outlives the line.
            forEachElement(value, [&head, &sawClose](std::string_view option) {
                if (equalsNoCase(option, "close")) {
                    head.keepAlive = false;
                    sawClose = true;
                } else if (equalsNoCase(option, "keep-alive") && head.minorVersion == 0 && !sawClose) {
                    head.keepAlive = true;
                }
            });
        } else if (equalsNoCase(name, "Expect")) {
            head.expectContinue = equalsNoCase(value, "100-continue");
        } else if (equalsNoCase(name, "X-VRN-Session")) {
            head.sessionToken = value;
        }
    }
    // The count includes line ends skipped before the request, so the body starts at this offset
    // in data.
    head.headBytes = at;
    return Result::Complete;
}

} // namespace vrn::appserver
