// The Shape members of the automation interface: identity, selection,
// numbering, layers, groups and drawing order, action flags, search method,
// notes and line heads. Each member checks what the interface promises
// and calls one view operation; an unknown shape number changes nothing and
// answers the member's neutral value.

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/view/view_ops.h"

#include "platform/com/bstr.h"

#include <algorithm>
#include <optional>
#include <string>

namespace plotra {

namespace {

// The layer index of the layer a shape (or the group that holds it) lies on.
std::int32_t LayerIndexOf(const CCadView &view, const CObjShape &shape) {
  // For a shape inside nested groups the outermost group decides, not the nearest one; a shape in
  // no group gives null here and counts by its own layer.
  const CGroupShape *top = view.drawing.GetTopGroup(&shape);
  // The index can be negative when the layer is not found in the drawing, so a caller that hands
  // it to a host has to deal with that, as GetShapeSelectLayer does.
  return view.drawing.FindLayerIndex((top != nullptr ? top : &shape)->Layer());
}

} // namespace

// ---- identity ----

HRESULT CPlotra::GetShapeType(LONG shapeNumber, SHORT &value) {
  const CObjShape *shape = View().drawing.FindShape(shapeNumber);
  // 0 stands for an unknown number; a group answers 18 like any other shape answers its own type.
  value = shape == nullptr ? SHORT(0) : SHORT(shape->GetType());
  return S_OK;
}

HRESULT CPlotra::DoShapeAdd(::plrViewMouseToolVals shapeType, SHORT layerNumber, LONG &result) {
  // The enumeration of the type library is turned into a plain int here, so the view operation
  // does not depend on it.
  result = plotra::ShapeAdd(View(), int(shapeType), layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeDelete(LONG shapeNumber) {
  CCadView &view = View();
  // This test has to come first: a number that names no shape must not end a mouse action that is
  // under way.
  if (view.drawing.FindShape(shapeNumber) == nullptr) return S_OK;
  // A shape still being drawn belongs to the mouse action: ending it removes
  // that shape, and nothing else is deleted.
  if (view.toolAction != 0) {
    // The action ends whichever shape was named. If the host asks for shape 5 while another shape
    // is being drawn, the drawn one goes and shape 5 stays, yet the answer is S_OK in both cases.
    view.EndToolAction();
    return S_OK;
  }
  plotra::ShapeDelete(view, shapeNumber);
  return S_OK;
}

// ---- selection ----

HRESULT CPlotra::DoShapeSelect(LONG shapeNumber, bool add, bool &result) {
  result = plotra::ShapeSelect(View(), shapeNumber, add);
  return S_OK;
}

HRESULT CPlotra::DoShapeDeselect(LONG shapeNumber, bool &result) {
  result = plotra::ShapeDeselect(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeSelectRect(double startX, double startY, double endX, double endY) {
  plotra::ShapeSelectRect(View(), startX, startY, endX, endY);
  return S_OK;
}

HRESULT CPlotra::DoShapeSelectDelete() {
  plotra::ShapeSelectDelete(View());
  return S_OK;
}

HRESULT CPlotra::DoShapeSelectMoveDelta(double deltaX, double deltaY) {
  plotra::ShapeSelectMoveDelta(View(), deltaX, deltaY);
  return S_OK;
}

HRESULT CPlotra::GetShapeSelectCount(LONG &value) {
  value = plotra::GetShapeSelectCount(View());
  return S_OK;
}

HRESULT CPlotra::GetShapeSelectNumbers(std::vector<LONG> &value) {
  // The operation returns a plain vector, not an optional as for groups: with nothing selected
  // there is still a valid answer, an empty list.
  const std::vector<std::int32_t> numbers = plotra::GetShapeSelectNumbers(View());
  value.assign(numbers.begin(), numbers.end());
  return S_OK;
}

HRESULT CPlotra::GetShapeSelectNumber(LONG &value) {
  // The number, type and layer getters describe only the active shape, even when several shapes
  // are selected; GetShapeSelectNumbers gives the whole list. Without an active shape each of them
  // answers 0.
  const CObjShape *active = View().drawing.ActiveShape();
  value = active == nullptr ? 0 : active->Number();
  return S_OK;
}

HRESULT CPlotra::GetShapeSelectType(SHORT &value) {
  const CObjShape *active = View().drawing.ActiveShape();
  value = active == nullptr ? SHORT(0) : SHORT(active->GetType());
  return S_OK;
}

HRESULT CPlotra::GetShapeSelectLayer(SHORT &value) {
  const CObjShape *active = View().drawing.ActiveShape();
  // Raising a negative index to 0 makes a layer that was not found look like no active shape at
  // all. The 0 is also the index of the buffer layer, so a host should not take it as proof of a
  // shape there.
  value = active == nullptr ? SHORT(0) : SHORT(std::max(0, plotra::LayerIndexOf(View(), *active)));
  return S_OK;
}

HRESULT CPlotra::GetShapeSelectPoint(SHORT &value) {
  value = SHORT(View().shapeSelectPoint);
  return S_OK;
}

HRESULT CPlotra::GetShapeIsSelected(LONG shapeNumber, bool &value) {
  const CObjShape *shape = View().drawing.FindShape(shapeNumber);
  // The null test must stand before IsSelected: an unknown number then answers false without the
  // pointer being used.
  value = shape != nullptr && shape->IsSelected();
  return S_OK;
}

// ---- numbering ----

HRESULT CPlotra::DoShapeSetNumber(LONG currentShapeNumber, LONG newShapeNumber, bool &result) {
  // Works on the drawing itself, without a view operation in between; nothing is repainted by this
  // member.
  result = View().drawing.RenumberShape(currentShapeNumber, newShapeNumber);
  return S_OK;
}

HRESULT CPlotra::GetShapeNumberingMode(SHORT &value) {
  value = View().drawing.settings.shapeNumberingMode;
  return S_OK;
}

HRESULT CPlotra::PutShapeNumberingMode(SHORT value) {
  // Only 0 and 1 are modes; any other value keeps the present mode and answers S_OK.
  if (value != 0 && value != 1) return S_OK;
  CadBuf &drawing = View().drawing;
  drawing.settings.shapeNumberingMode = value;
  // Runs each time 0 is put, even if the mode was 0 already, so putting 0 again also restarts the
  // count. Putting 1 leaves the count alone.
  if (value == 0) drawing.ContinueNumbersAfterHighestInUse();
  return S_OK;
}

// ---- layers, groups and drawing order ----

HRESULT CPlotra::DoShapeOnLayer(LONG shapeNumber, SHORT &result) {
  result = SHORT(plotra::ShapeOnLayer(View(), shapeNumber));
  return S_OK;
}

HRESULT CPlotra::DoShapeOnGroup(LONG shapeNumber, LONG &result) {
  result = plotra::ShapeOnGroup(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeToLayer(LONG shapeNumber, SHORT layerNumber, bool copy, LONG &result) {
  result = plotra::ShapeToLayer(View(), shapeNumber, layerNumber, copy);
  return S_OK;
}

HRESULT CPlotra::DoShapeToFront(LONG shapeNumber) {
  plotra::ShapeToFront(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeToBack(LONG shapeNumber) {
  plotra::ShapeToBack(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::GetShapeZOrder(LONG shapeNumber, LONG &value) {
  value = plotra::GetShapeZOrder(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::PutShapeZOrder(LONG shapeNumber, LONG value) {
  plotra::SetShapeZOrder(View(), shapeNumber, value);
  return S_OK;
}

HRESULT CPlotra::DoShapeZOrderJump(LONG shapeNumber, LONG levels) {
  plotra::ShapeZOrderJump(View(), shapeNumber, levels);
  return S_OK;
}

// ---- action flags, search method, notes ----

HRESULT CPlotra::GetShapeAction(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeAction(View(), shapeNumber));
  return S_OK;
}

HRESULT CPlotra::PutShapeAction(LONG shapeNumber, SHORT value) {
  plotra::SetShapeAction(View(), shapeNumber, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeActionFlow(LONG shapeNumber, bool &value) {
  // As with layers, the stored number becomes a bool: anything but 0 is true, and the putter
  // passes 1 or 0.
  value = plotra::GetShapeActionFlow(View(), shapeNumber) != 0;
  return S_OK;
}

HRESULT CPlotra::PutShapeActionFlow(LONG shapeNumber, bool value) {
  plotra::SetShapeActionFlow(View(), shapeNumber, value ? 1 : 0);
  return S_OK;
}

HRESULT CPlotra::GetShapeSearchMethod(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeSearchMethod(View(), shapeNumber));
  return S_OK;
}

HRESULT CPlotra::PutShapeSearchMethod(LONG shapeNumber, SHORT value) {
  // Unlike the layer's search method, which is reduced to 0 or 1 at this level, the value goes to
  // the view operation unchanged.
  plotra::SetShapeSearchMethod(View(), shapeNumber, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeNotes(LONG shapeNumber, platform::com::Bstr &value) {
  const std::optional<std::string> notes = plotra::GetShapeNotes(View(), shapeNumber);
  // An unknown shape, a shape without notes and one with empty notes all leave `value` as it came
  // in, so the host cannot tell them apart.
  if (notes && !notes->empty()) value = platform::com::Bstr::FromUtf8(*notes);
  return S_OK;
}

HRESULT CPlotra::PutShapeNotes(LONG shapeNumber, std::u16string_view value) {
  // An empty text is passed on like any other; if it is stored, the getter above treats it as no
  // notes.
  plotra::SetShapeNotes(View(), shapeNumber, members::HostText(value));
  return S_OK;
}

// ---- line heads ----

// The shape's own type: -1 while it inherits, as the putter stores it.
#define PLOTRA_SHAPE_LINE_HEAD_MEMBER(Name)                                                        \
  HRESULT CPlotra::GetShapeLineHead##Name##Type(LONG shapeNumber, SHORT &value) {                  \
    const CObjShape *shape = View().drawing.FindShape(shapeNumber);                                \
    if (shape == nullptr) return members::kUnknownLineHeadResult;                                  \
    value = shape->LineHead##Name();                                                               \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutShapeLineHead##Name##Type(LONG shapeNumber, SHORT value) {                   \
    return plotra::SetShapeLineHead##Name##Type(View(), shapeNumber, value)                        \
               ? S_OK                                                                              \
               : members::kUnknownLineHeadResult;                                                  \
  }

// Each use makes a getter and a putter, and needs both a CObjShape method such as LineHeadStart
// and a view operation such as SetShapeLineHeadStartType. Unlike the putters for layers, these
// report an unknown shape with the failure code instead of S_OK. They also ask for no repaint
// themselves, because the change is made by the view operation and not by writing a field here.
PLOTRA_SHAPE_LINE_HEAD_MEMBER(Start)
PLOTRA_SHAPE_LINE_HEAD_MEMBER(End)

} // namespace plotra
