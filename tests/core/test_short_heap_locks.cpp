#include <QTest>

#include <cstdlib>
#include <thread>
#include <vector>

#include "core/async/ShortHeapLocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// Bytes of freed small blocks left unmerged, in every heap: what a later allocation merges
// all at once under its heap's lock.
size_t unmergedSmallBytes() {
    return mallinfo2().fsmblks;
}

// A tree's worth of small nodes made on one worker and freed on another, as a reply's tree
// is decoded on one reply worker and retired on the other.
void makeAndFreeElsewhere() {
    std::vector<void *> nodes(200'000);
    std::thread([&] {
        for (void *&node : nodes) {
            node = std::malloc(48);
        }
    }).join();
    std::thread([&] {
        for (void *node : nodes) {
            std::free(node);
        }
    }).join();
}
#endif

}  // namespace

class ShortHeapLocksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freedNodesLeaveNoBacklogToMerge() {
#if defined(__GLIBC__)
        makeAndFreeElsewhere();
        if (unmergedSmallBytes() == 0) {
            QSKIP("this C library leaves no freed small blocks unmerged anyway");
        }
        QVERIFY(askForShortHeapLocks());
        const size_t left = unmergedSmallBytes();
        makeAndFreeElsewhere();
        QVERIFY(unmergedSmallBytes() <= left);
        QCOMPARE(unmergedSmallBytes(), size_t(0));
#else
        QSKIP("the fast bins are the GNU C library's");
#endif
    }
};

QTEST_GUILESS_MAIN(ShortHeapLocksTest)
#include "test_short_heap_locks.moc"
