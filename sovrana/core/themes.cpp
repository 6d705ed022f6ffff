#include "sovrana/core/themes.h"

#include <array>

namespace sovrana {

namespace {

constexpr std::array<std::string_view, 28> kThemes{
    "Sovrana - Default",
    "Amakrits",
    "Amethyst Kamri",
    "Aqua Graphite",
    "Aqua Light Slate",
    "Auric",
    "Carbon",
    "Charcoal Dark Slate",
    "Cobalt XEMedia",
    "Cyan Dusk",
    "Cyan Night",
    "Emerald Light Slate",
    "Golden Graphite",
    "Iceberg Classico",
    "Lavender Classico",
    "Light",
    "Luna",
    "Metropolis UI Black",
    "Metropolis UI Blue",
    "Metropolis UI Dark",
    "Metropolis UI Green",
    "Obsidian",
    "Ruby Graphite",
    "Sapphire Kamri",
    "Silver",
    "Slate Classico",
    "Smokey Quartz Kamri",
    "Turquoise Gray",
};

} // namespace

std::span<const std::string_view> ThemeNames() {
  return kThemes;
}

std::string_view StyleForTheme(std::string_view themeName) {
  return themeName == kDefaultThemeName ? kPlainStyleName : themeName;
}

} // namespace sovrana
