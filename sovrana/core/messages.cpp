/*
 * Supplies the main window's confirmation questions in Turkish or English and builds its two
 * caption forms. The questions are views of string literals, so they stay valid for the whole run.
 */
#include "sovrana/core/messages.h"

namespace sovrana {

std::string_view ConfirmationText(Confirmation which, bool turkish) {
  switch (which) {
  case Confirmation::NewLayout:
    return turkish ? "Bütün harita silinecek! Devam?" : "Entire layout will be cleared! Continue?";
  case Confirmation::ClearUserShapes:
    return turkish ? "Kullanıcı tarafından eklenen çizimler silinecek! Devam?"
                   : "User added shapes to be deleted! Continue?";
  case Confirmation::ClearFixTracks:
    return turkish ? "Fixed/Float/DGPS verisi ile çizilmiş güzergahlar silinecek. Devam?"
                   : "Fixed/Float/DGPS tracking points to be cleared. Continue?";
  case Confirmation::ClearUnfixTracks:
    return turkish ? "Düzeltme almamış hatlar silinecek. Devam?"
                   : "Autonomous tracking points to be cleared. Continue?";
  }
  // Reached only by a value outside the four enumerators; the switch has no default, which lets
  // compilers warn when a new enumerator lacks its text.
  return {};
}

std::string ProjectCaption(std::string_view file) {
  return "Sovrana - " + std::string(file);
}

std::string SaveAsCaption(std::string_view file) {
  return "Sovrana  <" + std::string(file) + ">";
}

} // namespace sovrana
