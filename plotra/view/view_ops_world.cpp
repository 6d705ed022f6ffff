/*
 * Changes the view's window through its transform, gathers shape extents into bounds, and hands
 * out pictures from the drawing's list. The window functions read the current edges, work out new
 * ones and pass them to the transform; WorldZoom alone among them leaves the redraw to its caller.
 * Layer bounds are united into drawing bounds, which ZoomExtents then fits. A picture goes through
 * three steps: a list entry is found or read, turned into a bitmap with its palette, and attached
 * to a shape. List entries are shared by name, so a user must let go of a name before the list is
 * asked to drop it.
 */
#include "plotra/view/view_ops_world.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_layout.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/picture/dib_palette.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_layers.h"

#include <cmath>
#include <functional>
#include <memory>

namespace plotra {

using namespace view_ops_detail;

namespace {

// Zoom, pan and extents read the window's edges through here, so they all calculate from values
// cut to the same number of decimals.
double Rounded(const CCadView &view, double v) {
  return RoundToDecimals(v, view.transform.worldCoordPrecision);
}

// What a pan must leave unchanged for measured extents to stay valid, copied before the window
// moves. The signs belong to it because a flipped axis can have the same scale.
struct ScaleOfView {
  double x, y;
  std::int16_t signX, signY;
  std::uint8_t changed;
};

ScaleOfView ScaleOf(const ViewTransform &t) {
  return ScaleOfView{t.scaleX, t.scaleY, t.signX, t.signY, t.scaleChanged};
}

// A pan moves the window and keeps its size, so the scale comes out the
// same up to the rounding of the window's edges (a relative 1e-10 or so)
// and the shapes' extents, measured at that scale, still hold. The next
// draw still hands every shape its own clip test, as after any change of
// the window, but it may leave out the shapes whose extents lie outside
// what it repaints instead of walking the whole drawing after each pan.
void NoteScaleKeptByPan(ViewTransform &t, const ScaleOfView &before) {
  // The tolerance is relative: at a scale of 1000, a difference up to 0.000001 still counts as the
  // same.
  constexpr double kSameScale = 1e-9;
  // A scale that is zero, negative or not a number before the pan never matches, so the full
  // change mark stays.
  const auto same = [](double a, double b) { return a > 0 && std::fabs(a - b) <= kSameScale * a; };
  // If another scale change was already waiting, the extents were out of date before this pan, and
  // marking it as harmless would hide that. A run of pans keeps the lighter mark.
  const bool extentsHeld = before.changed == 0 || before.changed == ViewTransform::kScaleKeptByPan;
  if (t.scaleChanged != 0 && extentsHeld && same(before.x, t.scaleX) && same(before.y, t.scaleY) &&
      before.signX == t.signX && before.signY == t.signY)
    t.scaleChanged = ViewTransform::kScaleKeptByPan;
}

} // namespace

// ---- the world window ----

void ReindexAllShapes(CCadView &view) {
  // The index has to know the new signs before the loop files shapes in it again.
  view.drawing.Index().Rebuild(view.transform.signX, view.transform.signY);
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i) {
    CadLayer &layer = *view.drawing.GetLayer(i);
    LayerCursor held(layer);
    for (CObjShape *shape : ShapesOf(layer))
      if (held.Holds(shape)) Changed(view, *shape);
  }
}

bool WorldZoom(CCadView &view, int mode, double percentage, double x, double y) {
  if (mode != 0 && mode != 1) return false;
  const ViewTransform &t = view.transform;
  if (mode == 0) {
    const double left = Rounded(view, t.windowLeft), right = Rounded(view, t.windowRight);
    const double top = Rounded(view, t.windowTop), bottom = Rounded(view, t.windowBottom);
    // Starts from the smaller edge, which the sign selects, and adds half the width. With left 10
    // and right 30 (sign 1) or left 30 and right 10 (sign -1), x becomes 10 + 10 = 20. For y the
    // smaller edge is the bottom when signY is -1.
    x = (t.signX == 1 ? left : right) + std::fabs(right - left) / 2;
    y = (t.signY == -1 ? bottom : top) + std::fabs(top - bottom) / 2;
  }
  view.transform.ZoomWorld(percentage, x, y);
  // Must follow the zoom, so that texts are measured at the new scale.
  RemeasureTextShapes(view);
  return true;
}

