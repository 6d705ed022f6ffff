// Feeds arbitrary bytes to Terravix as its settings file: every key the show
// step of the main window reads goes into the main window and the datum
// window (readGeoSettings, then FormShow on windows created once). The
// settings are also read alone, written to a second file and read again.
//
// Checked beyond the sanitizers: no exception leaves the show step, and the
// settings read from any file are the settings read back after writing them
// (unless a value holds what a settings line cannot, which the writer
// refuses).
#include "terravix/core/settings.h"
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

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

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

  const platform::profile::ProfileFile file(path);
  const terravix::GeoSettings settings = terravix::readGeoSettings(file);
  platform::profile::ProfileFile copy(Folder() / "copy.INI");
  std::filesystem::remove(copy.path());
  if (terravix::writeGeoSettings(copy, settings) &&
      terravix::WriteTMParameters(copy, settings.tm) &&
      terravix::writeCloseToTray(copy, settings.closeToTray))
    Check(terravix::readGeoSettings(copy) == settings);

  program.messages.shown.clear();
  try {
    program.windows->GeoForm->FormShow();
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
