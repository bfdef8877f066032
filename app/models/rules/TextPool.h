#pragma once

#include <QString>

#include <string_view>

namespace rules {

// One copy of each short text that many rows repeat (a unit name, a tracking type, a
// price such as "0"): the rows share it instead of each holding its own. Kept per thread,
// so the readers on the reply workers need no lock; a pool that grows past its bound is
// emptied, which only costs later rows their sharing.
class TextPool {
public:
    // Longer texts are hardly ever repeated: they are made as they come.
    static constexpr std::size_t kMaxShared = 48;
    static constexpr std::size_t kMaxEntries = 4096;

    static QString text(std::string_view utf8);
    // Empties this thread's pool (tests).
    static void clear();
};

}  // namespace rules
