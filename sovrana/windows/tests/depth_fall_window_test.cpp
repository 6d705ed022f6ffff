/*
 * Drives the waterfall window against the real drawing control: a test types into fields, clicks
 * the window's own buttons and then reads the drawing back. What was drawn is judged from the
 * control's DXF export, parsed into points and lines per layer, while ranges and pens are asked of
 * the control directly. The fixture must register the control before it creates the window, and
 * release the window before it drops the registration setting. The cases cover the empty start,
 * plotting, starting over at the set width, the depth grid and fields that hold no number.
 */
#include "sovrana/windows/depth_fall_window.h"

#include "sovrana/plotra_client/plotra_map.h"

#include "platform/com/activation.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sovrana {
namespace {

// A point or a line of the drawing as its DXF export writes it.
struct Entity {
  // A point uses only x1 and y1; its second pair stays 0, which is also what Point() expects.
  std::string type, layer;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Compares the coordinates exactly, which works because expected and parsed values both pass
  // through Written first.
  bool operator==(const Entity &) const = default;
};

// Lets a failed comparison print readable entities instead of raw bytes; it must stay in the
// namespace of Entity for the test library to find it.
std::ostream &operator<<(std::ostream &out, const Entity &e) {
  return out << e.type << " on " << e.layer << " (" << e.x1 << ", " << e.y1 << ") (" << e.x2 << ", "
             << e.y2 << ")";
}

// A coordinate as the export writes it: six decimals.
double Written(double value) {
  // Scales, rounds and scales back: 1.23456789 becomes 1.234568.
  return std::round(value * 1e6) / 1e6;
}
Entity Point(double x, double y) {
  return {"POINT", kDepthFallLayer, Written(x), Written(y), 0, 0};
}
Entity Line(const char *layer, double x1, double y1, double x2, double y2) {
  return {"LINE", layer, Written(x1), Written(y1), Written(x2), Written(y2)};
}

// The real drawing control, registered into a registration file of the
// test's own, behind the window.
class DepthFallWindow : public testing::WindowTest {
protected:
  // The registry variable is set before the registration call so that the entry goes into the
  // test's own file, and the window comes last because it needs the registered control. If
  // registration fails, the assertion ends SetUp with window still null, which TearDown tolerates.
  void SetUp() override {
    ::setenv("HYDROSUITE_COM_REGISTRY", (dir / "com-registry.reg").c_str(), 1);
    std::string error;
    ASSERT_EQ(platform::com::CallServerRegistration(PLOTRA_LIBRARY_PATH, false, &error), S_OK)
        << error;
    window = std::make_unique<TfFall>(services());
    // The label starts with a text that is not a number, so a test that adds a sounding has to set
    // a depth first, as addDepth does.
    depth.setText("::::::::::");
    window->lDepthHi = &depth;
  }
  void TearDown() override {
    // The window, and the control it holds, go while the variable still names the test's
    // registration file.
    window.reset();
    ::unsetenv("HYDROSUITE_COM_REGISTRY");
  }

  void addDepth(const char *shown) {
    depth.setText(shown);
    window->btAddDepth->click();
  }

  // The points and lines of one layer, in drawing order, read back from
  // the control's DXF export.
  std::vector<Entity> entities(const char *layer) {
    // Each call exports the whole drawing again over the same file, so the result is the state at
    // that moment.
    const auto path = dir / "plot.dxf";
    EXPECT_TRUE(window->fecho.DXFSave(QString::fromStdString(path.string())));
    std::istringstream in(fileText(path));
    std::vector<Entity> found;
    std::string code, value;
    Entity *current = nullptr;
    // A DXF file is a sequence of line pairs, a group code and then its value, so two lines are
    // read per turn and an incomplete last pair ends the loop.
    while (std::getline(in, code) && std::getline(in, value)) {
      // With CRLF line ends getline leaves the carriage return on the value, and "POINT" would not
      // match. The code line needs no such care, as stoi stops at the first character that is not
      // a digit.
      if (!value.empty() && value.back() == '\r') value.pop_back();
      const int group = std::stoi(code);
      if (group == 0) {
        // Group 0 begins a new record. A point or line gets a fresh entity; anything else sets the
        // pointer to null, so its groups are skipped until the next 0. Growing the vector may move
        // its elements, but the pointer is replaced in the same step and an old one is never used.
        current = value == "POINT" || value == "LINE" ? &found.emplace_back() : nullptr;
        if (current) current->type = value;
        continue;
      }
      if (!current) continue;
      // In DXF, group 8 is the layer name, 10 and 20 are the first x and y, and 11 and 21 are the
      // x and y of a line's end.
      if (group == 8) current->layer = value;
      if (group == 10) current->x1 = Written(std::stod(value));
      if (group == 20) current->y1 = Written(std::stod(value));
      if (group == 11) current->x2 = Written(std::stod(value));
      if (group == 21) current->y2 = Written(std::stod(value));
    }
    std::erase_if(found, [layer](const Entity &e) { return e.layer != layer; });
    return found;
  }

