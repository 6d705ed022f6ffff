// How the next thread this test program makes starts: as usual, not at all
// (the system refuses it, as when a process has used up its threads), or
// with its first steps taken before the thread that made it goes on (as a
// loaded or single-core machine may run them). Stands between the program
// and the thread library's pthread_create for the tests of this folder.
#pragma once

namespace gnss::testing {

enum class NextThread { StartsAsUsual, IsRefused, RunsBeforeItsMaker };

void SetNextThread(NextThread how);

} // namespace gnss::testing
