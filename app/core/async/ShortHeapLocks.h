#pragma once

// Keeps the C library allocator's locks short. Freed small blocks are otherwise set aside
// unmerged and merged all at once later, under the heap's lock: after a worker frees a
// reply's tree of millions of nodes that merge holds the lock for tens of milliseconds,
// and the UI thread freeing anything of that heap waits it out. Asked for once, at start.
// False where the allocator refused or is another.
bool askForShortHeapLocks();
