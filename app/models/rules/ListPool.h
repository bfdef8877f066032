#pragma once

#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Audit.h"
#include "Json.h"
#include "Node.h"
#include "ReadResult.h"
#include "ShortHash.h"

// Lists that many records of a reply repeat alike (a product's units in each of its
// variants, the same labels, the same pictures), held once: the records share one copy,
// and a record that changes its list gets its own (QList copies on write). One pool per
// thread and element type, as TextPool keeps its texts; a full pool lets go of the lists no
// record holds any more.
namespace rules {

// Specialised next to a record: `static std::size_t hash(const T &)` and
// `static bool same(const T &, const T &)`, which must tell apart whatever the record would
// write or show differently.
template <class T>
struct ListKey;

// Two lists alike element by element, by their ListKey.
template <class T>
bool listsAlike(const QList<T> &a, const QList<T> &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!ListKey<T>::same(a.at(i), b.at(i))) {
            return false;
        }
    }
    return true;
}

template <class T>
class ListPool {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    static QList<T> shared(QList<T> list) {
        if (list.isEmpty()) {
            return list;
        }
        std::size_t hash = std::size_t(list.size());
        for (const T &element : list) {
            hash = hash * 0x100000001b3ULL ^ ListKey<T>::hash(element);
        }
        Map &pool = threadPool();
        const auto [first, last] = pool.equal_range(hash);
        for (auto at = first; at != last; ++at) {
            if (listsAlike(at->second, list)) {
                return at->second;
            }
        }
        if (pool.size() >= kMaxEntries) {
            std::erase_if(pool, [](const auto &entry) { return entry.second.isDetached(); });
            if (pool.size() >= kMaxEntries / 2) {
                pool.clear();
            }
        }
        pool.emplace(hash, list);
        return list;
    }

    // Empties this thread's pool (tests).
    static void clear();

private:
    using Map = std::unordered_multimap<std::size_t, QList<T>>;
    static Map &threadPool() {
        thread_local Map pool;
        return pool;
    }
};

namespace detail {
// The text a member of a row was laid out from, where its layout keeps it (a row laid out
// from a window's index, until the next row): two members of one text hold alike. Empty for
// any other node.
std::string_view memberText(const Node &value);
}  // namespace detail

// Lists read from nodes, kept by what their nodes hold (writeSignature): a list whose
// nodes hold what an earlier one's held reads as that one did, so it is handed the same
// copy without being read again. Per thread and element type; bounded as ListPool is. Not
// used while an audit looks on, which must see every value read.
template <class T>
class NodeListCache {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    // `out` as readList() reads it into `out`, or as a list with the same nodes read.
    template <class ReadList>
    static bool read(const Node &value, QList<T> &out, ReadList &&readList) {
        if (audit::on()) {
            return readList();
        }
        // A list of the same text as one read before holds the same nodes: found without
        // writing its signature.
        const std::string_view text = detail::memberText(value);
        TextMap &byText = threadTexts();
        if (!text.empty()) {
            // The ones met last first, by the hash alone: the map's own search costs more.
            const std::uint64_t hash = detail::shortHash(text);
            Recent &recent = threadRecent()[hash & (kRecent - 1)];
            if (recent.list && recent.hash == hash && *recent.text == text) {
                out = *recent.list;
                return true;
            }
            if (const auto found = byText.find(text); found != byText.end()) {
                recent = Recent{hash, &found->first, &found->second};
                out = found->second;
                return true;
            }
        }
        std::string &written = signatureBuffer();
        if (!writeSignature(value, written)) {
            return readList();
        }
        Map &cache = threadCache();
        if (const auto found = cache.find(std::string_view(written)); found != cache.end()) {
            out = found->second;
            keepText(byText, text, out);
            return true;
        }
        // Taken before the read, which writes the signatures of the lists inside it.
        std::string key = written;
        if (!readList()) {
            return false;
        }
        bound(cache);
        cache.emplace(std::move(key), out);
        keepText(byText, text, out);
        return true;
    }

    static void clear() {
        threadCache().clear();
        threadTexts().clear();
        threadRecent().fill(Recent());
    }

private:
    // Eight bytes a step: signatures run to hundreds of bytes, hashed once per list read.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::size_t(detail::shortHash(text));
        }
    };
    using Map = std::unordered_map<std::string, QList<T>, Hash, std::equal_to<>>;
    using TextMap = Map;
    static Map &threadCache() {
        thread_local Map cache;
        return cache;
    }
    static TextMap &threadTexts() {
        thread_local TextMap texts;
        return texts;
    }
    template <class M>
    static void bound(M &map) {
        if (map.size() >= kMaxEntries) {
            std::erase_if(map, [](const auto &entry) { return entry.second.isDetached(); });
            if (map.size() >= kMaxEntries / 2) {
                map.clear();
            }
        }
    }
    static void keepText(TextMap &byText, std::string_view text, const QList<T> &list) {
        if (!text.empty()) {
            if (byText.size() >= kMaxEntries) {
                threadRecent().fill(Recent());  // it points into the map
            }
            bound(byText);
            byText.emplace(std::string(text), list);
        }
    }
    struct Recent {
        std::uint64_t hash = 0;
        const std::string *text = nullptr;
        const QList<T> *list = nullptr;
    };
    static constexpr std::size_t kRecent = 64;
    static std::array<Recent, kRecent> &threadRecent() {
        thread_local std::array<Recent, kRecent> recent;
        return recent;
    }
    static std::string &signatureBuffer() {
        thread_local std::string buffer;
        return buffer;
    }
};

template <class T>
void ListPool<T>::clear() {
    threadPool().clear();
    NodeListCache<T>::clear();
}

// A list read by Base (ListOf<R>, TextList) and held through its pool.
template <class Base>
struct PooledList {
    using Value = typename Base::Value;
    template <class V>
    static bool readAny(const V &value, Value &out, ReadError &error) {
        if (!Base::read(value, out, error)) {
            return false;
        }
        out = ListPool<typename Value::value_type>::shared(std::move(out));
        return true;
    }
    static bool read(const Json &value, Value &out, ReadError &error) {
        return readAny(value, out, error);
    }
    static bool read(const Node &value, Value &out, ReadError &error) {
        // An empty list costs less to read than to look up.
        if (!value.is_array() || value.size() == 0) {
            return readAny(value, out, error);
        }
        return NodeListCache<typename Value::value_type>::read(
            value, out, [&] { return readAny(value, out, error); });
    }
    static Json write(const Value &value) { return Base::write(value); }
};

}  // namespace rules
