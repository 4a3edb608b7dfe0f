#include "SessionStore.h"

#include <Exception.h>

#include <QByteArray>

#include <openssl/rand.h>

namespace vrn::appserver {

namespace {

constexpr int tokenBytes = 32;

} // namespace

SessionStore::SessionStore(std::chrono::seconds idleLimit, Clock clock)
    : m_idleLimit(idleLimit)
    , m_clock(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now))
{
}

QString SessionStore::issue(const QString &compCd, const QString &userId)
{
    QByteArray raw(tokenBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a session token"));
    const QString token = QString::fromLatin1(raw.toHex());
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    dropExpired(now);
    m_entries.insert(token, Entry{Session{compCd, userId}, now});
    return token;
}

std::optional<SessionStore::Session> SessionStore::touch(const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(token);
    if (it == m_entries.end())
        return std::nullopt;
    if (now - it->lastUse > m_idleLimit) {
        m_entries.erase(it);
        return std::nullopt;
    }
    it->lastUse = now;
    return it->session;
}

void SessionStore::dropExpired(std::chrono::steady_clock::time_point now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now - it->lastUse > m_idleLimit)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace vrn::appserver
