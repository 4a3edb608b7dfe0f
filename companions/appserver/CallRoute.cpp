/*
 * Sorts incoming calls into short ones and those left to the workers, by path, body size and the
 * procedure the body names. The procedure is read with a small scanner that takes only the
 * expected opening of the JSON, so a body of another shape yields no name and counts as not short.
 * Names reported as long go into a fixed hash table of atomics, which later checks probe. Slots
 * are filled once and not cleared, and the lock-free look-up relies on that.
 */
#include "CallRoute.h"

#include <algorithm>

namespace vrn::appserver {

namespace {

constexpr std::string_view methodPrefix = "/datasnap/rest/TServerMethods/";

bool isProcedureMethod(std::string_view method)
{
    for (const std::string_view m : {"OpenData", "OpenProc", "OpenDataSet", "OpenDataToStream", "ExecProc"}) {
        if (method == m)
            return true;
    }
    return false;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Folds only the text, so the word must be given in upper case: "Order_Save" contains "SAVE", but
// nothing would match "Save".
bool containsCaseBlind(std::string_view text, std::string_view word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [](char a, char b) { return upper(a) == b; })
        != text.end();
}

// What the name alone tells: a write, or one of the long ones.
bool mayTakeLong(std::string_view procedure)
{
    for (const std::string_view word : {"SAVE", "DELETE", "BIGSALE", "PROC_OPEN_POSUSER", "PROC_OPEN_ERPUSER"}) {
        if (containsCaseBlind(procedure, word))
            return true;
    }
    return false;
}

void skipBlanks(std::string_view text, std::size_t &at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
}

bool take(std::string_view text, std::size_t &at, char c)
{
    skipBlanks(text, at);
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// A JSON string without escapes; false for any other value.
bool takeString(std::string_view text, std::size_t &at, std::string_view &value)
{
    if (!take(text, at, '"'))
        return false;
    // Stopping at a backslash as well as a quote refuses a string with escapes instead of cutting
    // it short at an escaped quote.
    const std::size_t end = text.find_first_of("\"\\", at);
    if (end == std::string_view::npos || text[end] != '"')
        return false;
    value = text.substr(at, end - at);
    at = end + 1;
    return true;
}

} // namespace

// Walks the body up to the fourth string: {"_parameters":["a","b","c","GET_X" gives GET_X, and
// what follows is not looked at. The result points into the body and must not outlive it.
std::string_view CallRoute::procedureOf(QByteArrayView body)
{
    const std::string_view text(body.data(), std::size_t(body.size()));
    std::size_t at = 0;
    std::string_view value;
    if (!take(text, at, '{') || !takeString(text, at, value) || value != "_parameters" || !take(text, at, ':')
        || !take(text, at, '['))
        return {};
    for (int i = 0; i < 4; ++i) {
        if ((i > 0 && !take(text, at, ',')) || !takeString(text, at, value))
            return {};
    }
    return value;
}

bool CallRoute::isShort(std::string_view path, QByteArrayView body) const
{
    if (path.substr(0, methodPrefix.size()) != methodPrefix)
        return true; // refused at once
    if (!isProcedureMethod(path.substr(methodPrefix.size())) || std::size_t(body.size()) > maxShortBody)
        return false;
    const std::string_view procedure = procedureOf(body);
    return !procedure.empty() && !mayTakeLong(procedure) && !learnt(keyOf(procedure));
}

void CallRoute::learnLong(QByteArrayView body)
{
    const std::string_view procedure = procedureOf(body);
    if (procedure.empty())
        return;
    const std::uint64_t key = keyOf(procedure);
    // Half the slots stay free at most, so that a look-up ends soon.
    if (m_learntCount.load() >= learntCapacity || learnt(key))
        return;
    for (std::size_t i = 0; i < m_learnt.size(); ++i) {
        std::atomic<std::uint64_t> &slot = m_learnt[(key + i) % m_learnt.size()];
        std::uint64_t seen = 0;
        // A failed exchange puts the slot's value into seen: the same key means another thread
        // stored it first, another key means trying the next slot.
        if (slot.compare_exchange_strong(seen, key)) {
            ++m_learntCount;
            return;
        }
        if (seen == key)
            return;
    }
}

bool CallRoute::learnt(std::uint64_t key) const
{
    for (std::size_t i = 0; i < m_learnt.size(); ++i) {
        const std::uint64_t seen = m_learnt[(key + i) % m_learnt.size()].load(std::memory_order_relaxed);
        if (seen == key)
            return true;
        // Probing starts at the same slot as in learnLong(), so a free slot proves the key was not
        // stored further on.
        if (seen == 0)
            return false;
    }
    return false;
}

std::uint64_t CallRoute::keyOf(std::string_view procedure)
{
    // FNV-1a of the upper-case name; 0 stays the mark of a free slot.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : procedure) {
        h ^= std::uint64_t(static_cast<unsigned char>(upper(c)));
        h *= 1099511628211ull;
    }
    return h == 0 ? 1 : h;
}

} // namespace vrn::appserver
