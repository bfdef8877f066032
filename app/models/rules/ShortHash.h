#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace rules::detail {

// A cheap hash of a text, eight bytes a step: for the slots of the texts met last and the
// signatures of nested lists. Never stored, so it may change.
inline std::uint64_t shortHash(std::string_view text) {
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 29;
    }
    std::uint64_t last = 0;
    if (text.size() >= 8) {
        std::memcpy(&last, text.data() + text.size() - 8, sizeof last);
    } else {
        for (; at < text.size(); ++at) {
            last = last << 8 | std::uint8_t(text[at]);
        }
    }
    hash = (hash ^ last) * 0xc4ceb9fe1a85ec53ULL;
    return hash ^ (hash >> 32);
}

}  // namespace rules::detail
