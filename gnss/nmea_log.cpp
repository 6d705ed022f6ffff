#include "gnss/nmea_log.h"

#include "platform/io/log_syncer.h"

#include <cerrno>
#include <filesystem>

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
  platform::io::AppendResult result = platform::io::AppendLogText(fileName, line);
  if (result.error == ENOENT) {
    // The log's folder went away during the run (a day folder cleaned up by
    // hand): it is made again, and no sentence of the log is lost to it.
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    if (!folder.empty() && platform::io::MakeFolders(folder))
      result = platform::io::AppendLogText(fileName, line);
  }
  return static_cast<bool>(result);
}

} // namespace gnss
