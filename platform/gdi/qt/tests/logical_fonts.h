// Logical fonts and lines of one character for the font engine's tests.
#pragma once

#include "platform/gdi/font.h"

#include <QString>
#include <cstdint>
#include <string>

namespace platform::gdi::testing {

inline LogFont Face(const char *face, std::int32_t height, bool bold, bool italic) {
  LogFont lf;
  lf.height = height;
  lf.weight = bold ? FW_BOLD : FW_NORMAL;
  lf.italic = italic ? 1 : 0;
  lf.SetFaceName(face);
  return lf;
}

// A character of the Basic Multilingual Plane in UTF-8.
inline std::string Utf8(char32_t ch) {
  QString s;
  s += QChar(char16_t(ch));
  return s.toStdString();
}

} // namespace platform::gdi::testing
