#include "sovrana/main/switched_timer.h"

#include <QTimer>
#include <QVariant>

namespace sovrana {

namespace {

// Kept on the timer itself, so every part that holds the timer sees it.
constexpr const char *kSwitchedOn = "switchedOn";

void Follow(QTimer &timer) {
  if (TimerSwitchedOn(timer) && timer.interval() > 0) {
    if (!timer.isActive()) timer.start();
  } else {
    timer.stop();
  }
}

} // namespace

void SetTimerSwitchedOn(QTimer &timer, bool on) {
  timer.setProperty(kSwitchedOn, on);
  Follow(timer);
}

bool TimerSwitchedOn(const QTimer &timer) {
  return timer.property(kSwitchedOn).toBool();
}

void SetTimerInterval(QTimer &timer, int milliseconds) {
  // A QTimer with interval 0 would fire at every pass of the event loop.
  if (milliseconds <= 0) {
    timer.stop();
    timer.setInterval(0);
    return;
  }
  timer.setInterval(milliseconds); // restarts a ticking timer
  Follow(timer);
}

} // namespace sovrana
