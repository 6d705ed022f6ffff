// Rendering: the view keeps a picture of itself in an off-screen bitmap and
// repaints only the pending rectangle into it; a paint with nothing pending
// is a copy of the bitmap.
#include "plotra/view/cad_view.h"

#include "platform/gdi/colors.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_picture.h"
#include "plotra/view/band_render.h"

#include <QImage>

#include <algorithm>

namespace plotra {

namespace gdi = platform::gdi;

namespace {

bool IsEmpty(const DeviceRect &r) {
  return r.right <= r.left || r.bottom <= r.top;
}

DeviceRect Ordered(const DeviceRect &r) {
  return DeviceRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
}

DeviceRect Intersection(const DeviceRect &a, const DeviceRect &b) {
  return DeviceRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

DeviceRect Union(const DeviceRect &a, const DeviceRect &b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return DeviceRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}

} // namespace

std::vector<RgbQuad> RenderColorTable(const Palette &palette) {
  std::vector<RgbQuad> table;
  const auto add = [&table](gdi::ColorRef c) {
    table.push_back(RgbQuad{gdi::BlueOf(c), gdi::GreenOf(c), gdi::RedOf(c), 0});
  };
  const std::int32_t count = std::min<std::int32_t>(palette.Count(), 255);
  for (std::int32_t i = 0; i < count; ++i)
    add(palette.GetColor(i));
  add(palette.GetColor(0));
  return table;
}

int CCadView::OnDraw(const DrawInfo &info) {
  if (info.aspect != DrawInfo::kContentAspect || info.dc == nullptr) return 0;
  RenderViewToDc(*info.dc, info.bounds.left, info.bounds.top, info.bounds.right,
                 info.bounds.bottom);
  return 0;
}

void CCadView::PaintRegion(gdi::DeviceContext &dc, DeviceRect region) {
  // The background picture is repainted over its whole visible box, and so
  // is everything over it.
  CPictShape *picture = drawing.backgroundPicture.get();
  const bool withPicture = picture != nullptr && picture->HasPicture();
  if (withPicture) {
    DeviceRect box;
    transform.WorldPointsToDeviceRect(picture->p0, picture->p1, box);
    box = Ordered(box);
    if (DeviceRectsMeet(box, region))
      region = Union(region, Intersection(box, transform.deviceRect));
  }
  dc.SetClipRect(region);
  const gdi::ColorRef back =
      gdi::TranslateOleColor(backgroundColor).value_or(backgroundColor & 0xFFFFFF);
  dc.FillRect(region, gdi::LogBrush{gdi::BS_SOLID, back, 0});
  if (withPicture) picture->Draw(dc, region, *this, false);
  if (gridDrawOrder == 0) transform.DrawGrid(dc, region);
  drawing.Draw(dc, region, *this);
  if (gridDrawOrder == 1) transform.DrawGrid(dc, region);
  drawing.DrawMarker(dc, *this);
  dc.SetClipRect(std::nullopt);
  lastRepainted_ = region;
}

void CCadView::RenderViewToDc(gdi::DeviceContext &dc, std::int32_t left, std::int32_t top,
                              std::int32_t right, std::int32_t bottom) {
  const DeviceRect bounds{left, top, right, bottom};
  // The bitmap is the view's own device: its pixel (0, 0) is the view's
  // top-left corner wherever the bounds put it on the target.
  const DeviceRect view{0, 0, right - left, bottom - top};
  const DeviceRect &device = transform.deviceRect;
  const bool sameSize = view.left == device.left && view.top == device.top &&
                        view.right == device.right && view.bottom == device.bottom;
  if (rebuildBitmap != 0 || !offscreen_ || !sameSize) {
    // A bitmap of the right size is painted over whole below, so it is
    // kept: a new one would be megabytes of fresh memory for every full
    // repaint of the map.
    const int w = std::max(0, view.right), h = std::max(0, view.bottom);
    if (!offscreen_ || offscreen_->width() != w || offscreen_->height() != h)
      offscreen_ = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    pendingRect = DeviceRect{};
    transform.SetDeviceRect(view);
    if (scaleReady == 0 || !sameSize) {
      transform.RecalcViewScale(0);
      scaleReady = 1;
    }
  }
  lastRepainted_ = DeviceRect{};
  if (offscreen_->isNull()) { // no pixels: nothing to paint or copy
    redrawPending = 0;
    rebuildBitmap = 0;
    return;
  }
  if (redrawPending != 0 || !sameSize) {
    // Boxes of the caret or the snap marker may reach out of the view.
    const DeviceRect region = IsEmpty(pendingRect) ? view : Intersection(pendingRect, view);
    if (!IsEmpty(region)) {
      const unsigned bands =
          paintBands != 0 ? paintBands
                          : PaintBandsFor(region.right - region.left, region.bottom - region.top);
      PaintInBands(*offscreen_, bands, [&](gdi::DeviceContext &dc) { PaintRegion(dc, region); });
    }
    redrawPending = 0;
    pendingRect = DeviceRect{};
  }
  if (renderTarget != 2) {
    dc.StretchDib(bounds, gdi::BitmapOf(*offscreen_), view);
    // Handles and rubber bands of a running tool action never enter the
    // cache.
    if (toolAction == 1) drawing.DrawSelection(dc, view, *this);
    // The net tools' band, likewise only on the target.
    if (!IsEmpty(rubberBand))
      dc.DrawFocusRect(DeviceRect{rubberBand.left + left, rubberBand.top + top,
                                  rubberBand.right + left, rubberBand.bottom + top});
  }
  rebuildBitmap = 0;
}

void CCadView::RenderViewToMetafile(gdi::DeviceContext &dc, std::int32_t left, std::int32_t top,
                                    std::int32_t right, std::int32_t bottom) {
  const DeviceRect area{left, top, right, bottom};
  CPictShape *picture = drawing.backgroundPicture.get();
  if (picture != nullptr && picture->HasPicture()) picture->Draw(dc, area, *this, false);
  const auto gridPass = [&] {
    const std::int16_t previous = renderTarget;
    renderTarget = 3;
    penScaling.renderTarget = 3;
    transform.DrawGrid(dc, area, true);
    renderTarget = previous;
    penScaling.renderTarget = previous;
  };
  if (gridDrawOrder == 0) gridPass();
  drawing.Draw(dc, area, *this);
  if (gridDrawOrder == 1) gridPass();
  drawing.DrawMarker(dc, *this);
}

std::unique_ptr<DibSection> CCadView::RenderToDib(std::int32_t width, std::int32_t height,
                                                  std::uint16_t bitCount) {
  std::unique_ptr<DibSection> section = CreateDibOfDepth(width, height, bitCount);
  if (!section) return nullptr;
  // True-colour sections take no colour table (RenderColorTable is what a
  // palette section would get).
  rebuildBitmap = 1;
  redrawPending = 1;
  {
    gdi::PainterDeviceContext memory(section->Surface());
    RenderViewToDc(memory, 0, 0, width, height);
  }
  return section;
}

int CCadView::RequestRedraw() {
  rebuildBitmap = 1;
  redrawPending = 1;
  if (window != nullptr)
    window->InvalidateRect(std::nullopt, true);
  else if (onContentChanged)
    onContentChanged();
  return 0;
}

int CCadView::OnSize(bool &handled) {
  handled = true;
  RequestRedraw();
  return 0;
}

void CCadView::UpdateCaret(bool show) {
  if (Settings().viewShowTracker == 0 || !show) {
    if (caretShown != 0) {
      caretShown = 0;
      if (window != nullptr) {
        window->HideCaret();
        window->DestroyCaret();
      }
    }
    return;
  }
  if (caretShown != 0 || controlClicked == 0 || window == nullptr) return;
  caretShown = 1;
  window->CreateCaret(caretSize, caretSize);
  window->SetCaretPos(caret.x, caret.y);
  window->ShowCaret();
}

} // namespace plotra
