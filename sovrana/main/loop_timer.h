// The main window's map timer: whether it runs and how often are two
// settings, as the handlers that drive it expect. The receiver events switch
// it on and off; the navigation settings set its interval, where 0 means no
// ticks. An interval of 0 pauses a switched-on timer without switching it
// off, so the next interval above 0 resumes it; switching on with an interval
// of 0 waits for one. Main thread only, like every QTimer.
#pragma once

#include <QTimer>

namespace sovrana {

class LoopTimer final : public QTimer {
public:
  using QTimer::QTimer;

  void SetEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
  }
  bool Enabled() const { return enabled_; }

  // Milliseconds; 0 or less runs no ticks until a later interval above 0.
  void SetIntervalMs(int milliseconds) {
    paused_ = milliseconds <= 0;
    if (!paused_) setInterval(milliseconds);
    apply();
  }

private:
  void apply() {
    if (enabled_ && !paused_ && interval() > 0) {
      if (!isActive()) start();
    } else {
      stop();
    }
  }

  bool enabled_ = false;
  bool paused_ = false;
};

} // namespace sovrana
