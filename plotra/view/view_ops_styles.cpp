/*
 * Reads and changes how things look: pen, brush and text settings of the drawing, its layers and
 * single shapes, plus connection-point markers, line heads and the font table. A layer or shape
 * without settings of its own uses resolved ones; its first change copies those into an own record
 * and alters one field there, and a reset drops the record. Setters that can alter what a shape
 * covers either enclose the write between ShapeBeforeChange and Changed, or write first and then
 * measure a layer or all texts again. Missing shapes, layers and fonts leave the data as it was
 * and give the getters a neutral answer.
 */
#include "plotra/view/view_ops_styles.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/font_table.h"
#include "plotra/document/packed_style.h"
#include "plotra/document/palette.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_layers.h"

#include <memory>

namespace plotra {

using namespace view_ops_detail;

// ---- style fields ----

std::uint32_t ReadStyleField(const PackedStyle &style, StyleField field, const Palette &palette) {
  // Colours are kept in the style as palette references, so they are looked up here and answered
  // as colour values, while widths and patterns come straight from the packed bits. Background
  // mode is answered as 1 for a stored 0 and as 2 for anything else.
  switch (field) {
  case StyleField::PenFg:
    return palette.GetColor(style.PenColor());
  case StyleField::PenWidth:
    return std::uint32_t(style.PenWidth());
  case StyleField::PenStyle:
    return std::uint32_t(style.PenStyle());
  case StyleField::BrushFg:
    return palette.GetColor(style.BrushColor());
  case StyleField::BrushBg:
    return palette.GetColor(style.BrushBack());
  case StyleField::BrushStyle:
    return std::uint32_t(style.BrushStyle());
  case StyleField::BrushMode:
    return style.BackgroundMode() != 0 ? 2 : 1;
  }
  return 0;
}

bool WriteStyleField(PackedStyle &style, StyleField field, std::uint32_t value, Palette &palette) {
  // The result tells whether the value was stored. Only the colour cases can fail for a known
  // field, because there the palette decides; the others cut the value to its bits and succeed.
  switch (field) {
  case StyleField::PenFg:
    return palette.SetPenColor(style, value);
  case StyleField::PenWidth:
    // Only the low four bits are kept, so widths wrap instead of being clamped: 15 stays 15, 16
    // becomes 0 and 19 becomes 3.
    style.SetPenWidth(int(value & 0xF));
    return true;
  case StyleField::PenStyle:
    style.SetPenStyle(int(value & 0x7));
    return true;
  case StyleField::BrushFg:
    return palette.SetBrushColor(style, value);
  case StyleField::BrushBg:
    return palette.SetBrushBackColor(style, value);
  case StyleField::BrushStyle:
    style.SetBrushStyle(int(value & 0x7));
    return true;
  case StyleField::BrushMode:
    // The inverse of the reading: 1 is stored as 0 and reads back as 1, 2 is stored as 1 and reads
    // back as 2. Only the lowest bit counts, so 0 acts like 2 and 3 like 1.
    style.SetBackgroundMode((value & 1) != 0 ? 0 : 1);
    return true;
  }
  return false;
}

namespace {

// Every shape of every layer measured again: a drawing-wide pen width
// changes what the shapes without a style of their own cover.
void RemeasureAllShapes(CCadView &view) {
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    RemeasureLayer(view, *view.drawing.GetLayer(i), true);
}

} // namespace

// ---- shape styles ----

std::uint32_t GetShapeStyleField(const CCadView &view, std::int32_t number, StyleField field) {
  // A missing shape answers 0, which is also a possible field value; a caller that must tell them
  // apart has to check the number by other means.
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return 0;
  // The resolved style is read, so a shape without its own style still answers with the values it
  // is drawn with.
  return ReadStyleField(view.ShapeStyle(*shape), field, view.palette);
}

void SetShapeStyleField(CCadView &view, std::int32_t number, StyleField field,
                        std::uint32_t value) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  // Taken as a copy before the own style exists, so that the new own style starts with the look
  // the shape has now and only the one field differs afterwards.
  const PackedStyle resolved = view.ShapeStyle(*shape);
  // Pen width is the one field that alters the covered area, so the old extent has to be announced
  // before the write and the new one measured after it. Colours and patterns stay within the same
  // extent and need only a repaint.
  if (field == StyleField::PenWidth) {
    view.ShapeBeforeChange(*shape);
    WriteStyleField(shape->EnsureOwnStyle(resolved), field, value, view.palette);
    Changed(view, *shape);
    return;
  }
  WriteStyleField(shape->EnsureOwnStyle(resolved), field, value, view.palette);
  view.InvalidateShape(shape, true);
}

