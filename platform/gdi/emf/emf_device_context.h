// The device context that records an enhanced metafile (EMF) instead of
// drawing: every primitive becomes a record in device pixels (map mode
// MM_TEXT), so a program that plays the metafile back draws what the
// other back ends draw. The pixel rules of the device context (excluded
// right and bottom edges, the missing last pixel of a line, arcs by
// bounding box and radial points counter-clockwise) are the playback
// rules of the format itself, so the coordinates are recorded unchanged.
//
// Pens, brushes and fonts are created in the metafile when a primitive
// first needs them and kept while they are in use, so a drawing with a few
// styles gives a few objects. Modes, colours and the clip rectangle are
// recorded when they change. A dashed pen wider than one pixel is recorded
// solid, as it draws.
//
// The metafile is measured for a reference device (its pixels and
// millimetres) and declares a frame in 0.01 mm; a player maps the frame
// onto the place where the picture goes.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/emf/emf_record_buffer.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gdi {

class EmfDeviceContext final : public DeviceContext {
public:
  // `reference` gives the pixels (horzRes, vertRes) and millimetres
  // (horzSize, vertSize) of the device the drawing is measured for, and its
  // pixels per inch; `frame` is the picture's frame in 0.01 mm;
  // `description` is stored as given (by convention the application's
  // name, a NUL, the picture's name and two NULs).
  EmfDeviceContext(const DeviceCaps &reference, const Rect &frame, std::u16string description);
  ~EmfDeviceContext() override;

  bool Polyline(std::span<const Point> points) override;
  bool Polygon(std::span<const Point> points) override;
  bool Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) override;
  bool Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom) override;
  bool RoundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                 std::int32_t cornerWidth, std::int32_t cornerHeight) override;
  bool Arc(const Rect &box, Point start, Point end) override;
  bool Pie(const Rect &box, Point start, Point end) override;
  bool Chord(const Rect &box, Point start, Point end) override;
  bool FillRect(const Rect &box, const LogBrush &brush) override;
  bool SetPixel(std::int32_t x, std::int32_t y, ColorRef color) override;
  bool TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  Size GetTextExtent(std::string_view text) const override;
  std::optional<AbcWidths> GetCharAbcWidths(char32_t ch) const override;
  TextMetrics GetTextMetrics() const override;
  DeviceCaps GetDeviceCaps() const override;
  bool StretchDib(const Rect &destination, const PixelBitmap &image, const Rect &source) override;

  // Ends the recording and answers the metafile: the header with its
  // totals (bytes, records, object slots, the bounds of everything drawn)
  // and the end record. Afterwards every primitive answers false.
  std::vector<std::uint8_t> Finish();

protected:
  bool DrawSegment(Point from, Point to) override;

private:
  // One kind of object (pens, brushes or fonts) the metafile holds, most
  // recently used first.
  template <class Key> struct ObjectCache {
    std::list<std::pair<Key, std::uint32_t>> entries;
    std::optional<std::uint32_t> selected; // what the metafile has selected
  };

  bool Recording() const { return !finished_; }
  void SyncState();
  void UsePen(const LogPen &pen);
  void UseBrush(const LogBrush &brush);
  void UseFont(const LogFont &font);
  template <class Key, class Create>
  void Use(ObjectCache<Key> &cache, const Key &key, Create create);
  void Select(std::uint32_t handle);
  std::uint32_t AllocateSlot();
  void FreeSlot(std::uint32_t slot);
  void Touch(Rect inclusive, std::int32_t margin);
  std::int32_t PenMargin() const;
  bool BoxRecord(emf::RecordType type, const Rect &box);
  bool ArcRecord(emf::RecordType type, const Rect &box, Point start, Point end, bool filled);
  bool PointsRecord(emf::RecordType type16, emf::RecordType type32, std::span<const Point> points);

  emf::RecordBuffer out_;
  DeviceCaps reference_;
  Rect frame_;
  std::u16string description_;
  bool finished_ = false;

  std::vector<bool> slots_{true}; // slot 0 stands for the metafile itself
  std::uint32_t slotHighWater_ = 1;
  ObjectCache<LogPen> pens_;
  ObjectCache<LogBrush> brushes_;
  ObjectCache<LogFont> fonts_;

  // What the metafile has recorded so far.
  int recordedBkMode_ = OPAQUE;
  ColorRef recordedBkColor_ = 0;
  ColorRef recordedTextColor_ = 0;
  std::optional<Rect> recordedClip_;
  std::optional<Point> recordedPosition_;

  std::optional<Rect> bounds_; // inclusive, device pixels
};

} // namespace platform::gdi
