// The persisted properties through a stream and a property bag: the order
// and types of the saved values, the setters run on loading, and loads that
// refuse bad data and change nothing.
#include "control_test_support.h"

#include "plotra/automation/recording_plotra.h"
#include "plotra/control/control_persistence.h"

#include "platform/com/memory_stream.h"
#include "platform/com/persist.h"
#include "platform/com/property_bag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotra {
namespace {

using automation::RecordingPlotra;
using platform::com::ComPtr;
using platform::com::MakeCom;
using platform::com::MemoryStream;
using platform::com::PropertyBag;
using platform::com::Variant;

// The stored order and types, written out independently of the code's table.
struct Stored {
  const char16_t *name;
  VARTYPE vt;
};
// BackColor comes first and the rest follow by name. The tests match saved entries and setter
// calls to this table by index, so its order is part of the stored format: the stream carries no
// names to find a value by.
const Stored kStored[] = {
    {u"BackColor", VT_UI4},
    {u"AngleMode", VT_I2},
    {u"CadAction", VT_I2},
    {u"GridColor", VT_UI4},
    {u"GridDrawOrder", VT_I2},
    {u"GridHeight", VT_R8},
    {u"GridOn", VT_BOOL},
    {u"GridWidth", VT_R8},
    {u"ViewCopyMode", VT_I2},
    {u"ViewDrawOrthogonal", VT_BOOL},
    {u"ViewKeyCopy", VT_BOOL},
    {u"ViewKeyDelete", VT_BOOL},
    {u"ViewMouseBounds", VT_I2},
    {u"ViewMouseTool", VT_I4},
    {u"ViewPersistMouseTool", VT_BOOL},
    {u"ViewSelectMode", VT_I2},
    {u"ViewShapeMoveMode", VT_I2},
    {u"ViewShowTracker", VT_BOOL},
    {u"ViewSnapMarkerColor", VT_UI4},
    {u"ViewSnapMarkerOn", VT_BOOL},
    {u"ViewSnapMode", VT_I2},
    {u"ViewSnapToGrid", VT_I2},
    {u"ViewSnapToShape", VT_I2},
    {u"WorldAnglePrecision", VT_I2},
    {u"WorldBottom", VT_R8},
    {u"WorldCoordPrecision", VT_I2},
    {u"WorldLeft", VT_R8},
    {u"WorldRight", VT_R8},
    {u"WorldSquare", VT_BOOL},
    {u"WorldTop", VT_R8},
};

std::string Utf8(std::u16string_view text) {
  return std::string(text.begin(), text.end()); // the names are ASCII
}

// Builds a state from the recorder's canned getter results, so the expected values are known
// without a control. It uses EXPECT because a fatal gtest assertion cannot stand in a function
// that returns a value.
PersistedState CaptureFromRecorder(SIZEL extent) {
  ComPtr<RecordingPlotra> source = MakeCom<RecordingPlotra>();
  PersistedState state;
  EXPECT_EQ(CapturePersistedState(source.Get(), extent, state), S_OK);
  return state;
}

// Gives the raw bytes so that tests can inspect, shorten or alter them before reading them back.
std::vector<std::uint8_t> SavedStream(const PersistedState &state) {
  ComPtr<MemoryStream> stream = MakeCom<MemoryStream>();
  EXPECT_EQ(WritePersistedState(stream.Get(), state), S_OK);
  return stream->Bytes();
}

// Goes the full way round: capture, write, check the first bytes, read, then apply to a second
// recorder whose calls are compared with the table.
TEST(ControlPersistence, TheStreamHoldsTheExtentThenEachPropertyInOrderAndLoadsThroughTheSetters) {
  const PersistedState saved = CaptureFromRecorder(SIZEL{1234, 5678});
  const std::vector<std::uint8_t> bytes = SavedStream(saved);
  // The announced size must match what is really written, since a host may reserve its space from
  // it.
  EXPECT_EQ(bytes.size(), PersistedStreamSize(saved));
  // 14 bytes are the extent (two 4-byte numbers), the 2-byte type of the first value and its
  // 4-byte colour.
  ASSERT_GE(bytes.size(), 14u);
  // Numbers are stored low byte first: 1234 is 0x04D2, so the stream starts with D2 04. Only the
  // low two bytes are joined, which is enough for these values.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 1234);
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 5678);
  EXPECT_EQ(bytes[8] | bytes[9] << 8, VT_UI4); // BackColor's VARIANT follows

  ComPtr<MemoryStream> stream = MakeCom<MemoryStream>(bytes);
  PersistedState loaded;
  ASSERT_EQ(ReadPersistedState(stream.Get(), loaded), S_OK);
  ASSERT_TRUE(loaded.extent);
  EXPECT_EQ(loaded.extent->cx, 1234);
  EXPECT_EQ(loaded.extent->cy, 5678);