void ZoomExtents(CCadView &view) {
  if ((view.cadAction & kActionShow) == 0 || view.drawing.LayerCount() <= 1) return;
  ViewTransform &t = view.transform;
  const std::uint8_t square = t.worldSquare;
  // The square setting is forced on until it is put back below; a return added in between would
  // leave it changed for the user.
  t.worldSquare = 1;
  t.RecalcViewScale(0);
  // A drawing without bounds starts from a default rectangle, which the background picture may
  // still extend.
  CadRect b = GetDrawingBounds(view).value_or(CadRect{});
  CPictShape *picture = view.drawing.backgroundPicture.get();
  if (picture != nullptr && picture->HasPicture()) {
    CadRect e;
    picture->GetExtent(e, view, true, true, true);
    CadRect::Union(b, e, b, t.Signs());
  }
  // A first fit. The edges are read back afterwards because the square setting can make the window
  // larger than the bounds.
  t.SetWorldWindow(b.left, b.top, b.right, b.bottom, 0);
  // One scale for both axes leaves room on one axis: the bounds go to its
  // middle.
  const double left = Rounded(view, t.windowLeft), right = Rounded(view, t.windowRight);
  const double top = Rounded(view, t.windowTop), bottom = Rounded(view, t.windowBottom);
  // Half the surplus on each axis. Bounds 100 wide and 50 high in a window of 100 by 100 give a =
  // 25 and c = 0.
  const double a = std::fabs((std::fabs(top - bottom) - std::fabs(b.top - b.bottom)) / 2);
  const double c = std::fabs((std::fabs(right - left) - std::fabs(b.right - b.left)) / 2);
  // The margins move each edge outwards, whichever way the axis runs. With a = 25, top 0 and
  // bottom 50 become -25 and 75 for sign 1; top 50 and bottom 0 become 75 and -25 for sign -1.
  const double newTop = t.signY == 1 ? b.top - a : b.top + a;
  const double newBottom = t.signY == 1 ? b.bottom + a : b.bottom - a;
  const double newLeft = t.signX == 1 ? b.left - c : b.left + c;
  const double newRight = t.signX == 1 ? b.right + c : b.right - c;
  t.SetWorldWindow(newLeft, newTop, newRight, newBottom, 0);
  t.worldSquare = square;
  // The centred window gets its final scale under the user's own setting.
  t.RecalcViewScale(0);
  view.RefreshView(0);
}

void WorldPan(CCadView &view, double deltaX, double deltaY) {
  ViewTransform &t = view.transform;
  // Has to be taken before SetWorldWindow, which replaces the values it is compared with.
  const ScaleOfView before = ScaleOf(t);
  t.SetWorldWindow(Rounded(view, t.windowLeft) + deltaX, Rounded(view, t.windowTop) + deltaY,
                   Rounded(view, t.windowRight) + deltaX, Rounded(view, t.windowBottom) + deltaY,
                   0);
  NoteScaleKeptByPan(t, before);
  view.RefreshView(0);
}

void SetWorldSquare(CCadView &view, bool on) {
  view.transform.worldSquare = on ? 1 : 0;
  view.transform.RecalcViewScale(0);
  view.RefreshView(0);
}

double AbsToWorldX(const CCadView &view, std::int32_t x) {
  return Rounded(view, view.transform.DeviceToWorld(DevicePoint{x, 0}).x);
}

double AbsToWorldY(const CCadView &view, std::int32_t y) {
  return Rounded(view, view.transform.DeviceToWorld(DevicePoint{0, y}).y);
}

// The result is a whole pixel, so converting it back with AbsToWorldX need not return the starting
// value.
std::int32_t WorldToAbsX(const CCadView &view, double x) {
  return view.transform.WorldToDevice(CadPoint{x, 0}).x;
}

std::int32_t WorldToAbsY(const CCadView &view, double y) {
  return view.transform.WorldToDevice(CadPoint{0, y}).y;
}

// ---- bounds ----

std::optional<CadRect> GetLayerBounds(CCadView &view, std::int32_t layer) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr || (l->action & kActionShow) == 0) return std::nullopt;
  const AxisSigns signs = view.transform.Signs();
  CadRect bounds;
  for (CObjShape *shape : l->Shapes()) {
    // A shape hidden by its action bits adds nothing, even on a shown layer.
    if ((view.ShapeAction(*shape) & kActionShow) == 0) continue;
    if (shape->GetType() == kTypeGroup && static_cast<CGroupShape *>(shape)->IsEmptyRecursive())
      continue;
    CadRect e;
    shape->GetExtent(e, view, false, false, false);
    CadRect::Union(bounds, e, bounds, signs);
  }
  if (bounds.IsEmpty()) return std::nullopt;
  bounds.Normalize(signs);
  return bounds;
}

