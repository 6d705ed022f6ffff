// What the map tests share: the windows the map reads, a probe that reads
// back what the program drew on the real drawing control through members
// the program itself does not use (the shapes of a layer, their type,
// points, text and selection), called by dispatch identifier as any host
// may, and a fixture holding a run of the program with a probe on its map.
#pragma once

#include "main_fixture.h"
#include "map_fields.h"
#include "sovrana/main/main_window.h"
#include "sovrana/main/project_files.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "platform/com/dispatch_client.h"
#include "platform/com/qt_control_host.h"
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace sovrana::testing {

// Sets the view's edges in an order that never lets an edge cross the
// opposite one.
inline void SetView(PlotraMap &map, double left, double bottom, double right, double top) {
  if (left >= map.GetWorldRight()) {
    map.SetWorldRight(right);
    map.SetWorldLeft(left);
  } else {
    map.SetWorldLeft(left);
    map.SetWorldRight(right);
  }
  if (bottom >= map.GetWorldTop()) {
    map.SetWorldTop(top);
    map.SetWorldBottom(bottom);
  } else {
    map.SetWorldBottom(bottom);
    map.SetWorldTop(top);
  }
}

class DrawingProbe {
public:
  explicit DrawingProbe(PlotraMap &map)
      : map_(map), dispatch_(static_cast<platform::com::ControlHost *>(map.widget())->Dispatch()) {}

  // Shape types of the control.
  static constexpr short kLine = 3, kText = 11, kPoint = 17, kCircle = 19;

  struct Point {
    double x = 0, y = 0;
  };

  // The shapes of the first layer of that name, in drawing order; none when
  // there is no such layer.
  std::vector<int> shapes(const std::string &layerName) {
    const short layer = map_.LayerFindByName(QString::fromStdString(layerName));
    if (layer < 0) return {};
    platform::com::Variant value;
    EXPECT_EQ(platform::com::GetProperty(dispatch_.Get(), 145, &value, {layer}), S_OK);
    std::vector<int> numbers;
    if ((value.vt & VT_ARRAY) == 0 || value.parray == nullptr) return numbers;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
      int number = 0;
      SafeArrayGetElement(value.parray, &i, &number);
      numbers.push_back(number);
    }
    return numbers;
  }

  short type(int shape) { return get<short>(1, {shape}); }
  std::string text(int shape) { return get<std::string>(125, {shape}); }
  bool selected(int shape) { return get<bool>(192, {shape}); }
  short fontHandle(int shape) { return get<short>(236, {shape}); }
  void select(int shape) {
    EXPECT_EQ(platform::com::InvokeMethod(dispatch_.Get(), 65, {shape, true}), S_OK);
  }

  std::vector<Point> points(int shape) {
    const short count = get<short>(171, {shape});
    std::vector<Point> result;
    for (short i = 0; i < count; ++i) {
      result.push_back({call<double>(127, {shape, i}), call<double>(128, {shape, i})});
    }
    return result;
  }

  int layerPenWidth(short layer) { return map_.GetLayerPenWidth(layer); }
  unsigned layerPenColour(short layer) { return map_.GetLayerPenFg(layer); }

private:
  template <typename T> T get(DISPID id, std::initializer_list<platform::com::Variant> index) {
    platform::com::Variant value;
    EXPECT_EQ(platform::com::GetProperty(dispatch_.Get(), id, &value, index), S_OK) << id;
    T out{};
    value.Get(&out);
    return out;
  }
  template <typename T> T call(DISPID id, std::initializer_list<platform::com::Variant> args) {
    platform::com::Variant value;
    EXPECT_EQ(platform::com::InvokeMethod(dispatch_.Get(), id, args, &value), S_OK) << id;
    T out{};
    value.Get(&out);
    return out;
  }

  PlotraMap &map_;
  platform::com::ComPtr<IDispatch> dispatch_;
};

// A run of the program with a probe on its map. The probe holds the
// control's dispatch interface, so it goes before the program does.
class MapTest : public ProgramTest {
protected:
  void TearDown() override {
    probe.reset();
    ProgramTest::TearDown();
  }

  // Starts a run (ending the one before it) as the map tests expect it: the
  // map fields set, the probe on the map, the standard layers opened as the
  // show step opens them.
  void startOnMap() {
    probe.reset();
    startProgram();
    SetMapFields(*windows);
    probe = std::make_unique<DrawingProbe>(main->fcad);
    OpenStandardLayers(main->fcad, main->state, StandardLayerOrder::ShowStep);
  }

  std::unique_ptr<DrawingProbe> probe;
};

} // namespace sovrana::testing
