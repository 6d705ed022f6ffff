// Sovrana's windows as a surveyor sees them on the screens of a survey
// launch: every control shown whole with its whole text, none on top of
// another, each window within the screen, in English and in Turkish (whose
// texts are longer), with the read-outs filled as during a survey. Each
// window's picture is saved for a look by eye, named by window, language and
// screen; the test's output names the folder.
#include "main_fixture.h"

#include "sovrana/core/device_settings.h"
#include "sovrana/core/receiver_sentences.h"
#include "sovrana/main/event_marks.h"
#include "sovrana/windows/about_window.h"
#include "sovrana/windows/depth_fall_window.h"
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "testing/widget_layout.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace sovrana {
namespace {

// Where the desktop keeps part of the screen: its panel along one edge, and
// a window's title bar (the offscreen platform draws no frame).
constexpr int kDesktopPanel = 40;
constexpr int kTitleBar = 30;

struct LayoutCase {
  const char *window; // the global instance's name
  bool turkish;
  QSize screen;
};

std::string caseName(const LayoutCase &c) {
  return std::string(c.window) + (c.turkish ? "_Turkish_" : "_English_") +
         std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height());
}

void PrintTo(const LayoutCase &c, std::ostream *out) {
  *out << caseName(c);
}

const QSize kLaptop(1366, 768);
const QSize kDesktop(1920, 1080);

// The main window and the windows open beside it during a survey on both
// screens; every other window on the smaller one. Both languages each.
std::vector<LayoutCase> layoutCases() {
  std::vector<LayoutCase> cases;
  for (const char *window : {"FNav", "FGPS", "fRealtime", "fLatency", "FMsg"})
    for (QSize screen : {kLaptop, kDesktop})
      for (bool turkish : {false, true})
        cases.push_back({window, turkish, screen});
  for (const char *window : {"fCanvas", "fFall", "fSVP", "fRunline1", "fTheme", "formAbout",
                             "Navset", "FShape", "Offsets"})
    for (bool turkish : {false, true})
      cases.push_back({window, turkish, kLaptop});
  return cases;
}

QWidget *windowNamed(const SovranaWindows &w, const std::string &name) {
  const std::pair<const char *, QWidget *> all[] = {
      {"FNav", w.FNav},         {"FGPS", w.FGPS},           {"fRealtime", w.fRealtime},
      {"fLatency", w.fLatency}, {"FMsg", w.FMsg},           {"fCanvas", w.fCanvas},
      {"fFall", w.fFall},       {"fSVP", w.fSVP},           {"fRunline1", w.fRunline1},
      {"fTheme", w.fTheme},     {"formAbout", w.formAbout}, {"Navset", w.Navset},
      {"FShape", w.FShape},     {"Offsets", w.Offsets}};
  for (const auto &[n, window] : all)
    if (name == n) return window;
  return nullptr;
}

void settle() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

class WindowLayout : public testing::ProgramTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
  // The device settings of a survey on ED50 in a UTM zone (the device
  // settings' fields are empty otherwise).
  void storeSurveySettings() {
    const std::pair<const char *, const char *> geodetic[] = {
        {"SemiMajorAxis", "6378388"},
        {"InverseFlattening", "297"},
        {"X_Rotation", "-0.1338"},
        {"Y_Rotation", "-0.0625"},
        {"Z_Rotation", "-0.4703"},
        {"X_Shift", "-84.003"},
        {"Y_Shift", "-102.315"},
        {"Z_Shift", "-129.879"},
        {"Scale_PPM", "2.4664"},
        {"Central_Meridian", "27"},
        {"Reference_Latitude", "0"},
        {"Scale_Factor", "0.9996"},
        {"False_Easting", "500000"},
        {"False_Northing", "0"},
        {"Name of Datum", "ED50 / UTM zone 35N"}};
    platform::profile::ProfileFile file = settings();
    for (const auto &[key, value] : geodetic)
      ASSERT_TRUE(file.writeString(kGeodeticSection, key, value)) << key;
    // Both devices on USB serial adapters, logged.
    for (const auto &[section, port] : {std::pair{kGpsPortSection, "/dev/ttyUSB0"},
                                        std::pair{kSensorPortSection, "/dev/ttyUSB1"}}) {
      const PortFieldTexts texts{port,  "115200", "8",    "1",     "None", "Normal",
                                 "100", "True",   "True", "False", "False"};
      for (const PortField &field : PortFields())
        ASSERT_TRUE(file.writeString(section, field.key, texts.*field.text));
    }
  }

  // The read-outs at their widest during a survey: the position of the
  // vessel and of the cursor, the measure from the last clicked point, the
  // real-time panel's figures.
  static void fillReadouts(TFNav &nav, const SovranaWindows &w) {
    nav.Lat->setText(QStringLiteral("-38.12345678"));
    nav.Lon->setText(QStringLiteral("-122.12345678"));
    nav.eGridSize->setText(QStringLiteral("1000"));
    nav.eventMarks->fcadWorldMouseDown(512345.67, 4567890.12);
    nav.eventMarks->fcadWorldMouseMove(598765.43, 4598765.43);
    const std::pair<QLabel *, const char *> panel[] = {
        {w.fRealtime->Fixed, "5"},         {w.fRealtime->SatelliteLabel, "24"},
        {w.fRealtime->LAntennaH, "2.35"},  {w.fRealtime->LTideHt, "-0.87"},
        {w.fRealtime->lDepthLo, "123.45"}, {w.fRealtime->lDepthHi, "121.90"}};
    for (const auto &[label, text] : panel)
      label->setText(QString::fromUtf8(text));
    w.fRealtime->Speed->setText(QString::fromStdString(SpeedLabel(23.4))); // knots
  }
};

