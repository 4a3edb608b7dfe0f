#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>

namespace vrn::appserver {

// The memory that answers built whole may hold at once. An answer whose size
// can be told in advance reserves it before it is built and is refused when
// the budget is full; any other answer is counted once it is built, so that
// what it holds keeps the large ones out until it has been sent.
// Thread-safe.
class AnswerBudget
{
public:
    static constexpr qint64 defaultBytes = 512LL * 1024 * 1024;

    // What one answer holds of the budget, given back when the last copy goes.
    class Reservation
    {
    public:
        Reservation(AnswerBudget &budget, qint64 bytes);
        ~Reservation();

        Reservation(const Reservation &) = delete;
        Reservation &operator=(const Reservation &) = delete;

        qint64 bytes() const { return m_bytes; }
        // Sets what the answer holds now that it is built, even beyond the
        // budget: it is in memory already.
        void resize(qint64 bytes);

    private:
        AnswerBudget &m_budget;
        qint64 m_bytes;
    };

    explicit AnswerBudget(qint64 bytes = defaultBytes);

    qint64 capacity() const { return m_capacity; }
    qint64 held() const;

    // Null when the bytes would take the budget past its capacity.
    std::shared_ptr<Reservation> reserve(qint64 bytes);
    // Counts bytes that are held already, whatever the budget holds.
    std::shared_ptr<Reservation> charge(qint64 bytes);

private:
    void adjust(qint64 delta);

    const qint64 m_capacity;
    mutable std::mutex m_mutex;
    qint64 m_held = 0;
};

} // namespace vrn::appserver