bool GetShapeIsColorSet(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  // Any own style counts, even if just its pen width was ever set; colours are not looked at
  // separately.
  return shape != nullptr && shape->OwnStyle() != nullptr;
}

void ShapeColorReset(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  // Dropping the own style also drops its pen width, so the shape may grow or shrink to the width
  // it now resolves to. That is why a reset is treated as a geometry change.
  view.ShapeBeforeChange(*shape);
  shape->ClearOwnStyle();
  Changed(view, *shape);
}

// ---- layer styles ----

std::uint32_t GetLayerStyleField(const CCadView &view, std::int32_t layer, StyleField field) {
  const CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return 0;
  return ReadStyleField(view.LayerStyle(l), field, view.palette);
}

void SetLayerStyleField(CCadView &view, std::int32_t layer, StyleField field, std::uint32_t value) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  // Must be a copy, since the next statement changes the layer's style in place and the comparison
  // below needs the old values.
  const PackedStyle before = view.LayerStyle(l);
  WriteStyleField(l->EnsureStyle(view.defaultStyle), field, value, view.palette);
  // Hosts set a layer's pen anew with every mark they lay; a value the layer
  // already has changes neither the shapes' extents nor a pixel, and
  // measuring and repainting a layer of a day's track for it would cost a
  // walk of every shape each time.
  if (view.LayerStyle(l) == before) return;
  if (field == StyleField::PenWidth) RemeasureLayer(view, *l, true);
  view.RefreshView(0);
}

bool GetLayerIsColorSet(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  return l != nullptr && l->style != nullptr;
}

void LayerColorReset(CCadView &view, std::int32_t layer) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  // The pen width may change with the style: the shapes are measured again
  // and repainted where they were and where they are.
  for (CObjShape *shape : ShapesOf(*l))
    view.ShapeBeforeChange(*shape);
  l->style.reset();
  for (CObjShape *shape : ShapesOf(*l))
    Changed(view, *shape);
}

// ---- the drawing's default style ----

std::uint32_t GetCadStyleField(const CCadView &view, StyleField field) {
  return ReadStyleField(view.defaultStyle, field, view.palette);
}

void SetCadStyleField(CCadView &view, StyleField field, std::uint32_t value) {
  WriteStyleField(view.defaultStyle, field, value, view.palette);
  // Unlike the layer setter there is no comparison with the old value, so setting the width walks
  // all layers even when nothing differs.
  if (field == StyleField::PenWidth) RemeasureAllShapes(view);
  view.RefreshView(0);
}

// ---- connection-point marker styles ----

namespace {

PackedStyle &StickyStyle(CCadView &view, int sex) {
  DocumentSettings &s = view.Settings();
  // Only 0 selects the male marker; any other number selects the female one, as in the getter
  // below.
  return sex == 0 ? s.maleStickyMarkerStyle : s.femaleStickyMarkerStyle;
}

} // namespace

std::uint32_t GetStickyStyleField(const CCadView &view, int sex, StyleField field) {
  const DocumentSettings &s = view.Settings();
  return ReadStyleField(sex == 0 ? s.maleStickyMarkerStyle : s.femaleStickyMarkerStyle, field,
                        view.palette);
}

void SetStickyStyleField(CCadView &view, int sex, StyleField field, std::uint32_t value) {
  // Changes the document settings only: no shape is measured again and no repaint is started here.
  WriteStyleField(StickyStyle(view, sex), field, value, view.palette);
}

// ---- line heads ----

namespace {

bool SetLineHead(CCadView &view, std::int32_t number, int type, bool end) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return false;
  // The type is narrowed to 16 bits without a range check, so 70000 would arrive as 4464.
  if (end)
    shape->SetLineHeadEnd(std::int16_t(type));
  else
    shape->SetLineHeadStart(std::int16_t(type));
  // A line head is not handled as a geometry change, so a repaint of the shape is enough.
  view.InvalidateShape(shape, true);
  // True means that the shape was found, not that its kind draws heads or that the type is a known
  // one.
  return true;
}

} // namespace

bool SetShapeLineHeadStartType(CCadView &view, std::int32_t number, int type) {
  return SetLineHead(view, number, type, false);
}

bool SetShapeLineHeadEndType(CCadView &view, std::int32_t number, int type) {
  return SetLineHead(view, number, type, true);
}