TEST_P(WindowLayout, ShowsEveryControlWholeAndApartWithinTheScreen) {
  const LayoutCase c = GetParam();
  const std::string name = caseName(c);
  storeSurveySettings();
  program = makeProgram();
  TFNav &nav = program->FNav();
  if (c.turkish)
    nav.DilTurke1Click();
  else
    nav.Dilngilizce1Click();
  ASSERT_EQ(nav.state.LanguageTurkish, c.turkish);
  fillReadouts(nav, program->windows());

  // The room a window has: the screen less the desktop's panel and the
  // window's own title bar. The main window fills it.
  const QSize room(c.screen.width(), c.screen.height() - kDesktopPanel - kTitleBar);
  QWidget *window = windowNamed(program->windows(), c.window);
  ASSERT_NE(window, nullptr) << c.window;
  window->show();
  settle();
  // The main window fills the room, its frame included.
  if (window == &nav) {
    nav.resize(room - (nav.frameGeometry().size() - nav.size()));
    settle();
  }

  // Every page of a window with tabs, one after the other.
  std::vector<std::pair<QTabWidget *, int>> pages{{nullptr, 0}};
  for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
    for (int page = 1; page < tabs->count(); ++page)
      pages.push_back({tabs, page});
  for (const auto &[tabs, page] : pages) {
    if (tabs) tabs->setCurrentIndex(page);
    settle();
    const std::string where = name + (tabs ? "_page" + std::to_string(page) : "");
    testsupport::expectNoOverlapOrClipping(window, where);
    testsupport::expectFitsIn(*window, room, where);
    const QString picture = testsupport::saveGrab(*window, QStringLiteral(SOVRANA_GRAB_DIR),
                                                  QString::fromStdString(where));
    EXPECT_FALSE(picture.isEmpty()) << "no picture of " << where;
    std::cout << "picture of " << where << ": " << picture.toStdString() << std::endl;
  }
  window->hide();
}

// The image buttons of the drawing tools, the zoom modes and the track
// selection have no caption in English: each shows a picture of its own.
TEST_F(WindowLayout, EveryImageButtonOfTheMainWindowShowsAPictureOfItsOwn) {
  program = makeProgram();
  TFNav &nav = program->FNav();
  const QToolButton *buttons[] = {
      nav.ToolButton16, nav.ToolButton9,  nav.ToolButton19, nav.ToolButton14,
      nav.ToolButton15, nav.ToolButton17, nav.ToolButton20, nav.ToolButton22,
      nav.ToolButton24, nav.ToolButton10, nav.ToolButton18, nav.ToolButton26,
      nav.Zoomextents,  nav.Zoomwindow,   nav.Zoomdynamic,  nav.Zoompan};
  std::vector<QImage> seen;
  for (const QToolButton *button : buttons) {
    const std::string name = button->objectName().toStdString();
    const QImage image = button->icon().pixmap(24, 24).toImage();
    ASSERT_FALSE(image.isNull()) << name << " has no picture";
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        inked += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(inked, 10) << name << "'s picture is blank";
    for (const QImage &other : seen)
      EXPECT_NE(image, other) << name << " shows the picture of another button";
    seen.push_back(image);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowsLanguagesScreens, WindowLayout, ::testing::ValuesIn(layoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) {
                           return caseName(info.param);
                         });

} // namespace
} // namespace sovrana
