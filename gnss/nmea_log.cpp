#include "gnss/nmea_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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
  if (fileName.empty()) return false;
  int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t written = 0;
  while (written < line.size()) {
    ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    written += std::size_t(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

} // namespace gnss
