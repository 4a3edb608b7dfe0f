#include "RequestReader.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <algorithm>
#include <optional>

namespace vrn::appserver {

namespace http = boost::beast::http;

namespace {

// What a body reserves before its bytes arrive: a claimed length alone must
// not cost its size in memory.
constexpr std::size_t initialBodyReserve = 64 * 1024;
// A connection that took a large body gives the memory back for the next.
constexpr std::size_t keptBodyCapacity = 256 * 1024;
// A blank line or two before a request is tolerated, as after a body that a
// client ended with an extra CRLF.
constexpr std::size_t maxLeadingBlank = 4;

std::string_view view(boost::beast::string_view s)
{
    return {s.data(), s.size()};
}

} // namespace

bool isJsonMediaType(std::string_view contentType)
{
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    return boost::beast::iequals(boost::beast::string_view(type.data(), type.size()), "application/json");
}

// Beast parses the head only; the body is taken here, so that its memory
// grows with the bytes that arrived rather than with the claimed length.
struct RequestReader::Parser
{
    std::optional<http::request_parser<http::empty_body>> beast;
    // Head bytes Beast has taken so far: it takes whole lines as they come,
    // so its own limit counts only what is still pending.
    std::size_t taken = 0;
    // Where the search for the next line end resumes, and where that line
    // starts, in the bytes offered now.
    std::size_t lineStart = 0;
    std::size_t searchFrom = 0;

