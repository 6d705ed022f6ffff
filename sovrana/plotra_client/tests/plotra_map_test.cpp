/*
 * Drives PlotraMap against the registered control and judges it by what comes back: layer names by
 * lookup, properties by their getters, a drawing by saving and reloading it, mouse input by the
 * event handlers. The fixture registers the control in a fresh folder for the running test, so no
 * test depends on another's registration. The creation-failure test does without the fixture and
 * points the registry variable at a path that does not exist. In the event test the view, the
 * line, the handlers and the mouse tool must be set before the click that uses them.
 */
#include "sovrana/plotra_client/plotra_map.h"

#include "registered_control.h"

#include <QTest>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace sovrana {
namespace {

using testing::RegisteredControl;

class PlotraMapTest : public RegisteredControl {};

// A plain TEST, since the fixture would register the control and creation would then succeed.
TEST(PlotraMapCreation, WithoutTheControlRegisteredCreationFailsWithAMessageForTheOperator) {
  // No fixture has made the QApplication here, and Qt cannot create a widget without one.
  testing::application();
  ::setenv("HYDROSUITE_COM_REGISTRY", "/nonexistent/com-registry.reg", 1);
  try {
    PlotraMap map;
    // A constructor that returns normally would otherwise let the test pass without checking
    // anything.
    ADD_FAILURE() << "created without a registration";
  } catch (const PlotraError &error) {
    EXPECT_NE(std::string(error.what()).find("map control could not be created"), std::string::npos)
        << error.what();
  }
  ::unsetenv("HYDROSUITE_COM_REGISTRY");
}

TEST_F(PlotraMapTest, TextsOutsideAsciiReachTheControlAndComeBackThroughItsFiles) {
  // Latin-1 has ö, ç and ü but not ğ, ş or ı, so a conversion through a narrower character set
  // would lose letters and the lookup would miss.
  const QString layerName = QStringLiteral("Hat ölçü ğış");
  const std::filesystem::path file = dir / "proje şğ.sov";
  short layer = -1;
  {
    // The inner scope destroys this control before the reload, so what the second one finds can
    // only come from the file.
    PlotraMap map;
    layer = map.LayerOpen(layerName);
    EXPECT_EQ(map.LayerFindByName(layerName), layer);
    // The same name in bare ASCII letters must count as a different layer; a match would mean the
    // accents were dropped on the way.
    EXPECT_EQ(map.LayerFindByName(QStringLiteral("Hat olcu gis")), -1);
    map.DrawLine(0, 0, 10, 10, layer);
    EXPECT_TRUE(map.CadSave(QString::fromStdString(file.string()), -1));
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  PlotraMap reloaded;
  EXPECT_TRUE(reloaded.CadLoad(QString::fromStdString(file.string()), -1, -1, 0));
  // The layer must keep its number through the file, not just its name.
  EXPECT_EQ(reloaded.LayerFindByName(layerName), layer);
  // A missing file is reported by the return value; a PlotraError here would fail the test.
  EXPECT_FALSE(
      reloaded.CadLoad(QString::fromStdString((dir / "missing ş.sov").string()), -1, -1, 0));
}

TEST_F(PlotraMapTest, EachPropertyReachesItsOwnMemberAndLayerPropertiesOnlyTheirLayer) {
  PlotraMap map;
  const short first = map.LayerOpen(QStringLiteral("a"));
  const short second = map.LayerOpen(QStringLiteral("b"));
  // The second layer's values are read before anything is set, to be compared after the first
  // layer's have changed.
  const PlotraColour secondColour = map.GetLayerPenFg(second);
  const short secondAction = map.GetLayerAction(second);
  const short secondWidth = map.GetLayerPenWidth(second);

  // One row per property. A double holds the short, int and 24-bit colour values exactly, so a
  // single comparison serves them all.
  struct Case {
    const char *member;
    std::function<void()> set;
    std::function<double()> get;
    double expected;
  };
  const std::vector<Case> cases = {
      {"WorldLeft", [&] { map.SetWorldLeft(-250); }, [&] { return map.GetWorldLeft(); }, -250},
      {"WorldRight", [&] { map.SetWorldRight(750); }, [&] { return map.GetWorldRight(); }, 750},
      {"WorldTop", [&] { map.SetWorldTop(900); }, [&] { return map.GetWorldTop(); }, 900},
      {"WorldBottom", [&] { map.SetWorldBottom(-100); }, [&] { return map.GetWorldBottom(); },
       -100},
      {"BackColor", [&] { map.SetBackColor(0x0000FF); }, [&] { return map.GetBackColor(); }, 0xFF},
      {"LayerPenFg", [&] { map.SetLayerPenFg(first, 0x00FF00); },
       [&] { return map.GetLayerPenFg(first); }, 0x00FF00},
      {"LayerPenWidth", [&] { map.SetLayerPenWidth(first, 5); },
       [&] { return map.GetLayerPenWidth(first); }, 5},
      {"LayerAction", [&] { map.SetLayerAction(first, 15); },
       [&] { return map.GetLayerAction(first); }, 15},
      {"LayerNumber", [&] { map.SetLayerNumber(first); }, [&] { return map.GetLayerNumber(); },
       static_cast<double>(first)},
      {"ViewMouseTool", [&] { map.SetViewMouseTool(-2); }, [&] { return map.GetViewMouseTool(); },
       -2},
      {"CadAction", [&] { map.SetCadAction(7); }, [&] { return map.GetCadAction(); }, 7},
      {"CadFontAlign", [&] { map.SetCadFontAlign(2); }, [&] { return map.GetCadFontAlign(); }, 2},
      {"CadFontJustify", [&] { map.SetCadFontJustify(1); }, [&] { return map.GetCadFontJustify(); },
       1},
      {"CadFontScale", [&] { map.SetCadFontScale(0); }, [&] { return map.GetCadFontScale(); }, 0},
  };
  for (const Case &c : cases) {
    c.set();
    EXPECT_DOUBLE_EQ(c.get(), c.expected) << c.member;
  }
  // The other layer kept its own pen and flags.
  EXPECT_EQ(map.GetLayerPenFg(second), secondColour);
  EXPECT_EQ(map.GetLayerAction(second), secondAction);
  EXPECT_EQ(map.GetLayerPenWidth(second), secondWidth);

  // Runs after the second layer's pen width was compared, so setting the pen of a shape on that
  // layer cannot disturb the check.
  const int shape = map.DrawLine(0, 0, 10, 0, second);
  map.SetShapePenWidth(shape, 4);
  EXPECT_EQ(map.GetShapePenWidth(shape), 4);
  EXPECT_EQ(map.ShapeOnLayer(shape), second);
  EXPECT_EQ(map.GetShapeSelectCount(), 0);
  EXPECT_TRUE(map.GetShapeSelectNumbers().empty());
}

TEST_F(PlotraMapTest, MouseEventsAndASelectionArriveOnTheMainThreadWithWorldPositions) {
  QWidget window;
  window.resize(400, 400);
  // Declared after its parent window, so the map is destroyed first, while the window that owns
  // its widget still exists.
  PlotraMap map(&window);
  map.widget()->setGeometry(0, 0, 400, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  map.SetWorldLeft(0);
  map.SetWorldRight(100);
  map.SetWorldBottom(0);
  map.SetWorldTop(100);
  const short layer = map.LayerOpen(QStringLiteral("lines"));
  map.SetLayerAction(layer, 15);
  // The ends are read back from the control, not assumed to be 0 and 100. At y 50 the line crosses
  // the middle of the view, where the click will land.
  const int line = map.DrawLine(map.GetWorldLeft(), 50, map.GetWorldRight(), 50, layer);

  std::vector<std::pair<double, double>> downs, moves;
  std::vector<std::pair<short, int>> selected;
  bool offMainThread = false;
  // The flag is only ever raised, so one event on another thread is enough to fail the check at
  // the end.
  const auto onMain = [&] {
    offMainThread |= QThread::currentThread() != testing::application().thread();
  };
  map.OnWorldMouseDown = [&](double x, double y) { onMain(), downs.emplace_back(x, y); };
  map.OnWorldMouseMove = [&](double x, double y) { onMain(), moves.emplace_back(x, y); };
  map.OnShapeNumberSelected = [&](short type, int number) {
    onMain(), selected.emplace_back(type, number);
  };
  map.SetViewMouseTool(0); // selection

  const QPoint centre = map.widget()->rect().center();
  // childAt gives null when no child covers the point. A simulated event goes to exactly the
  // widget named, so an inner child has to be addressed itself, with the point mapped into its own
  // coordinates.
  QWidget *target = map.widget()->childAt(centre);
  if (target == nullptr) target = map.widget();
  const QPoint at = target->mapFrom(map.widget(), centre);
  QTest::mouseMove(target, at);
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);

  ASSERT_FALSE(downs.empty());
  // With edges 0 and 100 over 400 pixels, the centre pixel 199 lies at 49.75, well within 2 of the
  // expected 50.
  EXPECT_NEAR(downs.front().first, (map.GetWorldLeft() + map.GetWorldRight()) / 2, 2);
  EXPECT_NEAR(downs.front().second, (map.GetWorldBottom() + map.GetWorldTop()) / 2, 2);
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.back().second, downs.front().second, 2);
  // One click must give exactly one selection notice, and the size is asserted before the first
  // element is read.
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], std::make_pair(short(3), line)); // a line
  EXPECT_EQ(map.GetShapeSelectNumbers(), std::vector<int>{line});
  EXPECT_TRUE(map.ShapeDeselect(line));
  EXPECT_EQ(map.GetShapeSelectCount(), 0);
  EXPECT_FALSE(offMainThread);
}

} // namespace
} // namespace sovrana
