// Drives IDispatch::Invoke of a real control that holds a small drawing
// (layers, lines, a circle, a rectangle, a point, a text, a group) with
// calls made of arbitrary bytes: a member's dispatch identifier or any
// other, any kind of call, any argument count, named arguments, and
// arguments of every VARIANT type (see fuzz_arguments.h). Whatever the
// members do to the drawing stays for the next call of the input; once
// the drawing has grown past a few hundred shapes or layers it is loaded
// afresh from the file saved at start.
//
// File names never come from the input: the argument of a member that
// names a file is one of a few names in the fuzzer's own folder (a saved
// drawing, a DXF, a picture, text that is no drawing, a missing file, a
// missing folder), so the fuzzer neither writes outside that folder nor
// asks the network for anything. Image exports are at most 1024 pixels a
// side. The members that talk to printers (and their dialogs) are left out.
//
// Checked beyond the sanitizers: every result is a VARIANT that can be
// freed, and an argument error names an argument that was passed.
//
// Input: a sequence of calls. Each is the dispatch identifier, the flags,
// the argument and named-argument counts, the arguments, what the caller
// passes for the result, the exception information and the argument error,
// and a byte that picks the file names.
#include "plotra/automation/fuzz/fuzz_arguments.h"
#include "plotra/automation/members.h"
#include "plotra/control/plotra_control.h"

#include "platform/com/com.h"

#include <QApplication>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace plotra::automation;
using namespace plotra::automation::fuzzing;
using platform::com::Bstr;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Beyond these the drawing is loaded afresh.
constexpr LONG kMostShapes = 300;
constexpr SHORT kMostLayers = 40;

// The names a file argument takes, relative to the fuzzer's folder.
constexpr std::array<std::u16string_view, 9> kFileNames = {
    u"drawing.cad", u"drawing.dxf", u"picture.png", u"out.gif", u"out.bmp",
    u"garbage.cad", u"missing.cad", u"no-folder/x", u""};

// Members left out: they reach printers or their dialogs.
constexpr std::array<std::string_view, 4> kLeftOut = {"PrintView", "PrintSetup", "PrinterWidthDPI",
                                                      "PrinterHeightDPI"};

struct Harness {
  std::filesystem::path folder;
  std::u16string seed; // the drawing saved at start, outside the names above
  ComPtr<plotra::CPlotra> control;
  ComPtr<::IPlotra> plotra;
};

Harness *harness = nullptr;

// The small drawing every run starts from, drawn through the interface.
void DrawSeed(::IPlotra &p) {
  SHORT coast = 0, depths = 0, font = 0;
  p.LayerOpen(Bstr(u"Coast").Get(), &coast);
  p.LayerOpen(Bstr(u"Depths").Get(), &depths);
  LONG n = 0;
  p.DrawLine(0, 0, 100, 50, coast, &n);
  const LONG grouped = n;
  p.DrawLine(100, 50, 150, -20, coast, &n);
  p.DrawLine(-30, 80, 60, -40, depths, &n);
  p.DrawCircle(40, 20, 15, depths, &n);
  p.DrawRectangle(10, 70, 50, 40, coast, &n);
  p.DrawPoint(75, 25, depths, &n);
  p.FontOpen(Bstr(u"Arial,10,B").Get(), 1, &font);
  p.TextAdd(depths, Bstr(u"12.5").Get(), 20, 60, font, &n);
  VARIANT_BOOL done = VARIANT_FALSE;
  p.GroupAddShape(grouped, n, &done);
  p.CadFlowCreateStickyPoints();
  p.WorldSet(-50, 100, 200, -60);
}

void Reset() {
  VARIANT_BOOL loaded = VARIANT_FALSE;
  harness->plotra->CadLoad(Bstr(harness->seed).Get(), -1, 0, 0, &loaded);
  Check(loaded == VARIANT_TRUE);
}

bool Grown() {
  LONG shapes = 0;
  SHORT layers = 0;
  harness->plotra->get_CadShapeCount(&shapes);
  harness->plotra->get_LayerCount(&layers);
  return shapes > kMostShapes || layers > kMostLayers;
}

// The declared positions of a method's arguments of that name.
std::vector<std::size_t> ArgumentsNamed(DISPID dispid, std::string_view name) {
  std::vector<std::size_t> positions;
  const MemberInfo *member = FindMember(dispid);
  if (member == nullptr || member->kind != MemberKind::Method) return positions;
  const auto arguments = ArgumentsOf(kFunctions[member->function]);
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i].name == name) positions.push_back(i);
  return positions;
}

bool LeftOut(DISPID dispid) {
  const MemberInfo *member = FindMember(dispid);
  if (member == nullptr) return false;
  for (const std::string_view name : kLeftOut)
    if (member->name == name) return true;
  return false;
}

} // namespace

