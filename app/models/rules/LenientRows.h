#pragma once

#include <array>
#include <string_view>

#include "Json.h"
#include "ReadResult.h"
#include "Rules.h"

// A list reply read again after its strict reading failed: the list at `path` is taken out,
// the rest must read as the record says, and then each row on its own, a row that breaks its
// record left out. One bad value then costs its row, not the whole list; a reply whose rest
// does not read stays unreadable.
namespace rules {

// What the lenient reading kept and left out.
template <class T>
struct LenientRead {
    ReadResult<T> record;
    int skipped = 0;         // rows left out
    ReadError firstSkipped;  // why the first of them was
};

// `rows(T &)` gives the record's list, in which `Rule` (ListOf or SharedListOf) keeps its rows.
template <class T, class Rule, std::size_t N, class Rows>
LenientRead<T> readRowsLeniently(Json whole, const std::array<std::string_view, N> &path,
                                 Rows rows) {
    using Row = typename Rule::Row;
    // Walk down to the list; anything else on the way leaves it to the strict reading.
    Json *at = &whole;
    for (const std::string_view key : path) {
        if (!at->is_object()) {
            return {T::fromJson(whole), 0, {}};
        }
        const auto it = at->find(std::string(key));
        if (it == at->end()) {
            return {T::fromJson(whole), 0, {}};
        }
        at = &*it;
    }
    if (!at->is_array()) {
        return {T::fromJson(whole), 0, {}};
    }
    Json list = std::move(*at);
    *at = Json::array();
    ReadResult<T> rest = T::fromJson(whole);
    if (!rest) {
        return {std::move(rest), 0, {}};
    }
    LenientRead<T> out{std::move(rest), 0, {}};
    auto &into = rows(out.record.value());
    into.reserve(qsizetype(list.size()));
    qsizetype index = 0;
    for (const Json &element : list) {
        ReadError error;
        if (!detail::readListElement<Row>(element, index, error, [&](Row &&row) {
                into.append(Rule::wrap(std::move(row)));
            })) {
            if (out.skipped++ == 0) {
                out.firstSkipped = std::move(error);
                for (auto key = path.rbegin(); key != path.rend(); ++key) {
                    out.firstSkipped.inKey(*key);
                }
            }
        }
        ++index;
    }
    return out;
}

}  // namespace rules
