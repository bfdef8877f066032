/*
 * Looks a short text up in two steps, both per thread: first in a small table where a place holds
 * just the last text that hashed to it, then in a map of the pooled texts. A text missing from
 * both is made and added to the map, and the map's copy then takes over the table's place.
 */
#include "TextPool.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace rules {

namespace {

struct PoolHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

using PoolMap = std::unordered_map<std::string, QString, PoolHash, std::equal_to<>>;

PoolMap &threadPool() {
    thread_local PoolMap pool;
    return pool;
}

QString made(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The texts met last, by a cheap hash of their bytes: a row's repeated texts (a status, an
// amount, a unit) mostly find theirs here without the pool's own hash and search.
struct Recent {
    // One more than the longest text looked up here, so an unused place never passes for an empty
    // text of size 0.
    std::size_t size = TextPool::kMaxShared + 1;  // none
    std::array<char, TextPool::kMaxShared> bytes{};
    QString text;
};
constexpr std::size_t kRecent = 256;

std::array<Recent, kRecent> &threadRecent() {
    thread_local std::array<Recent, kRecent> recent;
    return recent;
}

std::size_t recentPlace(std::string_view utf8) {
    std::uint32_t hash = 2166136261u;
    for (const char c : utf8) {
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    }
    // The mask works as a remainder only while kRecent is a power of two.
    return (hash ^ (hash >> 16)) & (kRecent - 1);
}

}  // namespace

QString TextPool::text(std::string_view utf8) {
    if (utf8.size() > kMaxShared) {
        return made(utf8);
    }
    Recent &recent = threadRecent()[recentPlace(utf8)];
    if (recent.size == utf8.size() &&
        std::memcmp(recent.bytes.data(), utf8.data(), utf8.size()) == 0) {
        return recent.text;
    }
    PoolMap &pool = threadPool();
    auto found = pool.find(utf8);
    if (found == pool.end()) {
        if (pool.size() >= kMaxEntries) {
            // QStrings share their data by reference count, so the table's copies and those
            // already handed out stay valid.
            pool.clear();
        }
        found = pool.emplace(std::string(utf8), made(utf8)).first;
    }
    recent.size = utf8.size();
    std::memcpy(recent.bytes.data(), utf8.data(), utf8.size());
    recent.text = found->second;
    return found->second;
}

void TextPool::clear() {
    threadPool().clear();
    // The table holds its own copies, so emptying the map alone would leave them to be found.
    threadRecent().fill(Recent());
}

}  // namespace rules
