#include "gnss/nmea_log.h"

#include "platform/io/log_syncer.h"

namespace gnss {

std::string NmeaLogLine(std::string_view sentence, bool withDateTime, const TFormatSettings &format,
                        const TDateTimeParts &now) {
  std::string line;
  if (withDateTime) {
    line = FormatDateTime(format.ShortDateFormat, now, format);
    line += ' ';
    line += FormatDateTime(format.LongTimeFormat, now, format);
    line += ' ';
  }
  line += sentence;
  line += "\r\n";
  return line;
}

bool AppendToFile(const std::string &fileName, std::string_view line) {
  return static_cast<bool>(platform::io::AppendLogText(fileName, line));
}

} // namespace gnss
