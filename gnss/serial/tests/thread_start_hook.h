// How the next thread this test program makes starts: as usual, not at all
// (the system refuses it, as when a process has used up its threads), or
// with its first steps taken before the thread that made it goes on (as a
// loaded or single-core machine may run them); and a thread that sets its
// own priority as it starts, held there as a busy machine may hold it.
// Stands between the program and the C library's pthread_create and
// setpriority for the tests of this folder.
#pragma once

#include <chrono>

namespace gnss::testing {

enum class NextThread { StartsAsUsual, IsRefused, RunsBeforeItsMaker };

void SetNextThread(NextThread how);

// The next thread that sets its own priority waits `pause` before it does.
void HoldNextOwnPriority(std::chrono::milliseconds pause);
// Whether that thread has come to its priority and waits.
bool OwnPriorityHeld();

} // namespace gnss::testing
