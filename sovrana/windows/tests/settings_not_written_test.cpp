/*
 * Puts a folder where the settings file belongs and checks that four windows, each made, used and
 * destroyed in its own step, end with an error message naming that path. Three store on closing
 * and the run-line window on generating. A last test runs the navigation window with a writable
 * file and expects silence.
 */
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"

#include "sovrana/core/run_lines.h"
#include "window_fixture.h"

#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>

namespace sovrana {
namespace {

// A map that takes every line and has no layers of its own.
class AnyMap : public RunlineMap {
public:
  // Not found, so the window has to open a layer; it gets index 0 and the lines are dropped.
  int LayerFindByName(const std::string &) override { return -1; }
  int LayerOpen(const std::string &) override { return 0; }
  void CadClearShapes(int) override {}
  int DrawLine(double, double, double, double, int) override { return 0; }
};

class SettingsNotWrittenTest : public testing::WindowTest {
protected:
  // The settings file's place is taken by a folder: every write of it fails.
  void breakSettingsFile() { std::filesystem::create_directory(dir / "Sovrana.INI"); }
  std::string expected() const {
    return "The settings could not be written to " + (dir / "Sovrana.INI").string() + ".";
  }
};

TEST_F(SettingsNotWrittenTest, EveryWindowThatStoresItsValuesTellsWhenTheFileCannotBeWritten) {
  const std::pair<const char *, std::function<void()>> stores[] = {
      {"navigation settings closed",
       [this] {
         TNavset w(services());
         w.show();
         w.close();
       }},
      {"echogram closed",
       [this] {
         TfCanvas w(services());
         w.show();
         w.close();
       }},
      {"run lines generated",
       [this] {
         // Declared before the window, so it outlives the pointer the window is given.
         AnyMap map;
         TfRunline1 w(services());
         w.setMap(&map);
         w.pickStart(1.5, 2.25);
         w.pickEnd(101.5, 2.25);
         w.bGenerate1->click();
       }},
      {"sound velocity closed",
       [this] {
         TfSVP w(services(), dir / "Sovrana", SvpBindings{});
         w.show();
         w.close();
       }},
  };
  // The list above holds steps that have not run yet, so the windows are created with the folder
  // already in place.
  breakSettingsFile();
  for (const auto &[what, store] : stores) {
    messages.shown.clear();
    store();
    // Ends the test on an empty list, since back() below needs an element.
    ASSERT_FALSE(messages.shown.empty()) << what;
    EXPECT_EQ(lastMessage(), expected()) << what;
    EXPECT_EQ(messages.shown.back().icon, platform::qt::MessageIcon::Error) << what;
  }
}

TEST_F(SettingsNotWrittenTest, AWindowWhoseValuesAreStoredTellsNothing) {
  TNavset w(services());
  w.show();
  w.close();
  EXPECT_TRUE(messages.shown.empty()) << lastMessage();
}

} // namespace
} // namespace sovrana
