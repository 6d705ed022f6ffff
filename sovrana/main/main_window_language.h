// Sovrana's two languages: the main window's commands "Türkçe" and
// "English" put one column of the text table onto the main window (menus,
// tool bars, bottom panel, the file dialogs' titles) and onto the nine other
// windows that switch (`FGPS`, `Offsets`, `fSVP`, `Navset`, `FShape`,
// `fRunline1`, `fRealtime`, `fTheme`, `formAbout`), put Qt's own texts (the
// buttons of message boxes, the file and colour dialogs) into the same
// language, set the process-wide flag `LanguageTurkish` and keep the choice
// in the settings file; the main window's show step replays the stored
// choice (Turkish on a first start).
//
// Applying a column overwrites what the program wrote into those controls
// at run time (the main window's caption with the project's name, the
// device monitors, the real-time panel's depth, distance and bearing).
// A settings write that fails is swallowed, as every settings write of the
// program's commands: the texts and the flag have been switched already.
// Main thread only.
#pragma once

#include "platform/qt/qt_translations.h"

#include <QStringList>

#include <filesystem>

namespace sovrana {

class TFNav;

class MainWindowLanguage {
public:
  // `nav.windows` names the other windows (null ones are skipped).
  MainWindowLanguage(TFNav &nav, std::filesystem::path settingsPath);

  // Handlers of the menu items `DilTurke1` and `Dilngilizce1` (which check
  // and uncheck themselves on every choice).
  void DilTurke1Click() { choose(true); }
  void Dilngilizce1Click() { choose(false); }

  // The start-up rule: "lLanguage" and "TR" of section "LANGUAGE" are read
  // (defaults false and true); Turkish when "TR" is set, otherwise English
  // when a language was chosen before, otherwise every window keeps its
  // design texts. The choice goes through the menu item, as the operator's.
  void ReplayStoredChoice();

  // The targets of the table that the last switch did not find, as
  // "window.control"; empty when every row reached its control.
  const QStringList &missingTargets() const { return missing_; }

private:
  void choose(bool turkish);
  void applyMainWindow(bool turkish);

  TFNav &nav_;
  std::filesystem::path settingsPath_;
  platform::qt::QtTranslations qtTexts_;
  QStringList missing_;
};

} // namespace sovrana
