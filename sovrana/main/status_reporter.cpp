/*
 * Shows each status text before logging it, so a failing events log cannot hold the message back.
 * Notices about the log itself go through show(), not operator(), which keeps a failure from
 * calling log() again.
 */
#include "sovrana/main/status_reporter.h"

#include "sovrana/core/auto_event.h"
#include "sovrana/core/date_texts.h"
#include "sovrana/windows/message_window.h"

#include "platform/log/log.h"

namespace sovrana {

void StatusReporter::show(std::string_view text) const {
  if (windows.FMsg)
    windows.FMsg->showMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// One moment serves both the record's stamp and the log's date, so a message at midnight cannot
// land in another day's file.
void StatusReporter::operator()(std::string_view text) const {
  show(text);
  const gnss::TDateTimeParts moment = now();
  log(AutoEventLine(text, moment), moment);
}

bool StatusReporter::log(std::string_view record, const gnss::TDateTimeParts &when) const {
  const EventsLog::Result result = eventsLog->append(record, DateText(when));
  if (!result.written) {
    platform::log::Event("sovrana", "events log " + result.file.string() +
                                        " not written: " + std::string(record));
    if (result.tellUnwritable) show(EventsLogUnwritableText(result.file, turkish()));
    return false;
  }
  // The record is already written here, so the notice follows it in the log; its own append does
  // not change the answer.
  if (result.tellWritableAgain) {
    const std::string notice = EventsLogWritableAgainText(result.lostInStretch, turkish());
    show(notice);
    eventsLog->append(AutoEventLine(notice, when), DateText(when));
  }
  return true;
}

} // namespace sovrana
