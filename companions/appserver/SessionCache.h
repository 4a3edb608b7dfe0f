#pragma once

#include <QString>

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vrn::appserver {

// The sessions that this process has seen, under the SHA-256 of their
// tokens (32 raw bytes), with the last use recorded in the database. Split
// in shards with a lock each, so that the I/O threads checking tokens at
// once seldom meet. A shard that is full forgets an entry, which is read
// from the database again when it is next used.
class SessionCache
{
public:
    struct Entry
    {
        QString compCd;
        QString userId;
        qint64 recordedUse = 0;
    };

    explicit SessionCache(std::size_t maxEntries);
    ~SessionCache();

    SessionCache(const SessionCache &) = delete;
    SessionCache &operator=(const SessionCache &) = delete;

    std::optional<Entry> find(const std::string &hash) const;
    void put(const std::string &hash, const Entry &entry);
    // Stores the entry only while nothing was revoked since generation
    // (revoked()'s count when its database read began): a read that raced
    // a revocation would bring the ended session back.
    void putUnlessRevokedSince(const std::string &hash, const Entry &entry, quint64 generation);
    void setRecordedUse(const std::string &hash, qint64 recordedUse);
    void erase(const std::string &hash);
    // Counts a round of revocations; call it before erasing what it ended.
    void revoked();
    quint64 generation() const;
    void clear();
    std::size_t size() const;

private:
    struct Shard;
    static constexpr std::size_t shardCount = 16;

    Shard &shardOf(const std::string &hash) const;

    std::size_t m_maxPerShard;
    std::atomic<quint64> m_generation{0};
    std::unique_ptr<std::array<Shard, shardCount>> m_shards;
};

} // namespace vrn::appserver