std::optional<CadRect> GetDrawingBounds(CCadView &view) {
  const AxisSigns signs = view.transform.Signs();
  CadRect bounds;
  // Layer 0, the buffer layer, is left out, so its contents never widen the bounds.
  for (std::int32_t i = 1; i < view.drawing.LayerCount(); ++i)
    if (const std::optional<CadRect> b = GetLayerBounds(view, i))
      CadRect::Union(bounds, *b, bounds, signs);
  if (bounds.IsEmpty()) return std::nullopt;
  return bounds;
}

// ---- pictures ----

namespace {

// The list's picture of that name, or the file read into the list.
std::optional<PictureList::Entry> ListPicture(CadBuf &drawing, const std::string &fileName,
                                              std::string *why) {
  // Returned as a copy, so the caller's entry does not depend on later changes to the list.
  if (const PictureList::Entry *e = drawing.pictures.Find(fileName)) return *e;
  PictureList::Entry loaded;
  if (!drawing.pictures.LoadFile(fileName, false, &loaded, why)) return std::nullopt;
  return loaded;
}

// A picture shape shows an entry of the list (sharing one DIB).
struct AttachedPicture {
  // The name from the entry, not the one asked for: an entry read under a unique name can differ
  // from the file name.
  std::string name;
  DibPtr dib;
  PalettePtr palette;
};

std::optional<AttachedPicture> Attachable(const PictureList::Entry &entry, std::string *why) {
  DibPtr dib = layout::EntryDib(entry);
  if (!dib) {
    if (why != nullptr) *why = "the picture cannot be held as a device-independent bitmap";
    return std::nullopt;
  }
  // Made while dib is still held here; the next line moves it into the result.
  PalettePtr palette = CreateDibPalette(*dib);
  return AttachedPicture{entry.name, std::move(dib), std::move(palette)};
}

void Attach(CPictShape &shape, const AttachedPicture &picture, std::uint16_t mode) {
  shape.SetPicture(mode, picture.name, picture.dib, picture.palette);
}

// Every picture shape of every layer, members of groups included.
void ForEachPictureShape(CadBuf &drawing, const std::function<void(CPictShape &)> &fn) {
  // A named std::function, because the visitor calls itself for groups nested to any depth.
  const std::function<void(CObjShape &)> visit = [&](CObjShape &shape) {
    if (shape.GetType() == kTypePicture) fn(static_cast<CPictShape &>(shape));
    if (shape.GetType() == kTypeGroup)
      for (CObjShape *m : static_cast<CGroupShape &>(shape).Members())
        visit(*m);
  };
  // Starts at layer 0, unlike the drawing's bounds, so shapes in the buffer layer are visited too.
  for (std::int32_t i = 0; i < drawing.LayerCount(); ++i)
    for (CObjShape *shape : drawing.GetLayer(i)->Shapes())
      visit(*shape);
}

// Gives up the shape's picture; the list forgets it when nothing else
// shows it (unless it is the picture the shape is about to take).
void ReleaseShapePicture(CCadView &view, CPictShape &shape, const std::string &keep) {
  if (!shape.HasPicture()) return;
  // Copied first, since the name is still needed once the shape has given up its picture.
  const std::string old = shape.PictureName();
  shape.ReleasePicture();
  // When the shape is about to show the same name again, the entry has to stay although nothing
  // may be using it at this moment.
  if (old != keep)
    view.drawing.pictures.RemoveIfNotInUse(
        old, [&view](const std::string &n) { return view.IsPictureNameInUse(n); });
}

} // namespace

