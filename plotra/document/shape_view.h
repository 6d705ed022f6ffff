#pragma once
// What a shape sees of the drawing view: the world/device mapping, the
// drawing-wide defaults that styles, line heads, fonts and text formats
// inherit from, the display settings, and the few values shape editing
// writes back. The drawing control's view derives from it; tests and
// off-screen rendering use it as it is.

#include "plotra/document/document_settings.h"
#include "plotra/document/font_table.h"
#include "plotra/document/geometry.h"
#include "plotra/document/glue_record.h"
#include "plotra/document/packed_style.h"
#include "plotra/document/palette.h"
#include "plotra/document/text_format.h"
#include "plotra/document/view_transform.h"
#include "plotra/picture/plotra_export.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class CadBuf;
class CadLayer;
class CObjShape;
class TextBoxMemo;

class PLOTRA_EXPORT ShapeView {
public:
  ShapeView();
  virtual ~ShapeView();
  ShapeView(const ShapeView &) = delete;
  ShapeView &operator=(const ShapeView &) = delete;

  ViewTransform transform;
  Palette palette;
  FontTable fonts;
  // The drawing the shapes belong to; null for shapes drawn on their own.
  CadBuf *buffer = nullptr;

  // Drawing-wide defaults.
  PackedStyle defaultStyle;
  TextFormat defaultTextFormat;
  std::uint16_t defaultFont = 0; // CadFontHandle
  std::int16_t cadLineHeadStartType = 0;
  std::int16_t cadLineHeadEndType = 0;
  std::uint8_t cadAction = 15;
  std::uint8_t cadActionFlow = 1;
  std::int16_t lineHeadStartHeight = 15;
  std::int16_t lineHeadStartWidth = 8;
  std::int16_t lineHeadEndHeight = 15;
  std::int16_t lineHeadEndWidth = 8;

  // View state the shapes read.
  std::int16_t pickAperture = 3;
  std::uint8_t drawOrthogonal = 0;    // ViewDrawOrthogonal
  std::uint8_t drawingInProgress = 0; // a shape is being drawn with the mouse
  std::int16_t toolAction = 0;        // a tool holds a mouse action
  std::int16_t renderTarget = 0;      // 0 screen, 1 printer, 2 image, 3 metafile grid pass
  double lineWidthFactor = 1;         // printer pixels per screen pixel
  PenScaling penScaling;
  std::int16_t moveDirectionX = 0; // 1 left, 2 right, 0 none
  std::int16_t moveDirectionY = 0; // 1 up, 2 down, 0 none

  // What the selection tool recorded when it grabbed a polyline vertex for
  // orthogonal editing: the orientation of the segments before and after
  // the vertex and over how many consecutive segments it repeats.
  struct OrthoEditRecord {
    bool beforeHorizontal = false;
    int beforeCount = 0;
    bool afterHorizontal = false;
    int afterCount = 0;
  } orthoEdit;

  // The glyphs the paint under way may still lay (LaidText::Lay); texts
  // drawn once they are spent are drawn as bars. Unbounded outside a paint
  // of the drawing.
  std::int64_t paintGlyphsLeft = INT64_MAX;

  // Values shape editing writes back.
  double segmentMagnitude = 0;
  double segmentAngle = 0;
  DevicePoint caret;

  // The document settings of the drawing (own defaults without a drawing).
  const DocumentSettings &Settings() const;
  DocumentSettings &Settings();

  // Inherited attributes, first value found wins.
  virtual PackedStyle LayerStyle(const CadLayer *layer) const;
  virtual PackedStyle ShapeStyle(const CObjShape &shape) const;
  virtual int ShapeLineHeadType(const CObjShape &shape, bool end) const;
  virtual std::uint8_t ShapeAction(const CObjShape &shape) const;
  virtual bool IsShapeFindable(const CObjShape &shape) const;
  virtual std::int32_t LayerFont(const CadLayer *layer) const;
  virtual std::int32_t ShapeFont(const CObjShape &shape) const;
  virtual TextFormat ShapeTextFormat(const CObjShape &shape) const;

  // A device context on the view's window, for measuring text outside of
  // drawing: the one the host handed in, else an off-screen one of the
  // font engine's back end (platform::gdi::CreateMeasureContext).
  virtual platform::gdi::DeviceContext &MeasureContext();
  void SetMeasureContext(std::unique_ptr<platform::gdi::DeviceContext> context);

  // The DrawRadius event of the radius handles.
  std::function<void(double rx, double ry)> onDrawRadius;
  void FireDrawRadius(double rx, double ry) {
    if (onDrawRadius) onDrawRadius(rx, ry);
  }

  // ---- the change bracket and connection points (glue.cpp) ----
  // Before a change of a shape's drawn area: the top-level shape leaves the
  // spatial index. The drawing view also records the old area to repaint.
  virtual void ShapeBeforeChange(CObjShape &shape);
  // After the change, walking up through the enclosing groups: extents of
  // shapes out of the index are recomputed; at the top-level shape the
  // connection points are updated with `stickyMask` as the mode (when not
  // 0) and the shape is indexed again when `reindex` is set. The drawing
  // view also repaints when `invalidate` is set.
  virtual void ShapeGeometryChanged(CObjShape &shape, bool reindex, bool invalidate,
                                    int stickyMask);
  // The effective flow flags: own AND parent group's AND layer's AND the
  // drawing's.
  virtual std::uint8_t ShapeActionFlow(const CObjShape &shape) const;

  // Glue made and released, waiting to be reported to the host.
  std::vector<GlueRecord> glueQueue;
  std::vector<GlueRecord> unglueQueue;
  // FlowGlue / FlowUnglue: male shape and point, then female shape and point.
  std::function<void(std::int32_t maleShape, std::int16_t malePoint, std::int32_t femaleShape,
                     std::int16_t femalePoint)>
      onFlowGlue, onFlowUnglue;
  // Fires the queued records in order and empties the queue.
  void FireGlueQueue();
  void FireUnglueQueue();

  // The text caret of the view's window: shown while the selection is one
  // text shape, hidden while the drawing repaints. Nothing without a window.
  virtual void UpdateCaret(bool show) { (void)show; }

  // Selects the pen, brush, background mode and colours of a style.
  void ApplyStyle(platform::gdi::DeviceContext &dc, const PackedStyle &style);

  // The device values of the last style applied through it, so that a run
  // of shapes with one style (a day's track marks) works them out once. It
  // holds for one pass over a layer: the palette and the system colours do
  // not change while the drawing paints.
  struct StyleValues {
    bool valid = false;
    PackedStyle style;
    platform::gdi::LogPen pen{};
    platform::gdi::LogBrush brush{};
    int bkMode = 0;
    platform::gdi::ColorRef bkColor = 0;
    platform::gdi::ColorRef textColor = 0;
  };
  // As ApplyStyle, with the values kept in `last`.
  PLOTRA_INTERNAL void ApplyStyle(platform::gdi::DeviceContext &dc, const PackedStyle &style,
                                  StyleValues &last);

private:
  friend class CTextShape;
  friend class TextBoxMemo;
  CadLayer *OwningLayer(const CObjShape &shape) const;
  const CObjShape *ParentOf(const CObjShape &shape) const;

  DocumentSettings ownSettings_;
  std::unique_ptr<platform::gdi::DeviceContext> measureContext_;
  TextBoxMemo *textBoxMemo_ = nullptr; // the innermost living on this view
};

} // namespace plotra
