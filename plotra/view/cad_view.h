#pragma once
// CCadView: the working half of the drawing control. It owns the drawing,
// its transform, palette and fonts, the drawing-wide defaults that layers
// and shapes inherit, and the off-screen picture of the view. Every change
// reaches the screen through one of three redraw requests: RefreshView
// (many shapes or settings), the bracket ShapeBeforeChange /
// ShapeGeometryChanged (one shape whose area may change) and
// InvalidateShape (one shape whose area cannot change). Nothing paints
// from an operation; the window's next paint renders what was recorded.

#include "plotra/document/cad_buf.h"
#include "plotra/document/geometry.h"
#include "plotra/document/shape_view.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_section.h"
#include "plotra/picture/file_status.h"
#include "plotra/view/cursor_table.h"
#include "plotra/view/draw_tool.h"
#include "plotra/view/printer_settings.h"
#include "plotra/view/view_life.h"
#include "plotra/view/view_window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class CObjShape;

// The control framework's drawing request.
struct DrawInfo {
  static constexpr int kContentAspect = 1; // DVASPECT_CONTENT
  int aspect = kContentAspect;
  platform::gdi::DeviceContext *dc = nullptr;
  DeviceRect bounds{};
};

class CCadView : public ShapeView {
public:
  CCadView();
  ~CCadView() override;

  // ---- fields (the inherited ShapeView holds palette, transform, fonts,
  // defaults, line-head sizes, pick aperture, tool action, render target,
  // segment values, caret position and move directions) ----
  std::int16_t gridDrawOrder = 0; // 0 grid under the shapes, 1 over them, else none
  CadPoint moveAccumulator;
  std::uint8_t moveAccumulatorValid = 0;
  CadBuf drawing;
  CursorTable cursors;
  std::uint8_t caretShown = 0;
  std::int16_t caretSize = 6;
  DevicePoint lastMouseDevicePoint;
  std::string cadNotes;
  std::string printDocumentName = "Plotra_CAD_Drawing";
  ViewEventSink *control = nullptr; // not owned; null: no events
  std::uint8_t scaleReady = 0;
  std::uint8_t redrawPending = 1;
  DeviceRect pendingRect{}; // union of what was invalidated since the last render
  std::uint8_t rebuildBitmap = 1;
  // How many horizontal bands a repaint of the bitmap is painted in side by
  // side (band_render.h): 1 on the calling thread alone, 0 as many as the
  // repainted size and the machine are worth (what the raster exports use).
  std::uint16_t paintBands = 1;
  ViewWindow *window = nullptr;             // not owned
  std::uint32_t backgroundColor = 0xFFFFFF; // an OLE colour
  std::int16_t viewMouseTool = 0;
  std::uint8_t viewPersistMouseTool = 0;
  std::uint8_t viewKeyDelete = 1;
  std::uint8_t viewKeyCopy = 1;
  std::uint8_t viewKeySelect = 1;
  std::int16_t viewMenuMode = 1;
  std::uint8_t actionCancelled = 0;
  std::uint8_t doubleClickPending = 0;
  // Set by the first click into the control; the caret waits for it.
  std::uint8_t controlClicked = 0;
  // The selected vertex of the drawing (-1: none).
  std::int32_t shapeSelectPoint = -1;

  // ---- printing: the view's printer settings; the print job, the dialogs
  // and the resolution queries work on them from plotra/print ----
  PrinterSettings printer;
  // ---- end of printing ----

