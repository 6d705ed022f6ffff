#pragma once
// A control as a host drives it through IPlotra, with what the host sees of
// it: its view in a window that counts the repaints asked for, and a sink
// that records the events the view fires. Shapes are drawn through the view,
// then read and changed through the control's IPlotra as a host does.
//
// Two views of the world: the sheet (200 x 150 pixels showing (0, 149) -
// (199, 0), the default font loaded) for most members, and the strip
// (201 x 101 pixels, pixel centres 0 to 200 and 0 to 100, showing (0, 100) -
// (200, 0), no font) for the world, view and drawing-wide members. Both at
// one world unit per pixel, y upwards.

#include "control_test_support.h"

#include "plotra/view/view_ops.h"
#include "plotra/view/view_window.h"

#include "platform/com/bstr.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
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
  int Redraws() const { return fullRedraws + partialRedraws; }
  void Reset() { fullRedraws = partialRedraws = 0; }
};

// The shape and flow events as lines "Name a b ..." in the order fired,
// and the numbers of the shapes added and selected and the fonts opened.
class RecordingSink : public ViewEventSink {
public:
  std::vector<std::string> lines;
  std::vector<std::int16_t> fontsOpened;
  std::vector<std::int32_t> shapesAdded;
  std::vector<std::int32_t> shapesSelected;

  void FontOpened(std::int16_t handle) override { fontsOpened.push_back(handle); }
  void ShapeNumberAdded(std::int16_t type, std::int32_t number) override {
    shapesAdded.push_back(number);
    Record("ShapeNumberAdded", type, number);
  }
  void ShapeNumberSelected(std::int16_t type, std::int32_t number) override {
    shapesSelected.push_back(number);
    Record("ShapeNumberSelected", type, number);
  }
  void ShapeNumberDeleted(std::int32_t n) override { Record("ShapeNumberDeleted", n); }
  void FlowGlue(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowGlue", a, b, c, d);
  }
  void FlowUnglue(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowUnglue", a, b, c, d);
  }

private:
  template <typename... Args> void Record(const char *name, Args... args) {
    std::ostringstream line;
    line << name;
    ((line << ' ' << args), ...);
    lines.push_back(line.str());
  }
};

struct ViewGeometry {
  int width, height;
  double left, top, right, bottom;
  bool defaultFont;
};
inline constexpr ViewGeometry kSheet{200, 150, 0, 149, 199, 0, true};
inline constexpr ViewGeometry kStrip{201, 101, 0, 100, 200, 0, false};

// A fresh control with its default drawing, shown in a window, and an
// event sink.
struct MembersFixture {
  ControlUnderTest made = MakeControl();
  RedrawCountingWindow window;
  RecordingSink sink;
  ::IPlotra &plotra = *made.plotra.Get();

  explicit MembersFixture(const ViewGeometry &geometry = kSheet) {
    View().transform.SetDeviceRect(geometry.width, geometry.height);
    View().transform.SetWorldWindow(geometry.left, geometry.top, geometry.right, geometry.bottom,
                                    0);
    View().window = &window;
    View().control = &sink;
    if (geometry.defaultFont && View().fonts.Count() == 0)
      View().fonts.AddDefaultFont(View().transform);
  }
  ~MembersFixture() {
    View().window = nullptr;
    View().control = nullptr;
  }
  MembersFixture(const MembersFixture &) = delete;
  MembersFixture &operator=(const MembersFixture &) = delete;

  CCadView &View() { return made.View(); }
};

// A SHORT property set to `before`, then to `value`: it reads back
// `expected`, and the second store asks for a full redraw or not.
struct ShortCase {
  const char *name;
  HRESULT (::IPlotra::*put)(SHORT);
  HRESULT (::IPlotra::*get)(SHORT *);
  SHORT before;
  SHORT value;
  SHORT expected;
  bool redraws;
};

// The strip as a GoogleTest fixture.
class MemberTest : public ::testing::Test, public MembersFixture {
protected:
  MemberTest() : MembersFixture(kStrip) {}

  ::IPlotra &P() { return plotra; }
  // Whether a full redraw was asked for since the last call.
  bool TookFullRedraw() {
    const bool took = window.fullRedraws > 0;
    window.fullRedraws = 0;
    return took;
  }
  void ExpectShortCases(std::initializer_list<ShortCase> cases) {
    for (const ShortCase &c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ((P().*c.put)(c.before), S_OK);
      TookFullRedraw();
      ASSERT_EQ((P().*c.put)(c.value), S_OK);
      EXPECT_EQ(TookFullRedraw(), c.redraws);
      SHORT got = 1234;
      ASSERT_EQ((P().*c.get)(&got), S_OK);
      EXPECT_EQ(got, c.expected);
    }
  }
};

// A BSTR result taken over; "<null>" for no text.
inline std::string TakeText(BSTR text) {
  if (text == nullptr) return "<null>";
  std::string utf8 = platform::com::BstrToUtf8(text);
  SysFreeString(text);
  return utf8;
}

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