// fontconfig, under Qt's font database, keeps its caches for the life of the
// process.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: the fuzzer ends the process with exit(), which
  // destroys the caches Qt made during the run before the application made
  // ahead of them, and the application's clean-up reaches into them.
  static QApplication *const app = new QApplication(*argc, *argv);
  (void)app;
  char pattern[] = "/tmp/plotra-control-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  static Harness h;
  harness = &h;
  h.folder = pattern;
  std::filesystem::create_directory(h.folder / "files");
  if (chdir((h.folder / "files").c_str()) != 0) abort();
  h.control = MakeCom<plotra::CPlotra>(nullptr);
  ::IPlotra *plotra = nullptr;
  if (h.control->QueryInterface(IID_IPlotra, reinterpret_cast<void **>(&plotra)) != S_OK) abort();
  h.plotra.Attach(plotra);
  DrawSeed(*plotra);
  h.seed = platform::com::Utf8ToUtf16((h.folder / "seed.cad").string());
  VARIANT_BOOL saved = VARIANT_FALSE;
  plotra->CadSave(Bstr(h.seed).Get(), -1, &saved);
  plotra->CadSave(Bstr(u"drawing.cad").Get(), -1, &saved);
  plotra->DXFSave(Bstr(u"drawing.dxf").Get(), &saved);
  plotra->ImageToPNG(Bstr(u"picture.png").Get(), 32, 24, VARIANT_FALSE, 96, 6, &saved);
  if (saved != VARIANT_TRUE) abort();
  std::ofstream(h.folder / "files" / "garbage.cad") << "no drawing\n";
  std::atexit([] {
    harness->plotra = nullptr;
    harness->control = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(harness->folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Bytes in(data, size);
  IDispatch *self = harness->plotra.Get();
  for (int call = 0; call < 16 && !in.Empty(); ++call) {
    const std::uint8_t pick = in.Byte();
    DISPID dispid;
    if (pick < 0xE0)
      dispid = kMembers[in.U16() % kMembers.size()].dispid;
    else
      dispid = DISPID(std::int16_t(in.U16()) % 700);
    const WORD flags = WORD(in.Byte() & 0x1F);
    const UINT count = in.Byte() % 12;
    UINT named = in.Byte() % 3;

    ArgumentMaker maker(in, self);
    std::vector<VARIANT> rgvarg;
    for (UINT i = 0; i < count; ++i)
      rgvarg.push_back(maker.Make());
    std::vector<DISPID> names;
    for (UINT i = 0; i < named; ++i) {
      const std::uint8_t which = in.Byte();
      names.push_back(which < 0xC0 ? DISPID_PROPERTYPUT : DISPID(std::int8_t(which)));
    }
    const std::uint8_t outputs = in.Byte();
    const std::uint8_t fileChoice = in.Byte();
    if (LeftOut(dispid)) continue;
    // A file argument is one of the fuzzer's names: positional arguments
    // come last to first.
    std::deque<Variant> replaced;
    for (const std::size_t position : ArgumentsNamed(dispid, "FileName")) {
      if (position >= count) continue;
      replaced.emplace_back(kFileNames[(fileChoice + position) % kFileNames.size()]);
      rgvarg[count - 1 - position] = replaced.back();
    }
    // Image sizes stay below 1025 pixels a side: a 32767-pixel square
    // export is slow work, not a fault.
    const MemberInfo *member = FindMember(dispid);
    const bool image = member != nullptr && member->name.starts_with("ImageTo");
    for (const std::string_view size : {"Width", "Height"}) {
      if (!image) break;
      for (const std::size_t position : ArgumentsNamed(dispid, size)) {
        if (position >= count) continue;
        Variant asked;
        short pixels = 64;
        if (SUCCEEDED(VariantChangeType(&asked, &rgvarg[count - 1 - position], 0, VT_I2)))
          pixels = short(asked.iVal % 1025);
        replaced.emplace_back(pixels);
        rgvarg[count - 1 - position] = replaced.back();
      }
    }
    DISPPARAMS params{rgvarg.empty() ? nullptr : rgvarg.data(),
                      names.empty() ? nullptr : names.data(), count, named};

    Variant result;
    EXCEPINFO info;
    std::memset(&info, 0, sizeof info);
    UINT argErr = 0xFFFFFFFF;
    const HRESULT hr = self->Invoke(
        dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, (outputs & 1) ? &result : nullptr,
        (outputs & 2) ? &info : nullptr, (outputs & 4) ? &argErr : nullptr);
    if (argErr != 0xFFFFFFFF) Check(argErr < count);
    if (hr == DISP_E_EXCEPTION && (outputs & 2)) platform::com::ClearExcepInfo(&info);
    Check(SUCCEEDED(VariantClear(&result)));
  }
  if (Grown()) Reset();
  return 0;
}
