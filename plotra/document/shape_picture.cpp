#include "plotra/document/shape_picture.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/device_range.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_view.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace plotra {

namespace {

// x mod m and x / m rounded down, for any sign of x, so that tiles sit on a
// grid through 0.
std::int64_t FloorMod(std::int64_t x, std::int64_t m) {
  const std::int64_t r = x % m;
  return r < 0 ? r + m : r;
}

std::int64_t FloorDiv(std::int64_t x, std::int64_t m) {
  return (x - FloorMod(x, m)) / m;
}

DeviceRect OrderedBox(const DeviceRect &r) {
  return DeviceRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
}

} // namespace

CPictShape::CPictShape() {
  SetType(kTypePicture, false);
}

CPictShape::CPictShape(const CadPoint &p) : CRectShape(p) {
  SetType(kTypePicture, false);
}

CPictShape::~CPictShape() {
  ReleasePicture();
}

CadPoint CPictShape::GetPoint(int n, const ShapeView *) const {
  return n == 0 ? p0 : (n == 1 ? p1 : CadPoint{});
}

std::int16_t CPictShape::PointIndexFromHandle(int handle) const {
  return handle == 1 ? 0 : (handle == 5 ? 1 : -1);
}

bool CPictShape::SetPoint(int n, double x, double y, ShapeView *) {
  if (n == 0) {
    p0 = {x, y};
    return true;
  }
  if (n == 1) {
    p1 = {x, y};
    return true;
  }
  return false;
}

double CPictShape::GetArea() const {
  return std::fabs((p1.x - p0.x) * (p1.y - p0.y));
}

DeviceRect CPictShape::DeviceBox(const ShapeView &view) const {
  CadRect r{p0.x, p0.y, p1.x, p1.y};
  r.Normalize(view.transform.Signs());
  DeviceRect d;
  view.transform.WorldRectToDevice(r, d);
  d = OrderedBox(d);
  d.right = AddClamped(d.right, 1);
  d.bottom = AddClamped(d.bottom, 1);
  return d;
}

bool CPictShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool) {
  const DeviceRect box = DeviceBox(view);
  if (!DeviceRectsMeet(box, clip)) return false;
  if (view.toolAction == 1 && IsSelected())
    dc.DrawFocusRect(box);
  else if (HasPicture())
    DrawPictureInRect(dc, box);
  return true;
}

bool CPictShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  CadRect extent;
  GetExtent(extent, view, false, false, false);
  return HitTestAperture(p, extent, filled, view);
}

void CPictShape::MoveHandle(int handle, const CadPoint &p, ShapeView &) {
  MoveBoxHandle(handle, p);
}

std::unique_ptr<CObjShape> CPictShape::Clone(bool, bool keepNumber) const {
  auto clone = std::make_unique<CPictShape>();
  CopyAttributesTo(*clone, keepNumber);
  clone->p0 = p0;
  clone->p1 = p1;
  clone->reserved_ = reserved_;
  clone->SetPicture(mode_, pictureName_, data_, palette_);
  return clone;
}

void CPictShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool, bool) {
  out.Set(p0.x, p0.y, p1.x, p1.y);
  out.Normalize(view.transform.Signs());
  if (withSticky) ExtentStickyMargin(out, view);
}

// ---- drawing the picture ----

void CPictShape::DrawTile(DeviceContext &dc, const DeviceRect &tile, const DeviceRect &source) {
  if (tile.right <= tile.left || tile.bottom <= tile.top) return;
  DrawDib(dc, tile, *data_, source);
}

void CPictShape::DrawNatural(DeviceContext &dc, const DeviceRect &rect) {
  const std::int32_t w = std::int32_t(std::min<std::int64_t>(width_, rect.Width()));
  const std::int32_t h = std::int32_t(std::min<std::int64_t>(height_, rect.Height()));
  DrawTile(dc, DeviceRect{rect.left, rect.top, rect.left + w, rect.top + h},
           DeviceRect{0, 0, w, h});
}

