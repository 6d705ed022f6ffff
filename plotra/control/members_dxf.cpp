// The DXF members: the drawing written as an AutoCAD R12 DXF file, and
// replaced by the content of one, read from a local file or fetched from
// an "http:" or "ftp:" address.
#include "plotra/control/plotra_control.h"

#include "plotra/control/member_file_names.h"

#include "platform/io/whole_file.h"
#include "plotra/dxf/dxf_import.h"
#include "plotra/dxf/dxf_writer.h"
#include "plotra/remote/remote_drawing.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_world.h"

namespace plotra {
namespace {

// The busy cursor the drawing keeps for loading (mouse mode 10); it stays
// until the next cursor is set.
void ShowBusyCursor(CCadView &view) {
  view.cursors.SetCursorById(view.cursors.GetViewMousePointer(10));
}

std::optional<std::vector<std::uint8_t>> FetchRemote(const std::string &name) {
  if (!IsRemoteName(name)) return std::nullopt;
  const std::optional<FetchedFile> fetched = FetchToTempFile(name);
  if (!fetched) return std::nullopt;
  return platform::io::ReadWholeFile(fetched->Path());
}

} // namespace

// The file is read whole before the drawing is emptied: a file that can
// be neither read nor fetched answers false with the drawing as it was.
// The events of the load (ShapeNumberAdded, FontOpened) reach the host
// once the drawing is complete, so that a handler that calls back finds
// it whole.
HRESULT CPlotra::DoDXFLoad(std::u16string_view fileName, bool &result) {
  CCadView &view = View();
  ShowBusyCursor(view);
  view.EndToolAction();
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  bool loaded = false;
  {
    CCadView::HeldEvents held(view);
    DxfLoadHooks hooks;
    hooks.clearDrawing = [&view] { ClearAll(view); };
    hooks.fontOpened = [&view](std::int32_t handle) { view.FireFontOpened(std::int16_t(handle)); };
    hooks.fetchRemote = FetchRemote;
    loaded = LoadDxfFile(*name, DxfDrawing{view.drawing, view}, hooks);
    if (!held.Release()) return S_OK; // a handler destroyed the control
  }
  if (!loaded) return S_OK;
  ZoomExtents(view);
  view.RequestRedraw();
  result = true;
  return S_OK;
}

HRESULT CPlotra::DoDXFSave(std::u16string_view fileName, bool &result) {
  CCadView &view = View();
  ShowBusyCursor(view);
  view.EndToolAction();
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  result = SaveDxfFile(*name, DxfDrawing{view.drawing, view});
  return S_OK;
}

} // namespace plotra
