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

bool AppendAutoEvent(std::string_view message, const std::filesystem::path &file,
                     const gnss::TDateTimeParts &when) {
  return AppendToLog(file, WithCrLf(AutoEventRecord(message, when)));
}

} // namespace sovrana
