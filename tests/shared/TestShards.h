#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// A long data-driven test file may run as several CTest tests side by side: the build sets
// TANDIRO_TEST_SHARD=k/n on each, and each keeps every n-th data row from its k-th on.
// Without the variable a test keeps all its rows.
namespace testshards {

inline std::pair<int, int> shard() {
    const QList<QByteArray> parts = qgetenv("TANDIRO_TEST_SHARD").split('/');
    bool okK = false;
    bool okN = false;
    const int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
    const int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
    return okK && okN && n > 1 && k >= 1 && k <= n ? std::pair{k, n} : std::pair{1, 1};
}

// Whether the row numbered `row` (from 0, in the order the rows are made) is this shard's.
inline bool mine(int row) {
    static const std::pair<int, int> own = shard();
    return row % own.second == own.first - 1;
}

// Whether this is the first shard, which runs the functions that have no rows.
inline bool first() {
    return mine(0);
}

}  // namespace testshards
