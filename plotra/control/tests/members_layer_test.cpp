/*
 * Calls the layer members of the control's automation interface as a host would and compares their
 * answers with the drawing behind the control. Each test gets a fresh fixture whose drawing starts
 * with layer 0, "Buffer Layer", and layer 1, "Layer 1"; a layer opened next takes index 2. Shapes
 * are drawn straight into the view, while layer changes go through plotra and are read back
 * through getters, through the events collected in sink and through the redraw counters in window.
 * Those events and counters add up, so tests clear them right before the step they measure.
 */
#include "members_fixture.h"

#include "plotra/view/view_ops.h"

#include "platform/com/dispatch_client.h"
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace plotra {
namespace {

using platform::com::Bstr;
using testing::MembersFixture;
using testing::TakeText;

class LayerMembers : public ::testing::Test, public MembersFixture {};

// The list ends each name with a comma, the last one too, so the expected texts have a trailing
// comma.
std::string LayerNames(::IPlotra &p) {
  BSTR names = nullptr;
  EXPECT_EQ(p.get_LayerNames(&names), S_OK);
  return TakeText(names);
}

// Copies a VT_I4 array out of the variant and leaves the variant to the caller, who still has to
// clear it.
std::vector<LONG> Numbers(const VARIANT &v) {
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  std::vector<LONG> out;
  // EXPECT_EQ does not stop the function, so this return keeps the array calls away from a variant
  // that holds something else.
  if (v.vt != (VT_ARRAY | VT_I4)) return out;
  // An empty array has the upper bound -1, so the loop below does not run and the result is empty.
  LONG upper = -1;
  SafeArrayGetUBound(v.parray, 1, &upper);
  for (LONG i = 0; i <= upper; ++i) {
    LONG n = 0;
    SafeArrayGetElement(v.parray, &i, &n);
    out.push_back(n);
  }
  return out;
}

TEST_F(LayerMembers, TheLayerListIsOpenedFoundNamedAndMadeCurrent) {
  EXPECT_EQ(LayerNames(plotra), "Buffer Layer,Layer 1,");
  SHORT index = 0;
  // Indexes 0 and 1 are taken, so the new layer gets 2; opening it also makes it the current
  // layer.
  EXPECT_EQ(plotra.LayerOpen(Bstr(u"Depths").Get(), &index), S_OK);
  EXPECT_EQ(index, 2);
  SHORT count = 0, current = 0;
  plotra.get_LayerCount(&count);
  plotra.get_LayerNumber(&current);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(current, 2);

  plotra.put_LayerNumber(1);
  plotra.put_LayerNumber(99); // unknown: the current layer stays
  plotra.get_LayerNumber(&current);
  EXPECT_EQ(current, 1);
  // Finding a layer by name has a side effect: the current layer was 1 before this call and is 2
  // after it.
  EXPECT_EQ(plotra.LayerFindByName(Bstr(u"Depths").Get(), &index), S_OK);
  EXPECT_EQ(index, 2);
  plotra.get_LayerNumber(&current);
  EXPECT_EQ(current, 2);
  // Names are matched with their case. A miss still returns S_OK and reports itself through the
  // index -1.
  EXPECT_EQ(plotra.LayerFindByName(Bstr(u"depths").Get(), &index), S_OK);
  EXPECT_EQ(index, -1);

  EXPECT_EQ(plotra.put_LayerName(2, Bstr(u"Soundings").Get()), S_OK);
  BSTR name = nullptr;
  plotra.get_LayerName(2, &name);
  EXPECT_EQ(TakeText(name), "Soundings");
  EXPECT_EQ(plotra.put_LayerNotes(2, Bstr(u"survey of 14 Dec").Get()), S_OK);
  BSTR notes = nullptr;
  plotra.get_LayerNotes(2, &notes);
  EXPECT_EQ(TakeText(notes), "survey of 14 Dec");
  // Layer 1 never got any notes, and the answer differs from an empty text.
  plotra.get_LayerNotes(1, &notes);
  EXPECT_EQ(TakeText(notes), "<null>");
}

TEST_F(LayerMembers, AnUnknownLayerChangesNothingAndAnswersTheNeutralValues) {
  // The three values lie below the range, directly behind the last layer (0 and 1 exist) and far
  // beyond it.
  for (SHORT layer : {SHORT(-1), SHORT(2), SHORT(99)}) {
    SCOPED_TRACE(layer);
    LONG count = 0;
    // The start values differ from the expected neutral answers, so a getter that writes nothing
    // is noticed; head is the exception and has to keep its 5.
    SHORT action = 0, fontHandle = 0, orientation = 0, width = 7, mode = 7, head = 5;
    OLE_COLOR color = 1;
    double left = 1, top = 1, right = 1, bottom = 1;
    VARIANT_BOOL flow = VARIANT_TRUE, colorSet = VARIANT_TRUE, closed = VARIANT_TRUE,
                 selected = VARIANT_TRUE, created = VARIANT_TRUE;
    BSTR name = nullptr, notes = nullptr;
    EXPECT_EQ(plotra.get_LayerShapeCount(layer, &count), S_OK);
    EXPECT_EQ(count, -1);
    plotra.get_LayerAction(layer, &action);
    EXPECT_EQ(action, -1);
    plotra.get_LayerFontHandle(layer, &fontHandle);
    // An unknown layer answers -2 because -1 already means an existing layer without a font handle
    // of its own.
    EXPECT_EQ(fontHandle, -2);
    plotra.get_LayerFontOrientation(layer, &orientation);
    EXPECT_EQ(orientation, -1);
    plotra.get_LayerPenFg(layer, &color);
    plotra.get_LayerPenWidth(layer, &width);
    plotra.get_LayerBrushMode(layer, &mode);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(mode, 0);
    plotra.get_LayerBoundsLeft(layer, &left);
    plotra.get_LayerBoundsTop(layer, &top);
    plotra.get_LayerBoundsRight(layer, &right);
    plotra.get_LayerBoundsBottom(layer, &bottom);
    // Each bound starts at 1, so one that was left unwritten would lift the sum above zero.
    EXPECT_EQ(left + top + right + bottom, 0.0);
    plotra.get_LayerActionFlow(layer, &flow);
    plotra.get_LayerIsColorSet(layer, &colorSet);
    plotra.LayerClose(layer, &closed);
    plotra.LayerSelectShapes(layer, VARIANT_TRUE, &selected);
    plotra.LayerFlowCreateStickyPoints(layer, &created);
    // VARIANT_TRUE is -1, all bits set, so the combined value is VARIANT_FALSE only if all five
    // answers are.
    EXPECT_EQ(flow | colorSet | closed | selected | created, VARIANT_FALSE);
    plotra.get_LayerName(layer, &name);
    plotra.get_LayerNotes(layer, &notes);
    EXPECT_EQ(TakeText(name), "<null>");
    EXPECT_EQ(TakeText(notes), "<null>");
    // The line heads answer an unknown layer as a failure; their putters
    // do not.
    EXPECT_EQ(plotra.get_LayerLineHeadStartType(layer, &head), HRESULT(0xFFFFFFFF));
    EXPECT_EQ(plotra.get_LayerLineHeadEndType(layer, &head), HRESULT(0xFFFFFFFF));
    EXPECT_EQ(head, 5);
    EXPECT_EQ(plotra.put_LayerLineHeadStartType(layer, 3), S_OK);
    EXPECT_EQ(plotra.put_LayerPenWidth(layer, 3), S_OK);
    VARIANT numbers;
    VariantInit(&numbers);
    // Even without a layer the caller gets a real VT_I4 array with no elements; Numbers checks the
    // type as well as the content.
    EXPECT_EQ(plotra.get_LayerShapeNumbers(layer, &numbers), S_OK);
    EXPECT_TRUE(Numbers(numbers).empty());
    VariantClear(&numbers);
  }
  // The putters in the loop must not have opened a layer, spilled their value 3 onto layer 1 or
  // asked for a full redraw.
  EXPECT_EQ(LayerNames(plotra), "Buffer Layer,Layer 1,");
  EXPECT_EQ(View().drawing.GetLayer(1)->lineHeadStart, -1);
  EXPECT_EQ(window.fullRedraws, 0);
}

TEST_F(LayerMembers, ShapesAreListedInDrawingOrderAndCountedPerLayer) {
  const std::int32_t a = DrawLine(View(), 0, 0, 10, 5, 1);
  const std::int32_t b = DrawRectangle(View(), 2, 2, 4, 4, 1);
  ASSERT_GT(b, a);
  // With b sent to the back the drawing order is b, a while the numbers still run a, b, so the
  // list below shows which of the two orders is used.
  ShapeToBack(View(), b);
  LONG count = 0;
  plotra.get_LayerShapeCount(1, &count);
  EXPECT_EQ(count, 2);
  plotra.get_LayerShapeCount(0, &count);
  EXPECT_EQ(count, 0);
  VARIANT numbers;
  VariantInit(&numbers);
  ASSERT_EQ(plotra.get_LayerShapeNumbers(1, &numbers), S_OK);
  EXPECT_EQ(Numbers(numbers), (std::vector<LONG>{b, a}));
  VariantClear(&numbers);

  // The rectangle from (2, 2) to (4, 4) lies within the extent of the line, so the layer's bounds
  // are those of the line: 0 to 10 across and 0 to 5 in height.
  double left = 0, top = 0, right = 0, bottom = 0;
  plotra.get_LayerBoundsLeft(1, &left);
  plotra.get_LayerBoundsTop(1, &top);
  plotra.get_LayerBoundsRight(1, &right);
  plotra.get_LayerBoundsBottom(1, &bottom);
  EXPECT_DOUBLE_EQ(left, 0);
  EXPECT_DOUBLE_EQ(right, 10);
  // Compared as a set, the two values may come either way round; the test does not fix which of
  // top and bottom is the larger.
  EXPECT_EQ((std::set<double>{top, bottom}), (std::set<double>{0, 5}));
}

TEST_F(LayerMembers, EveryShapeOfALayerIsSelectedDeselectedAndGivenStickyPoints) {
  const std::int32_t first = DrawLine(View(), 0, 0, 10, 5, 1);
  const std::int32_t second = DrawRectangle(View(), 2, 2, 4, 4, 1);
  SHORT other = 0;
  plotra.LayerOpen(Bstr(u"Other").Get(), &other);
  const std::int32_t elsewhere = DrawPoint(View(), 1, 1, other);
  // A selected shape on another layer shows whether the calls below keep or drop what was selected
  // before.
  ShapeSelect(View(), elsewhere, false);
  // Drops the event of the selection just made, so the list holds only what LayerSelectShapes
  // reports.
  sink.shapesSelected.clear();

  VARIANT_BOOL done = VARIANT_FALSE;
  // VARIANT_TRUE keeps the existing selection: one shape from the other layer plus two from layer
  // 1 make three.
  EXPECT_EQ(plotra.LayerSelectShapes(1, VARIANT_TRUE, &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_EQ(sink.shapesSelected, (std::vector<std::int32_t>{first, second}));
  EXPECT_EQ(GetShapeSelectCount(View()), 3);
  plotra.LayerSelectShapes(1, VARIANT_FALSE, &done); // the selection is emptied first
  EXPECT_EQ(GetShapeSelectCount(View()), 2);
  plotra.LayerDeselectShapes(1, &done);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_EQ(GetShapeSelectCount(View()), 0);

  plotra.LayerFlowCreateStickyPoints(1, &done);
  EXPECT_EQ(done, VARIANT_TRUE);
  // 15 sets all four criteria bits, so points count whatever their kind or state.
  EXPECT_GT(ShapeFlowStickyPointCount(View(), second, 15), 0);
  EXPECT_EQ(ShapeFlowStickyPointCount(View(), elsewhere, 15), 0);
  plotra.LayerFlowClearStickyPoints(1, &done);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_EQ(ShapeFlowStickyPointCount(View(), second, 15), 0);
}

TEST_F(LayerMembers, TheBufferLayerIsNeitherClosedNorGivenOtherFlags) {
  VARIANT_BOOL closed = VARIANT_TRUE;
  // The refusal is told by the out-parameter alone; the call itself still succeeds.
  EXPECT_EQ(plotra.LayerClose(0, &closed), S_OK);
  EXPECT_EQ(closed, VARIANT_FALSE);
  EXPECT_EQ(LayerNames(plotra), "Buffer Layer,Layer 1,");
  SHORT action = 0;
  // The flags are compared with their earlier value, so the test does not depend on what the
  // buffer layer starts with.
  plotra.get_LayerAction(0, &action);
  plotra.put_LayerAction(0, 15);
  SHORT after = 0;
  plotra.get_LayerAction(0, &after);
  EXPECT_EQ(after, action);
}

TEST_F(LayerMembers, ClosingALayerRemovesItWithItsShapesAndRedraws) {
  SHORT index = 0;
  plotra.LayerOpen(Bstr(u"Track").Get(), &index);
  const std::int32_t line = DrawLine(View(), 0, 0, 1, 1, index);
  // Opening the layer and drawing on it may redraw too, so counting starts after them.
  window.Reset();
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(plotra.LayerClose(index, &closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
  EXPECT_EQ(LayerNames(plotra), "Buffer Layer,Layer 1,");
  EXPECT_EQ(View().drawing.FindShape(line), nullptr);
  EXPECT_GT(window.fullRedraws, 0);
}

TEST_F(LayerMembers, ActionFlagsOutsideTheRangeKeepTheFlagsButRepaintTheShapes) {
  DrawLine(View(), 0, 0, 10, 10, 1);
  plotra.put_LayerAction(1, 5);
  // Clears what the valid change to 5 caused, leaving only the effect of the refused 16 to be
  // counted.
  window.Reset();
  plotra.put_LayerAction(1, 16);
  SHORT action = 0;
  plotra.get_LayerAction(1, &action);
  EXPECT_EQ(action, 5);
  // Either kind of redraw will do, hence the sum.
  EXPECT_GT(window.partialRedraws + window.fullRedraws, 0);

  plotra.put_LayerActionFlow(1, VARIANT_FALSE);
  VARIANT_BOOL flow = VARIANT_TRUE;
  plotra.get_LayerActionFlow(1, &flow);
  EXPECT_EQ(flow, VARIANT_FALSE);
  plotra.put_LayerActionFlow(1, VARIANT_TRUE);
  plotra.get_LayerActionFlow(1, &flow);
  EXPECT_EQ(flow, VARIANT_TRUE);
  // The layer keeps the flag as 1, although VARIANT_TRUE is -1 on the interface.
  EXPECT_EQ(View().drawing.GetLayer(1)->flowAction, 1);
}

TEST_F(LayerMembers, StyleFieldsAreCutToTheirBitsAndTheLayerTakesItsOwnStyle) {
  VARIANT_BOOL set = VARIANT_TRUE;
  plotra.get_LayerIsColorSet(1, &set);
  EXPECT_EQ(set, VARIANT_FALSE);
  // One row is a putter and getter pair called through member pointers, with the value written and
  // the value expected back.
  struct Case {
    const char *what;
    HRESULT (::IPlotra::*put)(SHORT, SHORT);
    HRESULT (::IPlotra::*get)(SHORT, SHORT *);
    SHORT written, read;
  };
  // The masks work out as 0x13 & 0x0F = 3, 0x0A & 0x07 = 2 and 0x0D & 0x07 = 5. The brush mode is
  // not masked: its lowest bit chooses between 2 for even and 1 for odd values.
  const Case cases[] = {
      {"pen width keeps 4 bits", &::IPlotra::put_LayerPenWidth, &::IPlotra::get_LayerPenWidth, 0x13,
       3},
      {"pen style keeps 3 bits", &::IPlotra::put_LayerPenStyle, &::IPlotra::get_LayerPenStyle, 0x0A,
       2},
      {"brush style keeps 3 bits", &::IPlotra::put_LayerBrushStyle, &::IPlotra::get_LayerBrushStyle,
       0x0D, 5},
      // Opaque first: every case changes the layer's style, so each one
      // repaints (a value the style already has asks for nothing).
      {"even brush mode is opaque", &::IPlotra::put_LayerBrushMode, &::IPlotra::get_LayerBrushMode,
       4, 2},
      {"odd brush mode is transparent", &::IPlotra::put_LayerBrushMode,
       &::IPlotra::get_LayerBrushMode, 3, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    window.Reset();
    EXPECT_EQ((plotra.*c.put)(1, c.written), S_OK);
    // -9 is not an expected result of any row, so a getter that leaves it untouched fails.
    SHORT value = -9;
    (plotra.*c.get)(1, &value);
    EXPECT_EQ(value, c.read);
    EXPECT_GT(window.fullRedraws, 0);
  }
  // An OLE_COLOR holds red in its lowest byte, so this is pure red and differs from the default
  // black checked below.
  plotra.put_LayerPenFg(1, 0x0000FF);
  OLE_COLOR color = 0;
  plotra.get_LayerPenFg(1, &color);
  EXPECT_EQ(color, 0x0000FFu);
  plotra.get_LayerIsColorSet(1, &set);
  EXPECT_EQ(set, VARIANT_TRUE);
  // The reset drops the layer's own style, after which the getter falls back to the style of the
  // drawing.
  plotra.LayerColorReset(1);
  plotra.get_LayerIsColorSet(1, &set);
  EXPECT_EQ(set, VARIANT_FALSE);
  plotra.get_LayerPenFg(1, &color);
  EXPECT_EQ(color, 0u); // the drawing's default pen is black
}

TEST_F(LayerMembers, FontHandlesBeyondTheTableAreIgnoredAndNegativeOnesInherit) {
  SHORT handle = 0;
  plotra.get_LayerFontHandle(1, &handle);
  EXPECT_EQ(handle, -1);
  // Valid handles run from 0 to count - 1, so count itself is the first one to be refused and the
  // stored 0 has to survive it.
  const SHORT count = SHORT(View().fonts.Count());
  plotra.put_LayerFontHandle(1, 0);
  plotra.put_LayerFontHandle(1, count);
  plotra.get_LayerFontHandle(1, &handle);
  EXPECT_EQ(handle, 0);
  // A negative handle is accepted but not kept as given: -5 reads back as -1, the value for
  // inheriting.
  plotra.put_LayerFontHandle(1, -5);
  plotra.get_LayerFontHandle(1, &handle);
  EXPECT_EQ(handle, -1);

  VARIANT_BOOL own = VARIANT_TRUE;
  plotra.get_LayerIsFontBehaviorSet(1, &own);
  EXPECT_EQ(own, VARIANT_FALSE);
  plotra.put_LayerFontScale(1, 7); // only 0 and 1 are scale modes
  plotra.get_LayerIsFontBehaviorSet(1, &own);
  EXPECT_EQ(own, VARIANT_FALSE);
  window.Reset();
  // Setting a valid orientation gives the layer font behaviour of its own, which the refused scale
  // above did not.
  plotra.put_LayerFontOrientation(1, 900);
  EXPECT_GT(window.fullRedraws, 0);
  SHORT orientation = 0;
  plotra.get_LayerFontOrientation(1, &orientation);
  EXPECT_EQ(orientation, 900);
  plotra.get_LayerIsFontBehaviorSet(1, &own);
  EXPECT_EQ(own, VARIANT_TRUE);
  plotra.LayerFontBehaviorReset(1);
  plotra.get_LayerIsFontBehaviorSet(1, &own);
  EXPECT_EQ(own, VARIANT_FALSE);
}

TEST_F(LayerMembers, LineHeadTypesAreStoredUncheckedWithAFullRedraw) {
  SHORT head = 0;
  EXPECT_EQ(plotra.get_LayerLineHeadEndType(1, &head), S_OK);
  // -1 is what a layer answers before a head type has been set.
  EXPECT_EQ(head, -1);
  window.Reset();
  plotra.put_LayerLineHeadStartType(1, 42);
  plotra.put_LayerLineHeadEndType(1, 2);
  // Exactly two: one full redraw for each putter, even though 42 is stored without a check.
  EXPECT_EQ(window.fullRedraws, 2);
  plotra.get_LayerLineHeadStartType(1, &head);
  EXPECT_EQ(head, 42);
  plotra.get_LayerLineHeadEndType(1, &head);
  EXPECT_EQ(head, 2);
}

TEST_F(LayerMembers, CopyingToAMissingLayerOpensItUnderTheNextName) {
  const std::int32_t line = DrawLine(View(), 0, 0, 1, 1, 1);
  sink.shapesAdded.clear();
  window.Reset();
  VARIANT_BOOL copied = VARIANT_FALSE;
  // The requested number 7 is not used for the new layer. It takes the next free index, 2, with
  // the matching name, and becomes current.
  EXPECT_EQ(plotra.LayerCopy(1, 7, VARIANT_FALSE, &copied), S_OK);
  EXPECT_EQ(copied, VARIANT_TRUE);
  EXPECT_EQ(LayerNames(plotra), "Buffer Layer,Layer 1,Layer 2,");
  SHORT current = 0;
  plotra.get_LayerNumber(&current);
  EXPECT_EQ(current, 2);
  ASSERT_EQ(sink.shapesAdded.size(), 1u);
  // The copy is a shape with a number of its own; the original keeps its number.
  EXPECT_NE(sink.shapesAdded[0], line);
  EXPECT_GT(window.fullRedraws, 0);

  window.Reset();
  // A layer cannot be copied onto itself. copied is still true from the first call, so the false
  // has to be written by this one.
  plotra.LayerCopy(1, 1, VARIANT_TRUE, &copied);
  EXPECT_EQ(copied, VARIANT_FALSE);
  EXPECT_GT(window.fullRedraws, 0); // a full redraw in every case
}

TEST_F(LayerMembers, TransformationsMoveEveryShapeAndNumbersThatAreNoNumbersMoveNothing) {
  DrawLine(View(), 0, 0, 10, 0, 1);
  plotra.LayerTranslate(1, 5, 0);
  double left = 0, right = 0;
  plotra.get_LayerBoundsLeft(1, &left);
  plotra.get_LayerBoundsRight(1, &right);
  EXPECT_DOUBLE_EQ(left, 5);
  EXPECT_DOUBLE_EQ(right, 15);
  // Scaling about (5, 0) by 2 across leaves the left edge at 5 and moves the right one to 5 + (15
  // - 5) * 2 = 25.
  plotra.LayerScale(1, 5, 0, 2, 1);
  plotra.get_LayerBoundsRight(1, &right);
  EXPECT_DOUBLE_EQ(right, 25);

  // One argument that is not finite is enough to drop the whole transformation. The bounds must
  // stay 5 and 25, and a NaN that got into them would fail the comparison.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  plotra.LayerTranslate(1, nan, 0);
  plotra.LayerRotate(1, nan, 0, 0);
  plotra.LayerTransform(1, 4, 0, 0, 0, 1, 1, std::numeric_limits<double>::infinity(), 0, 0, 0, 0);
  plotra.get_LayerBoundsLeft(1, &left);
  plotra.get_LayerBoundsRight(1, &right);
  EXPECT_DOUBLE_EQ(left, 5);
  EXPECT_DOUBLE_EQ(right, 25);
}

TEST_F(LayerMembers, TheSearchMethodOfAShapeTypeIsAFlagOfTheCurrentLayer) {
  // The method is kept as a flag, so 5 reads back as 1.
  plotra.put_LayerSearchMethod(1, 5);
  SHORT method = 0;
  plotra.get_LayerSearchMethod(1, &method);
  EXPECT_EQ(method, 1);
  plotra.put_LayerSearchMethod(1, 0);
  plotra.get_LayerSearchMethod(1, &method);
  EXPECT_EQ(method, 0);
}

TEST_F(LayerMembers, AScriptHostReachesTheMembersByName) {
  IDispatch *dispatch = &plotra;
  DISPID open = 0, names = 0;
  // The lower-case spelling is deliberate: names are looked up without regard to case.
  ASSERT_EQ(platform::com::GetDispatchId(dispatch, u"layeropen", &open), S_OK);
  ASSERT_EQ(platform::com::GetDispatchId(dispatch, u"LayerNames", &names), S_OK);
  platform::com::Variant index;
  ASSERT_EQ(platform::com::InvokeMethod(dispatch, open, {std::u16string_view(u"Contours")}, &index),
            S_OK);
  // The index comes back as the method's return value, a SHORT and therefore VT_I2.
  EXPECT_EQ(index.vt, VT_I2);
  EXPECT_EQ(index.iVal, 2);
  std::string text;
  ASSERT_EQ(platform::com::GetPropertyAs(dispatch, names, &text), S_OK);
  EXPECT_EQ(text, "Buffer Layer,Layer 1,Contours,");
}

} // namespace
} // namespace plotra
