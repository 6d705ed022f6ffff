// Feeds arbitrary lines to the font engine's measuring of a line, in the
// drawing's faces at any size and stretch: whatever the bytes (tabs,
// ligatures, characters a face lacks, text that is not UTF-8, lines past
// the engine's items), the width must be the one Qt's shaping gives the
// line.
#include "platform/gdi/font.h"
#include "platform/gdi/qt/font_engine.h"

#include <QFontMetrics>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace platform::gdi;
  // Four bytes of font, then the line: the face and its weight and slant,
  // the pixel size, a width to stretch to (0: none), and how many times the
  // line is repeated (to reach lines longer than the engine's items).
  if (size < 4) return 0;
  static const char *const faces[] = {"txt",         "DejaVu Sans",     "Arial", "Liberation Serif",
                                      "Courier New", "DejaVu Sans Mono"};
  LogFont lf;
  lf.SetFaceName(faces[(data[0] & 0x0F) % std::size(faces)]);
  lf.weight = (data[0] & 0x10) != 0 ? FW_BOLD : FW_NORMAL;
  lf.italic = (data[0] & 0x20) != 0 ? 1 : 0;
  lf.height = -(1 + (data[1] < 200 ? data[1] : (data[1] - 199) * 40));
  lf.width = data[2] % 64;
  const std::size_t times = 1 + data[3] % 16;
  const std::string piece(reinterpret_cast<const char *>(data + 4), size - 4);
  std::string line;
  for (std::size_t i = 0; i < times && line.size() < 20000; ++i)
    line += piece;
  const Font font = Font::Create(lf);
  if (!font) return 0;
  // Measured, then laid by the shaper as the painter lays it after.
  const std::int32_t measured = font.Data()->Advance(line);
  const QFontMetrics qt(font.Data()->qfont);
  if (measured != qt.horizontalAdvance(QString::fromUtf8(line.data(), qsizetype(line.size()))))
    __builtin_trap();
  return 0;
}
