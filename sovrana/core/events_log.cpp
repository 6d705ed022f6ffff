/*
 * Appends records to the day's log and tracks runs of failed writes, so that the caller gets one
 * notice when a run begins and one when it ends. The two text functions word those notices from
 * the file and the count in the Result.
 */
#include "sovrana/core/events_log.h"

#include "sovrana/core/text_files.h"

namespace sovrana {

EventsLog::Result EventsLog::append(std::string_view text, const std::string &today) {
  Result result;
  result.file = EventsLogFile(folders_, today);
  // The folders are made only after a first failure, and the second attempt runs only if making
  // them succeeded.
  result.written = AppendToLog(result.file, text) ||
                   (CreateDataFolders(folders_).ok && AppendToLog(result.file, text));
  if (!result.written) {
    // Compares the count before it is raised. Two failures and then a success give a notice,
    // silence, and a notice of 2 lost lines.
    result.tellUnwritable = lostInStretch_++ == 0;
    ++lost_;
    return result;
  }
  if (lostInStretch_ > 0) {
    result.tellWritableAgain = true;
    result.lostInStretch = lostInStretch_;
    lostInStretch_ = 0;
  }
  return result;
}

std::string EventsLogUnwritableText(const std::filesystem::path &file, bool turkish) {
  return turkish ? "Olay kayıt dosyasına yazılamıyor: " + file.string() +
                       ". Durum mesajları yalnızca bu pencerede gösteriliyor."
                 : "The events log cannot be written: " + file.string() +
                       ". Status messages are shown in this window only.";
}

std::string EventsLogWritableAgainText(std::size_t lost, bool turkish) {
  const std::string n = std::to_string(lost);
  return turkish ? "Olay kayıt dosyasına yeniden yazılıyor; " + n + " satır yazılamadı."
                 : "The events log is written again; " + n + " lines could not be written.";
}

} // namespace sovrana
