// The visual styles the theme window offers, and the style each name asks
// the style manager for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sovrana {

// The program's own name for the plain style.
inline constexpr std::string_view kDefaultThemeName = "Sovrana - Default";
// The plain style it stands for.
inline constexpr std::string_view kPlainStyleName = "Windows";

inline constexpr const char *kApplicationSection = "APPLICATION";
inline constexpr const char *kThemeStyleKey = "ThemeStyle";

// The colours of a look, 0xRRGGBB: window background and text, entry
// fields' background and text, buttons, and the selection.
struct ThemePalette {
  std::uint32_t window, windowText, base, text, button, highlight;
};

// What a name of the list stands for on this platform: a widget style of
// the toolkit and the palette drawn with it; the plain look has neither
// (empty style, no palette): it is the style and palette the program
// started with, the look it shows when no style is applied at start.
struct ThemeLook {
  std::string_view name;
  std::string_view widgetStyle;
  std::optional<ThemePalette> palette;
};

// The 28 names of the style list, in list order, the default first.
std::span<const std::string_view> ThemeNames();

// The style to apply for a name of the list (or typed into it): the plain
// style for the default name (exact, case-sensitive), otherwise the name.
std::string_view StyleForTheme(std::string_view themeName);

// The look of a style name as StyleForTheme gives it (exact, case-sensitive):
// the plain style "Windows" or one of the 27 other names of the list; null
// for any other text, which no style stands for.
const ThemeLook *FindThemeLook(std::string_view styleName);

} // namespace sovrana
