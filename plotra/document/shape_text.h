#pragma once
// A block of text lines anchored at a world point, drawn with one of the
// drawing's fonts and a text format of its own or an inherited one.

#include "platform/gdi/font.h"
#include "plotra/document/laid_text.h"
#include "plotra/document/shape.h"
#include "plotra/document/shared_text.h"
#include "plotra/document/text_format.h"
#include "plotra/document/view_transform.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plotra {

class CTextShape : public CObjShape {
public:
  CTextShape() = default; // type left to the caller
  CTextShape(std::int16_t font, std::string text);
  CTextShape(std::int16_t font, const CadPoint &anchor, std::string text);
  ~CTextShape() override;

  CadPoint anchor;
  SharedText text; // lines separated by CR LF; shared by the shape's copies
  std::int32_t lineCount = 1;
  std::optional<TextFormat> ownFormat; // none: inherit
  std::int16_t fontHandle = -1;        // -1: inherit

  // The record's second point, which this program keeps zero; one a file
  // gives is kept and written back as it came.
  CadPoint Second() const { return second_ ? *second_ : CadPoint{}; }
  void SetSecond(const CadPoint &p);

  // Connection points (shape_sticky.cpp).
  void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view) override;
  void FollowStickyPoint(StickyPoint *point, ShapeView *view) override;
  StickyPoint *StickyPointAtHandle(int handle, bool *male) override;
  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  std::int32_t GetHandleCount() const override { return 1; }
  bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return 1; }
  std::int16_t PointIndexFromHandle(int) const override { return 0; }
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  void Transform(const CadMatrix &m, ShapeView &view) override;
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  void MoveBy(const CadPoint &v) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  void MoveHandle(int handle, const CadPoint &p, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  std::int16_t HandleAtDevicePoint(DevicePoint, ShapeView &, std::int32_t *) override { return 1; }
  std::int16_t PointNear(DevicePoint, ShapeView &) override { return 0; }
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;

  // ---- operations of this class ----
  void DrawText(ShapeView &view, DeviceContext &dc, const DeviceRect &clip, bool draw);
  // The device box and the five corners (closed outline) of the text; the
  // anchor comes in as the device anchor and leaves moved to the box origin.
  void GetTextBoxDevice(ShapeView &view, DeviceContext &dc, DeviceRect &box, DevicePoint &anchor,
                        std::array<DevicePoint, 5> &corners);
  // The world box; with an orientation also the anchor and four corners.
  void GetTextCorners(ShapeView &view, DeviceContext &dc, CadRect &box,
                      std::array<CadPoint, 5> *points);
  void InsertChar(char32_t ch);
  void InsertLineBreak();
  void DeleteLastChar();

  // Chooses the font (an unknown or closed font falls back to font 0, kept
  // as the text's own) and realises it as the format asks: the realised
  // font (null when there is nothing to draw) and its pixel height, 0 or
  // less when a scaling text is too small to draw.
  struct RealizedFont {
    platform::gdi::Font font;
    std::int32_t height = 0;
  };
  RealizedFont RealizeFont(ShapeView &view);

  // The lines as they are laid (LaidText), measured with the font selected
  // in `dc`.
  using Measure = TextBlockMeasure;
  Measure MeasureText(DeviceContext &dc) const;

  // The world distances of the unturned box from the anchor: across to its
  // left edge and down to its top (in the axes' directions), and its width
  // and height, measured with the font selected in `dc`.
  struct BoxOffsets {
    double top = 0, height = 0, left = 0, width = 0;
  };

private:
  friend class TextBoxMemo;

  // Held apart, null while zero: a drawing holds millions of texts.
  std::unique_ptr<CadPoint> second_;

  // Whether the text is drawn turned: an orientation and a TrueType face.
  int EffectiveOrientation(ShapeView &view, const TextFormat &format) const;
  BoxOffsets MeasureBoxOffsets(const ViewTransform &t, DeviceContext &dc,
                               const TextFormat &format) const;
  void BoxAt(const BoxOffsets &offsets, const ViewTransform &t, double &left, double &top,
             double &right, double &bottom) const;
};

// While one lives on a view, its texts' extents keep the last unturned
// text's box offsets: a text measured in the same context with the same
// realised font, the same lines, alignment and justification, under the
// same scales, takes them as they are (the numbers
// measuring would give, from its own anchor), instead of being measured
// again. For measuring the texts of a whole file at once, where thousands
// of texts share a font and many their lines (labels, empty texts). Memos
// nest; the innermost holds.
class TextBoxMemo {
public:
  explicit TextBoxMemo(ShapeView &view);
  ~TextBoxMemo();
  TextBoxMemo(const TextBoxMemo &) = delete;
  TextBoxMemo &operator=(const TextBoxMemo &) = delete;

private:
  friend class CTextShape;
  bool Holds(const DeviceContext &dc, const platform::gdi::Font &font, std::string_view text,
             const TextFormat &format, const ViewTransform &t) const;
  void Keep(const DeviceContext &dc, const platform::gdi::Font &font, std::string_view text,
            const TextFormat &format, const ViewTransform &t,
            const CTextShape::BoxOffsets &offsets);

  ShapeView &view_;
  TextBoxMemo *outer_;
  const DeviceContext *dc_ = nullptr; // null until offsets are held
  platform::gdi::Font font_;          // held, so that no other font takes its place
  std::string text_;
  std::int16_t alignment_ = 0, justification_ = 0;
  double scaleX_ = 0, scaleY_ = 0; // the offsets hold in either axis direction
  CTextShape::BoxOffsets offsets_;
};

} // namespace plotra