  QLabel depth;
  std::unique_ptr<TfFall> window;
};

TEST_F(DepthFallWindow, CreationOpensTheThreeEmptyLayersInOrderAndShowsNothing) {
  // Only the first number is taken as found; the other two layers must follow it directly, which
  // fixes the order of creation.
  const short grid = window->fecho.LayerFindByName(kDepthGridLayer);
  EXPECT_EQ(grid, window->gridLayer());
  EXPECT_EQ(window->fecho.LayerFindByName(kDepthFallLayer), grid + 1);
  EXPECT_EQ(window->fecho.LayerFindByName(kDepthSplineLayer), grid + 2);
  EXPECT_EQ(window->fallLayer(), grid + 1);
  EXPECT_EQ(window->splineLayer(), grid + 2);
  for (const char *layer : {kDepthGridLayer, kDepthFallLayer, kDepthSplineLayer})
    EXPECT_EQ(entities(layer), std::vector<Entity>()) << layer;
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Waterfall");
  EXPECT_EQ(window->Timer1->interval(), 1000);
  EXPECT_FALSE(window->Timer1->isActive());
  for (QComboBox *box : {window->eWidth, window->eMin, window->eMax}) {
    EXPECT_EQ(box->currentText(), "20");
    EXPECT_EQ(box->count(), 8);
  }
}

TEST_F(DepthFallWindow, AddDepthPlotsEachSoundingWithItsPensAndWidensTheRange) {
  // A width of 100 keeps the two soundings well short of the point where the plot starts over.
  window->eWidth->setEditText("100");
  addDepth("12.5");
  addDepth("14.25");
  EXPECT_EQ(entities(kDepthFallLayer),
            (std::vector<Entity>{Point(0, 12.5), Line(kDepthFallLayer, 0, 0, 0, 12.5),
                                 Point(1, 14.25), Line(kDepthFallLayer, 1, 0, 1, 14.25)}));
  // The first sounding has no predecessor, so its joining line runs from (0, 0) to (0, 12.5); the
  // second runs on from there to (1, 14.25), with the sounding's count as x.
  EXPECT_EQ(entities(kDepthSplineLayer),
            (std::vector<Entity>{Line(kDepthSplineLayer, 0, 0, 0, 12.5),
                                 Line(kDepthSplineLayer, 0, 12.5, 1, 14.25)}));
  EXPECT_EQ(window->soundingCount(), 2);
  EXPECT_EQ(window->fecho.GetLayerPenFg(window->fallLayer()), 0x008000u);
  EXPECT_EQ(window->fecho.GetLayerPenFg(window->splineLayer()), 0xFF0000u);
  EXPECT_EQ(window->fecho.GetLayerPenWidth(window->fallLayer()), 0);
  EXPECT_EQ(window->fecho.GetLayerPenWidth(window->splineLayer()), 0);
  // The first sounding deepened the range to 12.50; the second, deeper
  // still and shallower than "Min:", set both ends.
  EXPECT_EQ(window->eMax->currentText(), "14.25");
  EXPECT_EQ(window->eMin->currentText(), "0");
  EXPECT_EQ(window->fecho.GetWorldTop(), 0);
  EXPECT_EQ(window->fecho.GetWorldBottom(), 14.25);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DepthFallWindow, ThePlotStartsOverOnceTheCountReachesTheWidth) {
  // With width 2, depths 3 and 4 are drawn at x 0 and 1, which brings the count to 2.
  window->eWidth->setEditText("2");
  addDepth("3");
  addDepth("4");
  addDepth("5"); // the count has reached the width: the plot is emptied, not drawn
  EXPECT_EQ(window->soundingCount(), 0);
  EXPECT_EQ(entities(kDepthFallLayer), std::vector<Entity>());
  EXPECT_EQ(entities(kDepthSplineLayer), std::vector<Entity>());
  addDepth("6"); // the joining line starts at count 0 from the last depth
  // The line starts at 4 and not at 5: the sounding that emptied the plot was not remembered as
  // the last depth.
  EXPECT_EQ(entities(kDepthSplineLayer),
            (std::vector<Entity>{Line(kDepthSplineLayer, 0, 4, 0, 6)}));
  EXPECT_EQ(entities(kDepthFallLayer),
            (std::vector<Entity>{Point(0, 6), Line(kDepthFallLayer, 0, 0, 0, 6)}));
  EXPECT_EQ(window->soundingCount(), 1);
}

TEST_F(DepthFallWindow, DrawAddsGridLinesEveryTenBelowTheTopAndSetsTheRange) {
  // The view keeps its proportions: the edges are read back from the
  // control as the command reads them.
  const auto gridBelowTop = [this] {
    std::vector<Entity> lines;
    const double right = window->fecho.GetWorldRight();
    // The comparison is strict, so a top of 35 gives lines at 10, 20 and 30, and a top of exactly
    // 30 would give only 10 and 20.
    for (double y = 10; y < window->fecho.GetWorldTop(); y += 10)
      lines.push_back(Line(kDepthGridLayer, 0, y, right, y));
    return lines;
  };
  window->fecho.SetWorldRight(80);
  window->fecho.SetWorldTop(35);
  // Worked out before the click, because "Draw" sets the world top to the "Min:" value and the
  // edges it drew by are then gone.
  std::vector<Entity> grid = gridBelowTop();
  ASSERT_EQ(grid.size(), 3u);
  window->eMin->setEditText("5");
  window->eMax->setEditText("45.5");
  window->Draw->click();
  EXPECT_EQ(entities(kDepthGridLayer), grid);
  EXPECT_EQ(window->fecho.GetWorldTop(), 5);
  EXPECT_EQ(window->fecho.GetWorldBottom(), 45.5);
  // Earlier lines stay.
  window->fecho.SetWorldTop(15);
  // The first click left the top at 5, with no multiple of ten below it, so it was raised to 15 to
  // get the single line at 10.
  const std::vector<Entity> more = gridBelowTop();
  ASSERT_EQ(more.size(), 1u);
  window->Draw->click();
  grid.insert(grid.end(), more.begin(), more.end());
  EXPECT_EQ(entities(kDepthGridLayer), grid);

  window->Clean->click();
  for (const char *layer : {kDepthGridLayer, kDepthFallLayer, kDepthSplineLayer})
    EXPECT_EQ(entities(layer), std::vector<Entity>()) << layer;
}

TEST_F(DepthFallWindow, ATopFarOutGetsAGridDownToTwelveThousandOnly) {
  // At one line every ten, a top of 1e9 would ask for about a hundred million lines. The limit has
  // to stop the grid at 12000, which is 1200 lines counted from 10.
  window->fecho.SetWorldTop(1e9);
  window->Draw->click();
  const std::vector<Entity> grid = entities(kDepthGridLayer);
  ASSERT_EQ(grid.size(), std::size_t(kMaxDepthGridLines));
  EXPECT_EQ(grid.back().y1, 12000);
}

TEST_F(DepthFallWindow, AFieldWithoutANumberIsNamedAndNothingChanges) {
  // Each case spoils one field that its button reads; the member pointer names the button to
  // click.
  struct Case {
    const char *width, *shown, *minimum;
    QPushButton *TfFall::*button;
    const char *message;
  };
  const Case cases[] = {
      {"", "12", "20", &TfFall::btAddDepth, "Width: '' is not a valid number."},
      {"100", "::::::::::", "20", &TfFall::btAddDepth,
       "True Depth HF: '::::::::::' is not a valid number."},
      {"100", "12", "ten", &TfFall::Draw, "Min: 'ten' is not a valid number."},
  };
  // A top of 25 has room for grid lines at 10 and 20, so a "Draw" that went ahead despite the bad
  // field would show up both in the grid layer and in the changed top.
  window->fecho.SetWorldTop(25);
  for (const Case &c : cases) {
    window->eWidth->setEditText(c.width);
    window->eMin->setEditText(c.minimum);
    depth.setText(c.shown);
    (window.get()->*c.button)->click();
    EXPECT_EQ(lastMessage(), c.message);
    // All cases share one window, so a sounding or line left behind by one would also fail those
    // after it.
    EXPECT_EQ(window->soundingCount(), 0);
    EXPECT_EQ(window->fecho.GetWorldTop(), 25);
    EXPECT_EQ(entities(kDepthGridLayer), std::vector<Entity>());
    EXPECT_EQ(entities(kDepthFallLayer), std::vector<Entity>());
  }
}

} // namespace
} // namespace sovrana