  // ---- inherited attributes (the drawing-wide end of every chain) ----
  PackedStyle GetLayerStyle(const CadLayer *layer) const { return LayerStyle(layer); }
  PackedStyle GetShapeStyle(const CObjShape &shape) const { return ShapeStyle(shape); }
  int GetShapeLineHeadStartType(const CObjShape &shape) const {
    return ShapeLineHeadType(shape, false);
  }
  int GetShapeLineHeadEndType(const CObjShape &shape) const {
    return ShapeLineHeadType(shape, true);
  }
  std::int32_t GetLayerFont(const CadLayer *layer) const { return LayerFont(layer); }
  std::int32_t GetShapeFont(const CObjShape &shape) const { return ShapeFont(shape); }
  TextFormat GetShapeFontBehavior(const CObjShape &shape) const { return ShapeTextFormat(shape); }
  std::uint8_t GetShapeAction(const CObjShape &shape) const { return ShapeAction(shape); }
  std::uint8_t GetShapeActionFlow(const CObjShape &shape) const { return ShapeActionFlow(shape); }
  // The world window with each value rounded to the coordinate precision.
  CadRect GetWorldRect() const;

  // ---- plain accessors ----
  std::int16_t FlowInitMode() const { return flowInitMode_; }
  void SetFlowInitMode(int mode); // only 0 and 1 are taken
  std::int32_t FontCurrent() const { return fonts.Current(); }
  void SetFontCurrent(std::int32_t handle) { fonts.SetCurrent(handle); }

  // ---- redraw requests ----
  // 0: repaint everything; 2: the selected shapes; 4: delete the selection;
  // other modes do nothing. Nothing happens without a window.
  void RefreshView(int mode);
  // Records the area of the shape's top-level shape (without asking for a
  // paint) and takes it out of the spatial index; call before any change
  // that can alter what the shape covers.
  void ShapeBeforeChange(CObjShape &shape) override;
  // After the change: extents brought up to date from the shape up to its
  // top-level shape, its connection points moved (sticky mask), the shape
  // re-entered into the index (reindex) and its new area invalidated
  // (invalidate).
  void ShapeGeometryChanged(CObjShape &shape, bool reindex, bool invalidate,
                            int stickyMask) override;
  // Adds a shape's screen area (with its handles when it is selected and
  // the tracker shows) to the pending rectangle; no shape: the whole view.
  // With setPending the area is painted by the next paint; without, it is
  // only remembered for the next paint that has something pending.
  void InvalidateShape(CObjShape *shape, bool setPending);
  void InvalidateCaret();
  void InvalidateSnapMarker();
  // Cancels a shape being drawn with the mouse.
  void EndToolAction();
  // Deletes a shape with its members; with renumberAndReport the layer
  // renumbers the positions behind it and ShapeNumberDeleted is fired.
  bool DeleteShape(CObjShape *shape, bool renumberAndReport);
  // Whether any top-level picture shape or the background picture shows
  // the picture of that name.
  bool IsPictureNameInUse(const std::string &name) const;

  // ---- rendering ----
  // The control's drawing callback; only the content aspect draws.
  int OnDraw(const DrawInfo &info);
  // Renders into the off-screen bitmap what is pending and copies the
  // bitmap to `dc` at the bounds.
  void RenderViewToDc(platform::gdi::DeviceContext &dc, std::int32_t left, std::int32_t top,
                      std::int32_t right, std::int32_t bottom);
  // Draws the whole view into a recording device context (no cache).
  void RenderViewToMetafile(platform::gdi::DeviceContext &dc, std::int32_t left, std::int32_t top,
                            std::int32_t right, std::int32_t bottom);
  // Renders the view into a new true-colour bitmap (24 or 32 bits).
  std::unique_ptr<DibSection> RenderToDib(std::int32_t width, std::int32_t height,
                                          std::uint16_t bitCount);
  // Full redraw: rebuild the bitmap and repaint everything.
  int RequestRedraw();
  // The window was resized.
  int OnSize(bool &handled);
  // Shows (creates, moves) or hides (destroys) the text caret.
  void UpdateCaret(bool show) override;

  // ---- raster exports (cad_view_export.cpp) ----
  // Writes the view, rendered at width x height pixels, as a BMP file of the
  // depth `bits` asks for (BitmapFormatForBits). `dpi` above 0 is the
  // rendering resolution meanwhile, 0 the screen's. The view's mapping and
  // settings are the same afterwards, also after a failure. False when the
  // image cannot be converted or the file cannot be written (kWriteFailure).
  FileResult ImageToBitmap(const std::string &fileName, std::int16_t width, std::int16_t height,
                           std::int16_t bits, std::int16_t dpi);

