#pragma once

// Asks the scheduler to run the calling thread in short turns: for the UI thread, once.
// Woken on a core another program holds (a timer, a reply), a thread of the default turn
// length waits for that program's turn to end, about 3 ms and more on a busy machine; one of
// short turns takes the core at once when it has not used more than its share. Its share of
// the machine is the same. Threads this thread starts afterwards inherit it. Linux only
// (kernels from 6.12 honour it, older ones ignore it); false where the platform has no such
// setting or refused.
bool askForShortTurns();

// The calling thread's turns back to the scheduler's default, for a worker that inherited
// short turns from the thread that started it.
bool useDefaultTurns();
