#include "plotra/view/cad_view.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/device_range.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/thread_team/side_by_side.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace plotra {

CCadView::CCadView() {
  buffer = &drawing;
  // The team that reads, indexes and paints drawings meets its memory now,
  // before any drawing takes it (side_by_side.h).
  StartWorkThreads();
  // The view measures text on an off-screen context of the back end it
  // paints with; a window host may hand in one on its window instead.
  SetMeasureContext(platform::gdi::CreateMeasureContext());
  // Point sizes turn into pixels at the screen's resolution.
  const platform::gdi::DeviceCaps caps = MeasureContext().GetDeviceCaps();
  penScaling.screenPpiX = penScaling.targetPpiX = caps.logPixelsX;
  penScaling.screenPpiY = penScaling.targetPpiY = caps.logPixelsY;
  ConnectDocumentEvents();
}

// The life token goes first, so that no watch sees a half-destroyed view;
// then the members in reverse order: the bitmap, the drawing, then what the
// shapes used (fonts, palette) with the base.
CCadView::~CCadView() {
  life_.reset();
}

CadRect CCadView::GetWorldRect() const {
  const int digits = transform.worldCoordPrecision;
  return CadRect{RoundToDecimals(transform.windowLeft, digits),
                 RoundToDecimals(transform.windowTop, digits),
                 RoundToDecimals(transform.windowRight, digits),
                 RoundToDecimals(transform.windowBottom, digits)};
}

void CCadView::SetFlowInitMode(int mode) {
  if (mode == 0 || mode == 1) flowInitMode_ = std::int16_t(mode);
}

CObjShape *CCadView::TopLevelShape(CObjShape *shape) const {
  CGroupShape *top = drawing.GetTopGroup(shape);
  return top != nullptr ? top : shape;
}

// ---- redraw requests ----

void CCadView::RefreshView(int mode) {
  if (window == nullptr) return;
  switch (mode) {
  case 0:
    rebuildBitmap = 1;
    redrawPending = 1;
    window->InvalidateRect(std::nullopt, true);
    break;
  case 2: {
    const std::vector<CObjShape *> selected = drawing.Selection();
    for (CObjShape *shape : selected)
      InvalidateShape(shape, true);
    break;
  }
  case 4: {
    // The deletions report after the whole selection is gone, so that a
    // handler never meets a half-deleted selection.
    HeldEvents hold(*this);
    while (!drawing.Selection().empty()) {
      CObjShape *shape = drawing.Selection().front();
      // A shape that cannot be deleted still leaves the selection, so the
      // loop ends.
      if (!DeleteShape(shape, true)) drawing.Deselect(shape);
    }
    redrawPending = 1;
    window->InvalidateRect(std::nullopt, true);
    hold.Release();
    break;
  }
  default:
    break;
  }
}

void CCadView::ShapeBeforeChange(CObjShape &shape) {
  InvalidateShape(TopLevelShape(&shape), false);
  ShapeView::ShapeBeforeChange(shape);
}

void CCadView::ShapeGeometryChanged(CObjShape &shape, bool reindex, bool invalidate,
                                    int stickyMask) {
  ShapeView::ShapeGeometryChanged(shape, reindex, false, stickyMask);
  if (invalidate) InvalidateShape(TopLevelShape(&shape), true);
}

void CCadView::UnionPending(const DeviceRect &r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (pendingRect.right <= pendingRect.left || pendingRect.bottom <= pendingRect.top) {
    pendingRect = r;
    return;
  }
  pendingRect =
      DeviceRect{std::min(pendingRect.left, r.left), std::min(pendingRect.top, r.top),
                 std::max(pendingRect.right, r.right), std::max(pendingRect.bottom, r.bottom)};
}

void CCadView::InvalidateShape(CObjShape *shape, bool setPending) {
  if (shape != nullptr) {
    ShapeGeometryChanged(*shape, false, false, 0);
    DeviceRect r;
    transform.WorldRectToDevice(shape->Extent(), r);
    // The margin saturates: a shape far from a small view lies at the edge
    // of the 32-bit device range.
    r = DeviceRect{
        AddClamped(std::min(r.left, r.right), -4), AddClamped(std::min(r.top, r.bottom), -4),
        AddClamped(std::max(r.left, r.right), 4), AddClamped(std::max(r.top, r.bottom), 4)};
    if (Settings().viewShowTracker != 0 && shape->IsSelected()) {
      for (int handle = 1; handle <= shape->GetHandleCount(); ++handle) {
        DeviceRect h;
        if (!shape->GetHandleRect(handle, h, *this)) continue;
        r = DeviceRect{std::min(r.left, h.left), std::min(r.top, h.top), std::max(r.right, h.right),
                       std::max(r.bottom, h.bottom)};
      }
    }
    UnionPending(r);
  } else {
    pendingRect = transform.deviceRect;
  }
  if (setPending) {
    redrawPending = 1;
    if (window != nullptr) window->InvalidateRect(pendingRect, true);
  } else if (window != nullptr) {
    window->InvalidateRect(std::nullopt, true);
  }
  const DeviceRect &d = transform.deviceRect;
  pendingRect.left = std::max(pendingRect.left, d.left);
  pendingRect.top = std::max(pendingRect.top, d.top);
  pendingRect.right = std::min(pendingRect.right, d.right);
  pendingRect.bottom = std::min(pendingRect.bottom, d.bottom);
}