std::optional<int> GetShapeLineHeadStartType(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  // No value, rather than a number, marks the missing shape, so every number remains usable as a
  // head type.
  if (shape == nullptr) return std::nullopt;
  return view.GetShapeLineHeadStartType(*shape);
}

std::optional<int> GetShapeLineHeadEndType(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return std::nullopt;
  return view.GetShapeLineHeadEndType(*shape);
}

// ---- fonts ----

std::int32_t GetFontCurrent(const CCadView &view) {
  return view.fonts.Current();
}

std::int32_t SetFontCurrent(CCadView &view, std::int32_t handle) {
  return view.fonts.SetCurrent(handle);
}

std::int32_t FontOpen(CCadView &view, const std::string &description) {
  const std::int32_t handle = view.fonts.OpenFont(view.transform, description);
  // A negative handle is the failure answer and is passed on unchanged, without an event. On
  // success the event comes last, when the font is already in the table and a handler can use the
  // handle.
  if (handle < 0) return handle;
  FireFontOpened(view, handle);
  return handle;
}

bool FontClose(CCadView &view, std::int32_t handle) {
  const bool closed = view.fonts.CloseFont(handle);
  // Texts may have been measured with the closed font, so they are measured again, but only if the
  // table really gave it up. The refresh follows in either case.
  if (closed) RemeasureTextShapes(view);
  view.RefreshView(0);
  return closed;
}

double GetFontSize(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  // Here -1 marks a missing font, while FontPoints further down answers 0 for the same case
  // because its result goes into a height calculation.
  return font == nullptr ? -1.0 : font->GetPointSize();
}

std::optional<std::string> GetFontFace(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  if (font == nullptr) return std::nullopt;
  return std::string(font->GetFaceName());
}

bool GetFontBold(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  // A missing font and a font that is not bold both answer false; the italic, underline and
  // strikeout getters work the same way.
  return font != nullptr && font->IsBold();
}

bool GetFontItalic(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  return font != nullptr && font->IsItalic();
}

bool GetFontUnderline(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  return font != nullptr && font->IsUnderline();
}

bool GetFontStrikeout(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  return font != nullptr && font->IsStrikeOut();
}

namespace {

// Changes a font's description; its realised font is made anew from it
// when a text next draws, and every text is measured again.
template <typename Change> void ChangeFont(CCadView &view, std::int32_t handle, Change change) {
  CLogFont *font = view.fonts.GetFont(handle);
  if (font == nullptr) return;
  change(*font);
  // The order matters: the face metrics must follow the new description before the texts are
  // measured. Each setter call makes a full pass over the texts, so changing three attributes
  // costs three passes.
  font->UpdateFaceMetrics(view.transform);
  RemeasureTextShapes(view);
  view.RefreshView(0);
}

} // namespace

void SetFontSize(CCadView &view, std::int32_t handle, double points) {
  ChangeFont(view, handle, [points](CLogFont &f) { f.SetPointSize(points); });
}

void SetFontFace(CCadView &view, std::int32_t handle, const std::string &face) {
  ChangeFont(view, handle, [&face](CLogFont &f) { f.SetFaceName(face); });
}

void SetFontBold(CCadView &view, std::int32_t handle, bool on) {
  ChangeFont(view, handle, [on](CLogFont &f) { f.SetBold(on); });
}

void SetFontItalic(CCadView &view, std::int32_t handle, bool on) {
  ChangeFont(view, handle, [on](CLogFont &f) { f.SetItalic(on); });
}

void SetFontUnderline(CCadView &view, std::int32_t handle, bool on) {
  ChangeFont(view, handle, [on](CLogFont &f) { f.SetUnderline(on); });
}

void SetFontStrikeout(CCadView &view, std::int32_t handle, bool on) {
  ChangeFont(view, handle, [on](CLogFont &f) { f.SetStrikeOut(on); });
}

// ---- text formats ----

std::int16_t NormalizedHostOrientation(std::int64_t value) {
  // Values from 0 up are passed on without reduction, so 4000 stays 4000. Negative ones are
  // wrapped into 0 to 3599: -1 gives 3599, -900 gives 3599 - 899 = 2700, and -3600 gives 0. Only
  // the shape setter applies this; the layer and drawing setters store what they are given.
  if (value >= 0) return std::int16_t(value);
  return std::int16_t(3599 - ((-value - 1) % 3600));
}

