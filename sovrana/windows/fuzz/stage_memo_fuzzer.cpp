// Shows arbitrary bytes, cut into lines at their line feeds, in a memo as
// the sound-velocity window shows a stage, repeated so that long stages are
// shown in runs of lines.
//
// Checked beyond the sanitizers: the memo shows exactly what a memo set to
// the whole text at once shows (each line decoded on its own and ended by a
// line feed), and the lines read back are those of that memo's plain text
// parted at its line feeds.
#include "sovrana/windows/sound_velocity_window.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// The first byte: how many times the rest is repeated.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t repeats = 1 + data[0] * 40u;
  const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
  sovrana::Lines lines;
  std::string line;
  // Enough lines for runs, at most about 256 KiB of text.
  for (std::size_t i = 0, bytes = 0; i < repeats && bytes < (256u << 10); ++i, bytes += rest.size())
    for (const char c : rest) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
  if (!line.empty()) lines.push_back(line);

  QString whole;
  for (const std::string &l : lines)
    whole += QString::fromUtf8(l.data(), static_cast<qsizetype>(l.size())) + QLatin1Char('\n');
  QPlainTextEdit atOnce;
  atOnce.setPlainText(whole);
  const QString plain = atOnce.toPlainText();
  sovrana::Lines expected;
  if (!plain.isEmpty()) {
    const QStringList parts = plain.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < parts.size() - (plain.endsWith(QLatin1Char('\n')) ? 1 : 0); ++i)
      expected.push_back(parts[i].toStdString());
  }

  QPlainTextEdit memo;
  sovrana::SetMemoLines(memo, lines);
  if (memo.toPlainText() != plain) std::abort();
  if (sovrana::MemoLines(memo) != expected) std::abort();
  return 0;
}
