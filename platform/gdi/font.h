// Fonts of the drawing surface.
//
// A Font is a realised logical font: cheap to copy, shared between the
// contexts it is selected into, and resolved through the system's font
// database (a face that is not installed resolves to its configured
// substitute, "Arial" to Liberation Sans). Looking a name up among the
// substitutes costs a sort of every installed face, so a process looks up at
// most 256 names that are not installed; every later one (a hostile file may
// name a face for each text) resolves to the default face, which is what a
// name that no substitution knows resolves to.
#pragma once

#include "platform/gdi/types.h"

#include <memory>
#include <optional>

namespace platform::gdi {

// The realisation, and Create, GetLogFont and QueryFaceMetrics, belong to
// the font engine of gdi/qt (Qt's font database); a program that makes fonts
// links it.
struct FontData;

class Font {
public:
  Font() = default; // no font: contexts draw text with the stock font

  // Realises a logical font; an empty result when it cannot be made (an
  // empty face name, a height beyond 16384 pixels).
  static Font Create(const LogFont &logFont);

  bool IsNull() const { return data_ == nullptr; }
  explicit operator bool() const { return data_ != nullptr; }
  const LogFont &GetLogFont() const;
  const FontData *Data() const { return data_.get(); }

  friend bool operator==(const Font &a, const Font &b) { return a.data_ == b.data_; }

private:
  std::shared_ptr<const FontData> data_;
};

// What enumerating a face tells about it, in design units: the average
// character width and the cell height (ascent + descent), and whether the
// face is a TrueType outline font.
struct FaceMetrics {
  std::int32_t avgWidth = 0;
  std::int32_t cellHeight = 0;
  bool trueType = false;
};

// Metrics of the face a logical font resolves to (its weight and slant
// taken into account); no result when no face can be found at all.
std::optional<FaceMetrics> QueryFaceMetrics(const LogFont &logFont);

} // namespace platform::gdi
