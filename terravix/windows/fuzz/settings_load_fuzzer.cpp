// Feeds arbitrary bytes to Terravix as its settings file: every key the show
// step of the main window reads goes into the main window and the datum
// window (readGeoSettings, then FormShow on windows created once). The
// writing side of the file has a target of its own (fuzz_profile).
//
// Checked beyond the sanitizers: no exception leaves the show step.
#include "terravix/windows/terravix_windows.h"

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
  static const std::filesystem::path folder =
      testsupport::FuzzScratchFolder("hs-terravix-settings");
  return folder;
}

struct Program {
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  platform::qt::RecordingModalRunner modal;
  platform::qt::RecordingTrayIcon tray;
  std::unique_ptr<terravix::TerravixWindows> windows;

  Program() {
    windows = std::make_unique<terravix::TerravixWindows>(terravix::WindowServices{
        messages, files, modal, &tray, Folder() / "terravix.INI", [](const QString &) {}});
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static Program program;
  const std::string_view content(reinterpret_cast<const char *>(data), size);
  const std::filesystem::path path = Folder() / "terravix.INI";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

  program.messages.shown.clear();
  try {
    program.windows->GeoForm->FormShow();
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
