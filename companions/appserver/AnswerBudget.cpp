/*
 * Keeps one running count of the bytes that answers hold: reserve and charge add to it and hand
 * out a Reservation, resize corrects it, and the Reservation's end subtracts what is left.
 */
#include "AnswerBudget.h"

namespace vrn::appserver {

AnswerBudget::Reservation::Reservation(AnswerBudget &budget, qint64 bytes)
    : m_budget(budget)
    , m_bytes(bytes)
{
}

AnswerBudget::Reservation::~Reservation()
{
    m_budget.adjust(-m_bytes);
}

void AnswerBudget::Reservation::resize(qint64 bytes)
{
    m_budget.adjust(bytes - m_bytes);
    m_bytes = bytes;
}

AnswerBudget::AnswerBudget(qint64 bytes)
    : m_capacity(bytes)
{
}

qint64 AnswerBudget::held() const
{
    const std::lock_guard lock(m_mutex);
    return m_held;
}

std::shared_ptr<AnswerBudget::Reservation> AnswerBudget::reserve(qint64 bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        // Written as a subtraction so that a huge request cannot overflow; charges beyond the
        // capacity make the right side negative, and then even 0 bytes are refused.
        if (bytes > m_capacity - m_held)
            return nullptr;
        m_held += bytes;
    }
    return std::make_shared<Reservation>(*this, bytes);
}

std::shared_ptr<AnswerBudget::Reservation> AnswerBudget::charge(qint64 bytes)
{
    adjust(bytes);
    return std::make_shared<Reservation>(*this, bytes);
}

void AnswerBudget::adjust(qint64 delta)
{
    const std::lock_guard lock(m_mutex);
    m_held += delta;
}

} // namespace vrn::appserver
