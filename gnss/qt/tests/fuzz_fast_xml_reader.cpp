// The fast XML reader against Qt's: wherever the fast one reads a document,
// Qt's reader must read it too, to the same tokens.
#include "gnss/qt/tests/xml_token_lines.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const std::optional<QStringList> fast = gnss::xml_tokens::FastTokenLines(bytes);
  if (!fast) return 0;
  const std::optional<QStringList> qt = gnss::xml_tokens::QtTokenLines(bytes);
  if (qt == fast) return 0;
  std::fprintf(stderr, "fast reader:\n%s\nQt's reader:\n%s\n", qPrintable(fast->join('\n')),
               qt ? qPrintable(qt->join('\n')) : "malformed");
  std::abort();
}