namespace {

int FieldOf(const TextFormat &format, TextFormatField field) {
  switch (field) {
  case TextFormatField::Orientation:
    return format.orientation;
  case TextFormatField::Align:
    return format.alignment;
  case TextFormatField::Justify:
    return format.justification;
  case TextFormatField::Scale:
    return format.scale;
  }
  // Reached only for a value outside the enumeration. A stored field can also be -1, so the answer
  // alone does not prove an unknown field.
  return -1;
}

// Scale accepts only 0 and 1; with 0 the text height stays at the pixel
// height `points` has now. False when nothing may be stored.
bool StoreField(CCadView &view, TextFormat &format, TextFormatField field, int value,
                double points) {
  switch (field) {
  case TextFormatField::Orientation:
    format.orientation = std::int16_t(value);
    return true;
  case TextFormatField::Align:
    format.alignment = std::int16_t(value);
    return true;
  case TextFormatField::Justify:
    format.justification = std::int16_t(value);
    return true;
  case TextFormatField::Scale:
    // Tested before anything is written, so a refused value leaves both the scale and the pixel
    // height as they were.
    if (value != 0 && value != 1) return false;
    format.scale = std::int16_t(value);
    // The height is taken at the view's present zoom and stored negated. Storing 0 again after
    // zooming therefore fixes a different height; storing 1 leaves the old pixel height in place.
    if (value == 0) format.pixelHeight = -view.transform.WorldHeightToPixels(points);
    return true;
  }
  return false;
}

bool IsAcceptedValue(TextFormatField field, int value) {
  // The same rule as in StoreField, available separately so that callers can refuse a value before
  // they create an own format for it.
  return field != TextFormatField::Scale || value == 0 || value == 1;
}

double FontPoints(const CCadView &view, std::int32_t handle) {
  const CLogFont *font = view.fonts.GetFont(handle);
  return font != nullptr ? font->GetPointSize() : 0;
}

} // namespace

void SetCadFontHandle(CCadView &view, std::int32_t handle) {
  // The cast is unsigned here, so -1 becomes 65535, while layers and shapes cast to a signed
  // 16-bit number and keep -1. Whether the handle is open is not checked.
  view.defaultFont = std::uint16_t(handle);
  RemeasureTextShapes(view);
  view.RefreshView(0);
}

std::int32_t GetCadFontHandle(const CCadView &view) {
  return view.defaultFont;
}

void SetCadFontFormat(CCadView &view, TextFormatField field, int value) {
  if (!StoreField(view, view.defaultTextFormat, field, value, FontPoints(view, view.defaultFont)))
    return;
  RemeasureTextShapes(view);
  view.RefreshView(0);
}

int GetCadFontFormat(const CCadView &view, TextFormatField field) {
  return FieldOf(view.defaultTextFormat, field);
}

void CadFontBehaviorReset(CCadView &view) {
  // The drawing is the last level of the lookup and has nothing to fall back on, so its format is
  // set to fixed values instead of being removed as for a layer.
  view.defaultTextFormat.Set(0, 0, 0, 1);
  RemeasureTextShapes(view);
  view.RefreshView(0);
}

void SetLayerFontHandle(CCadView &view, std::int32_t layer, std::int32_t handle) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  l->fontHandle = std::int16_t(handle);
  RemeasureLayerTexts(view, *l);
  view.RefreshView(0);
}

std::int32_t GetLayerFontHandle(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  // A missing layer answers -1, the same as a layer whose stored handle is -1.
  return l == nullptr ? -1 : l->fontHandle;
}

namespace {

// The text format of a layer (or of a group's member list), created as a
// copy of `resolved` on the first change, with one field stored.
bool StoreListField(CCadView &view, CadLayer &list, const TextFormat &resolved,
                    TextFormatField field, int value, double points) {
  // Refusing first keeps a rejected scale from leaving an own format behind, which would cut the
  // list off from later changes of the format it inherits.
  if (!IsAcceptedValue(field, value)) return false;
  if (!list.textFormat) list.textFormat = std::make_unique<TextFormat>(resolved);
  return StoreField(view, *list.textFormat, field, value, points);
}

} // namespace

void SetLayerFontFormat(CCadView &view, std::int32_t layer, TextFormatField field, int value) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  // With no own format the layer starts from the drawing's. If only the alignment is set, the
  // orientation, justification and scale are frozen at their present values too and no longer
  // follow the drawing.
  const TextFormat resolved = l->textFormat ? *l->textFormat : view.defaultTextFormat;
  // The points come from the font the view resolves for this layer, since that is the size a fixed
  // pixel height has to be worked out from.
  if (!StoreListField(view, *l, resolved, field, value, FontPoints(view, view.LayerFont(l))))
    return;
  RemeasureLayerTexts(view, *l);
  view.RefreshView(0);
}

