#pragma once
// A window that records what the view asks of it, an event sink that
// records the deleted numbers, and a view showing the world window
// (0, 0)-(w-1, h-1) one unit per pixel with y growing upwards.

#include "plotra/view/cad_view.h"
#include "plotra/view/view_window.h"

#include <optional>
#include <string>
#include <vector>

namespace plotra::testing {

struct RecordingWindow : ViewWindow {
  std::vector<std::optional<DeviceRect>> invalidated;
  std::vector<std::string> caretCalls;
  int releases = 0;

  void InvalidateRect(const std::optional<DeviceRect> &area, bool) override {
    invalidated.push_back(area);
  }
  void CreateCaret(int w, int h) override {
    caretCalls.push_back("create " + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetCaretPos(int x, int y) override {
    caretCalls.push_back("pos " + std::to_string(x) + "," + std::to_string(y));
  }
  void ShowCaret() override { caretCalls.push_back("show"); }
  void HideCaret() override { caretCalls.push_back("hide"); }
  void DestroyCaret() override { caretCalls.push_back("destroy"); }
  void ReleaseCapture() override { ++releases; }
};

struct RecordingSink : ViewEventSink {
  std::vector<std::int32_t> deleted;
  // Every other event as a line: its name, then its arguments.
  std::vector<std::string> events;
  void ShapeNumberDeleted(std::int32_t number) override { deleted.push_back(number); }
  void ShapeNumberAdded(std::int16_t type, std::int32_t number) override {
    events.push_back("ShapeNumberAdded " + std::to_string(type) + " " + std::to_string(number));
  }
  void ShapeNumberSelected(std::int16_t type, std::int32_t number) override {
    events.push_back("ShapeNumberSelected " + std::to_string(type) + " " + std::to_string(number));
  }
  void FontOpened(std::int16_t handle) override {
    events.push_back("FontOpened " + std::to_string(handle));
  }
  void PictureEntry(std::int32_t number) override {
    events.push_back("PictureEntry " + std::to_string(number));
  }
  void FlowGlue(std::int32_t male, std::int16_t malePoint, std::int32_t female,
                std::int16_t femalePoint) override {
    events.push_back("FlowGlue " + std::to_string(male) + " " + std::to_string(malePoint) + " " +
                     std::to_string(female) + " " + std::to_string(femalePoint));
  }
};

inline void ShowWorld(CCadView &view, int w, int h) {
  view.transform.SetDeviceRect(w, h);
  view.transform.SetWorldWindow(0, h - 1, w - 1, 0, 0);
}

inline bool operator==(const DeviceRect &a, const DeviceRect &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace plotra::testing
