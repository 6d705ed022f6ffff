// The status and connection messages of Sovrana, and every other line of the
// day's events log.
//
// A status message does three things, in this order: the message window
// shows it, its memo takes it as a new line, and the day's events log gets
// it as an `AutoEventRecord`. Every line of the events log (the event marks'
// too) goes through one `EventsLog`: the day's folders are made again when
// they are missing and the line tried once more; when the log still cannot
// be written the operator is told once in the message window (and each lost
// line goes to the failure log with its text), and when it can be written
// again how many lines were lost, also in the log itself.
//
// Copies share the one events log. Main thread only, like the windows.
#pragma once

#include "sovrana/core/events_log.h"
#include "sovrana/main/sovrana_windows.h"

#include "gnss/date_time.h"

#include <functional>
#include <memory>
#include <string_view>

namespace sovrana {

struct StatusReporter {
  SovranaWindows &windows;
  std::shared_ptr<EventsLog> eventsLog;
  std::function<gnss::TDateTimeParts()> now = gnss::LocalNow;
  std::function<bool()> turkish = [] { return false; };

  // A status message: the message window, its memo and the events log.
  void operator()(std::string_view text) const;
  // A whole record (line feed first, CR LF line ends) into the events log,
  // stamped at `when`; answers whether the log took it.
  bool log(std::string_view record, const gnss::TDateTimeParts &when) const;

  const DayFolders &folders() const { return eventsLog->folders(); }

private:
  void show(std::string_view text) const;
};

} // namespace sovrana
