#pragma once
// Pen and brush styles, line heads, fonts and text formats at the three
// levels a shape inherits from (the shape, its layer, the drawing), as the
// host reads and writes them. Shapes are named by number, layers by index;
// a missing one changes nothing and reads as 0 (styles), -1 (text formats)
// or as said below.
//
// Style fields (StyleField) are read and written as one unsigned value:
// colours are OLE colours (system colours are translated when a setter
// stores them through the palette; a colour whose palette index would not
// fit its field is refused); widths and styles are cut to the bits of
// their field (pen width 4, pen and brush style 3); the background mode
// reads 2 opaque or 1 transparent, and an odd value written makes it
// transparent, an even value opaque.

#include <cstdint>
#include <optional>
#include <string>

namespace plotra {

class CCadView;
class Palette;
struct PackedStyle;

enum class StyleField { PenFg, PenWidth, PenStyle, BrushFg, BrushBg, BrushStyle, BrushMode };

// One field of a style as the host sees it.
std::uint32_t ReadStyleField(const PackedStyle &style, StyleField field, const Palette &palette);
// False when a colour does not fit the style (nothing changed).
bool WriteStyleField(PackedStyle &style, StyleField field, std::uint32_t value, Palette &palette);

// ---- shape styles ----
// The field of the style the shape resolves to (own, enclosing groups',
// layer's, the drawing's).
std::uint32_t GetShapeStyleField(const CCadView &view, std::int32_t number, StyleField field);
// The shape first takes a copy of the style it resolves to as its own (so
// later changes of its layer no longer reach it); the pen width is a
// change of the drawn area, the other fields only repaint the shape.
void SetShapeStyleField(CCadView &view, std::int32_t number, StyleField field, std::uint32_t value);
bool GetShapeIsColorSet(const CCadView &view, std::int32_t number);
// The own style is dropped: the shape inherits again.
void ShapeColorReset(CCadView &view, std::int32_t number);

// ---- layer styles (a full redraw; every shape of the layer measured
// again where the pen width may have changed; a value the layer's style
// already has changes nothing and asks for no redraw) ----
std::uint32_t GetLayerStyleField(const CCadView &view, std::int32_t layer, StyleField field);
// The layer first takes a copy of the drawing's default style as its own.
void SetLayerStyleField(CCadView &view, std::int32_t layer, StyleField field, std::uint32_t value);
bool GetLayerIsColorSet(const CCadView &view, std::int32_t layer);
void LayerColorReset(CCadView &view, std::int32_t layer);

// ---- the drawing's default style (a full redraw) ----
std::uint32_t GetCadStyleField(const CCadView &view, StyleField field);
void SetCadStyleField(CCadView &view, StyleField field, std::uint32_t value);

// ---- the connection-point marker styles (sex 0 male, 1 female); the
// setters only store ----
std::uint32_t GetStickyStyleField(const CCadView &view, int sex, StyleField field);
void SetStickyStyleField(CCadView &view, int sex, StyleField field, std::uint32_t value);

// ---- line heads of a shape ----
// The shape's own type (-1 inherits), repainted. False for a missing shape
// (the host reports that as a failure, unlike other missing shapes).
bool SetShapeLineHeadStartType(CCadView &view, std::int32_t number, int type);
bool SetShapeLineHeadEndType(CCadView &view, std::int32_t number, int type);
// The type the shape resolves to (own, direct parent group, layer,
// drawing); none for a missing shape.
std::optional<int> GetShapeLineHeadStartType(const CCadView &view, std::int32_t number);
std::optional<int> GetShapeLineHeadEndType(const CCadView &view, std::int32_t number);

// ---- fonts (handles index the drawing's font table; 0 is the default) ----
// Opens or finds the font of "face,size,styles"; FontOpened fires for a
// valid handle. A negative result is a failure (no event).
std::int32_t FontOpen(CCadView &view, const std::string &description);
// Handle 0 and closed fonts are refused; the texts of the font fall back to
// font 0 and are measured again; a full redraw.
bool FontClose(CCadView &view, std::int32_t handle);
// The font new text shapes take; -1 for none.
std::int32_t GetFontCurrent(const CCadView &view);
// An open font becomes current; any other handle leaves none current.
// The current handle afterwards.
std::int32_t SetFontCurrent(CCadView &view, std::int32_t handle);
// -1 for a missing handle.
double GetFontSize(const CCadView &view, std::int32_t handle);
std::optional<std::string> GetFontFace(const CCadView &view, std::int32_t handle);
bool GetFontBold(const CCadView &view, std::int32_t handle);
bool GetFontItalic(const CCadView &view, std::int32_t handle);
bool GetFontUnderline(const CCadView &view, std::int32_t handle);
bool GetFontStrikeout(const CCadView &view, std::int32_t handle);
// Each setter changes the font's description, measures every text again
// and asks for a full redraw; a missing handle changes nothing.
void SetFontSize(CCadView &view, std::int32_t handle, double points);
void SetFontFace(CCadView &view, std::int32_t handle, const std::string &face);
void SetFontBold(CCadView &view, std::int32_t handle, bool on);
void SetFontItalic(CCadView &view, std::int32_t handle, bool on);
void SetFontUnderline(CCadView &view, std::int32_t handle, bool on);
void SetFontStrikeout(CCadView &view, std::int32_t handle, bool on);

// ---- text formats ----
enum class TextFormatField { Orientation, Align, Justify, Scale };
// A negative orientation v (tenths of a degree) is stored as
// 3599 - ((-v - 1) mod 3600); others as given.
std::int16_t NormalizedHostOrientation(std::int64_t value);

// The drawing: the default font handle and text format (stored as given;
// Scale only 0 or 1, 0 also fixes the text height at the pixel height of
// the default font's size). Texts measured again; a full redraw.
void SetCadFontHandle(CCadView &view, std::int32_t handle);
std::int32_t GetCadFontHandle(const CCadView &view);
void SetCadFontFormat(CCadView &view, TextFormatField field, int value);
int GetCadFontFormat(const CCadView &view, TextFormatField field);
// Alignment 0, justification 0, orientation 0, scale 1; texts measured
// again; a full redraw.
void CadFontBehaviorReset(CCadView &view);

// A layer: its font handle (-1 inherits) and its own text format, made
// from the one it resolves to on the first change. The layer's texts are
// measured again; a full redraw. The getters answer the resolved values;
// -1 for a missing layer.
void SetLayerFontHandle(CCadView &view, std::int32_t layer, std::int32_t handle);
std::int32_t GetLayerFontHandle(const CCadView &view, std::int32_t layer);
void SetLayerFontFormat(CCadView &view, std::int32_t layer, TextFormatField field, int value);
int GetLayerFontFormat(const CCadView &view, std::int32_t layer, TextFormatField field);
void LayerFontBehaviorReset(CCadView &view, std::int32_t layer);
bool GetLayerIsFontBehaviorSet(const CCadView &view, std::int32_t layer);

// A text shape (its own handle and format) or a group (the handle and
// format of its member list); other types are left alone. The orientation
// is stored as NormalizedHostOrientation gives it.
void SetShapeFontHandle(CCadView &view, std::int32_t number, std::int32_t handle);
// A text shape's own handle, a group's member-list handle; -2 for other
// types and missing shapes.
std::int32_t GetShapeFontHandle(const CCadView &view, std::int32_t number);
void SetShapeFontFormat(CCadView &view, std::int32_t number, TextFormatField field, int value);
// The resolved value for a text or group shape; -1 for other types.
int GetShapeFontFormat(const CCadView &view, std::int32_t number, TextFormatField field);
void ShapeFontBehaviorReset(CCadView &view, std::int32_t number);
// Only text shapes with a text format of their own.
bool GetShapeIsFontBehaviorSet(const CCadView &view, std::int32_t number);

} // namespace plotra
