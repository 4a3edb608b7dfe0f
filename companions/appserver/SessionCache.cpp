/*
 * Keeps sessions in hash maps, each behind its own mutex. Lookups return copies, so no caller
 * holds a reference into a map after its lock is released. A generation count shared by the shards
 * ties the cache to revocations: clear() raises it before erasing, and a store that began under an
 * older count is dropped.
 */
#include "SessionCache.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace vrn::appserver {

struct SessionCache::Shard
{
    mutable std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
};

// SessionStore asks for 262144 entries, which gives 16384 a shard; a request below 16 still leaves
// one entry per shard.
SessionCache::SessionCache(std::size_t maxEntries)
    : m_maxPerShard(std::max<std::size_t>(1, maxEntries / shardCount))
    , m_shards(std::make_unique<std::array<Shard, shardCount>>())
{
}

SessionCache::~SessionCache() = default;

SessionCache::Shard &SessionCache::shardOf(const std::string &hash) const
{
    // The hash is uniformly random: its first byte spreads the shards.
    const std::size_t index = hash.empty() ? 0 : std::size_t(static_cast<unsigned char>(hash.front())) % shardCount;
    return (*m_shards)[index];
}

std::optional<SessionCache::Entry> SessionCache::find(const std::string &hash) const
{
    Shard &shard = shardOf(hash);
    const std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(hash);
    if (it == shard.entries.end())
        return std::nullopt;
    return it->second;
}

void SessionCache::put(const std::string &hash, const Entry &entry)
{
    putUnlessRevokedSince(hash, entry, m_generation.load());
}

void SessionCache::putUnlessRevokedSince(const std::string &hash, const Entry &entry, quint64 generation)
{
    Shard &shard = shardOf(hash);
    const std::lock_guard lock(shard.mutex);
    // Compared under the shard's lock: a store that still sees the old count is finished before
    // the revoker can lock the shard to erase, and a later one sees the new count.
    if (m_generation.load() != generation)
        return;
    // A known hash is overwritten without eviction; otherwise begin() gives up an arbitrary entry,
    // not the oldest.
    if (shard.entries.size() >= m_maxPerShard && !shard.entries.contains(hash))
        shard.entries.erase(shard.entries.begin());
    shard.entries.insert_or_assign(hash, entry);
}

void SessionCache::setRecordedUse(const std::string &hash, qint64 recordedUse)
{
    Shard &shard = shardOf(hash);
    const std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(hash);
    if (it != shard.entries.end())
        it->second.recordedUse = std::max(it->second.recordedUse, recordedUse);
}

void SessionCache::erase(const std::string &hash)
{
    Shard &shard = shardOf(hash);
    const std::lock_guard lock(shard.mutex);
    shard.entries.erase(hash);
}

void SessionCache::revoked()
{
    ++m_generation;
}

quint64 SessionCache::generation() const
{
    return m_generation.load();
}

void SessionCache::clear()
{
    revoked();
    for (Shard &shard : *m_shards) {
        const std::lock_guard lock(shard.mutex);
        shard.entries.clear();
    }
}

std::size_t SessionCache::size() const
{
    std::size_t n = 0;
    for (const Shard &shard : *m_shards) {
        const std::lock_guard lock(shard.mutex);
        n += shard.entries.size();
    }
    return n;
}

} // namespace vrn::appserver
