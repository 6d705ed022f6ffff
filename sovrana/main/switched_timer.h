// A timer that one part of the program switches on and off and another gives
// its interval, as the map loop's timer is used: acquisition switches it on at
// the GNSS connect event and off at the disconnect and idle events, and the
// navigation settings set its interval whenever the update rate changes.
//
// The timer ticks only while it is switched on and its interval is above 0.
// An interval of 0 holds a switched-on timer still without switching it off,
// so a later interval above 0 resumes it; switching on a timer whose interval
// is 0 starts nothing. A change of interval restarts a ticking timer.
// Main thread only (the timer's own thread).
#pragma once

class QTimer;

namespace sovrana {

void SetTimerSwitchedOn(QTimer &timer, bool on);
bool TimerSwitchedOn(const QTimer &timer);
// A negative interval counts as 0.
void SetTimerInterval(QTimer &timer, int milliseconds);

} // namespace sovrana
