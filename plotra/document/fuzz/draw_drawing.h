// For the fuzz targets that read drawings: the drawing as read, drawn as a
// view's repaint draws it (its background picture, every layer, the
// selection) on a small image, once over the whole drawing, once zoomed far
// into its middle, once as far into its first picture, and once onto each
// of its first texts with letters four times as high as the view, so that
// its pictures are drawn shrunk and enlarged whatever size they claim, the
// tiles of a tiled picture meet the view however small they are, and
// glyphs larger than the view and lines reaching far beyond it are drawn
// where they meet it. Nothing
// is checked beyond the sanitizers (and the fuzzer's time limit: a draw
// costs what the image shows): a drawing that was read must draw.
#pragma once

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"

#include <QImage>

#include <cmath>
#include <cstdint>
#include <vector>

namespace plotra::fuzzing {

inline constexpr std::int32_t kDrawWidth = 64;
inline constexpr std::int32_t kDrawHeight = 48;

// The world box of every shape and the background picture; none when no
// shape has a finite one.
inline bool DrawingExtent(CadBuf &buf, ShapeView &view, CadRect &extent) {
  bool any = false;
  const auto add = [&](CObjShape &shape) {
    CadRect r;
    shape.GetExtent(r, view, false, false, false);
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) ||
        !std::isfinite(r.bottom))
      return;
    if (!any) {
      extent = r;
      any = true;
      return;
    }
    extent.left = std::fmin(extent.left, std::fmin(r.left, r.right));
    extent.right = std::fmax(extent.right, std::fmax(r.left, r.right));
    extent.bottom = std::fmin(extent.bottom, std::fmin(r.top, r.bottom));
    extent.top = std::fmax(extent.top, std::fmax(r.top, r.bottom));
  };
  if (buf.backgroundPicture) add(*buf.backgroundPicture);
  for (std::int32_t i = 0; i < buf.LayerCount(); ++i)
    for (CObjShape *shape : buf.GetLayer(i)->Shapes())
      add(*shape);
  return any;
}

inline void DrawOnce(CadBuf &buf, ShapeView &view) {
  QImage image(kDrawWidth, kDrawHeight, QImage::Format_RGB32);
  image.fill(0xFFFFFF);
  platform::gdi::PainterDeviceContext dc(image);
  const DeviceRect clip{0, 0, kDrawWidth, kDrawHeight};
  if (buf.backgroundPicture && buf.backgroundPicture->HasPicture())
    buf.backgroundPicture->Draw(dc, clip, view, false);
  buf.Draw(dc, clip, view);
  buf.DrawSelection(dc, clip, view);
}

// The world box of the drawing's first picture shape (the background
// picture, else the first of a layer); none without one.
inline bool FirstPictureBox(CadBuf &buf, ShapeView &view, CadRect &box) {
  CObjShape *picture = buf.backgroundPicture.get();
  for (std::int32_t i = 0; picture == nullptr && i < buf.LayerCount(); ++i)
    for (CObjShape *shape : buf.GetLayer(i)->Shapes())
      if (shape->GetType() == kTypePicture) {
        picture = shape;
        break;
      }
  if (picture == nullptr) return false;
  picture->GetExtent(box, view, false, false, false);
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom);
}

// Shows the middle of `box` a thousand times enlarged and draws.
inline void DrawZoomedInto(CadBuf &buf, ShapeView &view, const CadRect &box) {
  const double width = std::fabs(box.right - box.left), height = std::fabs(box.top - box.bottom);
  const double x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
  const double w = std::fmax(width, 1) / 2000, h = std::fmax(height, 1) / 2000;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return;
  view.transform.SetWorldWindow(x - w, y + h, x + w, y - h, 0);
  DrawOnce(buf, view);
}

// The first texts of the drawing, copies in groups among them.
inline void CollectTexts(CObjShape &shape, std::vector<CTextShape *> &texts) {
  if (texts.size() >= 4) return;
  if (shape.GetType() == kTypeText) texts.push_back(static_cast<CTextShape *>(&shape));
  if (shape.GetType() == kTypeGroup)
    for (CObjShape *member : static_cast<CGroupShape &>(shape).Members())
      CollectTexts(*member, texts);
}

// Each of the first texts drawn with the view on its anchor, zoomed until
// its letters stand four times as high as the view: glyphs larger than the
// view, lines reaching far beyond it.
inline void DrawTextsLargerThanTheView(CadBuf &buf, ShapeView &view) {
  std::vector<CTextShape *> texts;
  for (std::int32_t i = 1; i < buf.LayerCount(); ++i)
    for (CObjShape *s : buf.GetLayer(i)->Shapes())
      CollectTexts(*s, texts);
  for (CTextShape *text : texts) {
    const CLogFont *font = view.fonts.GetFont(view.ShapeFont(*text));
    if (font == nullptr || !std::isfinite(font->size) || font->size <= 0) continue;
    const double h = font->size / 4, w = h * kDrawWidth / kDrawHeight;
    const CadPoint a = text->anchor;
    // A window too small to tell its edges apart at the anchor is none.
    if (!(a.x + w / 2 > a.x - w / 2) || !(a.y + h / 2 > a.y - h / 2) ||
        !std::isfinite(a.x + w / 2) || !std::isfinite(a.y + h / 2) || !std::isfinite(a.x - w / 2) ||
        !std::isfinite(a.y - h / 2))
      continue;
    view.transform.SetWorldWindow(a.x - w / 2, a.y + h / 2, a.x + w / 2, a.y - h / 2, 0);
    DrawOnce(buf, view);
  }
}

// Draws the drawing over its extent, zoomed a thousand times into its
// middle and into its first picture's, and onto its first texts
// (DrawTextsLargerThanTheView); the view's transform is left as the last
// draw set it.
inline void DrawWholeAndZoomed(CadBuf &buf, ShapeView &view) {
  view.transform.SetDeviceRect(kDrawWidth, kDrawHeight);
  CadRect extent;
  if (!DrawingExtent(buf, view, extent)) {
    DrawOnce(buf, view);
    return;
  }
  // A drawing of one point, or of one line along an axis, is given a box.
  if (extent.right - extent.left <= 0) extent.right = extent.left + 1;
  if (extent.top - extent.bottom <= 0) extent.top = extent.bottom + 1;
  const double width = extent.right - extent.left, height = extent.top - extent.bottom;
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  view.transform.SetWorldWindow(extent.left, extent.top, extent.right, extent.bottom, 0);
  DrawOnce(buf, view);
  DrawZoomedInto(buf, view, extent);
  if (CadRect picture; FirstPictureBox(buf, view, picture)) DrawZoomedInto(buf, view, picture);
  DrawTextsLargerThanTheView(buf, view);
}

} // namespace plotra::fuzzing
