// Fonts of the drawing surface.
//
// A Font is a realised logical font: cheap to copy, shared between the
// contexts it is selected into, and resolved through the system's font
// database (a face that is not installed resolves to its configured
// substitute, "Arial" to Liberation Sans). Looking a name up among the
// substitutes costs a sort of every installed face; a reader of a user's
// file bounds how many it looks up with a FaceLookUpBudget.
#pragma once

#include "platform/gdi/types.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace platform::gdi {

// The realisation, and Create, GetLogFont, QueryFaceMetrics and
// QueryTextMetrics, belong to the font engine of gdi/qt (Qt's font
// database); a program that makes fonts links it.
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

  // What is kept of a font's measures is kept under its watch: it names the
  // font while the font lives, and never a font made after it.
  std::weak_ptr<const FontData> Watch() const { return data_; }
  bool IsWatched(const std::weak_ptr<const FontData> &watch) const {
    return !watch.owner_before(data_) && !data_.owner_before(watch);
  }

private:
  std::shared_ptr<const FontData> data_;
};

// While one lives on a thread, fonts made there look up at most `names` new
// face names that are not installed among the substitutes (a name looked up
// before, in any style, is looked up again); every further new one resolves
// to the default face (what a name that no substitution knows resolves to)
// for as long as the process lives, so that its texts are drawn in the face
// they were measured in. For the readers of a user's file: a hostile file
// may name a face of its own for each of its texts, at some 150
// microseconds a look-up. Budgets nest; the innermost counts.
class FaceLookUpBudget {
public:
  explicit FaceLookUpBudget(std::size_t names = 256);
  ~FaceLookUpBudget();
  FaceLookUpBudget(const FaceLookUpBudget &) = delete;
  FaceLookUpBudget &operator=(const FaceLookUpBudget &) = delete;

private:
  friend struct FaceLookUps;
  FaceLookUpBudget *outer_;
  std::size_t left_;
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

// The metrics a font of a logical font has (Create's font selected into a
// context answers them), without making the font; none where Create makes
// none.
std::optional<TextMetrics> QueryTextMetrics(const LogFont &logFont);

} // namespace platform::gdi
