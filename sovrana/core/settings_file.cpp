/*
 * Pads setting keys with trailing blanks to a fixed column and words the notice that tells the
 * operator which path holds the settings.
 */
#include "sovrana/core/settings_file.h"

namespace sovrana {

std::string PaddedKey(std::string_view key, std::size_t width) {
  std::string padded(key);
  // Sizes are unsigned, so without this test a key longer than width would ask for a huge number
  // of blanks.
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string PortSettingsKey(std::string_view key) {
  return PaddedKey(key, 15);
}

std::string OffsetsSettingsKey(std::string_view key) {
  return PaddedKey(key, 13);
}

std::string SettingsElsewhereText(std::string_view path, bool turkish) {
  return (turkish ? "Program klasörüne ayar dosyası yazılamıyor; ayarlar şurada tutuluyor: "
                  : "The program's folder cannot take the settings file, so the settings are "
                    "kept in ") +
         std::string(path) + ".";
}

} // namespace sovrana
