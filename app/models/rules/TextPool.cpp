#include "TextPool.h"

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

}  // namespace

QString TextPool::text(std::string_view utf8) {
    if (utf8.size() > kMaxShared) {
        return made(utf8);
    }
    PoolMap &pool = threadPool();
    if (const auto found = pool.find(utf8); found != pool.end()) {
        return found->second;
    }
    if (pool.size() >= kMaxEntries) {
        pool.clear();
    }
    return pool.emplace(std::string(utf8), made(utf8)).first->second;
}

void TextPool::clear() {
    threadPool().clear();
}

}  // namespace rules
