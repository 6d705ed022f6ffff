// The members that work on one layer of the drawing, named by its index (0
// is the buffer layer): the layer list, names and notes, the layer's shapes
// and extents, action flags and sticky points, styles, text formats, line
// heads and the transformation of all of a layer's shapes. An index outside
// 0 .. LayerCount - 1 changes nothing and answers the member's neutral value
// (the line-head getters answer it as a failure instead).

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"
#include "plotra/document/shape.h"
#include "plotra/view/view_ops.h"

#include "platform/com/bstr.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

namespace plotra {
namespace {

using members::AllFinite;
using members::HostText;
using members::SetTextResult;

// Hands out a layer that may be changed although the view is const: the getters below read through
// the pointer, and the line-head putters write through it. Null stands for an index without a
// layer, so each caller tests the pointer before using it.
CadLayer *FindLayer(const CCadView &view, std::int32_t layer) {
  return view.drawing.GetLayer(layer);
}

} // namespace

// ---- the layer list ----

HRESULT CPlotra::DoLayerOpen(std::u16string_view layerName, SHORT &result) {
  // The index is narrowed to SHORT, the type in which the interface passes most layer numbers.
  result = SHORT(plotra::LayerOpen(View(), HostText(layerName)));
  return S_OK;
}

HRESULT CPlotra::DoLayerFindByName(std::u16string_view layerName, SHORT &result) {
  result = SHORT(plotra::LayerFindByName(View(), HostText(layerName)));
  return S_OK;
}

HRESULT CPlotra::DoLayerClose(SHORT layerNumber, bool &result) {
  // The buffer layer holds the selection's style and is never closed.
  if (layerNumber == 0) return S_OK;
  // Reached only for a layer other than 0. For layer 0 the early return does not write `result`,
  // so the host then sees whatever the caller of this method had put there.
  result = plotra::LayerClose(View(), layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoLayerCopy(SHORT origin, SHORT destination, bool createIfNotExist, bool &result) {
  // A missing destination is always created: the flag is not consulted.
  (void)createIfNotExist;
  // The mouse action has to end before the copy starts: ending it removes a shape that is still
  // being drawn, which could otherwise be on the origin layer while its shapes are copied.
  View().EndToolAction();
  result = plotra::LayerCopy(View(), origin, destination);
  // Repaints whether or not the copy succeeded, since ending the mouse action may already have
  // changed the picture.
  members::FullRedraw(View());
  return S_OK;
}

HRESULT CPlotra::GetLayerNumber(SHORT &value) {
  value = View().drawing.CurrentLayerIndex();
  return S_OK;
}

HRESULT CPlotra::PutLayerNumber(SHORT value) {
  // The index is tested first, so SetCurrentLayer never receives an invalid one. A refused number
  // keeps the current layer and still answers S_OK; a host that needs to know reads LayerNumber
  // back.
  if (View().drawing.IsLayerIndexValid(value)) View().drawing.SetCurrentLayer(value);
  return S_OK;
}

HRESULT CPlotra::GetLayerCount(SHORT &value) {
  // The buffer layer is part of the count, as the indexes run from 0: a count of 4 means layers 0
  // to 3, and a loop over the layers without the buffer goes from 1 to 3.
  value = SHORT(View().drawing.LayerCount());
  return S_OK;
}

HRESULT CPlotra::GetLayerNames(platform::com::Bstr &value) {
  // The plotra:: prefix is required here and in the similar calls: inside a member function the
  // plain name would find the member GetLayerNames first, which does not take a view, and the call
  // would not compile.
  SetTextResult(value, plotra::GetLayerNames(View()));
  return S_OK;
}

HRESULT CPlotra::GetLayerName(SHORT layerNumber, platform::com::Bstr &value) {
  SetTextResult(value, plotra::GetLayerName(View(), layerNumber));
  return S_OK;
}

HRESULT CPlotra::PutLayerName(SHORT layerNumber, std::u16string_view value) {
  plotra::SetLayerName(View(), layerNumber, HostText(value));
  return S_OK;
}

HRESULT CPlotra::GetLayerNotes(SHORT layerNumber, platform::com::Bstr &value) {
  // The optional tells a missing layer from one with empty notes, but the host cannot see that
  // difference: in both cases `value` is left as it came in.
  const std::optional<std::string> notes = plotra::GetLayerNotes(View(), layerNumber);
  // A layer without notes answers no text, as a missing layer does.
  if (notes && !notes->empty()) value = platform::com::Bstr::FromUtf8(*notes);
  return S_OK;
}

HRESULT CPlotra::PutLayerNotes(SHORT layerNumber, std::u16string_view value) {
  plotra::SetLayerNotes(View(), layerNumber, HostText(value));
  return S_OK;
}

// ---- shapes of a layer ----

HRESULT CPlotra::GetLayerShapeCount(SHORT layerNumber, LONG &value) {
  value = plotra::GetLayerShapeCount(View(), layerNumber);
  return S_OK;
}

HRESULT CPlotra::GetLayerShapeNumbers(SHORT layerNumber, std::vector<LONG> &value) {
  // A missing layer answers an empty array: a host can always walk it.
  value.clear();
  if (const CadLayer *layer = plotra::FindLayer(View(), layerNumber)) {
    value.reserve(layer->Shapes().size());
    // The entries are shape numbers, as the Shape members take them, not positions in the layer.
    // They keep the order of Shapes(): shapes numbered 7, 3 and 12 answer 7, 3, 12, without
    // sorting.
    for (const CObjShape *shape : layer->Shapes())
      value.push_back(shape->Number());
  }
  return S_OK;
}

HRESULT CPlotra::DoLayerSelectShapes(LONG layerNumber, bool add, bool &result) {
  result = plotra::LayerSelectShapes(View(), layerNumber, add);
  return S_OK;
}

HRESULT CPlotra::DoLayerDeselectShapes(LONG layerNumber, bool &result) {
  result = plotra::LayerDeselectShapes(View(), layerNumber);
  return S_OK;
}

namespace {

// One function serves the getters of all edges: the pointer to member picks which field of the
// rectangle is returned. The bounds are asked for anew on each call, so reading several edges
// repeats that work. Without bounds the answer is 0.0, which a host cannot tell from an edge that
// really lies at 0.
double LayerEdge(CCadView &view, std::int32_t layer, double CadRect::*edge) {
  const std::optional<CadRect> bounds = GetLayerBounds(view, layer);
  return bounds ? (*bounds).*edge : 0.0;
}

} // namespace

// Defines one getter per edge: `Name` completes the method's name and `edge` has to be a field of
// CadRect of type double, because its address is passed to LayerEdge. There is no putter, so the
// bounds are read-only at the interface.
#define PLOTRA_LAYER_BOUND_MEMBER(Name, edge)                                                      \
  HRESULT CPlotra::GetLayerBounds##Name(SHORT layerNumber, double &value) {                        \
    value = plotra::LayerEdge(View(), layerNumber, &CadRect::edge);                                \
    return S_OK;                                                                                   \
  }

// The list of edges is defined elsewhere; every row in it needs a getter declared in CPlotra, or
// the definition made here does not compile.
PLOTRA_RECT_EDGES(PLOTRA_LAYER_BOUND_MEMBER)

// ---- action flags, sticky points, search method ----

HRESULT CPlotra::GetLayerAction(SHORT layerNumber, SHORT &value) {
  value = SHORT(plotra::GetLayerAction(View(), layerNumber));
  return S_OK;
}

HRESULT CPlotra::PutLayerAction(SHORT layerNumber, SHORT value) {
  // The buffer layer is never shown; its flags stay as they are.
  if (layerNumber == 0) return S_OK;
  plotra::SetLayerAction(View(), layerNumber, value);
  return S_OK;
}

HRESULT CPlotra::GetLayerActionFlow(SHORT layerNumber, bool &value) {
  // The view operation answers a number and the interface a bool: any value other than 0 reads as
  // true, and the putter below passes exactly 1 or 0.
  value = plotra::GetLayerActionFlow(View(), layerNumber) != 0;
  return S_OK;
}

HRESULT CPlotra::PutLayerActionFlow(SHORT layerNumber, bool value) {
  plotra::SetLayerActionFlow(View(), layerNumber, value ? 1 : 0);
  return S_OK;
}

HRESULT CPlotra::DoLayerFlowCreateStickyPoints(SHORT layerNumber, bool &result) {
  result = plotra::LayerFlowCreateStickyPoints(View(), layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoLayerFlowClearStickyPoints(SHORT layerNumber, bool &result) {
  result = plotra::LayerFlowClearStickyPoints(View(), layerNumber);
  return S_OK;
}

// The argument is a shape type, not a layer number. The layer is always the current one, so the
// same call can answer differently after LayerNumber was put. Without a current layer the answer
// is 0.
HRESULT CPlotra::GetLayerSearchMethod(SHORT shapeType, SHORT &value) {
  const CadLayer *layer = View().drawing.CurrentLayer();
  value = layer != nullptr ? SHORT(layer->searchMethods.GetField(shapeType)) : SHORT(0);
  return S_OK;
}

HRESULT CPlotra::PutLayerSearchMethod(SHORT shapeType, SHORT value) {
  // The value is reduced to 0 or 1 before it is stored: putting 5 stores 1. As in the getter, only
  // the current layer is concerned, and without one nothing is stored.
  if (CadLayer *layer = View().drawing.CurrentLayer())
    layer->searchMethods.SetField(shapeType, value != 0 ? 1 : 0);
  return S_OK;
}

// ---- styles ----

// A missing layer reads 0 in every field and takes no change.
#define PLOTRA_LAYER_STYLE_MEMBER(Name, HostType)                                                  \
  HRESULT CPlotra::GetLayer##Name(SHORT layerNumber, HostType &value) {                            \
    value = members::StyleResult<HostType>(                                                        \
        plotra::GetLayerStyleField(View(), layerNumber, StyleField::Name));                        \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutLayer##Name(SHORT layerNumber, HostType value) {                             \
    plotra::SetLayerStyleField(View(), layerNumber, StyleField::Name,                              \
                               members::StyleArgument(value));                                     \
    return S_OK;                                                                                   \
  }

// Makes a getter and a putter for each style field. The name in a row forms both method names and
// the StyleField enumerator, so the three must stay in step when a field is added. StyleResult and
// StyleArgument convert between the host's type and the one the view operations use, which keeps
// such conversions out of the macro.
PLOTRA_STYLE_FIELDS(PLOTRA_LAYER_STYLE_MEMBER)

HRESULT CPlotra::GetLayerIsColorSet(LONG layerNumber, bool &value) {
  value = plotra::GetLayerIsColorSet(View(), layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoLayerColorReset(LONG layerNumber) {
  plotra::LayerColorReset(View(), layerNumber);
  return S_OK;
}

// ---- text format ----

HRESULT CPlotra::GetLayerFontHandle(SHORT layerNumber, SHORT &value) {
  const CadLayer *layer = plotra::FindLayer(View(), layerNumber);
  // A missing layer answers -2 rather than -1, because -1 is the handle the putter below passes on
  // for negative values; a host can so tell the two cases apart.
  value = layer != nullptr ? layer->fontHandle : SHORT(-2);
  return S_OK;
}

HRESULT CPlotra::PutLayerFontHandle(SHORT layerNumber, SHORT value) {
  // The missing layer is sorted out before the handle is looked at; either refusal changes nothing
  // and answers S_OK.
  if (plotra::FindLayer(View(), layerNumber) == nullptr) return S_OK;
  // Handles count from 0, so the highest one accepted is Count() - 1: with 3 fonts, 2 is taken,
  // while 3 is turned away and the layer keeps the handle it had.
  if (value >= View().fonts.Count()) return S_OK;
  // A negative value that gets this far is passed on as -1, so -5 and -1 have the same effect.
  plotra::SetLayerFontHandle(View(), layerNumber, value < 0 ? -1 : value);
  return S_OK;
}

// Both directions go through one pair of view operations, with the TextFormatField enumerator
// choosing the field. The putter does not check the range of `value`; it passes it on as the host
// gave it.
#define PLOTRA_LAYER_FORMAT_MEMBER(Name)                                                           \
  HRESULT CPlotra::GetLayerFont##Name(SHORT layerNumber, SHORT &value) {                           \
    value = SHORT(plotra::GetLayerFontFormat(View(), layerNumber, TextFormatField::Name));         \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutLayerFont##Name(SHORT layerNumber, SHORT value) {                            \
    plotra::SetLayerFontFormat(View(), layerNumber, TextFormatField::Name, value);                 \
    return S_OK;                                                                                   \
  }

// A row needs an enumerator of the same name in TextFormatField, besides the two methods declared
// in CPlotra.
PLOTRA_TEXT_FORMAT_FIELDS(PLOTRA_LAYER_FORMAT_MEMBER)

HRESULT CPlotra::GetLayerIsFontBehaviorSet(SHORT layerNumber, bool &value) {
  value = plotra::GetLayerIsFontBehaviorSet(View(), layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoLayerFontBehaviorReset(SHORT layerNumber) {
  plotra::LayerFontBehaviorReset(View(), layerNumber);
  return S_OK;
}

// ---- line heads ----

// X(Name, field of CadLayer)
#define PLOTRA_LAYER_LINE_HEADS(X)                                                                 \
  X(Start, lineHeadStart)                                                                          \
  X(End, lineHeadEnd)

// These members work on the layer's field directly instead of through a view operation, so the
// putter has to ask for the repaint itself; without it the new head would be stored but not drawn
// yet. For a missing layer the getter leaves `value` unwritten and returns the failure code, while
// the putter returns S_OK without a repaint.
#define PLOTRA_LAYER_LINE_HEAD_MEMBER(Name, field)                                                 \
  HRESULT CPlotra::GetLayerLineHead##Name##Type(SHORT layerNumber, SHORT &value) {                 \
    const CadLayer *layer = plotra::FindLayer(View(), layerNumber);                                \
    if (layer == nullptr) return members::kUnknownLineHeadResult;                                  \
    value = layer->field;                                                                          \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutLayerLineHead##Name##Type(SHORT layerNumber, SHORT value) {                  \
    CadLayer *layer = plotra::FindLayer(View(), layerNumber);                                      \
    if (layer == nullptr) return S_OK;                                                             \
    layer->field = value;                                                                          \
    members::FullRedraw(View());                                                                   \
    return S_OK;                                                                                   \
  }

// Two rows give four methods, such as GetLayerLineHeadStartType and PutLayerLineHeadEndType.
PLOTRA_LAYER_LINE_HEADS(PLOTRA_LAYER_LINE_HEAD_MEMBER)

// ---- transformations ----

HRESULT CPlotra::DoLayerTransform(SHORT layerNumber, SHORT transformMode, double pivotX,
                                  double pivotY, double angle, double scaleX, double scaleY,
                                  double translateX, double translateY, SHORT reflectMode,
                                  SHORT shearMode, double shearDisplacement) {
  // One NaN or infinity among the eight doubles drops the whole call, whatever the mode, since
  // such a value would spread through the coordinates of every shape it touches. The modes are
  // integers and need no such test. The host still gets S_OK.
  if (!AllFinite(
          {pivotX, pivotY, angle, scaleX, scaleY, translateX, translateY, shearDisplacement}))
    return S_OK;
  plotra::LayerTransform(View(), layerNumber, transformMode, pivotX, pivotY, angle, scaleX, scaleY,
                         translateX, translateY, reflectMode, shearMode, shearDisplacement);
  return S_OK;
}

HRESULT CPlotra::DoLayerRotate(SHORT layerNumber, double degrees, double pivotX, double pivotY) {
  // The angle is tested together with the pivot, as a rotation computes each new coordinate from
  // all three.
  if (!AllFinite({degrees, pivotX, pivotY})) return S_OK;
  plotra::LayerRotate(View(), layerNumber, degrees, pivotX, pivotY);
  return S_OK;
}

HRESULT CPlotra::DoLayerScale(SHORT layerNumber, double x, double y, double factorX,
                              double factorY) {
  // Only finiteness is tested here: factors of 0 or below are passed on to LayerScale.
  if (!AllFinite({x, y, factorX, factorY})) return S_OK;
  plotra::LayerScale(View(), layerNumber, x, y, factorX, factorY);
  return S_OK;
}

HRESULT CPlotra::DoLayerTranslate(SHORT layerNumber, double deltaX, double deltaY) {
  if (!AllFinite({deltaX, deltaY})) return S_OK;
  plotra::LayerTranslate(View(), layerNumber, deltaX, deltaY);
  return S_OK;
}

HRESULT CPlotra::DoLayerReflect(SHORT layerNumber, SHORT mode, double x, double y) {
  // `mode` is passed on without a check of its range.
  if (!AllFinite({x, y})) return S_OK;
  plotra::LayerReflect(View(), layerNumber, mode, x, y);
  return S_OK;
}

HRESULT CPlotra::DoLayerShear(SHORT layerNumber, SHORT mode, double displacement) {
  // The braces make a list of one value, so the same test serves here as for the longer argument
  // lists.
  if (!AllFinite({displacement})) return S_OK;
  plotra::LayerShear(View(), layerNumber, mode, displacement);
  return S_OK;
}

} // namespace plotra
