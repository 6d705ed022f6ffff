/*
 * Turns mouse clicks into shapes and builds the same shapes without clicks when CreateShape is
 * called. A press in state 0 hands a new shape to StartShape; each later press finds it again
 * through DrawnShape and then discards it, moves state on or passes it to FinishWithDrawEnd.
 * Between presses the moves go to the select tool, and both sides share the press point and
 * dragged handle in Drag(). Points, texts and groups are done within one press. Events run host
 * code that may delete the shape or the whole view, so pointers are looked up or checked again
 * after them.
 */
#include "plotra/tools/shape_tools.h"

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/tools/select_tool.h"

#include <cmath>

namespace plotra {

namespace {

// A rectangle-family shape of a tool code: the rounded rectangle's corners
// are 16 x 16 pixels, a line is found by its outline only.
std::unique_ptr<CRectShape> NewRectShape(const CCadView &view, int type, const CadPoint &at,
                                         bool findsInterior) {
  auto shape = std::make_unique<CRectShape>(at);
  if (type == kTypeRoundRectangle) {
    // A size is converted, not a position, so the corners are 16 pixels at the mapping in force
    // now and do not follow later zooming. The conversion may give a negative length on an axis
    // that runs against the device; the absolute values keep the radii positive.
    const CadPoint corner = view.transform.DeviceSizeToWorld(CadPoint{16, 16});
    shape->p2 = CadPoint{std::fabs(corner.x), std::fabs(corner.y)};
  }
  // A line ignores the caller's findsInterior, since it has no inside to hit.
  shape->SetType(type, type == kTypeLine ? false : findsInterior);
  return shape;
}

std::unique_ptr<CTextShape> NewTextShape(CCadView &view, const CadPoint &at) {
  auto shape = std::make_unique<CTextShape>(std::int16_t(view.FontCurrent()), at, std::string());
  return shape;
}

// Lays a new text out once on the window's measuring context, so that its
// box is known before it is drawn.
void LayOutText(CCadView &view, CTextShape &text) {
  CadRect extent;
  text.GetExtent(extent, view, true, true, true);
  text.SetExtent(extent);
}

} // namespace

void ClickShapeTool::MouseMove(CCadView &view, int flags, const CadPoint &point) {
  tools_.Select().MouseMove(view, flags, point);
}

// ---- rectangle, line, rounded rectangle, two-point ellipse ----

void CRectTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  // State 0 means that no shape is being drawn, so this press is the first corner; in any other
  // state it is the closing one.
  if (state == 0) {
    const int type = view.viewMouseTool;
    // The -1 stands where CreateShape passes the host's layer index; a drawn shape goes to the
    // current layer.
    StartShape(view, NewRectShape(view, type, point, LayerFindsInterior(view, -1, type)), 5, point);
    return;
  }
  // The shape is looked up on every press instead of being kept in a member, because a handler may
  // have deleted it since the last click. Then only the action is left to end, and state must
  // return to 0 or the next click would be taken for a second one.
  CObjShape *shape = DrawnShape(view);
  if (shape == nullptr) {
    state = 0;
    EndAction(view);
  } else if (point == Drag().pressPoint) {
    // The comparison is exact and looks only at the two presses: moving away and back to (20,20)
    // still discards a shape begun at (20,20).
    CancelShape(view, shape, true);
  } else {
    FinishWithDrawEnd(view, *shape, point);
  }
}

CObjShape *CRectTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  // The range test relies on the four rectangle-family codes being consecutive.
  if (type < kTypeRectangle || type > kTypeTwoPointEllipse) return nullptr;
  return AddForHost(
      view, NewRectShape(view, type, CadPoint{}, LayerFindsInterior(view, layerIndex, type)),
      layerIndex);
}

// ---- picture ----

void CPictTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  if (state == 0) {
    auto shape = std::make_unique<CPictShape>(point);
    shape->SetType(kTypePicture, LayerFindsInterior(view, -1, kTypePicture));
    StartShape(view, std::move(shape), 1, point);
    return;
  }
  CObjShape *shape = DrawnShape(view);
  if (shape == nullptr) {
    state = 0;
    EndAction(view);
  } else if (point == Drag().pressPoint) {
    CancelShape(view, shape, true);
  } else {
    // The number is read first because finishing fires events, and a handler may delete the shape;
    // after that the pointer may not be used. PictureEntry is fired only when finishing succeeded,
    // and so comes after DrawEnd.
    const std::int32_t number = shape->Number();
    if (FinishWithDrawEnd(view, *shape, point)) view.FirePictureEntry(number);
  }
}

CObjShape *CPictTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type != kTypePicture) return nullptr;
  auto shape = std::make_unique<CPictShape>();
  shape->SetType(kTypePicture, LayerFindsInterior(view, layerIndex, kTypePicture));
  CObjShape *added = AddForHost(view, std::move(shape), layerIndex);
  if (added == nullptr) return nullptr;
  const std::int32_t number = added->Number();
  // Both the number and the life token are taken before the event, whose handler may delete the
  // picture or destroy the view. The token is tested first, since StillThere needs a living view;
  // the caller gets null instead of a dangling pointer.
  const ViewLife life = view.Life();
  view.FirePictureEntry(number);
  if (!life || !StillThere(view, number, added)) return nullptr;
  return added;
}

// ---- circle and ellipse ----

void CEllipseTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  if (state == 0) {
    const int type = view.viewMouseTool;
    auto shape = std::make_unique<CEllipseShape>(point);
    shape->SetType(type, LayerFindsInterior(view, -1, type));
    StartShape(view, std::move(shape), 1, point);
    return;
  }
  CObjShape *shape = DrawnShape(view);
  if (shape == nullptr) {
    state = 0;
    // The second click ends a circle, while an ellipse needs a third for its other radius. With
    // centre (50,50), clicks at (80,50) and (80,70) give radii 30 and 20. Only the second click is
    // compared with the press point, so a third click on the centre does not discard.
    EndAction(view);
  } else if (state == 1) {
    if (point == Drag().pressPoint)
      CancelShape(view, shape, true);
    else if (shape->GetType() == kTypeCircle)
      FinishWithDrawEnd(view, *shape, point);
    else
      state = 2;
  } else {
    FinishWithDrawEnd(view, *shape, point);
  }
}

CObjShape *CEllipseTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type != kTypeCircle && type != kTypeEllipse) return nullptr;
  auto shape = std::make_unique<CEllipseShape>();
  shape->SetType(type, LayerFindsInterior(view, layerIndex, type));
  return AddForHost(view, std::move(shape), layerIndex);
}

// ---- arc, pie slice, chord ----

void CArcTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  if (state == 0) {
    const int type = view.viewMouseTool;
    auto shape = std::make_unique<CArcShape>(point);
    shape->SetType(type, LayerFindsInterior(view, -1, type));
    StartShape(view, std::move(shape), 1, point);
    return;
  }
  CObjShape *shape = DrawnShape(view);
  if (shape == nullptr) {
    state = 0;
    EndAction(view);
    return;
  }
  // Each click after the first passes the drag on to the next handle, whichever branch follows, so
  // the coming moves set the next value: radii, then start angle, then end angle.
  ++Drag().draggedHandle;
  if (state == 1) {
    if (point == Drag().pressPoint)
      CancelShape(view, shape, true);
    else
      state = 2;
  } else if (state == 2) {
    state = 3;
  } else {
    // The radii follow the mouse as signed offsets from the centre: with centre (50,50), a click
    // at (20,30) leaves (-30,-20). They are made positive here, at the last click, and
    // ShapeBeforeChange has to come before the shape is altered.
    view.ShapeBeforeChange(*shape);
    const CadPoint radii = shape->GetPoint(1, &view);
    shape->SetPoint(1, std::fabs(radii.x), std::fabs(radii.y), &view);
    FinishWithDrawEnd(view, *shape, point);
  }
}

CObjShape *CArcTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type != kTypeArc && type != kTypePie && type != kTypeChord) return nullptr;
  auto shape = std::make_unique<CArcShape>();
  shape->SetType(type, LayerFindsInterior(view, layerIndex, type));
  return AddForHost(view, std::move(shape), layerIndex);
}

// ---- point ----

void CPointTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  auto made = std::make_unique<CPointShape>(point);
  made->SetType(kTypePoint, false);
  // One press both starts and finishes the point; a null from StartShape leaves nothing to finish.
  if (CObjShape *shape = StartShape(view, std::move(made), 1, point))
    FinishWithDrawEnd(view, *shape, point);
}

CObjShape *CPointTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type != kTypePoint) return nullptr;
  auto shape = std::make_unique<CPointShape>();
  shape->SetType(kTypePoint, false);
  return AddForHost(view, std::move(shape), layerIndex);
}

// ---- text ----

void CTextTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  const CadLayer *layer = view.drawing.CurrentLayer();
  // Both the drawing and the current layer must allow sizing. The return comes before anything is
  // created, so a refused click fires no drawing event.
  if ((view.cadAction & kActionSize) == 0 || layer == nullptr || (layer->action & kActionSize) == 0)
    return;
  auto made = NewTextShape(view, point);
  made->SetType(kTypeText, LayerFindsInterior(view, -1, kTypeText));
  // Type and layout are settled while this method still owns the text; StartShape takes ownership
  // in the next step.
  LayOutText(view, *made);
  if (CObjShape *shape = StartShape(view, std::move(made), 1, point))
    FinishWithDrawEnd(view, *shape, point);
}

void CTextTool::ButtonUp(CCadView &view, int flags, const CadPoint &point) {
  tools_.Select().ButtonUp(view, flags, point);
}

void CTextTool::MouseMove(CCadView &view, int flags, const CadPoint &point) {
  tools_.Select().MouseMove(view, flags, point);
}

CObjShape *CTextTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type != kTypeText) return nullptr;
  auto shape = NewTextShape(view, CadPoint{});
  shape->SetType(kTypeText, LayerFindsInterior(view, layerIndex, kTypeText));
  LayOutText(view, *shape);
  return AddForHost(view, std::move(shape), layerIndex);
}

// ---- group ----

void CGroupTool::ButtonDown(CCadView &view, int flags, const CadPoint &point) {
  // The token is taken before the first call that can reach a handler. It is tested after
  // CreateShape, because a handler of the added event may destroy the view, and EndAction would
  // then run on freed memory.
  const ViewLife life = view.Life();
  ToolBase::ButtonDown(view, flags, point);
  if (!view.FireDrawBegin(kTypeGroup, point.x, point.y)) return;
  // A group has no handle to drag, so it skips StartShape and state and goes straight through the
  // host's path, with the current layer named explicitly.
  CreateShape(view, kTypeGroup, view.drawing.CurrentLayerIndex());
  if (!life) return;
  EndAction(view);
  view.FireDrawEnd(kTypeGroup, point.x, point.y);
}

CObjShape *CGroupTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type != kTypeGroup) return nullptr;
  auto shape = std::make_unique<CGroupShape>();
  shape->SetType(kTypeGroup, LayerFindsInterior(view, layerIndex, kTypeGroup));
  return AddForHost(view, std::move(shape), layerIndex);
}

} // namespace plotra
