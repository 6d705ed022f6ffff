// The Turkish and English texts of the ten windows that switch language:
// one row per target (window, control, property), applied whole by the two
// language commands. Texts are UTF-8, given exactly as stored, trailing
// blanks included; a doubled ampersand shows one ampersand.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace sovrana {

enum class TextProperty {
  Caption,      // the caption of the window (the row's control is the window's name),
                // label, group box, check box, radio button, button, tab sheet or menu item
  LabelCaption, // the caption of a labelled edit's label
  Text,         // the whole text of a memo
  Title,        // the title of a file dialog
  Filter,       // the filter of a file dialog
};

// How a row's texts were settled.
enum class Wording {
  Stated,     // both texts as the design gives them for this control
  DesignText, // English: the control's design text; Turkish: our translation
  Assumed,    // no text is given for this control: both are ours, from its role
};

struct LanguageRow {
  std::string_view window;  // "FNav", "FGPS", "Offsets", "fSVP", "Navset", "FShape",
                            // "fRunline1", "fRealtime", "fTheme", "formAbout"
  std::string_view control; // the control's name, or the window's for its caption
  TextProperty property;
  std::string_view english;
  std::optional<std::string_view> turkish; // nothing: the Turkish column leaves it as it is
  Wording wording;
};

// The 231 rows, window by window in the order of the table.
std::span<const LanguageRow> LanguageTable();

// The row's text for the chosen column; nothing when that column does not
// set it.
std::optional<std::string_view> LanguageText(const LanguageRow &row, bool turkish);

// The row of a target, or nothing.
const LanguageRow *FindLanguageRow(std::string_view window, std::string_view control,
                                   TextProperty property = TextProperty::Caption);

// Section "LANGUAGE" of the settings file.
inline constexpr const char *kLanguageSection = "LANGUAGE";

// The start-up rule: Turkish when "TR" is set (default true); otherwise
// English when "lLanguage" is set (a language was chosen before); otherwise
// no column, every window keeping its design texts.
enum class StartLanguage { Turkish, English, DesignTexts };
StartLanguage StartUpLanguage(bool storedTurkish, bool languageChosenBefore);

} // namespace sovrana
