#pragma once

#include <QByteArrayView>

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace vrn::appserver {

// Which server method calls are short enough to be answered on the I/O
// thread that read them: reads of small requests, that is a method of the
// procedures whose procedure does not write (no SAVE or DELETE in its name,
// as a write may wait for the database's lock) and is none of those known to
// take long (the big sales table, the user checks with their password hash),
// with a body of at most maxShortBody. Files and every other call go to the
// workers, and so from then on does a procedure that once took long or
// answered in pieces. Thread-safe without a lock.
class CallRoute
{
public:
    static constexpr std::size_t maxShortBody = 64 * 1024;
    // Procedures learnt as long, at most; beyond them the rest stay short.
    static constexpr std::size_t learntCapacity = 256;

    bool isShort(std::string_view path, QByteArrayView body) const;
    // The call went long: its procedure goes to the workers from now on.
    void learnLong(QByteArrayView body);

    // The procedure a call names (its fourth parameter) as sent; empty when
    // the body does not begin as a call of the procedures does.
    static std::string_view procedureOf(QByteArrayView body);

private:
    bool learnt(std::uint64_t key) const;
    static std::uint64_t keyOf(std::string_view procedure);

    // Open addressing on the case-blind hash of the names, 0 for a free slot.
    std::array<std::atomic<std::uint64_t>, 2 * learntCapacity> m_learnt{};
    std::atomic<std::size_t> m_learntCount{0};
};

} // namespace vrn::appserver
