// Every function of IPlotra on the real control, once as a compiled host
// calls it (through its slot of the function table) and once as a script
// host does (Invoke with the member's dispatch identifier). Each path runs
// on a control of its own, both made fresh with the same small drawing; the
// two calls must answer alike and leave the two controls alike: the same
// drawing file, the same value of every property that needs no index, the
// same events and the same number of repaint requests.
#include "automation_test_support.h"
#include "members_fixture.h"

#include "plotra/control/control_printing.h"
#include "plotra/document/drawing_file.h"
#include "plotra/print/print_devices.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace plotra {
namespace {

using automation::ArgumentsOf;
using automation::FunctionInfo;
using automation::FunctionKind;
using automation::kFunctions;
using automation::ValueType;
using automation::testing::DispatchArguments;
using automation::testing::FunctionTableEntries;
using automation::testing::SameVariant;
using platform::com::Variant;

// No printer and a user who cancels every dialog: printing members run
// their whole path up to the device and change nothing.
struct NoPrinters : PrinterSource {
  std::unique_ptr<QPrinter> Open(std::string_view) override { return nullptr; }
};
struct CancelledDialogs : PrintDialogs {
  bool RunPrintDialog(QPrinter &) override { return false; }
  bool RunPageSetupDialog(QPrinter &) override { return false; }
};

// A control with two layers: two crossing lines, a rectangle and a text on
// layer 1, a group of a circle and a point on layer 2; the first line
// selected. The shapes' numbers in the order drawn.
struct Scene {
  plotra::testing::MembersFixture control;
  NoPrinters printers;
  CancelledDialogs dialogs;
  std::vector<std::int32_t> shapes;

  Scene() {
    CCadView &v = control.View();
    control.made.control->Printing().UseDevices(&printers, &dialogs);
    shapes.push_back(DrawLine(v, 10, 10, 90, 60, 1));
    shapes.push_back(DrawLine(v, 10, 60, 90, 10, 1));
    shapes.push_back(DrawRectangle(v, 20, 20, 60, 50, 1));
    shapes.push_back(TextAdd(v, 1, "Sounding", 30, 80, 0));
    const std::int32_t second = LayerOpen(v, "Soundings");
    const std::int32_t group = ShapeAdd(v, 18, second);
    shapes.push_back(group);
    shapes.push_back(DrawCircle(v, 120, 60, 15, second));
    shapes.push_back(DrawPoint(v, 150, 40, second));
    GroupAddShape(v, group, shapes[5]);
    GroupAddShape(v, group, shapes[6]);
    v.drawing.SetCurrentLayer(1);
    ShapeSelect(v, shapes[0], false);
    control.sink.lines.clear();
    control.window.Reset();
  }
};

// Arguments that reach the drawing: shape numbers of the scene (the first
// I4 argument the first line, the next the second line...), layer, point
// and mode 1, and a file name in a folder that does not exist, so that no
// member reads or writes a file.
std::vector<Variant> ArgumentsFor(const FunctionInfo &function, const Scene &scene,
                                  const std::u16string &fileName) {
  std::vector<Variant> values;
  std::size_t shapeArguments = 0;
  const auto declared = ArgumentsOf(function);
  for (std::size_t i = 0; i < declared.size(); ++i) {
    switch (declared[i].type) {
    case ValueType::I2:
      values.emplace_back(short(1));
      break;
    case ValueType::I4:
      values.emplace_back(int(scene.shapes[shapeArguments++ % scene.shapes.size()]));
      break;
    case ValueType::R8:
      values.emplace_back(2.5 + double(i));
      break;
    case ValueType::Bstr:
      values.emplace_back(std::u16string_view(fileName));
      break;
    case ValueType::MouseTool:
      values.emplace_back(int(::plrLine));
      break;
    default:
      values.push_back(automation::testing::ArgumentFor(declared[i].type, i).exactForm);
      break;
    }
  }
  return values;
}

// What a host can see of a control.
struct State {
  std::optional<std::vector<std::uint8_t>> file;
  std::vector<HRESULT> answers;
  std::vector<Variant> values;
  std::vector<std::string> events;
  int repaints = 0;
};

State StateOf(Scene &scene) {
  State state;
  CCadView &view = scene.control.View();
  DrawingViewState header;
  state.file = EncodeDrawingFile(DrawingTarget{view.drawing, view, header}, -1);
  const auto &entries = FunctionTableEntries();
  for (const FunctionInfo &f : kFunctions) {
    if (f.kind != FunctionKind::Get || f.argumentCount != 0) continue;
    Variant value;
    state.answers.push_back(
        entries[f.position].callSlot(&scene.control.plotra, 7 + f.position, nullptr, &value));
    state.values.push_back(std::move(value));
  }
  state.events = scene.control.sink.lines;
  state.repaints = scene.control.window.Redraws();
  return state;
}

void ExpectSameState(const State &bySlot, const State &byInvoke) {
  EXPECT_TRUE(bySlot.file == byInvoke.file) << "the drawing files differ";
  EXPECT_EQ(bySlot.answers, byInvoke.answers);
  std::size_t getter = 0;
  for (const FunctionInfo &f : kFunctions) {
    if (f.kind != FunctionKind::Get || f.argumentCount != 0) continue;
    EXPECT_TRUE(SameVariant(byInvoke.values[getter], bySlot.values[getter])) << f.member;
    ++getter;
  }
  EXPECT_EQ(bySlot.events, byInvoke.events);
  EXPECT_EQ(bySlot.repaints, byInvoke.repaints);
}

TEST(EveryFunction, AnswersAndChangesTheControlAlikeThroughItsSlotAndThroughInvoke) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::u16string fileName = (dir.path() + "/missing/drawing.plt").toStdU16String();
  const auto &entries = FunctionTableEntries();
  ASSERT_EQ(entries.size(), kFunctions.size());
  for (const FunctionInfo &f : kFunctions) {
    SCOPED_TRACE(automation::FunctionName(f));
    Scene bySlot, byInvoke;
    std::vector<Variant> arguments = ArgumentsFor(f, bySlot, fileName);
    ASSERT_EQ(arguments.size(), std::size_t(f.argumentCount));

    Variant slotResult;
    const HRESULT slotAnswer = entries[f.position].callSlot(&bySlot.control.plotra, 7 + f.position,
                                                            arguments.data(), &slotResult);

    DispatchArguments dispatch(arguments, f.kind == FunctionKind::Put);
    Variant invokeResult;
    EXCEPINFO exception{};
    UINT argErr = 999;
    const HRESULT invokeAnswer = byInvoke.control.plotra.Invoke(
        f.dispid, IID_NULL, LOCALE_USER_DEFAULT, automation::testing::FlagsFor(f.kind),
        dispatch.Params(), &invokeResult, &exception, &argErr);
    if (FAILED(slotAnswer)) {
      EXPECT_EQ(invokeAnswer, DISP_E_EXCEPTION);
      EXPECT_EQ(exception.scode, slotAnswer);
    } else {
      EXPECT_EQ(invokeAnswer, slotAnswer);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    EXPECT_EQ(argErr, 999u);
    EXPECT_TRUE(SameVariant(invokeResult, slotResult));
    ExpectSameState(StateOf(bySlot), StateOf(byInvoke));
  }
}

} // namespace
} // namespace plotra
