// The navigation settings: the keys of section "NAVIGATION_SETTINGS" with
// their defaults, the update-rate rule that sets the track interval, the
// texts that refill an emptied field, and the typed reading of the fields
// for the parts of the program that use them.
#pragma once

#include "sovrana/core/colours.h"
#include "sovrana/core/field_error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sovrana {

inline constexpr const char *kNavigationSection = "NAVIGATION_SETTINGS";

enum class NavigationValue { Text, Colour, Boolean };

struct NavigationKey {
  std::string_view key;      // the key in the settings file
  std::string_view control;  // the window's control
  NavigationValue kind;      // a text is stored as typed, a colour as its decimal number
  std::string_view fallback; // the value when the key is missing (colours and booleans as numbers)
};

// The eleven keys, in the order they are read and written.
std::span<const NavigationKey> NavigationKeys();

// The platform's colour numbers of the window's design values.
inline constexpr Colour kNavy = 0x800000;
inline constexpr Colour kDesignRed = 0x0000FF;
inline constexpr Colour kDesignGreen = 0x008000;

// The track interval a new update rate gives: 10000 / rate in whole numbers,
// so that a mark is laid about every ten seconds; nothing for a rate of 0 or
// below (the map timer stops and the interval stays).
std::optional<std::int64_t> TrackIntervalForUpdateRate(std::int64_t rateMilliseconds);

// The text put back into a field the operator emptied ("eUpdateRate" 1000,
// "TrackInterval" 0, "TrackWidth" 2, "VesselWidth" 2, "edDepthAlert1" 0);
// nothing for another control.
std::optional<std::string_view> RefillText(std::string_view control);

// The fields as their users read them, each error naming the field:
// a pen width is a whole number 0 .. 15; the update rate and track interval
// whole numbers of 0 or more. (The alarm depth is read by the rule of the
// numbers soundings depend on, sounding_settings.h.)
FieldResult<int> PenWidthField(std::string_view text, std::string_view control,
                               std::string_view label);

// A display setting as the map draws with it, whatever the field holds (a
// stored value the window never checked): a pen width outside 0 .. 15 is
// drawn at the nearest width the control takes, a track interval below 0 as
// 0, and a text that is no whole number as the field's refill text. `note`
// then names the field and the value used, for the operator to be told once.
struct DisplaySetting {
  std::int64_t value = 0;
  std::optional<FieldError> note;
};
DisplaySetting PenWidthForDrawing(std::string_view text, std::string_view control,
                                  std::string_view label);
DisplaySetting TrackIntervalForDrawing(std::string_view text, std::string_view label);
FieldResult<std::int64_t> CountField(std::string_view text, std::string_view control,
                                     std::string_view label);

// What a field that takes digits alone (the update rate, the track
// interval) says of a character it refused: a whole number, no comma or
// point.
FieldError WholeNumberTypingRefused(std::string_view control, std::string_view label);

} // namespace sovrana
