/*
 * Turns one section of the settings into a window rectangle and back. A load gathers the window's
 * four keys in one reading, converts them to integers and clamps the corner alone to the screen. A
 * save writes all four values as given, so a corner off the screen stays in the file and is
 * corrected at each load. Nothing is kept between calls.
 */
#include "sovrana/core/placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace sovrana {

namespace {
// Takes the number as 64 bits so that its range can be tested before the cast: with a 32-bit int,
// 3000000000 lies above 2147483647 and gives `fallback` instead of a wrapped coordinate.
int readInt(const platform::profile::ProfileReading &settings, std::string_view section,
            std::string_view key, int fallback) {
  const std::int64_t value = settings.readInteger(section, key, fallback);
  // A value beyond a pixel coordinate is no position.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return fallback;
  return static_cast<int>(value);
}
} // namespace

std::array<platform::profile::ProfileKey, 4> PlacementKeys(std::string_view windowName) {
  return {
      {{windowName, "Left"}, {windowName, "Top"}, {windowName, "Width"}, {windowName, "Height"}}};
}

bool HasSavedPlacement(const platform::profile::ProfileReading &settings,
                       std::string_view windowName) {
  return settings.hasKey(windowName, "Left") || settings.hasKey(windowName, "Top");
}

// On a screen 1920 pixels wide a left of 1919 stays, while 1920 and -5 both become 0. Width and
// height pass through, so the frame may still reach past the right or bottom edge.
FormPlacement ClampPlacement(FormPlacement p, int screenWidth, int screenHeight) {
  if (p.left < 0) p.left = 0;
  if (p.top < 0) p.top = 0;
  if (p.left >= screenWidth) p.left = 0;
  if (p.top >= screenHeight) p.top = 0;
  return p;
}

FormPlacement StoredFormPlacement(const platform::profile::ProfileReading &settings,
                                  std::string_view windowName, const FormPlacement &current,
                                  bool restoreSize) {
  FormPlacement p = current;
  p.left = readInt(settings, windowName, "Left", 0);
  p.top = readInt(settings, windowName, "Top", 0);
  if (restoreSize) {
    p.width = readInt(settings, windowName, "Width", current.width);
    p.height = readInt(settings, windowName, "Height", current.height);
  }
  return p;
}

FormPlacement LoadFormPlacement(const platform::profile::ProfileReading &settings,
                                std::string_view windowName, const FormPlacement &current,
                                bool restoreSize, int screenWidth, int screenHeight) {
  return ClampPlacement(StoredFormPlacement(settings, windowName, current, restoreSize),
                        screenWidth, screenHeight);
}

FormPlacement LoadFormPlacement(const platform::profile::ProfileFile &settings,
                                std::string_view windowName, const FormPlacement &current,
                                bool restoreSize, int screenWidth, int screenHeight) {
  // The temporary reading lives until the inner call has returned, so both steps there work on the
  // same four values.
  return LoadFormPlacement(platform::profile::ProfileReading(settings, PlacementKeys(windowName)),
                           windowName, current, restoreSize, screenWidth, screenHeight);
}

bool SaveFormPlacement(platform::profile::ProfileFile &settings, std::string_view windowName,
                       const FormPlacement &p) {
  // Named strings keep the four texts alive until `writeStrings` returns, even if the entries of
  // `writes` only refer to them.
  const std::string left = std::to_string(p.left), top = std::to_string(p.top),
                    width = std::to_string(p.width), height = std::to_string(p.height);
  const platform::profile::ProfileWrite writes[] = {{windowName, "Left", left},
                                                    {windowName, "Top", top},
                                                    {windowName, "Width", width},
                                                    {windowName, "Height", height}};
  return settings.writeStrings(writes);
}

} // namespace sovrana
