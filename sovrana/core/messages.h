// Run-time texts of the main window's commands in both languages, and its
// caption.
#pragma once

#include <string>
#include <string_view>

namespace sovrana {

enum class Confirmation {
  NewLayout,        // "New": the whole map is cleared
  ClearUserShapes,  // "Clear User Shapes"
  ClearFixTracks,   // "Delete Fix Tracks"
  ClearUnfixTracks, // "Delete Unfix Tracks"
};

// The question of a Yes/No warning box.
std::string_view ConfirmationText(Confirmation which, bool turkish);

// The main window's caption after a project was loaded or saved
// ("Sovrana - <file>") and after "Save As..." ("Sovrana  <<file>>").
std::string ProjectCaption(std::string_view file);
std::string SaveAsCaption(std::string_view file);

// The file dialogs' filters.
inline constexpr std::string_view kProjectFilter = "Sovrana [*.sov]|*.sov|All Files [*.*]|*.*";
inline constexpr std::string_view kDxfFilter = "AutoCAD R12 DXF [*.dxf]|*.dxf|All Files [*.*]|*.*";

} // namespace sovrana