  ComPtr<RecordingPlotra> target = MakeCom<RecordingPlotra>();
  ASSERT_EQ(ApplyPersistedState(target.Get(), loaded, PersistedState{}), S_OK);
  // One call for each property and none besides, so the extent does not pass through the
  // automation interface.
  ASSERT_EQ(target->calls.size(), std::size(kStored));
  const automation::CannedResults canned;
  for (std::size_t i = 0; i < std::size(kStored); ++i) {
    const auto &call = target->calls[i];
    EXPECT_EQ(call.function, "put " + Utf8(kStored[i].name));
    ASSERT_EQ(call.arguments.size(), 1u);
    const VARIANT &v = call.arguments[0];
    // The type decides which member of the VARIANT holds the value. There is no default case, so a
    // new type in the table needs a case here to have its value compared.
    switch (kStored[i].vt) {
    case VT_I2:
      EXPECT_EQ(v.iVal, canned.i2) << call.function;
      break;
    case VT_R8:
      EXPECT_EQ(v.dblVal, canned.r8) << call.function;
      break;
    case VT_BOOL:
      // VARIANT_TRUE is -1, so a boolean stored as 1 would fail here.
      EXPECT_EQ(v.boolVal, VARIANT_TRUE) << call.function;
      break;
    case VT_UI4:
      EXPECT_EQ(v.ulVal, canned.color) << call.function;
      break;
    case VT_I4:
      EXPECT_EQ(v.lVal, LONG(canned.mouseTool)) << call.function;
      break;
    }
  }
}

// Each bad stream is tried twice, through the reader alone and through the control's Load. Both
// must give the same error, and the control must keep its colour and extent.
TEST(ControlPersistence, ATruncatedOrWrongTypedStreamIsRefusedAndTheControlKeepsItsValues) {
  const std::vector<std::uint8_t> good = SavedStream(CaptureFromRecorder(SIZEL{100, 200}));
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
    HRESULT expected;
  };
  std::vector<Case> cases;
  // The cuts fall at chosen places: nothing at all, inside the width, right after the extent,
  // inside the first type, one byte short of the first colour, halfway and one byte short of the
  // end. The last shows that a load fails as a whole even when nearly all values were readable.
  for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(8), std::size_t(9),
                          std::size_t(13), good.size() / 2, good.size() - 1}) {
    cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), E_FAIL});
  }
  std::vector<std::uint8_t> wrongType = good;
  // Only the low byte of the type changes, which is enough as both type codes are below 256. Both
  // types take 4 bytes, so the stream stays well formed and only the type check can refuse it.
  wrongType[8] = VT_I4; // BackColor stored as a signed integer
  cases.push_back({"BackColor as VT_I4", wrongType, DISP_E_TYPEMISMATCH});

  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(made.plotra.As(&persist), S_OK);
  // Neither the default nor the stream's colour is wanted here: a different value also reveals a
  // failed load that resets the control.
  ASSERT_EQ(made.plotra->put_BackColor(0x00ABCDEF), S_OK);
  for (const Case &c : cases) {
    ComPtr<MemoryStream> stream = MakeCom<MemoryStream>(c.bytes);
    PersistedState state;
    EXPECT_EQ(ReadPersistedState(stream.Get(), state), c.expected) << c.name << c.bytes.size();
    // The read above used up the first stream, so Load gets a fresh one over the same bytes.
    stream = MakeCom<MemoryStream>(c.bytes);
    EXPECT_EQ(persist->Load(stream.Get()), c.expected) << c.name << c.bytes.size();
    OLE_COLOR color = 0;
    made.plotra->get_BackColor(&color);
    EXPECT_EQ(color, 0x00ABCDEFu) << c.name;
    ComPtr<IOleObject> ole;
    ASSERT_EQ(made.plotra.As(&ole), S_OK);
    SIZEL extent{};
    ole->GetExtent(DVASPECT_CONTENT, &extent);
    // The stream holds a width of 100, so 5080 shows that the extent was not taken over from the
    // part that could be read.
    EXPECT_EQ(extent.cx, 5080) << c.name;
  }
}

