#include "core/async/ShortHeapLocks.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool askForShortHeapLocks() {
#if defined(__GLIBC__)
    // No fast bins: each free merges its block at once, a few steps, never a backlog.
    return mallopt(M_MXFAST, 0) == 1;
#else
    return false;
#endif
}
