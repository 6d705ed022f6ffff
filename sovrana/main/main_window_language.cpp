/*
 * Switches the user interface between its Turkish and English texts. A switch fills the main
 * window first, then the other windows, then Qt's own texts, and after that updates the shared
 * language flag and the settings file. Names that found no control are gathered along the way in
 * one list, which starts empty on each switch. At start-up the stored values are read back and the
 * matching menu item is triggered, so a replayed choice takes the path of a menu click and is
 * stored again.
 */
#include "sovrana/main/main_window_language.h"

#include "sovrana/core/language_table.h"
#include "sovrana/main/main_window.h"
#include "sovrana/main/project_files.h"
#include "sovrana/windows/about_window.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/theme_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "platform/profile/profile_file.h"

#include <QAction>
#include <QLabel>

#include <utility>

namespace sovrana {

namespace {

// Holds the enabled state of the label lLanguage, which doubles as the mark that a language has
// been chosen.
constexpr const char *kChosenKey = "lLanguage";
constexpr const char *kTurkishKey = "TR";

// Puts a column onto one window and notes the targets it lacks.
void Apply(QWidget *window, const char *name, bool turkish, QStringList &missing) {
  if (!window) return;
  for (const QString &control : ApplyLanguageColumn(*window, name, turkish))
    missing << QString::fromLatin1(name) + '.' + control;
}

} // namespace

MainWindowLanguage::MainWindowLanguage(TFNav &nav, std::filesystem::path settingsPath)
    : nav_(nav), settingsPath_(std::move(settingsPath)) {}

void MainWindowLanguage::applyMainWindow(bool turkish) {
  // The caption names the project open; the column's caption (the
  // program's name, alike in both languages) would drop it.
  const QString caption = nav_.windowTitle();
  // Collected apart from missing_, because the dialog names have to be struck out before the rest
  // is reported.
  QStringList lacking = ApplyLanguageColumn(nav_, "FNav", turkish);
  if (CaptionNamesAProject(caption)) nav_.setWindowTitle(caption);
  // The file dialogs are opened from options the window keeps, not from
  // objects of its own.
  const std::pair<const char *, QString *> dialogs[] = {{"OpenDialog1", &nav_.OpenDialog1Title},
                                                        {"SaveDialog1", &nav_.SaveDialog1Title}};
  for (const auto &[name, title] : dialogs) {
    const LanguageRow *row = FindLanguageRow("FNav", name, TextProperty::Title);
    if (!row) continue;
    // A row without a text in this column leaves the title as it was, yet its name still leaves
    // the list below: the row has its target.
    if (const auto text = LanguageText(*row, turkish)) *title = ToQString(*text);
    lacking.removeAll(QString::fromLatin1(name));
  }
  for (const QString &control : std::as_const(lacking))
    missing_ << QStringLiteral("FNav.") + control;
}

void MainWindowLanguage::choose(bool turkish) {
  missing_.clear();
  applyMainWindow(turkish);
  const SovranaWindows &w = nav_.windows;
  Apply(w.FGPS, "FGPS", turkish, missing_);
  Apply(w.Offsets, "Offsets", turkish, missing_);
  Apply(w.fSVP, "fSVP", turkish, missing_);
  Apply(w.Navset, "Navset", turkish, missing_);
  Apply(w.FShape, "FShape", turkish, missing_);
  Apply(w.fRunline1, "fRunline1", turkish, missing_);
  Apply(w.fRealtime, "fRealtime", turkish, missing_);
  Apply(w.fTheme, "fTheme", turkish, missing_);
  Apply(w.formAbout, "formAbout", turkish, missing_);

  // Without Qt's Turkish translation installed its texts stay English.
  qtTexts_.use(turkish ? QStringLiteral("tr") : QString());
  nav_.state.LanguageTurkish = turkish;
  // Enabled before the write below, which takes the stored value from the label's state.
  nav_.lLanguage->setEnabled(true);

  platform::profile::ProfileFile settings(settingsPath_);
  settings.writeInteger(kLanguageSection, kChosenKey, nav_.lLanguage->isEnabled() ? 1 : 0);
  settings.writeInteger(kLanguageSection, kTurkishKey, turkish ? 1 : 0);
}

void MainWindowLanguage::ReplayStoredChoice() {
  const platform::profile::ProfileFile settings(settingsPath_);
  nav_.lLanguage->setEnabled(settings.readInteger(kLanguageSection, kChosenKey, 0) != 0);
  // An absent TR counts as 1, so TR=0 with lLanguage=1 gives English, and TR=0 with lLanguage=0 is
  // the pair that keeps the design texts.
  nav_.state.LanguageTurkish = settings.readInteger(kLanguageSection, kTurkishKey, 1) != 0;
  switch (StartUpLanguage(nav_.state.LanguageTurkish, nav_.lLanguage->isEnabled())) {
  case StartLanguage::Turkish:
    nav_.DilTurke1->trigger();
    break;
  case StartLanguage::English:
    nav_.Dilngilizce1->trigger();
    break;
  case StartLanguage::DesignTexts:
    break;
  }
}

} // namespace sovrana
