/*
 * Joins a time stamp and a message into one log record; AutoEventLine passes the whole record
 * through WithCrLf, line feeds inside the message included.
 */
#include "sovrana/core/auto_event.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/text_files.h"

namespace sovrana {

std::string AutoEventRecord(std::string_view message, const gnss::TDateTimeParts &when) {
  std::string record = "\nAuto Event:\t";
  record += DateTimeText(when);
  record += '\t';
  record += message;
  return record;
}

std::string AutoEventLine(std::string_view message, const gnss::TDateTimeParts &when) {
  return WithCrLf(AutoEventRecord(message, when));
}

} // namespace sovrana
