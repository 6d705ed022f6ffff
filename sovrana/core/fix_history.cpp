#include "sovrana/core/fix_history.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sovrana {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFixesKept = 256;    // seconds of fixes at any usual rate
constexpr std::size_t kIntervalsKept = 9;  // for the median epoch
constexpr auto kUnknownRateBound = 1000ms; // the GNSS receiver's idle interval
constexpr auto kReadingAllowance = 500ms;  // a port read late on a busy computer
constexpr auto kLongestBound = 5000ms;

} // namespace

bool IsPositionReport(std::string_view sentence) {
  if (sentence.empty() || sentence.front() != '$') return false;
  const std::string_view address = sentence.substr(1, sentence.find(',') - 1);
  // A talker and a type ("GPGGA"); proprietary sentences ("PGRMZ") are not.
  if (address.size() != 5 || address.front() == 'P') return false;
  const std::string_view type = address.substr(2);
  static constexpr std::array<std::string_view, 4> kReports{"GGA", "GNS", "GLL", "RMC"};
  return std::find(kReports.begin(), kReports.end(), type) != kReports.end();
}

bool IsPosition(const FixSnapshot &fix) {
  return fix.positioned && (fix.latitude != 0 || fix.longitude != 0) && fix.quality > 0;
}

void FixHistory::add(const FixSnapshot &fix, std::string_view report) {
  if (IsPosition(fix) && (!lastKnown_ || fix.read >= lastKnown_->read)) lastKnown_ = fix;
  if (fix.positioned) {
    auto last = lastReports_.find(report);
    if (last == lastReports_.end()) {
      lastReports_.emplace(std::string(report), fix.read);
    } else {
      intervals_.push_back(fix.read - last->second);
      if (intervals_.size() > kIntervalsKept) intervals_.pop_front();
      last->second = fix.read;
    }
  }
  // Read times of one port never go back; a clock that did would misplace
  // one fix, never lose the order of the rest.
  auto at = std::upper_bound(fixes_.begin(), fixes_.end(), fix.read,
                             [](ReadTime t, const FixSnapshot &f) { return t < f.read; });
  fixes_.insert(at, fix);
  if (fixes_.size() > kFixesKept) fixes_.pop_front();
}

void FixHistory::handledThrough(ReadTime read) {
  handled_ = std::max(handled_, read);
}

std::optional<FixSnapshot> FixHistory::at(ReadTime t) const {
  auto after = std::upper_bound(fixes_.begin(), fixes_.end(), t,
                                [](ReadTime time, const FixSnapshot &f) { return time < f.read; });
  if (after == fixes_.begin()) return std::nullopt;
  return *std::prev(after);
}

std::optional<FixSnapshot> FixHistory::latest() const {
  if (fixes_.empty()) return std::nullopt;
  return fixes_.back();
}

std::chrono::nanoseconds FixHistory::oldAfter() const {
  if (intervals_.size() < 2) return kUnknownRateBound;
  std::vector<std::chrono::nanoseconds> sorted(intervals_.begin(), intervals_.end());
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const std::chrono::nanoseconds bound = 2 * sorted[sorted.size() / 2] + kReadingAllowance;
  return std::min<std::chrono::nanoseconds>(bound, kLongestBound);
}

FixUse FixHistory::judge(const std::optional<FixSnapshot> &fix, ReadTime t) const {
  if (!fix || !fix->positioned || (fix->latitude == 0 && fix->longitude == 0))
    return FixUse::NoPosition;
  if (!IsPosition(*fix)) return FixUse::NoFix;
  if (t - fix->read > oldAfter()) return FixUse::Old;
  return FixUse::Usable;
}

} // namespace sovrana
