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

// Cheaper still for a long text: its size and 48 of its bytes (from its start, its middle
// and its end). For tables of recent texts that then compare the whole text.
inline std::uint64_t sampleHash(std::string_view text) {
    const std::size_t size = text.size();
    if (size < 48) {
        return shortHash(text);
    }
    const auto word = [&](std::size_t at) {
        std::uint64_t value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    };
    const std::size_t middle = size / 2 - 8;
    const std::uint64_t a = (word(0) ^ word(size - 8)) * 0xff51afd7ed558ccdULL;
    const std::uint64_t b = (word(8) ^ word(size - 16)) * 0xc4ceb9fe1a85ec53ULL;
    const std::uint64_t c = (word(middle) ^ word(middle + 8)) * 0x9e3779b97f4a7c15ULL;
    std::uint64_t hash = (a ^ (b >> 17) ^ (c << 13) ^ size) * 0xff51afd7ed558ccdULL;
    return hash ^ (hash >> 32);
}

}  // namespace rules::detail
