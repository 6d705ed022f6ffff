#pragma once
// A control whose view shows the world (0, 0)-(199, 149) one unit per pixel
// (y upwards) on a window that records what it is asked to repaint, with
// the default font and an event sink that records every event as one line
// "Name a b ...". Shapes are drawn through the view, then read and changed
// through the control's IPlotra as a host does.

#include "control_test_support.h"

#include "plotra/view/view_ops.h"
#include "plotra/view/view_window.h"

#include "platform/com/dispatch_client.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace plotra::testing {

struct RepaintWindow : ViewWindow {
  int invalidations = 0;
  void InvalidateRect(const std::optional<DeviceRect> &, bool) override { ++invalidations; }
  void CreateCaret(int, int) override {}
  void SetCaretPos(int, int) override {}
  void ShowCaret() override {}
  void HideCaret() override {}
  void DestroyCaret() override {}
  void ReleaseCapture() override {}
};

struct EventLines : ViewEventSink {
  std::vector<std::string> lines;
  template <typename... Args> void Record(const char *name, Args... args) {
    std::ostringstream line;
    line << name;
    ((line << ' ' << args), ...);
    lines.push_back(line.str());
  }
  void ShapeNumberAdded(std::int16_t t, std::int32_t n) override {
    Record("ShapeNumberAdded", t, n);
  }
  void ShapeNumberSelected(std::int16_t t, std::int32_t n) override {
    Record("ShapeNumberSelected", t, n);
  }
  void ShapeNumberDeleted(std::int32_t n) override { Record("ShapeNumberDeleted", n); }
  void FlowGlue(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowGlue", a, b, c, d);
  }
  void FlowUnglue(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowUnglue", a, b, c, d);
  }
};

struct ShapeControl {
  ControlUnderTest made = MakeControl();
  RepaintWindow window;
  EventLines events;
  CCadView &view = made.View();
  ::IPlotra &host = *made.plotra;

  ShapeControl() {
    view.transform.SetDeviceRect(200, 150);
    view.transform.SetWorldWindow(0, 149, 199, 0, 0);
    view.window = &window;
    view.control = &events;
    view.fonts.AddDefaultFont(view.transform);
  }
  ~ShapeControl() {
    view.window = nullptr;
    view.control = nullptr;
  }
  ShapeControl(const ShapeControl &) = delete;
  ShapeControl &operator=(const ShapeControl &) = delete;
};

// Calls a member by name through IDispatch::Invoke, as a script host does.
inline HRESULT CallByName(::IPlotra &host, std::u16string_view name, WORD flags,
                          std::initializer_list<platform::com::Variant> arguments,
                          VARIANT *result) {
  DISPID id = 0;
  const HRESULT found = platform::com::GetDispatchId(&host, name, &id);
  if (FAILED(found)) return found;
  std::vector<VARIANT> args(arguments.begin(), arguments.end());
  return platform::com::InvokeWithArguments(&host, id, flags, args, result);
}

// The elements of a one-dimensional VT_ARRAY of VT_I4 or VT_I2.
inline std::vector<long> IntegersOf(const VARIANT &v) {
  std::vector<long> out;
  if ((v.vt & VT_ARRAY) == 0 || v.parray == nullptr) return out;
  LONG upper = -1;
  SafeArrayGetUBound(v.parray, 1, &upper);
  for (LONG i = 0; i <= upper; ++i) {
    if ((v.vt & ~VT_ARRAY) == VT_I2) {
      SHORT e = 0;
      SafeArrayGetElement(v.parray, &i, &e);
      out.push_back(e);
    } else {
      LONG e = 0;
      SafeArrayGetElement(v.parray, &i, &e);
      out.push_back(e);
    }
  }
  return out;
}

} // namespace plotra::testing