bool BackPicSet(CCadView &view, const std::string &fileName, int style, double x, double y,
                std::string *why) {
  CadBuf &drawing = view.drawing;
  // Runs before the list is searched, so setting the same file again reads it anew if no shape
  // shows it.
  if (drawing.backgroundPicture) BackPicRemove(view);
  drawing.backgroundPicture = std::make_unique<CPictShape>(CadPoint{x, y});
  CPictShape &picture = *drawing.backgroundPicture;
  const std::optional<PictureList::Entry> entry = ListPicture(drawing, fileName, why);
  if (!entry) return false;
  const std::optional<AttachedPicture> attached = Attachable(*entry, why);
  if (!attached) return false;
  Attach(picture, *attached, std::uint16_t(style));
  const ViewTransform &t = view.transform;
  if (style == kPictureNatural) {
    // The far corner lies the picture's size away in the direction of each axis. At 0.5 world
    // units per pixel, a 200 pixel wide picture at x = 10 ends at 110 for sign 1 and at -90 for
    // sign -1.
    picture.p1 = CadPoint{x + t.PixelsToWorldX(picture.PictureWidth()) * t.signX,
                          y + t.PixelsToWorldY(picture.PictureHeight()) * t.signY};
  } else {
    // Converted to double before subtracting, so extreme device edges cannot overflow.
    const double w = std::fabs(double(t.deviceRect.right) - t.deviceRect.left);
    const double h = std::fabs(double(t.deviceRect.bottom) - t.deviceRect.top);
    // Measured from the window's corner, not from x and y. The last pixel of a view 800 wide is
    // 799 pixels from the first, hence the minus one.
    picture.p1 = CadPoint{Rounded(view, t.windowLeft) + t.PixelsToWorldX(w - 1) * t.signX,
                          Rounded(view, t.windowTop) + t.PixelsToWorldY(h - 1) * t.signY};
  }
  view.RefreshView(0);
  return true;
}

bool BackPicRemove(CCadView &view) {
  CadBuf &drawing = view.drawing;
  if (!drawing.backgroundPicture) return false;
  CPictShape &picture = *drawing.backgroundPicture;
  const std::string name = picture.PictureName();
  // Cleared before the list looks for users, so that the background picture does not count as one
  // and keep its own entry alive.
  picture.SetPictureName({});
  drawing.pictures.RemoveIfNotInUse(
      name, [&view](const std::string &n) { return view.IsPictureNameInUse(n); });
  picture.ReleasePicture();
  drawing.backgroundPicture.reset();
  view.RefreshView(0);
  return true;
}

std::int32_t GetBackPicWidth(const CCadView &view) {
  const CPictShape *p = view.drawing.backgroundPicture.get();
  return p != nullptr && p->HasPicture() ? p->PictureWidth() : -1;
}

std::int32_t GetBackPicHeight(const CCadView &view) {
  const CPictShape *p = view.drawing.backgroundPicture.get();
  return p != nullptr && p->HasPicture() ? p->PictureHeight() : -1;
}

bool ImageOpenBitmap(CCadView &view, std::int32_t number, const std::string &fileName, int style,
                     int addFlag, std::string *why) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->GetType() != kTypePicture) return false;
  auto &target = static_cast<CPictShape &>(*shape);
  CadBuf &drawing = view.drawing;
  std::optional<PictureList::Entry> entry;
  switch (addFlag) {
  case 0:
    entry = ListPicture(drawing, fileName, why);
    break;
  case 1: {
    // A failed reload returns here, before any shape is given another picture.
    if (!drawing.pictures.Reload(fileName, why)) return false;
    if (const PictureList::Entry *e = drawing.pictures.Find(fileName)) entry = *e;
    break;
  }
  case 2: {
    PictureList::Entry loaded;
    if (drawing.pictures.LoadFile(fileName, true, &loaded, why)) entry = loaded;
    break;
  }
  default:
    return false;
  }
  if (!entry) return false;
  const std::optional<AttachedPicture> attached = Attachable(*entry, why);
  // The last failure exit. Up to here the target still has its old picture; below, nothing returns
  // false.
  if (!attached) return false;
  if (addFlag == 1) {
    // Every shape that shows the file takes the picture as read now.
    ForEachPictureShape(drawing, [&](CPictShape &p) {
      // Other shapes keep their own mode; only the target takes the requested style, further down.
      // If the target already shows this name, it is attached here and again there.
      if (p.PictureName() == attached->name) Attach(p, *attached, p.Mode());
    });
    // The background picture belongs to no layer, so the walk above does not reach it.
    CPictShape *background = drawing.backgroundPicture.get();
    if (background != nullptr && background->PictureName() == attached->name)
      Attach(*background, *attached, background->Mode());
  }
  // The new name is passed as the one to keep, because the target's old picture may be that very
  // entry.
  ReleaseShapePicture(view, target, attached->name);
  Attach(target, *attached, std::uint16_t(style));
  view.RefreshView(0);
  return true;
}

} // namespace plotra