void CCadView::InvalidateCaret() {
  // The caret of a text far off the view sits at the edge of the range.
  const DeviceRect box = Inflated(DeviceRect{caret.x, caret.y, caret.x, caret.y}, caretSize);
  UnionPending(box);
  redrawPending = 1;
  if (window != nullptr) window->InvalidateRect(box, true);
}

void CCadView::InvalidateSnapMarker() {
  // A marker far off the view sits at the edge of the device range.
  const DevicePoint p = transform.WorldToDevice(Settings().snapMarkerPoint);
  const DeviceRect box = Inflated(DeviceRect{p.x, p.y, p.x, p.y}, 9);
  UnionPending(box);
  redrawPending = 1;
  if (window != nullptr) window->InvalidateRect(box, true);
}

void CCadView::EndToolAction() {
  if (drawingInProgress == 0) return;
  HeldEvents hold(*this);
  actionCancelled = 1;
  if (tools != nullptr) {
    tools->SelectTool().SetIdle();
    if (CDrawTool *tool = tools->PeekToolForMode(viewMouseTool)) tool->SetIdle();
  }
  DocumentSettings &settings = Settings();
  if (settings.snapMarkerShown != 0) {
    InvalidateSnapMarker();
    settings.snapMarkerShown = 0;
  }
  if (window != nullptr) window->ReleaseCapture();
  toolAction = 0;
  drawingInProgress = 0;
  shapeSelectPoint = -1;
  if (drawing.Selection().empty()) return;
  CObjShape *first = drawing.Selection().front();
  if (first->Number() == -1)
    drawing.Deselect(first); // still the tool's; only the selection lets go
  else
    DeleteShape(first, true);
  hold.Release();
}

bool CCadView::IsPictureNameInUse(const std::string &name) const {
  const auto shows = [&name](const CObjShape *s) {
    return s != nullptr && s->GetType() == kTypePicture &&
           static_cast<const CPictShape *>(s)->PictureName() == name;
  };
  if (shows(drawing.backgroundPicture.get())) return true;
  for (std::int32_t i = 0; i < drawing.LayerCount(); ++i)
    for (const CObjShape *s : drawing.GetLayer(i)->Shapes())
      if (shows(s)) return true;
  return false;
}

bool CCadView::DeleteShape(CObjShape *shape, bool renumberAndReport) {
  if (shape == nullptr) return false;
  // A shape a tool is still setting up (no number, no layer) belongs to the
  // tool: the drawing only lets go of it.
  if (shape->Number() == -1 && shape->Layer() == nullptr) {
    drawing.Deselect(shape);
    return false;
  }
  // A group reports its members one by one; the reports wait until the
  // whole group is gone.
  HeldEvents hold(*this);
  ShapeBeforeChange(*shape);
  if (shape->IsSelected()) drawing.Deselect(shape);
  if (shape->GetType() == kTypeGroup) {
    auto *group = static_cast<CGroupShape *>(shape);
    while (group->GetMemberCount() > 0)
      if (!DeleteShape(group->Members().back(), renumberAndReport)) return false;
  }
  CadLayer *layer = shape->Layer();
  if (layer != nullptr && layer->memberList != 0 && layer->owner != nullptr) {
    if (!static_cast<CGroupShape *>(layer->owner)->RemoveMember(shape)) return false;
  } else if (layer != nullptr) {
    shape->DetachFromLayer();
  }
  if (shape->GetType() == kTypePicture) {
    auto *picture = static_cast<CPictShape *>(shape);
    if (picture->HasPicture()) {
      const std::string name = picture->PictureName();
      picture->SetPictureName({});
      drawing.pictures.RemoveIfNotInUse(
          name, [this](const std::string &n) { return IsPictureNameInUse(n); });
    }
  }
  const std::int32_t number = shape->Number();
  drawing.UnregisterShape(shape);
  InvalidateShape(shape, true);
  delete shape;
  if (renumberAndReport) FireShapeNumberDeleted(number);
  return true;
}

} // namespace plotra
