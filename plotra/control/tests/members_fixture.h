#pragma once
// A control as a host drives it through IPlotra, with what the host sees of
// it: a window that counts the repaints asked for and a sink that records
// the events fired.

#include "control_test_support.h"

#include "plotra/view/view_window.h"

#include "platform/com/bstr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plotra::testing {

class RedrawCountingWindow : public ViewWindow {
public:
  int fullRedraws = 0;    // the whole window invalidated
  int partialRedraws = 0; // one area invalidated

  void InvalidateRect(const std::optional<DeviceRect> &area, bool) override {
    (area ? partialRedraws : fullRedraws)++;
  }
  void CreateCaret(int, int) override {}
  void SetCaretPos(int, int) override {}
  void ShowCaret() override {}
  void HideCaret() override {}
  void DestroyCaret() override {}
  void ReleaseCapture() override {}
  void Reset() { fullRedraws = partialRedraws = 0; }
};

class ShapeAndFontSink : public ViewEventSink {
public:
  std::vector<std::int16_t> fontsOpened;
  std::vector<std::int32_t> shapesAdded;
  std::vector<std::int32_t> shapesSelected;

  void FontOpened(std::int16_t handle) override { fontsOpened.push_back(handle); }
  void ShapeNumberAdded(std::int16_t, std::int32_t number) override {
    shapesAdded.push_back(number);
  }
  void ShapeNumberSelected(std::int16_t, std::int32_t number) override {
    shapesSelected.push_back(number);
  }
};

// A fresh control with its default drawing, shown in a window, and an
// event sink.
struct MembersFixture {
  ControlUnderTest made = MakeControl();
  RedrawCountingWindow window;
  ShapeAndFontSink sink;
  ::IPlotra &plotra = *made.plotra.Get();

  MembersFixture() {
    // One world unit per pixel on a 200 x 150 window, y upwards.
    View().transform.SetDeviceRect(200, 150);
    View().transform.SetWorldWindow(0, 149, 199, 0, 0);
    View().window = &window;
    View().control = &sink;
    if (View().fonts.Count() == 0) View().fonts.AddDefaultFont(View().transform);
  }
  ~MembersFixture() {
    View().window = nullptr;
    View().control = nullptr;
  }
  MembersFixture(const MembersFixture &) = delete;
  MembersFixture &operator=(const MembersFixture &) = delete;

  CCadView &View() { return made.View(); }
};

// A BSTR result taken over; "<null>" for no text.
inline std::string TakeText(BSTR text) {
  if (text == nullptr) return "<null>";
  std::string utf8 = platform::com::BstrToUtf8(text);
  SysFreeString(text);
  return utf8;
}

} // namespace plotra::testing