    void restart(std::size_t maxHeadBytes)
    {
        beast.emplace();
        beast->header_limit(std::uint32_t(maxHeadBytes));
        // No body for Beast: it stops after the head.
        beast->skip(true);
        taken = lineStart = searchFrom = 0;
    }
};

RequestReader::RequestReader(Limits limits)
    : m_limits(limits)
    , m_parser(std::make_unique<Parser>())
{
    m_parser->restart(m_limits.maxHeadBytes);
}

RequestReader::~RequestReader() = default;

void RequestReader::reset()
{
    m_parser->restart(m_limits.maxHeadBytes);
    m_state = State::Head;
    m_head = HttpRequestHead();
    if (m_body.capacity() > keptBodyCapacity)
        std::string().swap(m_body);
    else
        m_body.clear();
    m_remaining = 0;
    m_leadingBlank = 0;
    m_started = false;
    m_status = 0;
    m_keepAfterRefusal = false;
}

std::size_t RequestReader::feed(std::string_view bytes)
{
    if (!bytes.empty())
        m_started = true;
    std::size_t used = 0;
    if (m_state == State::Head)
        used = feedHead(bytes);
    if (m_state == State::Body || m_state == State::Discard)
        used += feedBody(bytes.substr(used));
    return used;
}

void RequestReader::refuse(int status)
{
    m_state = State::Refused;
    m_status = status;
    m_keepAfterRefusal = false;
}

bool RequestReader::brokenLine(std::string_view bytes)
{
    Parser &p = *m_parser;
    for (;;) {
        const std::size_t newline = bytes.find('\n', p.searchFrom);
        if (newline == std::string_view::npos) {
            p.searchFrom = bytes.size();
            return false;
        }
        // Beast waits for a CRLF CRLF that a head of bare LFs never sends.
        if (newline == 0 || bytes[newline - 1] != '\r')
            return true;
        // The blank line ends the head: what follows is the body.
        if (newline == p.lineStart + 1) {
            p.searchFrom = p.lineStart;
            return false;
        }
        // Whether the next line continues this one shows with its first byte.
        if (newline + 1 == bytes.size()) {
            p.searchFrom = newline;
            return false;
        }
        if (bytes[newline + 1] == ' ' || bytes[newline + 1] == '\t')
            return true;
        p.lineStart = p.searchFrom = newline + 1;
    }
}

// A version Beast does not take: 505 when it is well formed, as "HTTP/2.0".
int RequestReader::versionStatus(std::string_view bytes)
{
    const std::string_view line = bytes.substr(0, bytes.find('\r'));
    const std::string_view version = line.substr(line.rfind(' ') + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool wellFormed = line.find(' ') != line.rfind(' ') && version.size() == 8 && version.substr(0, 5) == "HTTP/"
        && digit(version[5]) && version[6] == '.' && digit(version[7]);
    return wellFormed && version[5] != '1' ? 505 : 400;
}

std::size_t RequestReader::feedHead(std::string_view bytes)
{
    std::size_t used = 0;
    if (m_parser->taken == 0) {
        while (used < bytes.size() && m_leadingBlank < maxLeadingBlank && (bytes[used] == '\r' || bytes[used] == '\n')) {
            ++used;
            ++m_leadingBlank;
        }
        bytes.remove_prefix(used);
    }
    if (bytes.empty())
        return used;

    Parser &p = *m_parser;
    if (brokenLine(bytes)) {
        refuse(400);
        return used;
    }
    boost::beast::error_code ec;
    const std::size_t n = p.beast->put(boost::asio::const_buffer(bytes.data(), bytes.size()), ec);
    p.taken += n;
    p.lineStart = p.lineStart > n ? p.lineStart - n : 0;
    p.searchFrom = p.searchFrom > n ? p.searchFrom - n : 0;
    used += n;
    if (ec == http::error::need_more) {
        if (p.taken + (bytes.size() - n) > m_limits.maxHeadBytes)
            refuse(431);
        return used;
    }
    if (ec == http::error::header_limit) {
        refuse(431);
    } else if (ec == http::error::bad_version) {
        refuse(versionStatus(bytes));
    } else if (ec) {
        refuse(400);
    }
    if (ec)
        return used;
    if (p.taken > m_limits.maxHeadBytes) {
        refuse(431);
        return used;
    }
    headDone();
    return used;
}

void RequestReader::headDone()
{
    const auto &message = m_parser->beast->get();
    const std::string_view target = view(message.target());
    if (target.empty() || target.front() != '/') {
        refuse(400);
        return;
    }
    // Chunked or any other coding: the body's end is not known from a
    // Content-Length, and every client of this wire sends one.
    if (message.count(http::field::transfer_encoding) > 0) {
        refuse(411);
        return;
    }
    if (message.count("X-VRN-Session") > 1) {
        refuse(400);
        return;
    }

    HttpRequestHead &head = m_head;
    head.method = view(message.method_string());
    head.path = target.substr(0, target.find('?'));
    head.minorVersion = message.version() == 10 ? 0 : 1;
    bool close = false;
    bool keepAlive = false;
    for (const auto &field : message) {
        if (field.name() == http::field::connection) {
            for (const auto option : http::opt_token_list(field.value())) {
                if (boost::beast::iequals(option, "close"))
                    close = true;
                else if (boost::beast::iequals(option, "keep-alive"))
                    keepAlive = true;
            }
        } else if (field.name() == http::field::expect && boost::beast::iequals(field.value(), "100-continue")) {
            head.expectContinue = true;
        }
    }
    head.keepAlive = !close && (head.minorVersion >= 1 || keepAlive);
    head.sessionToken = view(message["X-VRN-Session"]);
    head.contentType = view(message[http::field::content_type]);
    const auto length = m_parser->beast->content_length();
    head.contentLength = length ? std::size_t(*length) : 0;

    if (head.contentLength > m_limits.maxBodyBytes) {
        // A client waiting for 100 Continue would never send the body.
        if (head.expectContinue || head.contentLength / 2 > m_limits.maxBodyBytes) {
            refuse(413);
            return;
        }
        m_state = State::Discard;
        m_remaining = head.contentLength;
        return;
    }
    if (head.contentLength == 0) {
        m_state = State::Complete;
        return;
    }
    m_state = State::Body;
    m_remaining = head.contentLength;
    m_body.reserve(std::min(head.contentLength, initialBodyReserve));
}

std::size_t RequestReader::feedBody(std::string_view bytes)
{
    const std::size_t take = std::min(m_remaining, bytes.size());
    if (m_state == State::Body) {
        if (m_body.capacity() - m_body.size() < take)
            m_body.reserve(std::min(m_head.contentLength, std::max(m_body.size() + take, 2 * m_body.capacity())));
        m_body.append(bytes.data(), take);
    }
    m_remaining -= take;
    if (m_remaining == 0) {
        if (m_state == State::Body) {
            m_state = State::Complete;
        } else {
            m_state = State::Refused;
            m_status = 413;
            m_keepAfterRefusal = m_head.keepAlive;
        }
    }
    return take;
}

} // namespace vrn::appserver
