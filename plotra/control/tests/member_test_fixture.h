#pragma once
// A control as the member tests use it: its view in a window that records
// what was invalidated, a device rectangle of 201 x 101 pixels (pixel
// centres 0 to 200 and 0 to 100) showing the world window (0, 100) -
// (200, 0) at one pixel per unit, and a sink that
// records the events the view fires.

#include "control_test_support.h"

#include "plotra/view/view_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plotra::testing {

class RecordingWindow : public ViewWindow {
public:
  int fullInvalidations = 0;
  int partialInvalidations = 0;

  void InvalidateRect(const std::optional<DeviceRect> &area, bool) override {
    ++(area ? partialInvalidations : fullInvalidations);
  }
  void CreateCaret(int, int) override {}
  void SetCaretPos(int, int) override {}
  void ShowCaret() override {}
  void HideCaret() override {}
  void DestroyCaret() override {}
  void ReleaseCapture() override {}
};

// Each event as "Name type number" (only the events these tests look at).
class RecordingSink : public ViewEventSink {
public:
  std::vector<std::string> events;

  void ShapeNumberSelected(std::int16_t type, std::int32_t number) override {
    events.push_back("ShapeNumberSelected " + std::to_string(type) + " " + std::to_string(number));
  }
  void ShapeNumberAdded(std::int16_t type, std::int32_t number) override {
    events.push_back("ShapeNumberAdded " + std::to_string(type) + " " + std::to_string(number));
  }
};

class MemberTest : public ::testing::Test {
protected:
  MemberTest() {
    CCadView &view = made.View();
    view.window = &window;
    view.control = &sink;
    view.transform.SetDeviceRect(201, 101);
    view.transform.SetWorldWindow(0, 100, 200, 0, 0);
  }
  ~MemberTest() override {
    made.View().window = nullptr;
    made.View().control = nullptr;
  }

  ::IPlotra &P() { return *made.plotra; }
  CCadView &View() { return made.View(); }
  // Whether a full redraw was asked for since the last call.
  bool TookFullRedraw() {
    const bool took = window.fullInvalidations > 0;
    window.fullInvalidations = 0;
    return took;
  }

  ControlUnderTest made = MakeControl();
  RecordingWindow window;
  RecordingSink sink;
};

} // namespace plotra::testing
