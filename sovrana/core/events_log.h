// The day's events log as every part of the program writes it: the status
// lines of the receivers and of acquisition, and the event marks.
//
// A line goes to `EventsLogFile` of the day of writing. When the file cannot
// be written (the day's folders removed during a survey, for instance) the
// folders are made again and the line tried once more. A line that still
// cannot be written is counted, and the first of each stretch of such lines
// asks to be told (`Result::tellUnwritable`); the next line written ends the
// stretch and asks to tell how many were lost (`Result::tellWritableAgain`).
// The caller tells the operator: this log is the place where status is kept,
// so its loss must not go unseen.
#pragma once

#include "sovrana/core/day_folders.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sovrana {

class EventsLog {
public:
  explicit EventsLog(DayFolders folders) : folders_(std::move(folders)) {}

  struct Result {
    bool written = false;
    bool tellUnwritable = false;    // the first line of a stretch that was lost
    bool tellWritableAgain = false; // the first line written after such a stretch
    std::size_t lostInStretch = 0;  // with tellWritableAgain: the lines lost
    std::filesystem::path file;     // the log the line was meant for
  };

  // Appends `text` (a whole record, line feed first, CR LF line ends) to the
  // events log of `today` (a `DateText`).
  Result append(std::string_view text, const std::string &today);

  const DayFolders &folders() const { return folders_; }
  // Lines lost in this run.
  std::size_t lost() const { return lost_; }

private:
  DayFolders folders_;
  std::size_t lostInStretch_ = 0;
  std::size_t lost_ = 0;
};

// The operator's notices of the events log, in the language of the moment.
std::string EventsLogUnwritableText(const std::filesystem::path &file, bool turkish);
std::string EventsLogWritableAgainText(std::size_t lost, bool turkish);

} // namespace sovrana
