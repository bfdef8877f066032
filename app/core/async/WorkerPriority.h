#pragma once

// Lets the calling worker thread give way to the UI thread. A worker that wakes the UI
// thread and goes on working can be left holding the core the scheduler put the UI thread
// on, for the rest of its time slice; at a lower priority it is preempted at once instead.
// It still runs whenever a core is free, in turns of the default length. Only ever lowers,
// and only the calling thread; false where the platform refused.
bool lowerCurrentThreadPriority();