  // The cached picture of the view (null before the first render).
  const QImage *OffscreenBitmap() const { return offscreen_.get(); }
  // The area the last render repainted in the bitmap (empty when it only
  // copied the cache).
  const DeviceRect &LastRepaintedRect() const { return lastRepainted_; }

  // Called while no control is attached: hosts (the control) learn of a
  // full redraw that no window can take.
  std::function<void()> onContentChanged;

  // ======== mouse tools, input and events (view_input.cpp, view_events.cpp) ========
  //
  // Input: the control's window hands each message to one handler below
  // with platform-neutral values (MK_ key-state flags, the device point in
  // the window, virtual key codes, characters); plotra/widgets translates
  // a QWidget's events. Nothing happens before the first render computed
  // the scale (scaleReady) or while `tools` answers no tool for the current
  // ViewMouseTool.
  //
  // Re-entrancy: every event is fired synchronously, and the host's handler
  // may call back into the view, change the tool, delete shapes or destroy
  // the view. The handlers and the tools take a ViewLife (Life()) before
  // anything that may fire and stop at once when the view is gone; every
  // Fire* wrapper answers whether the view still lives. Document code that
  // fires from inside its own loops runs under HeldEvents, which delivers
  // its events in order once the loop is over.

  // The process's mouse tools (not owned; plotra/tools has them). Null:
  // the mouse is ignored.
  MouseToolSet *tools = nullptr;
  // The device point of the mouse message being handled (the tools read it
  // for handle tests, bands and the zoom steps).
  DevicePoint mouseDevicePoint;
  // The net tools' rubber band in device pixels, drawn as a focus
  // rectangle over the cached bitmap at paint time; empty: none.
  DeviceRect rubberBand{};
  // Glued connection points of a pressed selection: they come apart only
  // when the mouse leaves the flow aperture around this press point.
  std::uint8_t pendingUnglue = 0;
  CadPoint pendingUngluePoint;

  void OnLButtonDown(int keyState, DevicePoint point);
  void OnLButtonUp(int keyState, DevicePoint point);
  void OnLButtonDblClk(int keyState, DevicePoint point);
  void OnRButtonDown(int keyState, DevicePoint point);
  void OnRButtonUp(int keyState, DevicePoint point);
  void OnMouseMove(int keyState, DevicePoint point);
  void OnKeyDown(int key);
  void OnKeyUp(int key);
  void OnChar(char32_t character);
  void OnSetCursor();
  // A choice of the tool popup menu (the identifier as a signed 16-bit
  // value): ends the action in progress and makes it the tool.
  void OnToolMenuCommand(int id);
  // The ViewMouseTool setter of the host: ends the action in progress,
  // resets the zoom and net tools, hides the snap marker for a tool that
  // draws nothing, and stores the code unchecked.
  void SetViewMouseTool(std::int16_t code);
  // The topmost findable shape hit at a world point within the pick
  // aperture (selected shapes only with includeSelected); null for none.
  CObjShape *FindShapeAtPoint(const CadPoint &point, bool includeSelected);
  // Orders shapes topmost first: higher layer index, then later in the
  // layer's drawing order; stable.
  void SortByStacking(std::vector<CObjShape *> &shapes) const;
  // Shows the cursor id stored for a tool mode (ViewMousePointer).
  void ShowModeCursor(int mode);

  ViewLife Life() const { return ViewLife(life_); }