TEST(ControlPersistence, TheBagHoldsEveryNameAndAPartialBagSetsOnlyWhatItHas) {
  ComPtr<PropertyBag> bag = MakeCom<PropertyBag>();
  ASSERT_EQ(WritePersistedState(bag.Get(), CaptureFromRecorder(SIZEL{300, 400})), S_OK);
  const auto &entries = bag->Entries();
  // The two extra entries are the width and height, which come before the properties.
  ASSERT_EQ(entries.size(), 2 + std::size(kStored));
  EXPECT_EQ(entries[0].first, u"_cx");
  EXPECT_EQ(entries[0].second.lVal, 300);
  EXPECT_EQ(entries[1].first, u"_cy");
  for (std::size_t i = 0; i < std::size(kStored); ++i) {
    EXPECT_EQ(entries[2 + i].first, kStored[i].name);
    EXPECT_EQ(entries[2 + i].second.vt, kStored[i].vt) << Utf8(kStored[i].name);
  }

  // A host's hand-written bag: texts that convert are taken, the rest stays.
  ComPtr<PropertyBag> partial = MakeCom<PropertyBag>();
  // Text is converted to the stored type, here to the double 12.5. In a stream a wrong type is
  // refused, but a bag may be written by hand.
  partial->Set(u"GridHeight", Variant(u"12.5"));
  // The name differs in case from the stored one and the value is a signed integer. Both are
  // accepted, and the setter receives 255 as an unsigned colour.
  partial->Set(u"backcolor", Variant(int(255)));
  PersistedState state;
  ASSERT_EQ(ReadPersistedState(partial.Get(), nullptr, state), S_OK);
  // Neither extent entry is in the bag, so the extent stays unset and is not read as zero.
  EXPECT_FALSE(state.extent);
  ComPtr<RecordingPlotra> target = MakeCom<RecordingPlotra>();
  ASSERT_EQ(ApplyPersistedState(target.Get(), state, PersistedState{}), S_OK);
  ASSERT_EQ(target->calls.size(), 2u);
  // BackColor is applied first although it was put into the bag last: the order of the setters
  // follows the table, not the bag.
  EXPECT_EQ(target->calls[0].function, "put BackColor");
  EXPECT_EQ(target->calls[0].arguments[0].ulVal, 255u);
  EXPECT_EQ(target->calls[1].function, "put GridHeight");
  EXPECT_EQ(target->calls[1].arguments[0].dblVal, 12.5);
}

// All values must convert before one is applied. Each bag has one fault: a text that is no number,
// a text that is no colour, or a width without a height.
TEST(ControlPersistence, ABagWithAValueThatDoesNotConvertIsRefusedAndChangesNothing) {
  const struct {
    const char *name;
    std::u16string property;
    Variant value;
  } cases[] = {
      {"text for a number", u"GridHeight", Variant(u"twelve")},
      {"text for a colour", u"BackColor", Variant(u"red")},
      {"half an extent", u"_cx", Variant(int(10))},
  };
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<IPersistPropertyBag> persist;
  ASSERT_EQ(made.plotra.As(&persist), S_OK);
  for (const auto &c : cases) {
    ComPtr<PropertyBag> bag = MakeCom<PropertyBag>();
    // A good colour goes in first, and the bad entry comes after it. If values were applied as
    // they are read, this one would show in the control.
    bag->Set(u"BackColor", Variant(int(0x0000FF)));
    bag->Set(c.property, c.value);
    EXPECT_TRUE(FAILED(persist->Load(bag.Get(), nullptr))) << c.name;
    OLE_COLOR color = 0;
    made.plotra->get_BackColor(&color);
    // Still the white of a fresh control, not the bag's 0x0000FF.
    EXPECT_EQ(color, 0xFFFFFFu) << c.name;
  }
}

TEST(ControlPersistence, TheControlSavesAndLoadsItsOwnState) {
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(made.plotra.As(&persist), S_OK);
  ASSERT_EQ(made.plotra->put_BackColor(0x00102030), S_OK);
  ComPtr<MemoryStream> stream = MakeCom<MemoryStream>();
  // TRUE asks Save to clear the dirty flag, which the colour change above had set.
  const HRESULT saved = persist->Save(stream.Get(), TRUE);
  ASSERT_EQ(saved, S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  testing::ControlUnderTest other = testing::MakeControl();
  ComPtr<IPersistStreamInit> otherPersist;
  ASSERT_EQ(other.plotra.As(&otherPersist), S_OK);
  ComPtr<MemoryStream> reading = MakeCom<MemoryStream>(stream->Bytes());
  ASSERT_EQ(otherPersist->Load(reading.Get()), S_OK);
  OLE_COLOR color = 0;
  other.plotra->get_BackColor(&color);
  EXPECT_EQ(color, 0x00102030u);
  // Loading goes through the setter, so the view's copy of the colour follows too.
  EXPECT_EQ(other.View().backgroundColor, 0x00102030u);

  ComPtr<MemoryStream> again = MakeCom<MemoryStream>();
  ASSERT_EQ(otherPersist->Save(again.Get(), TRUE), S_OK);
  // Equal bytes cover what the colour check leaves out, namely the extent and the other 29
  // properties.
  EXPECT_EQ(again->Bytes(), stream->Bytes());
}

} // namespace
} // namespace plotra
