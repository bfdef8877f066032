#pragma once

#include <QList>

#include <cstddef>
#include <unordered_map>
#include <utility>

#include "Json.h"
#include "Node.h"
#include "ReadResult.h"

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
    static void clear() { threadPool().clear(); }

private:
    using Map = std::unordered_multimap<std::size_t, QList<T>>;
    static Map &threadPool() {
        thread_local Map pool;
        return pool;
    }
};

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
        return readAny(value, out, error);
    }
    static Json write(const Value &value) { return Base::write(value); }
};

}  // namespace rules
