#pragma once
// CPictShape: a bitmap picture shown in a world rectangle. The drawing's
// background picture is one too. The picture is a packed DIB shared (never
// copied) between the picture list and every shape that shows it; it goes
// away with the last holder.

#include "plotra/document/shape_rect.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include <cstdint>
#include <string>

namespace plotra {

// Draw modes of the mode word; bit 0x80 is the transparent flag.
enum PictureMode : std::uint16_t {
  kPictureStretch = 0,
  kPictureTile = 1,
  kPictureNatural = 2,
  kPictureTransparent = 0x80,
};

// The rectangle's corners, handles and transforms serve the picture as they
// are; p2 (the rounded corner) is unused.
class CPictShape : public CRectShape {
public:
  CPictShape();
  explicit CPictShape(const CadPoint &p);
  ~CPictShape() override;

  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return 2; }
  std::int16_t PointIndexFromHandle(int handle) const override;
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  double GetArea() const override;
  double GetLength() const override { return 0; }
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  void MoveHandle(int handle, const CadPoint &p, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;

  // ---- the picture's own operations, in their fixed order ----
  // Draws the picture into a device rectangle by its mode.
  virtual void DrawPictureInRect(DeviceContext &dc, const DeviceRect &rect);
  // The same with tiles on a grid anchored at the device origin (printing).
  virtual void DrawPicture(DeviceContext &dc, const DeviceRect &rect, std::int32_t width,
                           std::int32_t height);
  // Takes the size from the DIB header; a DIB without a usable size is
  // dropped. False when no picture is left.
  virtual bool ReadPictureSize();
  // Reads a BMP file into the picture; on success the mode is stored too.
  virtual bool LoadPictureFile(const std::string &fileName, std::uint16_t mode);
  virtual bool HasPicture() const { return data_ != nullptr; }
  // Drops the picture, the palette, the name and the reserved word.
  virtual void ReleasePicture();
  virtual void SetPicture(std::uint16_t mode, std::string name, DibPtr data, PalettePtr palette);
  virtual bool IsTransparent() const { return (mode_ & kPictureTransparent) != 0; }
  virtual void SetTransparent(bool on);

  std::uint16_t Mode() const { return mode_; }
  void SetMode(std::uint16_t mode) { mode_ = mode; }
  std::int32_t PictureWidth() const { return width_; }
  std::int32_t PictureHeight() const { return height_; }
  std::uint16_t Reserved() const { return reserved_; }
  void SetReserved(std::uint16_t word) { reserved_ = word; }
  const std::string &PictureName() const { return pictureName_; }
  void SetPictureName(std::string name) { pictureName_ = std::move(name); }
  const DibPtr &Data() const { return data_; }
  const PalettePtr &Palette() const { return palette_; }

private:
  // The device box of the picture's corners, right and bottom edges
  // included.
  DeviceRect DeviceBox(const ShapeView &view) const;
  void DrawTile(DeviceContext &dc, const DeviceRect &tile, const DeviceRect &source);
  void DrawNatural(DeviceContext &dc, const DeviceRect &rect);

  DibPtr data_;
  PalettePtr palette_;
  std::uint16_t mode_ = kPictureStretch;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint16_t reserved_ = 0;
  std::string pictureName_;
};

} // namespace plotra
