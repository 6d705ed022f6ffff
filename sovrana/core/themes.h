// The visual styles the theme window offers, and the style each name asks
// the style manager for.
#pragma once

#include <span>
#include <string_view>

namespace sovrana {

// The program's own name for the plain style.
inline constexpr std::string_view kDefaultThemeName = "Sovrana - Default";
// The plain style it stands for.
inline constexpr std::string_view kPlainStyleName = "Windows";

inline constexpr const char *kApplicationSection = "APPLICATION";
inline constexpr const char *kThemeStyleKey = "ThemeStyle";

// The 28 names of the style list, in list order, the default first.
std::span<const std::string_view> ThemeNames();

// The style to apply for a name of the list (or typed into it): the plain
// style for the default name (exact, case-sensitive), otherwise the name.
std::string_view StyleForTheme(std::string_view themeName);

} // namespace sovrana