  // The event wrappers: nothing while `control` is null; each answers
  // whether the view still lives after the handler. WorldMouseMove rounds
  // X, Y and Magnitude to WorldCoordPrecision and Angle to
  // WorldAnglePrecision decimals.
  bool FireWorldMouseDown(std::int16_t button, std::int16_t shift, std::int16_t action, double x,
                          double y);
  bool FireWorldMouseMove(std::int16_t shift, double x, double y, double magnitude, double angle);
  bool FireWorldMouseUp(std::int16_t button, std::int16_t shift, double x, double y);
  bool FireWorldMouseSnap(std::int16_t action, double x, double y);
  bool FireWorldRectPos(double startX, double startY, double endX, double endY);
  bool FirePictureEntry(std::int32_t shapeNumber);
  bool FireDrawBegin(std::int16_t shapeType, double x, double y);
  bool FireDrawEnd(std::int16_t shapeType, double x, double y);
  bool FireFontOpened(std::int16_t fontHandle);
  bool FireShapeNumberAdded(std::int16_t shapeType, std::int32_t shapeNumber);
  bool FireShapeNumberSelected(std::int16_t shapeType, std::int32_t shapeNumber);
  bool FireDrawRadius(double x, double y);
  bool FireShapeNumberDeleted(std::int32_t shapeNumber);
  bool FireClick(double x, double y);
  bool FireDblClick(double x, double y);
  bool FireFlowGlue(std::int32_t shapeWithMale, std::int16_t malePoint,
                    std::int32_t shapeWithFemale, std::int16_t femalePoint);
  bool FireFlowSnap(std::int32_t movingShape, std::int16_t movingPoint, std::int32_t snappedToShape,
                    std::int16_t snappedToPoint);
  bool FireFlowUnglue(std::int32_t shapeWithMale, std::int16_t malePoint,
                      std::int32_t shapeWithFemale, std::int16_t femalePoint);

  // Holds the view's events while it exists (holds nest); Release, or the
  // end of the outermost hold, fires them in order. Release answers
  // whether the view still lives.
  class HeldEvents {
  public:
    explicit HeldEvents(CCadView &view);
    ~HeldEvents();
    HeldEvents(const HeldEvents &) = delete;
    HeldEvents &operator=(const HeldEvents &) = delete;
    bool Release();

  private:
    CCadView *view_;
    ViewLife life_;
  };

private:
  // ---- mouse tools, input and events ----
  using HeldEvent = std::function<void(ViewEventSink &)>;
  // Delivers an event now, or queues it while events are held.
  bool Deliver(HeldEvent event);
  // Routes the drawing's own reports (added and selected shapes, glue,
  // radius drags) through the wrappers.
  void ConnectDocumentEvents();
  CDrawTool *InputTool();
  bool InAcceptedArea(DevicePoint p) const;
  // The world point of a mouse message: where a snap put the cursor (the
  // transform's last mouse position) when the point is that position,
  // else the converted device point.
  CadPoint MouseWorldPoint(DevicePoint p) const;
  void HideSnapMarker();
  // The nearest end point of a line under the mouse, for the snap marker.
  bool FindLineEndNear(const CadPoint &world, DevicePoint device, CadPoint &out);
  // Right button with snapping on: to a shape's handle, else to the grid.
  void SnapCursor(DevicePoint device, const CadPoint &world);
  void EndToolAndResetNavigation(bool withRealtimeZoom);

  std::shared_ptr<const void> life_ = std::make_shared<int>(0);
  int holdDepth_ = 0;
  std::vector<HeldEvent> heldEvents_;

  // ======== end of mouse tools, input and events ========

  CObjShape *TopLevelShape(CObjShape *shape) const;
  void UnionPending(const DeviceRect &r);
  // Draws background, picture, grid, shapes and marker over `region` of the
  // bitmap; the region may grow to the background picture's box.
  void PaintRegion(platform::gdi::DeviceContext &dc, DeviceRect region);

  std::int16_t flowInitMode_ = 0;
  std::unique_ptr<QImage> offscreen_;
  DeviceRect lastBounds_{};
  DeviceRect lastRepainted_{};
};

// The colour table of a rendered bitmap: the colour of every palette index
// in order, then the colour of index 0 once more; at most 256 entries.
std::vector<RgbQuad> RenderColorTable(const Palette &palette);

} // namespace plotra
