// The GNSS fixes by the time their sentences were read from the port, so
// that each sounding takes the fix that was current when the sounding's own
// sentence was read, whatever the order in which the two receivers' events
// reach the main thread.
//
// A fix counts as a position for a sounding only when it is usable: the
// receiver holds a position (not cleared by silence or a closed port), its
// fix quality says it is one (a GGA quality of 0, or a status of "void", is
// no fix; so is an unreadable quality), and it is not old: read no more than
// two GNSS epochs, and half a second for a port read late on a busy
// computer, before the sounding (0.9 s at 5 Hz, 2.5 s at 1 Hz; a silence of
// the GNSS receiver clears its position after 1 s in any case). The epoch is the median
// interval of the recent position reports (reports under 25 ms apart belong
// to one epoch); the bound is at most 5 s, and is 1 s (the GNSS receiver's
// idle interval) until three position reports have shown the rate.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sovrana {

using ReadTime = std::chrono::steady_clock::time_point;

struct FixSnapshot {
  ReadTime read{};                    // when its sentence was read from the port
  bool positioned = false;            // false: the position was cleared (silence, port closed)
  double latitude = 0, longitude = 0; // WGS-84 decimal degrees
  int quality = 0;                    // the fix quality (`IsFix`)
  double rtkAntennaHeight = 0, rtkTide = 0;
};

// Why a sounding has no position, or that it has one.
enum class FixUse {
  Usable,
  NoPosition, // none yet, or cleared (silence, port closed)
  NoFix,      // the receiver reports no fix (quality 0 or unreadable)
  Old,        // read longer before the sounding than the bound
};

// Whether a sentence reports a position (GGA, GNS, GLL, RMC by its address).
bool IsPositionReport(std::string_view sentence);

// Whether a fix is a position: held, not the zeros of none, and of a fix
// quality that says it is one.
bool IsPosition(const FixSnapshot &fix);

class FixHistory {
public:
  // A position report handled, or the position cleared: in read order (one
  // reader reads one port), kept for the last few seconds.
  // `report` is the type of the position report ("GGA", "RMC"): the epoch
  // is measured between reports of one type, since the reports of one
  // epoch may arrive far apart on a slow line.
  void add(const FixSnapshot &fix, std::string_view report = {});
  // A GNSS sentence of any kind handled: everything the port delivered up to
  // `read` has been handled.
  void handledThrough(ReadTime read);
  // Whether a GNSS sentence read after `t` has been handled, so that no fix
  // read before `t` can still be on its way.
  bool handledPast(ReadTime t) const { return handled_ > t; }

  // The fix current at `t`: the latest read at or before it.
  std::optional<FixSnapshot> at(ReadTime t) const;
  // The newest fix.
  std::optional<FixSnapshot> latest() const;
  // The newest fix that was a position, however old (kept apart from the
  // recent fixes, so that no run of fixes without one pushes it out); none
  // when no position was ever reported.
  std::optional<FixSnapshot> lastKnown() const { return lastKnown_; }
  // Whether `fix` is a position for something read at `t`.
  FixUse judge(const std::optional<FixSnapshot> &fix, ReadTime t) const;
  // How much older than the sounding a fix may be.
  std::chrono::nanoseconds oldAfter() const;

private:
  std::deque<FixSnapshot> fixes_;
  std::deque<std::chrono::nanoseconds> intervals_;           // between position reports
  std::map<std::string, ReadTime, std::less<>> lastReports_; // by report type
  ReadTime handled_{};
  std::optional<FixSnapshot> lastKnown_;
};

} // namespace sovrana
