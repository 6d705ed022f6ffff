// PlotraMap: Sovrana's one door to the drawing control. It creates the
// control by its class identifier through the per-user registration file
// (platform/com), hosts it in a widget, and offers what Sovrana uses of it
// as C++ members with the control's names.
//
// Methods go through IPlotra's function table; properties through
// IDispatch::Invoke by dispatch identifier. Texts are QStrings, turned into
// the control's wide texts for the call only. Layer numbers are 16-bit and
// counted from 0, shape numbers 32-bit (int); coordinates are world coordinates,
// y growing upwards.
//
// Errors: a call the control fails (a failing HRESULT) throws PlotraError
// naming the member, as a call through a dual interface raises an error in
// the program's handlers, which are all guarded. Creation fails with a
// PlotraError whose message tells the operator what is missing (the control
// not registered, its library not found).
//
// Threads: create and call on the main thread only. The three events are
// delivered on that thread, inside the control's call that caused them
// (mouse input, selection members); a handler that throws is stopped at the
// event (the control is not unwound through).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;

namespace sovrana {

class PlotraError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Colour numbers with red in the lowest byte.
using PlotraColour = unsigned int;

class PlotraMap {
public:
  // Creates the control as a child of `parent` (which may be null).
  explicit PlotraMap(QWidget *parent = nullptr);
  ~PlotraMap();
  PlotraMap(const PlotraMap &) = delete;
  PlotraMap &operator=(const PlotraMap &) = delete;

  // The widget that shows the control; owned by `parent` when one was given,
  // otherwise by this object.
  QWidget *widget() const;

  // Whole drawing (-1) or one layer, from or to the control's native file.
  bool CadLoad(const QString &fileName, short layerNumber, short destLayerNumber, short loadType);
  bool CadSave(const QString &fileName, short layerNumber);
  void CadClearShapes(short layerNumber);
  // AutoCAD R12 ASCII DXF.
  bool DXFLoad(const QString &fileName);
  bool DXFSave(const QString &fileName);
  short LayerOpen(const QString &layerName);
  short LayerFindByName(const QString &layerName);
  int DrawLine(double x1, double y1, double x2, double y2, short layerNumber);
  int DrawCircle(double centerX, double centerY, double radius, short layerNumber);
  int DrawPoint(double x, double y, short layerNumber);
  short FontOpen(const QString &fontName, short scale);
  int TextAdd(short layerNumber, const QString &text, double x, double y, short fontHandle);
  short ShapeOnLayer(int shapeNumber);
  void ShapeDelete(int shapeNumber);
  bool ShapeDeselect(int shapeNumber);
  bool WorldZoom(short mode, double fraction, double zoomPointX, double zoomPointY);
  void WorldPan(double deltaX, double deltaY);
  void WorldExtents();

  // Properties, by dispatch identifier.
  PlotraColour GetBackColor() const;
  void SetBackColor(PlotraColour colour);
  short GetShapePenWidth(int shapeNumber) const;
  void SetShapePenWidth(int shapeNumber, short width);
  PlotraColour GetLayerPenFg(short layerNumber) const;
  void SetLayerPenFg(short layerNumber, PlotraColour colour);
  short GetLayerPenWidth(short layerNumber) const;
  void SetLayerPenWidth(short layerNumber, short width);
  short GetLayerAction(short layerNumber) const;
  void SetLayerAction(short layerNumber, short flags);
  double GetWorldTop() const;
  void SetWorldTop(double value);
  double GetWorldLeft() const;
  void SetWorldLeft(double value);
  double GetWorldBottom() const;
  void SetWorldBottom(double value);
  double GetWorldRight() const;
  void SetWorldRight(double value);
  short GetLayerNumber() const;
  void SetLayerNumber(short layerNumber);
  int GetShapeSelectCount() const;
  // A value of the control's mouse tools (plrPan -2, plrLine 3, ...).
  int GetViewMouseTool() const;
  void SetViewMouseTool(int tool);
  std::vector<int> GetShapeSelectNumbers() const;
  short GetCadAction() const;
  void SetCadAction(short flags);
  short GetCadFontAlign() const;
  void SetCadFontAlign(short value);
  short GetCadFontJustify() const;
  void SetCadFontJustify(short value);
  short GetCadFontScale() const;
  void SetCadFontScale(short value);

  // The control's events; only the world position (and the shape) are
  // passed on.
  std::function<void(double x, double y)> OnWorldMouseDown;
  std::function<void(double x, double y)> OnWorldMouseMove;
  std::function<void(short shapeType, int shapeNumber)> OnShapeNumberSelected;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace sovrana
