/*
 * Works out the attributes a shape inherits and selects the resulting style into a device context.
 * A value set on the shape itself wins, then its enclosing groups, then a layer, and last the
 * view's drawing-wide defaults; action flags are instead combined with AND. The lookups lean on
 * the parent and layer helpers near the top, which cope with a null buffer.
 */
#include "plotra/document/shape_view.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_text.h"

namespace plotra {

// Constructor and destructor are defined here because the header only forward-declares
// DeviceContext, and the unique_ptr member needs the complete type to delete it.
ShapeView::ShapeView() = default;

ShapeView::~ShapeView() = default;

const DocumentSettings &ShapeView::Settings() const {
  return buffer != nullptr ? buffer->settings : ownSettings_;
}

DocumentSettings &ShapeView::Settings() {
  return buffer != nullptr ? buffer->settings : ownSettings_;
}

CadLayer *ShapeView::OwningLayer(const CObjShape &shape) const {
  if (shape.Layer() != nullptr) return shape.Layer();
  // A shape without a layer counts as on the current layer only while its number is -1; otherwise
  // the result is null and callers use the defaults.
  return shape.Number() == -1 && buffer != nullptr ? buffer->CurrentLayer() : nullptr;
}

// The enclosing group: the owner of the member list the shape lives in, or
// the group its parent number names.
const CObjShape *ParentGroupOf(const CObjShape &shape, const CadBuf *buffer) {
  const CadLayer *layer = shape.Layer();
  // A nonzero memberList marks a group's member list rather than a drawing layer, so its owner is
  // the parent and takes precedence over the parent number.
  if (layer != nullptr && layer->memberList != 0 && layer->owner != nullptr) return layer->owner;
  if (shape.ParentGroup() != -1 && buffer != nullptr) return buffer->FindShape(shape.ParentGroup());
  return nullptr;
}

const CObjShape *ShapeView::ParentOf(const CObjShape &shape) const {
  return ParentGroupOf(shape, buffer);
}

PackedStyle ShapeView::LayerStyle(const CadLayer *layer) const {
  return layer != nullptr && layer->style ? *layer->style : defaultStyle;
}

PackedStyle ShapeView::ShapeStyle(const CObjShape &shape) const {
  const CObjShape *s = &shape;
  // The nearest own style wins. The bound of 256 ends the walk even if parent numbers form a loop,
  // and s stays on the outermost shape reached, never null.
  for (int depth = 0; s != nullptr && depth < 256; ++depth) {
    if (s->OwnStyle() != nullptr) return *s->OwnStyle();
    const CObjShape *parent = ParentOf(*s);
    if (parent == nullptr) break;
    s = parent;
  }
  if (s->Layer() != nullptr && s->Layer()->memberList == 0) return LayerStyle(s->Layer());
  if (s->Number() == -1 && buffer != nullptr && buffer->CurrentLayer() != nullptr &&
      buffer->CurrentLayer()->style)
    return *buffer->CurrentLayer()->style;
  return defaultStyle;
}

int ShapeView::ShapeLineHeadType(const CObjShape &shape, bool end) const {
  auto own = [end](const CObjShape &s) { return end ? s.LineHeadEnd() : s.LineHeadStart(); };
  if (own(shape) != -1) return own(shape);
  // Only the immediate group is asked, unlike the style lookup, which climbs further.
  if (const CObjShape *parent = ParentOf(shape); parent != nullptr && own(*parent) != -1)
    return own(*parent);
  if (const CadLayer *layer = OwningLayer(shape); layer != nullptr) {
    const int t = end ? layer->lineHeadEnd : layer->lineHeadStart;
    if (t != -1) return t;
  }
  return end ? cadLineHeadEndType : cadLineHeadStartType;
}

std::uint8_t ShapeView::ShapeAction(const CObjShape &shape) const {
  std::uint8_t a = shape.Action() & cadAction;
  // The group's own flags are used, not its effective ones. With shape and drawing at 15, a group
  // at 7 and a layer at 3, the result is 3.
  if (const CObjShape *parent = ParentOf(shape); parent != nullptr) a &= parent->Action();
  if (shape.Layer() != nullptr) a &= shape.Layer()->action;
  return a;
}

bool ShapeView::IsShapeFindable(const CObjShape &shape) const {
  const std::uint8_t a = ShapeAction(shape);
  return (a & kActionShow) != 0 && (a & kActionFind) != 0;
}

std::int32_t ShapeView::LayerFont(const CadLayer *layer) const {
  if (layer != nullptr && layer->fontHandle != -1) return layer->fontHandle;
  return defaultFont;
}

std::int32_t ShapeView::ShapeFont(const CObjShape &shape) const {
  if (shape.GetType() == kTypeText) {
    const auto &text = static_cast<const CTextShape &>(shape);
    if (text.fontHandle != -1) return text.fontHandle;
  }
  if (const CObjShape *parent = ParentOf(shape); parent != nullptr) {
    const auto &group = static_cast<const CGroupShape &>(*parent);
    if (group.GetFontHandle() != -1) return group.GetFontHandle();
    // A grouped shape takes the font of the group's layer; its own layer is not consulted.
    return LayerFont(group.Layer());
  }
  return LayerFont(OwningLayer(shape));
}

TextFormat ShapeView::ShapeTextFormat(const CObjShape &shape) const {
  if (shape.GetType() == kTypeText) {
    const auto &text = static_cast<const CTextShape &>(shape);
    if (text.ownFormat) return *text.ownFormat;
  }
  const CObjShape *s = &shape;
  for (int depth = 0; depth < 256; ++depth) {
    const CObjShape *parent = ParentOf(*s);
    if (parent == nullptr) break;
    if (const TextFormat *f = static_cast<const CGroupShape *>(parent)->GetTextFormat()) return *f;
    s = parent;
  }
  if (s->Layer() != nullptr && s->Layer()->memberList == 0 && s->Layer()->textFormat)
    return *s->Layer()->textFormat;
  if (s->Number() == -1 && s->Layer() == nullptr && buffer != nullptr &&
      buffer->CurrentLayer() != nullptr && buffer->CurrentLayer()->textFormat)
    return *buffer->CurrentLayer()->textFormat;
  return defaultTextFormat;
}

platform::gdi::DeviceContext &ShapeView::MeasureContext() {
  // Created on first use and kept; the reference holds until SetMeasureContext replaces the
  // context.
  if (!measureContext_) measureContext_ = platform::gdi::CreateMeasureContext();
  return *measureContext_;
}

void ShapeView::SetMeasureContext(std::unique_ptr<platform::gdi::DeviceContext> context) {
  measureContext_ = std::move(context);
}

void ShapeView::ApplyStyle(platform::gdi::DeviceContext &dc, const PackedStyle &style) {
  StyleValues values;
  ApplyStyle(dc, style, values);
}

void ShapeView::ApplyStyle(platform::gdi::DeviceContext &dc, const PackedStyle &style,
                           StyleValues &last) {
  // Only a different style triggers recalculation. A changed palette or pen scaling goes
  // unnoticed, so start with fresh StyleValues after such a change.
  if (!last.valid || !(last.style == style)) {
    last.style = style;
    last.pen = palette.SelectPen(style, penScaling);
    last.brush = palette.SelectBrush(style);
    last.bkMode = style.GetBkMode();
    last.bkColor = palette.GetColor(style.BrushBack());
    last.textColor = palette.GetColor(style.PenColor());
    last.valid = true;
  }
  // Selected even when the values were reused, since other drawing may have changed the context in
  // between.
  dc.SelectPen(last.pen);
  dc.SelectBrush(last.brush);
  dc.SetBkMode(last.bkMode);
  dc.SetBkColor(last.bkColor);
  dc.SetTextColor(last.textColor);
}

} // namespace plotra
