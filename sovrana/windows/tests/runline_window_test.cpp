/*
 * Drives the run-line window by its pick methods, fields and buttons against a map kept in memory.
 * The two picks fill the fields of both groups; a generate button checks its own group's fields,
 * and if they can be used it stores them and draws the lines on a layer it finds or opens. The
 * fake map records the layer calls in order and the lines by layer index, so a test can compare
 * what was drawn and how the layer was reached.
 */
#include "sovrana/windows/runline_window.h"

#include "sovrana/core/run_lines.h"
#include "window_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <string>
#include <vector>

namespace sovrana {
namespace {

// A map of named layers holding lines, with the drawing control's rules:
// opening always appends a layer, finding is exact and case-sensitive.
class FakeMap : public RunlineMap {
public:
  // The two names take indexes 0 and 1, so the first layer the window opens gets index 2, the one
  // runlines() reads.
  std::vector<std::string> names{"Tracks", "marvesta_runlines"};
  std::map<int, std::vector<PlaneLine>> lines;
  std::vector<std::string> calls;

  int LayerFindByName(const std::string &name) override {
    calls.push_back("find");
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i);
    return -1;
  }
  int LayerOpen(const std::string &name) override {
    calls.push_back("open");
    names.push_back(name);
    return int(names.size()) - 1;
  }
  void CadClearShapes(int layer) override {
    calls.push_back("clear");
    lines.erase(layer);
  }
  // Drawing is left out of calls, so that list compares the layer steps alone, however many lines
  // are drawn.
  int DrawLine(double x1, double y1, double x2, double y2, int layer) override {
    lines[layer].push_back({{x1, y1}, {x2, y2}});
    return 0;
  }
  // The index operator makes an empty entry when layer 2 holds nothing, so this also works after a
  // clear.
  const std::vector<PlaneLine> &runlines() { return lines[2]; }
};

class RunlineTest : public testing::WindowTest {
protected:
  RunlineTest() { window.setMap(&map); }
  TfRunline1 window{services()};
  FakeMap map;
};

TEST_F(RunlineTest, GeneratedLinesGoToTheirOwnLayerWhichIsOpenedOnceAndEmptiedAfterwards) {
  window.pickStart(1000, 2000);
  window.pickEnd(1095, 2000); // 95 m to the east
  window.bGenerate1->click();
  ASSERT_EQ(map.names.size(), 3u);
  EXPECT_EQ(map.names[2], kRunlineLayerName);
  // Spacing 10 on a 95 m base line gives cross lines at 10, 20 and so on up to 90 m, and the base
  // line is drawn last.
  ASSERT_EQ(map.runlines().size(), 10u); // nine cross lines and the base line
  // The first cross line, 10 m along, runs from its right-hand end to its left.
  EXPECT_EQ(map.runlines()[0], (PlaneLine{{1010, 1900}, {1010, 2100}}));
  EXPECT_EQ(map.runlines().back(), (PlaneLine{{1000, 2000}, {1095, 2000}}));
  // Parallel lines replace them on the same layer.
  window.eCount->setText("2");
  window.bGenerate2->click();
  EXPECT_EQ(map.names.size(), 3u);
  // A count of 2 gives two parallels on each side plus the base line; the first lies 10 m to the
  // right of the direction of travel.
  EXPECT_EQ(map.runlines().size(), 5u);
  EXPECT_EQ(map.runlines()[0], (PlaneLine{{1000, 1990}, {1095, 1990}}));
  // The second run finds the layer and clears it first, while a layer just opened is drawn on
  // without a clear.
  EXPECT_EQ(map.calls, (std::vector<std::string>{"find", "open", "find", "clear"}));
  EXPECT_TRUE(map.lines[1].empty()); // the other layers are not touched
  window.bClear->click();
  EXPECT_TRUE(map.runlines().empty());
}

TEST_F(RunlineTest, GeneratingStoresTheGroupsFieldsAndANewWindowShowsEachGroupsOwnPoints) {
  window.pickStart(1.5, 2.25);
  window.pickEnd(101.5, 2.25);
  window.bGenerate1->click();
  window.eE11->setText("7");
  window.eE22->setText("77");
  window.bGenerate2->click();
  EXPECT_EQ(read(kRunlineSection, "eE1"), "1.50");
  EXPECT_EQ(read(kRunlineSection, "eN2"), "2.25");
  // The test never sets the spacing or the count, so the window's starting values are stored along
  // with the points.
  EXPECT_EQ(read(kRunlineSection, "eSpace"), "10");
  EXPECT_EQ(read(kRunlineSection, "eCount"), "50");
  TfRunline1 again(services());
  EXPECT_EQ(again.eE1->text(), "1.50");
  EXPECT_EQ(again.eE11->text(), "7");
  EXPECT_EQ(again.eE22->text(), "77");
  EXPECT_EQ(again.eDist->text(), "100");
}

TEST_F(RunlineTest, AFieldThatCannotBeUsedIsNamedAndTheMapAndSettingsKeepWhatTheyHeld) {
  struct Case {
    QLineEdit *field;
    const char *text;
    QPushButton *button;
    const char *named;
  };
  const Case cases[] = {
      {window.eSpace, "1,5", window.bGenerate1, "Spacing"},
      {window.eSpace, "0", window.bGenerate1, "Spacing"},
      {window.eE1, "", window.bGenerate1, "Easting"},
      {window.eDistance, "abc", window.bGenerate2, "Distance"},
      {window.eCount, "1e9", window.bGenerate2, "Count"},
  };
  window.pickStart(0, 0);
  window.pickEnd(100, 0);
  window.show();
  for (const Case &c : cases) {
    const QString before = c.field->text();
    c.field->setText(c.text);
    messages.shown.clear();
    c.button->click();
    ASSERT_EQ(messages.shown.size(), 1u) << c.text;
    EXPECT_NE(lastMessage().find(c.named), std::string::npos) << lastMessage();
    EXPECT_EQ(window.focusWidget(), c.field) << c.text;
    c.field->setText(before);
  }
  // Even the search for the layer counts as a call, so the fields have to be checked before the
  // map is touched.
  EXPECT_TRUE(map.calls.empty());
  EXPECT_EQ(read(kRunlineSection, "eE1"), "<missing>");
}

TEST_F(RunlineTest, GenerateIsEnabledOnceAnEndPointHasBeenPicked) {
  EXPECT_FALSE(window.bGenerate1->isEnabled());
  EXPECT_FALSE(window.bGenerate2->isEnabled());
  window.pickStart(-12.345, 6.789);
  EXPECT_EQ(window.eE1->text(), "-12.35"); // halves away from zero
  EXPECT_EQ(window.eN11->text(), "6.79");
  // The start alone fills both groups but leaves both buttons off.
  EXPECT_FALSE(window.bGenerate1->isEnabled());
  window.pickEnd(3, 4);
  EXPECT_EQ(window.eE22->text(), "3.00");
  EXPECT_TRUE(window.bGenerate1->isEnabled());
  EXPECT_TRUE(window.bGenerate2->isEnabled());
}

TEST_F(RunlineTest, TheLanguageColumnsSetTheCaptionsAndEditLabels) {
  window.applyLanguage(true);
  EXPECT_EQ(window.windowTitle(), "Hatlar");
  EXPECT_EQ(window.frParameters2->title(), "Paralel Hatlar");
  // The label is looked up by its object name, the edit's name followed by _label.
  EXPECT_EQ(window.findChild<QLabel *>("eN22_label")->text(), "Yukarı");
  EXPECT_EQ(window.bClear->text(), "Clear");
  window.applyLanguage(false);
  EXPECT_EQ(window.Label1->text(), "Click to select begining and end of runlines.");
}

} // namespace
} // namespace sovrana
