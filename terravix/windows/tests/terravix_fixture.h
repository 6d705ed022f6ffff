// The program's windows started for a test: scripted dialogs, a settings file
// in a folder of the test's own, the main window shown.
#pragma once

#include "terravix/windows/terravix_windows.h"

#include "platform/qt/recording_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace terravix::testing {

// Runs a window without blocking, as the recording runner does; a test may
// act on the window while it is shown.
class ScriptedModalRunner : public platform::qt::RecordingModalRunner {
public:
  std::function<void(QDialog &)> whileShown;
  int exec(QDialog &dialog) override {
    const int result = RecordingModalRunner::exec(dialog);
    if (whileShown) whileShown(dialog);
    return result;
  }
};

// One application for the whole run, never destroyed: Qt's own exit-time
// clean-up must not run after it.
inline QApplication &application() {
  static int argc = 1;
  static char arg0[] = "terravix_windows_tests";
  static char *argv[] = {arg0, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

inline const DatumDefinition kWgs84{"WGS84", "6378137", "298.257223563", "0", "0", "0", "0", "0",
                                    "0",     "0"};
inline const DatumDefinition kEd50{"ED50",  "6378388", "297", "-1.2", "0.3",
                                   "-0.25", "1.1",     "-84", "-103", "-127"};

class TerravixWindowsTest : public ::testing::Test {
protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tvx_windows_" + std::to_string(::getpid()));
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  ScriptedModalRunner modal;
  platform::qt::RecordingTrayIcon tray;
  std::vector<QString> opened;
  std::unique_ptr<TerravixWindows> w;
  TGeoForm *form = nullptr;

  void SetUp() override {
    application();
    std::filesystem::create_directories(dir);
    start();
  }
  void TearDown() override {
    w.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path settingsPath() const { return dir / "terravix.INI"; }

  void start() {
    w.reset();
    WindowServices services{messages,       files,
                            modal,          &tray,
                            settingsPath(), [this](const QString &p) { opened.push_back(p); }};
    w = std::make_unique<TerravixWindows>(services);
    form = w->GeoForm.get();
    form->show();
  }

  QToolButton *button(const char *name) {
    auto *b = form->findChild<QToolButton *>(name);
    if (!b) b = w->fd->findChild<QToolButton *>(name);
    EXPECT_TRUE(b) << name;
    return b;
  }
  void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

  // Datum A and B in the datum window, and the names of a page's sides
  // chosen by clicking them (one click: A, two clicks: B).
  void defineDatums(const DatumDefinition &a = kWgs84, const DatumDefinition &b = kEd50) {
    w->fd->setDatum(true, a);
    w->fd->setDatum(false, b);
  }
  void choose(QLineEdit *datumName, bool b) {
    QTest::mouseClick(datumName, Qt::LeftButton);
    if (b) QTest::mouseClick(datumName, Qt::LeftButton);
  }
  static void fill(std::initializer_list<QLineEdit *> edits,
                   std::initializer_list<const char *> texts) {
    auto t = texts.begin();
    for (QLineEdit *e : edits)
      e->setText(*t++);
  }
  static std::vector<double> numbers(std::initializer_list<QLineEdit *> edits) {
    std::vector<double> v;
    for (QLineEdit *e : edits)
      v.push_back(e->text().toDouble());
    return v;
  }
  static void setGrid(GridView *grid, std::vector<std::vector<std::string>> rows) {
    grid->edit([&](StringGrid &g) {
      g.setRowCount(static_cast<int>(rows.size()) + 1);
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
          g.setCell(static_cast<int>(c), static_cast<int>(r + 1), rows[r][c]);
    });
  }
};

} // namespace terravix::testing
