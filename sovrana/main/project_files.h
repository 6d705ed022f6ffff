// The main window's File commands: the map's standard layers, the project
// files (the drawing control's native drawing file, ".sov") with their
// automatic names in the day's project folder, and DXF exchange.
//
// Every command runs on the main thread inside the main window's guard; a
// call of the map control that fails throws (PlotraError) to that guard.
#pragma once

#include "sovrana/main/main_state.h"
#include "sovrana/windows/window_environment.h"

#include "platform/qt/dialogs.h"

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

namespace sovrana {

class PlotraMap;
class TfSVP;

// Which command opens the standard layers: each opens them in its own order
// (the new-map command leaves the vessel layer out, since the clearing keeps
// it).
enum class StandardLayerOrder { ShowStep, NewMap, OpenProject, ImportDxf };

// `StandardLayers`: appends the standard layers in the command's order,
// stores each new layer's number in its variable, then lets the user-shape
// layer be shown, found, moved and sized (action flags 15).
void OpenStandardLayers(PlotraMap &map, MainState &state, StandardLayerOrder order);

inline const QString kProjectFilter = QStringLiteral("Sovrana [*.sov]|*.sov|All Files [*.*]|*.*");
inline const QString kDxfFilter =
    QStringLiteral("AutoCAD R12 DXF [*.dxf]|*.dxf|All Files [*.*]|*.*");

// The window caption after an automatic save or at start: "Sovrana - " and
// the path; after "Save As...": "Sovrana  <" and the path and ">".
QString SavedCaption(const QString &path);
QString SavedAsCaption(const QString &path);
// Whether a caption names a project file (one of the two above with a path).
bool CaptionNamesAProject(const QString &caption);

class ProjectFiles {
public:
  struct Parts {
    MainState &state;
    PlotraMap &map;
    const WindowEnvironment &environment;
    platform::qt::FileDialogs &files;
    QWidget &window; // the main window: dialog owner and caption
    // The dialogs' titles at the moment of the command (the language
    // tables switch them).
    std::function<QString()> openTitle, saveTitle;
    // The sound-velocity window, when it exists.
    std::function<TfSVP *()> profileWindow;
  };
  explicit ProjectFiles(Parts parts) : p_(std::move(parts)) {}

  // "New": after a Yes to the warning, every shape of every layer goes and
  // the standard layers are opened again.
  void New();
  // "Open...": the chosen project replaces the map.
  void Open();
  // "Save": the automatic project save. Returns the path written, or an
  // empty path when nothing was written.
  std::filesystem::path Save();
  // "Save As...".
  void SaveAs();
  // "Import...": a chosen DXF file replaces the map; the standard layers are
  // opened again also when the dialog is cancelled.
  void Import();
  // "Export...": the whole map as a DXF file.
  void Export();

private:
  void saveProfileStages();

  Parts p_;
};

} // namespace sovrana
