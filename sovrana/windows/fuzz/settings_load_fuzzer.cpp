// Feeds arbitrary bytes to Sovrana's windows as the settings file: each
// window that reads settings is created (its create step reads its keys)
// and shown (its show step reads its placement and the keys it reads
// there), as the program does at start: device settings, echogram, latency,
// navigation settings, offsets, real-time panel, run lines, sound-velocity
// profile and vessel shape.
//
// Checked beyond the sanitizers: no exception leaves a create or show step,
// and every window can be shown whatever the file holds.
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "platform/qt/recording_dialogs.h"
#include "testing/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = testsupport::FuzzScratchFolder("hs-sovrana-settings");
    std::filesystem::create_directories(path / "home");
    return path;
  }();
  return folder;
}

// Shown as the program shows it, its show step included, but without a
// window on the screen to paint.
template <class Window> void CreateAndShow(std::unique_ptr<Window> window) {
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->show();
  window->hide();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char *>(data), size);
  const std::filesystem::path settings = Folder() / "Sovrana.INI";
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << content;

  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  const sovrana::WindowEnvironment environment{
      .messages = messages,
      .files = files,
      .settingsPath = settings,
      .folders = sovrana::DayFoldersFor(Folder() / "home", "2026-12-14"),
      .now = [] { return gnss::TDateTimeParts{2026, 12, 14, 14, 25, 1, 123}; },
      .languageTurkish = nullptr};
  try {
    CreateAndShow(std::make_unique<sovrana::TFGPS>(environment));
    CreateAndShow(std::make_unique<sovrana::TfCanvas>(environment));
    CreateAndShow(std::make_unique<sovrana::TfLatency>(environment));
    CreateAndShow(std::make_unique<sovrana::TNavset>(environment));
    CreateAndShow(std::make_unique<sovrana::TOffsets>(environment));
    CreateAndShow(std::make_unique<sovrana::TfRealtime>(environment));
    CreateAndShow(std::make_unique<sovrana::TfRunline1>(environment));
    CreateAndShow(std::make_unique<sovrana::TfSVP>(environment, Folder() / "Sovrana",
                                                   sovrana::SvpBindings{}));
    CreateAndShow(std::make_unique<sovrana::TFShape>(environment));
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