int GetLayerFontFormat(const CCadView &view, std::int32_t layer, TextFormatField field) {
  const CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return -1;
  return FieldOf(l->textFormat ? *l->textFormat : view.defaultTextFormat, field);
}

void LayerFontBehaviorReset(CCadView &view, std::int32_t layer) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  // With the record gone, GetLayerFontFormat reads the drawing's format again, including changes
  // made to it in the meantime.
  l->textFormat.reset();
  RemeasureLayerTexts(view, *l);
}

bool GetLayerIsFontBehaviorSet(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  return l != nullptr && l->textFormat != nullptr;
}

void SetShapeFontHandle(CCadView &view, std::int32_t number, std::int32_t handle) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  // Only groups and texts carry a font handle. For other types the call ends silently, without
  // announcing a change.
  if (shape->GetType() == kTypeGroup) {
    view.ShapeBeforeChange(*shape);
    static_cast<CGroupShape *>(shape)->SetFontHandle(std::int16_t(handle));
    Changed(view, *shape);
  } else if (shape->GetType() == kTypeText) {
    view.ShapeBeforeChange(*shape);
    static_cast<CTextShape *>(shape)->fontHandle = std::int16_t(handle);
    Changed(view, *shape);
  }
}

std::int32_t GetShapeFontHandle(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  // A missing shape or one of another type answers -2, which leaves -1 free to be reported as a
  // stored handle.
  if (shape == nullptr) return -2;
  if (shape->GetType() == kTypeGroup)
    return static_cast<const CGroupShape *>(shape)->GetFontHandle();
  if (shape->GetType() == kTypeText) return static_cast<const CTextShape *>(shape)->fontHandle;
  return -2;
}

void SetShapeFontFormat(CCadView &view, std::int32_t number, TextFormatField field, int value) {
  CObjShape *shape = FindShape(view, number);
  // Checked before the type is known, so a refused scale neither creates an own format nor
  // announces a change, and the results of the store calls below can be ignored.
  if (shape == nullptr || !IsAcceptedValue(field, value)) return;
  if (field == TextFormatField::Orientation) value = NormalizedHostOrientation(value);
  const double points = FontPoints(view, view.ShapeFont(*shape));
  if (shape->GetType() == kTypeGroup) {
    auto *group = static_cast<CGroupShape *>(shape);
    // Copied while the old format is in force; it seeds the member list's format if the group has
    // none yet.
    const TextFormat resolved = view.ShapeTextFormat(*group);
    view.ShapeBeforeChange(*group);
    StoreListField(view, group->MemberList(), resolved, field, value, points);
    Changed(view, *group);
    view.RefreshView(0);
  } else if (shape->GetType() == kTypeText) {
    auto *text = static_cast<CTextShape *>(shape);
    // Giving the text its resolved format as its own does not alter its look, so this may come
    // before ShapeBeforeChange. The write that does alter it has to come after.
    if (!text->ownFormat) text->ownFormat = view.ShapeTextFormat(*text);
    view.ShapeBeforeChange(*text);
    StoreField(view, *text->ownFormat, field, value, points);
    Changed(view, *text);
  }
}

int GetShapeFontFormat(const CCadView &view, std::int32_t number, TextFormatField field) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || (shape->GetType() != kTypeText && shape->GetType() != kTypeGroup))
    return -1;
  // The resolved format is answered, so a text without its own format still gives usable values;
  // GetShapeIsFontBehaviorSet tells whether they are its own.
  return FieldOf(view.ShapeTextFormat(*shape), field);
}

void ShapeFontBehaviorReset(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  if (shape->GetType() == kTypeGroup) {
    view.ShapeBeforeChange(*shape);
    // Only the format of the member list is dropped. Texts in the group that have their own format
    // keep it.
    static_cast<CGroupShape *>(shape)->MemberList().textFormat.reset();
    Changed(view, *shape);
  } else if (shape->GetType() == kTypeText) {
    view.ShapeBeforeChange(*shape);
    static_cast<CTextShape *>(shape)->ownFormat.reset();
    Changed(view, *shape);
  }
}

bool GetShapeIsFontBehaviorSet(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  // Only a text's own format counts here; a group answers false whatever its member list holds.
  return shape != nullptr && shape->GetType() == kTypeText &&
         static_cast<const CTextShape *>(shape)->ownFormat.has_value();
}

} // namespace plotra
