/*
 * Holds the table of looks and answers lookups in it. The list of names is derived from that table
 * at compile time, so the two cannot differ in content or order. A name from the list goes through
 * StyleForTheme first and the result then goes to FindThemeLook, which does not know the default
 * name itself. The tables are constant and live as long as the program, so the returned span and
 * pointers stay valid.
 */
#include "sovrana/core/themes.h"

#include <array>

namespace sovrana {

namespace {

// The plain look must stay first, because FindThemeLook returns index 0 for the plain style and
// searches from index 1. The size is written out here and again for kThemes: too small a number
// does not compile, while too large a one leaves entries with empty names at the end. Colours
// follow the field order of ThemePalette, so Carbon has window 0x202020, window text 0xDCDCDC,
// base 0x161616, text 0xEDEDED, button 0x2E2E2E and highlight 0x4A8FD9.
constexpr std::array<ThemeLook, 28> kLooks{{
    {"Sovrana - Default", "", std::nullopt},
    {"Amakrits", "Fusion",
     ThemePalette{0x2B2B2B, 0xE6E6E6, 0x1E1E1E, 0xF0F0F0, 0x3A3A3A, 0xE0A030}},
    {"Amethyst Kamri", "Fusion",
     ThemePalette{0xE9E2F0, 0x2A1F3A, 0xFFFFFF, 0x1A1226, 0xD8CCE6, 0x8E5FB5}},
    {"Aqua Graphite", "Fusion",
     ThemePalette{0x3C4146, 0xE8EEF2, 0x2C3034, 0xF2F6F8, 0x4A5056, 0x2FA4C8}},
    {"Aqua Light Slate", "Fusion",
     ThemePalette{0xDDE5EA, 0x1C2A33, 0xFFFFFF, 0x13202A, 0xC9D6DE, 0x2F9BC0}},
    {"Auric", "Fusion", ThemePalette{0x2E2A24, 0xF0E6D2, 0x221F1A, 0xF6EEDC, 0x3C362E, 0xC9A13B}},
    {"Carbon", "Fusion", ThemePalette{0x202020, 0xDCDCDC, 0x161616, 0xEDEDED, 0x2E2E2E, 0x4A8FD9}},
    {"Charcoal Dark Slate", "Fusion",
     ThemePalette{0x33383D, 0xE1E6EA, 0x272B2F, 0xF0F3F5, 0x41474D, 0x5C88B0}},
    {"Cobalt XEMedia", "Fusion",
     ThemePalette{0x1F2F4A, 0xE4ECF7, 0x16233A, 0xF2F6FC, 0x2B3E5E, 0x3D7BD8}},
    {"Cyan Dusk", "Fusion",
     ThemePalette{0x263238, 0xDDEFF2, 0x1C252A, 0xEDF8FA, 0x33434A, 0x26B5C9}},
    {"Cyan Night", "Fusion",
     ThemePalette{0x151D22, 0xCFE8EC, 0x0E1418, 0xE3F4F7, 0x22303A, 0x1FA9BD}},
    {"Emerald Light Slate", "Fusion",
     ThemePalette{0xDDE7E1, 0x1B2E24, 0xFFFFFF, 0x12211A, 0xC8D9CF, 0x2E9E63}},
    {"Golden Graphite", "Fusion",
     ThemePalette{0x3A3835, 0xEFE7D6, 0x2B2926, 0xF7F0E1, 0x48453F, 0xD1A23A}},
    {"Iceberg Classico", "Fusion",
     ThemePalette{0xE8F0F6, 0x15273A, 0xFFFFFF, 0x0F1E2E, 0xD3E2EE, 0x4A90C8}},
    {"Lavender Classico", "Fusion",
     ThemePalette{0xECE8F4, 0x2A2440, 0xFFFFFF, 0x1E1830, 0xDAD3EA, 0x7E6BB8}},
    {"Light", "Fusion", ThemePalette{0xF5F5F5, 0x1E1E1E, 0xFFFFFF, 0x000000, 0xE6E6E6, 0x3478C6}},
    {"Luna", "Fusion", ThemePalette{0xECE9D8, 0x000000, 0xFFFFFF, 0x000000, 0xDCE6F4, 0x316AC5}},
    {"Metropolis UI Black", "Fusion",
     ThemePalette{0x111111, 0xF0F0F0, 0x000000, 0xFFFFFF, 0x252525, 0x1BA1E2}},
    {"Metropolis UI Blue", "Fusion",
     ThemePalette{0x1E3C6E, 0xF0F4FA, 0x163058, 0xFFFFFF, 0x2A4C86, 0x42A5F5}},
    {"Metropolis UI Dark", "Fusion",
     ThemePalette{0x2D2D30, 0xF1F1F1, 0x1E1E1E, 0xFFFFFF, 0x3E3E42, 0x007ACC}},
    {"Metropolis UI Green", "Fusion",
     ThemePalette{0x1E4D2B, 0xEFF7F1, 0x163A20, 0xFFFFFF, 0x2A6339, 0x4CAF50}},
    {"Obsidian", "Fusion",
     ThemePalette{0x1B1D20, 0xD8DADD, 0x121315, 0xECEDEF, 0x2A2D31, 0x6C7A89}},
    {"Ruby Graphite", "Fusion",
     ThemePalette{0x38302F, 0xF2E4E2, 0x2A2423, 0xF8ECEA, 0x473C3B, 0xC0392B}},
    {"Sapphire Kamri", "Fusion",
     ThemePalette{0xE0E7F3, 0x14213D, 0xFFFFFF, 0x0C162C, 0xCBD7EC, 0x2F5FB3}},
    {"Silver", "Fusion", ThemePalette{0xE4E4E4, 0x202020, 0xFFFFFF, 0x000000, 0xD2D2D2, 0x7A8A9A}},
    {"Slate Classico", "Fusion",
     ThemePalette{0xD5DADF, 0x1F262D, 0xF4F6F8, 0x12181E, 0xC2C9D0, 0x5A7187}},
    {"Smokey Quartz Kamri", "Fusion",
     ThemePalette{0xE6E1DC, 0x2E2823, 0xFBF9F7, 0x1E1915, 0xD6CEC6, 0x8C7A6B}},
    {"Turquoise Gray", "Fusion",
     ThemePalette{0x454B4E, 0xE6F2F1, 0x363B3D, 0xF2FAF9, 0x545B5E, 0x1ABC9C}},
}};

// The lambda runs during compilation, so a table longer than this array is a compile error, not a
// write past its end.
constexpr std::array<std::string_view, 28> kThemes = [] {
  std::array<std::string_view, 28> names{};
  for (std::size_t i = 0; i < kLooks.size(); ++i)
    names[i] = kLooks[i].name;
  return names;
}();

} // namespace

// The span refers to the constant array; nothing is copied or allocated.
std::span<const std::string_view> ThemeNames() {
  return kThemes;
}

const ThemeLook *FindThemeLook(std::string_view styleName) {
  // The first entry is the plain look, asked for by its style's name.
  if (styleName == kPlainStyleName) return &kLooks[0];
  // Skipping the first entry means that "Sovrana - Default" gives null here; a caller holding a
  // name from the list has to pass it through StyleForTheme first.
  for (std::size_t i = 1; i < kLooks.size(); ++i)
    if (kLooks[i].name == styleName) return &kLooks[i];
  return nullptr;
}

// Any other text comes back as the same view, unknown names included, so the result may live no
// longer than the caller's string. Whether a look exists for it is settled only by FindThemeLook.
std::string_view StyleForTheme(std::string_view themeName) {
  return themeName == kDefaultThemeName ? kPlainStyleName : themeName;
}

} // namespace sovrana
