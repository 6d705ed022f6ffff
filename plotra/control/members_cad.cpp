// The Cad members: the whole drawing (its default style, text format and
// line heads, action flags, connection points, bounds, notes, clearing,
// saving and loading the native drawing file).

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/document/drawing_file.h"
#include "plotra/remote/remote_drawing.h"
#include "plotra/view/view_ops_flow.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_selection.h"
#include "plotra/view/view_ops_styles.h"
#include "plotra/view/view_ops_world.h"

#include "platform/log/log.h"

#include <string>

namespace plotra {

using namespace members;

namespace {

// ---- bounds ----

double Bound(CCadView &view, double CadRect::*edge) {
  // The member pointer picks the edge, so one function serves every edge getter. Without bounds
  // each edge reads 0, which a host cannot tell from an edge that really lies at 0.
  const std::optional<CadRect> bounds = plotra::GetDrawingBounds(view);
  return bounds ? (*bounds).*edge : double(kNeutralValue);
}

// ---- the native drawing file ----

DrawingViewState ViewStateOf(const CCadView &view) {
  // The values are matched by position, so their order here must follow the members of
  // DrawingViewState. DoCadLoad copies the same four back into the view after a successful read.
  return DrawingViewState{view.cadNotes, view.backgroundColor, view.viewPersistMouseTool,
                          view.FlowInitMode()};
}

// The host only learns true or false; the reason goes to the failure log.
void LogFileFailure(const char *what, const std::string &path, const FileResult &outcome) {
  // Builds, for a path a.dat, a text such as: CadLoad "a.dat": followed by the name of the status.
  std::string message =
      std::string(what) + " \"" + path + "\": " + plotra::FileStatusName(outcome.status);
  // A zero systemError means there is no system reason to report, and the suffix is left out; a 2
  // adds " (errno 2)".
  if (outcome.systemError != 0) message += " (errno " + std::to_string(outcome.systemError) + ")";
  platform::log::Event("plotra", message);
}

} // namespace

HRESULT CPlotra::GetCadShapeCount(LONG &value) {
  // The qualification is needed: inside the class the bare name would find this member and not the
  // view operation of the same name.
  value = plotra::GetCadShapeCount(View());
  return S_OK;
}

HRESULT CPlotra::DoCadSelectShapes(bool &result) {
  result = plotra::CadSelectShapes(View());
  return S_OK;
}

HRESULT CPlotra::DoCadDeselectShapes(bool &result) {
  result = plotra::CadDeselectShapes(View());
  return S_OK;
}

HRESULT CPlotra::GetCadAction(SHORT &value) {
  // Only the low eight bits are handed back, so the host reads 0 to 255 and no negative number: a
  // value of 0x101 would read as 1.
  value = SHORT(View().cadAction & 0xFF);
  return S_OK;
}

HRESULT CPlotra::PutCadAction(SHORT value) {
  plotra::SetCadAction(View(), value);
  return S_OK;
}

HRESULT CPlotra::GetCadActionFlow(bool &value) {
  value = View().cadActionFlow != 0;
  return S_OK;
}

HRESULT CPlotra::PutCadActionFlow(bool value) {
  plotra::SetCadActionFlow(View(), StoredFlag(value));
  return S_OK;
}

// Makes one getter and one putter for an entry of the style list. Name is pasted into both method
// names and also selects the StyleField, so the two cannot drift apart; HostType is the type the
// host sees, and StyleResult and StyleArgument convert between it and the stored value. The class
// must declare both methods for each entry.
#define PLOTRA_CAD_STYLE_MEMBER(Name, HostType)                                                    \
  HRESULT CPlotra::GetCad##Name(HostType &value) {                                                 \
    value = StyleResult<HostType>(plotra::GetCadStyleField(View(), StyleField::Name));             \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutCad##Name(HostType value) {                                                  \
    plotra::SetCadStyleField(View(), StyleField::Name, StyleArgument(value));                      \
    return S_OK;                                                                                   \
  }

PLOTRA_STYLE_FIELDS(PLOTRA_CAD_STYLE_MEMBER)

HRESULT CPlotra::GetCadFontHandle(SHORT &value) {
  value = SHORT(plotra::GetCadFontHandle(View()));
  return S_OK;
}

HRESULT CPlotra::PutCadFontHandle(SHORT value) {
  // A handle is an index into the font table: with 3 fonts, 0 to 2 pass, while -1 and 3 change
  // nothing and still answer S_OK.
  if (value < 0 || value >= View().fonts.Count()) return S_OK;
  plotra::SetCadFontHandle(View(), value);
  return S_OK;
}

// Same pattern as the style members, but without a HostType, because each format field travels as
// a SHORT in both directions.
#define PLOTRA_CAD_FORMAT_MEMBER(Name)                                                             \
  HRESULT CPlotra::GetCadFont##Name(SHORT &value) {                                                \
    value = SHORT(plotra::GetCadFontFormat(View(), TextFormatField::Name));                        \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutCadFont##Name(SHORT value) {                                                 \
    plotra::SetCadFontFormat(View(), TextFormatField::Name, value);                                \
    return S_OK;                                                                                   \
  }

PLOTRA_TEXT_FORMAT_FIELDS(PLOTRA_CAD_FORMAT_MEMBER)

HRESULT CPlotra::DoCadFontBehaviorReset() {
  plotra::CadFontBehaviorReset(View());
  return S_OK;
}

HRESULT CPlotra::DoCadFlowCreateStickyPoints() {
  plotra::CadFlowCreateStickyPoints(View());
  return S_OK;
}

HRESULT CPlotra::DoCadFlowClearStickyPoints() {
  plotra::CadFlowClearStickyPoints(View());
  return S_OK;
}

