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
  void ShapeNumberDeleted(std::int32_t number) override { deleted.push_back(number); }
};

inline void ShowWorld(CCadView &view, int w, int h) {
  view.transform.SetDeviceRect(w, h);
  view.transform.SetWorldWindow(0, h - 1, w - 1, 0, 0);
}

inline bool operator==(const DeviceRect &a, const DeviceRect &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace plotra::testing
