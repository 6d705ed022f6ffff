// Shows arbitrary bytes in a memo as a file's text, as the survey pages and
// the sound-velocity table window show a file, repeated so that long texts
// are laid out in runs of lines: the memo must read back what a memo given
// one block per line shows, and count what the filter keeps.
#include "terravix/postprocess/survey_lists.h"
#include "terravix/processing_windows/survey_pages.h"

#include <QPlainTextEdit>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using terravix::postprocess::Filter;

// The first byte: how many times the rest is repeated, whether the filter
// drops the lines it names, and whether the over-long lines are left out;
// the second: the length of the search text that follows it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t repeats = 1 + (data[0] & 0x3f) * 200u;
  const Filter filter = data[0] & 0x40 ? Filter::Drop : Filter::Keep;
  const bool dropOverlong = data[0] & 0x80;
  std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
  const std::string_view search = rest.substr(0, data[1] % 8);
  rest.remove_prefix(search.size());
  // Enough lines for runs, at most about 256 KiB of text.
  std::string text;
  for (std::size_t i = 0; i < repeats && text.size() < (256u << 10); ++i)
    text += rest;

  // What the memo must show, worked out plainly, byte by byte: lines end at
  // LF (a CR before it is dropped), a final line end adds no line.
  std::string kept;
  std::size_t keptLines = 0, overlongLines = 0;
  const auto take = [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool contains = line.find(search) != std::string::npos;
    if (dropOverlong && line.size() > terravix::postprocess::kLongestTextLine)
      ++overlongLines;
    else if (filter == Filter::Keep ? contains : !contains) {
      if (keptLines++ > 0) kept += '\n';
      kept += line;
    }
  };
  std::string line;
  for (const char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    take(line);
    line.clear();
  }
  if (!line.empty()) take(line);
  QPlainTextEdit blockPerLine;
  blockPerLine.setPlainText(QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size())));

  QPlainTextEdit memo;
  std::size_t overlong = 0;
  const std::size_t shown =
      terravix::setMemoFileText(memo, text, search, filter, dropOverlong ? &overlong : nullptr);
  if (shown != keptLines || overlong != overlongLines) std::abort();
  if (memo.toPlainText() != blockPerLine.toPlainText()) std::abort();
  return 0;
}