void CPictShape::DrawPictureInRect(DeviceContext &dc, const DeviceRect &rect) {
  if (!HasPicture()) return;
  const DeviceRect r = OrderedBox(rect);
  switch (mode_) {
  case kPictureStretch:
    DrawDib(dc, r, *data_, DeviceRect{0, 0, width_, height_});
    return;
  case kPictureTile:
    // Only the tiles the device shows are drawn, however many the
    // rectangle holds.
    DrawDibTiled(dc, r, *data_);
    return;
  case kPictureNatural:
    DrawNatural(dc, r);
    return;
  default:
    if (IsTransparent()) DrawNatural(dc, r);
    return;
  }
}

void CPictShape::DrawPicture(DeviceContext &dc, const DeviceRect &rect, std::int32_t width,
                             std::int32_t height) {
  if (mode_ != kPictureTile) {
    DrawPictureInRect(dc, rect);
    return;
  }
  if (!HasPicture() || width_ <= 0 || height_ <= 0) return;
  const DeviceRect r = OrderedBox(rect);
  const bool small = width < width_ && height < height_;
  // Either the tiles start at the rectangle's corner, or on the grid of
  // tiles through the device origin (the first row and column then reach
  // above and left of the rectangle).
  const std::int64_t offsetX = small ? 0 : FloorMod(r.left, width_);
  const std::int64_t offsetY = small ? 0 : FloorMod(r.top, height_);
  if (!small) {
    DrawDibTiled(dc,
                 DeviceRect{std::int32_t(r.left - offsetX), std::int32_t(r.top - offsetY), r.right,
                            r.bottom},
                 *data_);
    return;
  }
  // Each tile takes its own box as its source, so only the tiles whose box
  // meets the picture's (at most two a way) draw anything.
  const auto meeting = [](std::int64_t start, std::int64_t size, std::int64_t count) {
    // Tiles k with -size < start + k size < size.
    const std::int64_t first = std::max<std::int64_t>(0, FloorDiv(-size - start, size) + 1);
    const std::int64_t last = std::min<std::int64_t>(count - 1, FloorDiv(size - 1 - start, size));
    return std::pair{first, last};
  };
  const auto [firstColumn, lastColumn] = meeting(r.left, width_, r.Width() / width_ + 1);
  const auto [firstRow, lastRow] = meeting(r.top, height_, r.Height() / height_ + 1);
  for (std::int64_t row = firstRow; row <= lastRow; ++row) {
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
      const std::int64_t left = r.left + column * width_, top = r.top + row * height_;
      const DeviceRect tile{std::int32_t(left), std::int32_t(top),
                            std::int32_t(std::min<std::int64_t>(left + width_, r.right)),
                            std::int32_t(std::min<std::int64_t>(top + height_, r.bottom))};
      DrawTile(dc, tile, tile);
    }
  }
}

// ---- the picture data ----

bool CPictShape::ReadPictureSize() {
  if (!data_) {
    width_ = height_ = 0;
    return false;
  }
  // A checked DIB never has a negative width; a negative height only says
  // that its rows are stored top row first, and the picture is as tall.
  const std::int32_t w = DibWidth(*data_), h = DibHeight(*data_);
  if (w < 0) {
    data_.reset();
    palette_.reset();
    width_ = height_ = 0;
    return false;
  }
  width_ = w;
  height_ = h < 0 ? -h : h;
  return true;
}

bool CPictShape::LoadPictureFile(const std::string &fileName, std::uint16_t mode) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  DibPtr dib = ReadBmpFileToDib(in, false);
  data_ = std::move(dib);
  palette_ = data_ ? CreateDibPalette(*data_) : nullptr;
  if (!ReadPictureSize()) return false;
  mode_ = mode;
  return true;
}

void CPictShape::ReleasePicture() {
  reserved_ = 0;
  pictureName_.clear();
  data_.reset();
  palette_.reset();
  width_ = height_ = 0;
}

void CPictShape::SetPicture(std::uint16_t mode, std::string name, DibPtr data, PalettePtr palette) {
  mode_ = mode;
  pictureName_ = std::move(name);
  // The DIB is immutable, so holding the caller's block is as good as a
  // copy, and it is freed once, by its last holder.
  data_ = std::move(data);
  palette_ = std::move(palette);
  ReadPictureSize();
}

void CPictShape::SetTransparent(bool on) {
  mode_ =
      on ? std::uint16_t(mode_ | kPictureTransparent) : std::uint16_t(mode_ & ~kPictureTransparent);
}

} // namespace plotra
