/*
 * Carries out the File commands by driving the map control and keeping the layer numbers in
 * MainState up to date with it. New, Open and Import go through OpenStandardLayers after changing
 * the map, so that later drawing uses the numbers the control has just returned. Save names the
 * project from the clock, records it as the last one only once the map control reports success,
 * and then copies the sound-velocity stages as a separate step. The commands that ask for a file
 * leave the map alone when the dialog is cancelled, although Import reopens the layers even then.
 */
#include "sovrana/main/project_files.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/sound_velocity_profile.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/sound_velocity_window.h"

#include "platform/profile/profile_file.h"

#include <QCheckBox>
#include <QWidget>

#include <array>
#include <utility>

namespace sovrana {

namespace {

using Layer = short MainState::*;

// Ties a layer's name to the MainState member that receives its number, so one loop can open a
// layer and store the result. A further standard layer needs a constant and a place in the order
// lists below, or OpenStandardLayers leaves its number unset.
struct LayerName {
  const char *name;
  Layer variable;
};

constexpr LayerName kGrid{"Marvesta Grid", &MainState::GridLayer};
constexpr LayerName kVessel{"Marvesta Vessel", &MainState::VesselLayer};
constexpr LayerName kFix{"track_fix", &MainState::TrackFixLayer};
constexpr LayerName kNoFix{"track_nofix", &MainState::TrackNoFixLayer};
constexpr LayerName kFloat{"track_float", &MainState::TrackFloatLayer};
constexpr LayerName kTemp{"marvesta_tempshape", &MainState::TempShapeLayer};
constexpr LayerName kUser{"marvesta_usershape", &MainState::UserShapeLayer};
constexpr LayerName kEvent{"event_number", &MainState::EventNumberLayer};

constexpr std::array<LayerName, 8> kFullOrder{kGrid,  kVessel, kFix,  kNoFix,
                                              kFloat, kTemp,   kUser, kEvent};
// Seven entries against eight: kVessel is missing, so after New the VesselLayer member still holds
// the number it had before. The other layers keep their relative order.
constexpr std::array<LayerName, 7> kNewMapOrder{kGrid, kFix, kNoFix, kFloat, kTemp, kUser, kEvent};

constexpr short kAllActions = 15; // show, find, move, size

QString FromPath(const std::filesystem::path &path) {
  return QString::fromStdString(path.string());
}

} // namespace

void OpenStandardLayers(PlotraMap &map, MainState &state, StandardLayerOrder order) {
  // Generic because the two lists differ in length and are therefore different array types. Each
  // pass overwrites the member with the number LayerOpen returns, so numbers copied elsewhere
  // earlier are not updated.
  const auto open = [&](const auto &layers) {
    for (const LayerName &layer : layers)
      state.*layer.variable = map.LayerOpen(QString::fromUtf8(layer.name));
  };
  if (order == StandardLayerOrder::NewMap) {
    open(kNewMapOrder);
  } else {
    // ShowStep, OpenProject and ImportDxf all share this order; only NewMap differs.
    open(kFullOrder);
  }
  // Has to follow the opening, since UserShapeLayer holds the new number only after the loop has
  // stored it.
  map.SetLayerAction(state.UserShapeLayer, kAllActions);
}

QString SavedCaption(const QString &path) {
  return QStringLiteral("Sovrana - ") + path;
}

QString SavedAsCaption(const QString &path) {
  return QStringLiteral("Sovrana  <") + path + QStringLiteral(">");
}

// Both captions built with an empty path are ruled out first, because each would otherwise pass
// its own prefix test. The second prefix is spelled out since SavedAsCaption of an empty path ends
// in ">" and could not match a caption with a path. Only the start is compared, so the two spaces
// before "<" matter and a missing ">" goes unnoticed.
bool CaptionNamesAProject(const QString &caption) {
  return caption != SavedCaption(QString()) && caption != SavedAsCaption(QString()) &&
         (caption.startsWith(SavedCaption(QString())) ||
          caption.startsWith(QStringLiteral("Sovrana  <")));
}

void ProjectFiles::New() {
  const bool turkish = p_.environment.turkish();
  const auto answer = p_.environment.messages.show(
      &p_.window, kSovranaTitle,
      turkish ? QStringLiteral("Bütün harita silinecek! Devam?")
              : QStringLiteral("Entire layout will be cleared! Continue?"),
      platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::YesNo);
  // Any answer but Yes, closing the box included, leaves both the map and the stored layer numbers
  // as they were.
  if (answer != platform::qt::MessageResult::Yes) return;
  p_.map.CadClearShapes(-1);
  OpenStandardLayers(p_.map, p_.state, StandardLayerOrder::NewMap);
}

void ProjectFiles::Open() {
  platform::qt::FileDialogOptions options;
  // The title is asked for at each command, so a change of language shows at once; without a
  // callback the title is empty.
  options.title = p_.openTitle ? p_.openTitle() : QString();
  options.filter = kProjectFilter;
  options.defaultExtension = QStringLiteral("sov");
  const std::optional<QString> chosen = p_.files.openFile(&p_.window, options);
  if (!chosen) return;
  p_.map.CadLoad(*chosen, -1, -1, 2);
  // Runs after the load, so the stored numbers belong to the map that has just been read.
  OpenStandardLayers(p_.map, p_.state, StandardLayerOrder::OpenProject);
}

std::filesystem::path ProjectFiles::Save() {
  std::filesystem::path written;
  try {
    // The clock is read once, so the date and the time in the name come from the same moment even
    // around midnight.
    const gnss::TDateTimeParts now = p_.environment.now();
    const std::filesystem::path name =
        ProjectFile(p_.environment.folders, DateText(now), TimeText(now));
    // The automatic grid is the map loop's; it is not part of projects.
    p_.map.CadClearShapes(p_.state.GridLayer);
    // The day's folders are made on demand: a project is never dropped for
    // want of its folder.
    const FolderResult folders = CreateDataFolders(p_.environment.folders);
    // A folder that could not be made is shown but does not end the save: the write is still
    // tried, and its own result decides what is returned.
    if (!folders.ok) {
      p_.environment.messages.show(
          &p_.window, kSovranaTitle, QString::fromStdString(folders.message),
          platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    }
    if (p_.map.CadSave(FromPath(name), -1)) {
      // Set before the settings are written, so if that step throws, the caller still gets the
      // path of the project that was saved.
      written = name;
      platform::profile::ProfileFile settings(p_.environment.settingsPath);
      settings.writeString("FILE", kLastFileSavedKey, name.string());
      p_.window.setWindowTitle(SavedCaption(FromPath(name)));
    } else {
      // Only a file that exists is recorded as the last project, so the next
      // start does not look for one that was never written.
      const QString path = FromPath(name);
      p_.environment.messages.show(
          &p_.window, kSovranaTitle,
          p_.environment.turkish() ? QStringLiteral("Proje kaydedilemedi: ") + path
                                   : QStringLiteral("The project could not be saved: ") + path,
          platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
    }
  } catch (const std::exception &) {
    // The save ends silently, as the command reports nothing of its own.
  }
  // Has its own try block, so the profile copies are attempted even when the project save failed,
  // and a failure here does not change the returned path.
  try {
    saveProfileStages();
  } catch (const std::exception &) {
  }
  return written;
}

void ProjectFiles::saveProfileStages() {
  TfSVP *svp = p_.profileWindow ? p_.profileWindow() : nullptr;
  // Nothing is copied when the sound-velocity window does not exist or its use box is unchecked.
  if (svp == nullptr || !svp->cUseSVP->isChecked()) return;
  // The first write that fails ends the copies.
  SaveSvpStages(SvpDailyCopies(p_.environment.folders, DateText(p_.environment.now())),
                svp->stages());
}

void ProjectFiles::SaveAs() {
  platform::qt::FileDialogOptions options;
  options.title = p_.saveTitle ? p_.saveTitle() : QString();
  options.filter = kProjectFilter;
  options.defaultExtension = QStringLiteral("sov");
  options.confirmOverwrite = true;
  const std::optional<QString> chosen = p_.files.saveFile(&p_.window, options);
  if (!chosen) return;
  p_.map.CadSave(*chosen, -1);
  p_.window.setWindowTitle(SavedAsCaption(*chosen));
}

void ProjectFiles::Import() {
  platform::qt::FileDialogOptions options;
  options.title = p_.openTitle ? p_.openTitle() : QString();
  options.filter = kDxfFilter;
  options.defaultExtension = QStringLiteral("dxf");
  const std::optional<QString> chosen = p_.files.openFile(&p_.window, options);
  // No early return on cancel, unlike Open: the layers below are opened either way.
  if (chosen) p_.map.DXFLoad(*chosen);
  OpenStandardLayers(p_.map, p_.state, StandardLayerOrder::ImportDxf);
}

void ProjectFiles::Export() {
  platform::qt::FileDialogOptions options;
  options.title = p_.saveTitle ? p_.saveTitle() : QString();
  options.filter = kDxfFilter;
  options.defaultExtension = QStringLiteral("dxf");
  options.confirmOverwrite = true;
  const std::optional<QString> chosen = p_.files.saveFile(&p_.window, options);
  if (!chosen) return;
  p_.map.DXFSave(*chosen);
}

} // namespace sovrana