HRESULT CPlotra::DoCadFlowStickyPointGetNearest(SHORT criteria, double x, double y,
                                                automation::StickyPointRef &result) {
  // Both result fields are filled whether or not a point was found, so the answer for "none" is
  // whatever the view operation puts into found.
  const StickyPointFound found = plotra::CadFlowStickyPointGetNearest(View(), criteria, x, y);
  result.shapeNumber = found.shape;
  result.stickyPoint = SHORT(found.point);
  return S_OK;
}

// Each getter works out the bounds anew through Bound. A host that changes the drawing between two
// reads therefore gets edges that belong to different states.
#define PLOTRA_CAD_BOUND_MEMBER(Name, edge)                                                        \
  HRESULT CPlotra::GetCadBounds##Name(double &value) {                                             \
    value = Bound(View(), &CadRect::edge);                                                         \
    return S_OK;                                                                                   \
  }

PLOTRA_RECT_EDGES(PLOTRA_CAD_BOUND_MEMBER)

// X(Name, HostType, place, rule, redraw)
#define PLOTRA_CAD_LINE_HEADS(X)                                                                   \
  X(CadLineHeadStartType, SHORT, cadLineHeadStartType, AsGiven, Full)                              \
  X(CadLineHeadEndType, SHORT, cadLineHeadEndType, AsGiven, Full)

PLOTRA_CAD_LINE_HEADS(PLOTRA_STORED_MEMBER)

HRESULT CPlotra::GetCadNotes(platform::com::Bstr &value) {
  // The test has to stand here: SetTextResult would receive an empty string as a present value and
  // make an empty BSTR of it, where the rule for no text is a null one.
  if (!View().cadNotes.empty()) SetTextResult(value, View().cadNotes);
  return S_OK;
}

HRESULT CPlotra::PutCadNotes(std::u16string_view value) {
  // Only stores, without a redraw; DoCadSave later takes the notes from here through ViewStateOf.
  View().cadNotes = HostText(value);
  return S_OK;
}

HRESULT CPlotra::DoCadClearAll() {
  CCadView &view = View();
  // The default font and colours are put in after both clearing steps, so that clearing cannot
  // take them away again. The redraw comes last and shows the finished state.
  plotra::ClearAll(view);
  view.drawing.Reset();
  view.fonts.AddDefaultFont(view.transform);
  view.palette.SetDefaultColors();
  view.RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::DoCadClearShapes(SHORT layerNumber) {
  CCadView &view = View();
  // -1 stands for all layers and is no valid index, so it must bypass the index check. With layer
  // 2 current, -1 and 2 end the running tool, while 3 leaves it alone.
  const bool all = layerNumber == -1;
  if (!all && !view.drawing.IsLayerIndexValid(layerNumber)) return S_OK;
  // Clearing every layer clears the current one too, with whatever a tool
  // is drawing on it.
  if (all || layerNumber == view.drawing.CurrentLayerIndex()) view.EndToolAction();
  view.drawing.DeleteLayerShapes(layerNumber);
  FullRedraw(view);
  return S_OK;
}

HRESULT CPlotra::DoCadSave(std::u16string_view fileName, SHORT layerNumber, bool &result) {
  CCadView &view = View();
  // The guard needs a name: an unnamed one would be destroyed at the end of this statement and put
  // the old cursor back before the file work starts.
  const BusyCursor busy(view);
  // Ended before the drawing is written, so that no tool is still in the middle of a shape.
  view.EndToolAction();
  const std::string path = HostFileName(fileName);
  DrawingViewState state = ViewStateOf(view);
  const FileResult written =
      plotra::WriteDrawingFile(path, DrawingTarget{view.drawing, view, state}, layerNumber);
  if (!written) LogFileFailure("CadSave", path, written);
  // A failed write is no failed call: the HRESULT stays S_OK and the host has to look at result.
  result = bool(written);
  return S_OK;
}

HRESULT CPlotra::DoCadLoad(std::u16string_view fileName, SHORT layerNumber, SHORT destLayerNumber,
                           SHORT loadType, bool &result) {
  CCadView &view = View();
  const BusyCursor busy(view);
  view.EndToolAction();
  const std::string path = HostFileName(fileName);
  // Starts from the view's present values, so a field the reader leaves untouched keeps its value
  // when the state is copied back below.
  DrawingViewState state = ViewStateOf(view);
  const FileResult read = plotra::ReadDrawingFromPathOrAddress(
      path, DrawingTarget{view.drawing, view, state}, layerNumber, destLayerNumber, loadType);
  // Notes, mouse tool setting, flow mode and colour are taken over only from a successful read;
  // after a failure this block leaves the view's own values standing.
  if (read) {
    view.cadNotes = state.cadNotes;
    view.viewPersistMouseTool = state.viewPersistMouseTool;
    view.SetFlowInitMode(state.flowInitMode);
    // The file's colour becomes the background colour and the control's
    // BackColor, copied back as the drawing stored it (no property-change
    // notice: the host asked for the file, not for a colour).
    view.backgroundColor = state.backColor;
    // Must follow the view's colour. PutBackColor returns early when the new value equals
    // backColor_, so if this still held 5 while the view showed 7, a host setting 5 would change
    // nothing.
    backColor_ = state.backColor;
  } else {
    LogFileFailure("CadLoad", path, read);
  }
  // Runs after success and failure alike, so the drawing is not left with an empty palette either
  // way. The redraw below is likewise unconditional.
  if (view.palette.Count() == 0) view.palette.SetDefaultColors();
  FullRedraw(view);
  result = bool(read);
  return S_OK;
}

} // namespace plotra
