#pragma once
// Operations on the layers of the drawing, named by index (0 is the buffer
// layer, which is never drawn): opening, finding, closing, copying, names
// and notes, counts, action flags, the transformation of all shapes of a
// layer, moving or copying a shape to another layer, clearing the drawing,
// and the re-measuring of text shapes after a change of fonts or zoom. An
// index outside 0 .. LayerCount - 1 changes nothing and answers -1 for
// indices and counts, no text and false.

#include <cstdint>
#include <optional>
#include <string>

namespace plotra {

class CadLayer;
class CCadView;

// ---- the layer list ----
// Appends a layer of that name (also when one of that name exists) and
// makes it current; its index.
std::int32_t LayerOpen(CCadView &view, const std::string &name);
// The first layer of exactly that name becomes current; its index or -1.
std::int32_t LayerFindByName(CCadView &view, const std::string &name);
// Removes a layer (not the buffer layer) with its shapes, ending the mouse
// action first when it is the current layer; a full redraw.
bool LayerClose(CCadView &view, std::int32_t layer);
// Copies of the shapes of `from` into `to`: an existing layer loses its
// shapes first and takes from's style, name, text format and settings; a
// missing one is opened as "Layer <n>" (n the number of layers before)
// and becomes current. The copies get new numbers (ShapeNumberAdded) and
// are drawn. False for an invalid `from` or `to` equal to it.
bool LayerCopy(CCadView &view, std::int32_t from, std::int32_t to);
// Every layer's name followed by ","; none without layers.
std::optional<std::string> GetLayerNames(const CCadView &view);
void SetLayerName(CCadView &view, std::int32_t layer, const std::string &name);
std::optional<std::string> GetLayerName(const CCadView &view, std::int32_t layer);
// The layer's second text; no redraw.
void SetLayerNotes(CCadView &view, std::int32_t layer, const std::string &notes);
std::optional<std::string> GetLayerNotes(const CCadView &view, std::int32_t layer);
std::int32_t GetLayerShapeCount(const CCadView &view, std::int32_t layer);
// The shapes of all layers, the buffer layer included; 0 without layers.
std::int32_t GetCadShapeCount(const CCadView &view);

// ---- action flags ----
// Flags 0 to 15 are stored (others keep the old ones). While the layer is
// hidden (show flag off, new or kept) its shapes lose their glue and leave
// the selection. Every shape of the layer is repainted.
void SetLayerAction(CCadView &view, std::int32_t layer, int flags);
// The layer's flags; -1 for a missing layer.
int GetLayerAction(const CCadView &view, std::int32_t layer);
// Stored unchecked; every shape of the layer repainted.
void SetLayerActionFlow(CCadView &view, std::int32_t layer, int value);
// 0 for a missing layer.
int GetLayerActionFlow(const CCadView &view, std::int32_t layer);

// ---- transformation of every shape of a layer ----
// As ShapeTransform for each shape (the angle in the unit AngleMode names);
// the glue between the shapes, and with shapes elsewhere, is kept. A layer
// without shapes is left alone.
void LayerTransform(CCadView &view, std::int32_t layer, int flags, double pivotX, double pivotY,
                    double angle, double scaleX, double scaleY, double translateX,
                    double translateY, int reflectAxis, int shearAxis, double shearDisplacement);
// LayerTransform with one step; LayerRotate's angle is in the unit
// AngleMode names, LayerScale's factors are taken as given, LayerShear
// shears about (0, 0).
void LayerRotate(CCadView &view, std::int32_t layer, double angle, double pivotX, double pivotY);
void LayerReflect(CCadView &view, std::int32_t layer, int axis, double x, double y);
void LayerTranslate(CCadView &view, std::int32_t layer, double deltaX, double deltaY);
void LayerShear(CCadView &view, std::int32_t layer, int axis, double displacement);
void LayerScale(CCadView &view, std::int32_t layer, double x, double y, double factorX,
                double factorY);

// ---- shapes between layers ----
// Moves a top-level shape to the end of another layer, or (copy) appends a
// copy there under the next number, made with the drawing's copy mode; the
// copy takes the source's place in the selection. No ShapeNumberAdded or
// ShapeNumberDeleted. The resulting shape's number, or -1 for a missing
// shape or layer or a shape inside a group.
std::int32_t ShapeToLayer(CCadView &view, std::int32_t number, std::int32_t layer, bool copy);

// ---- the whole drawing ----
// Ends the mouse action and removes the background picture, every layer
// with its shapes, every font, the pictures and the palette's colours: the
// drawing has no layers afterwards (the caller builds the defaults again).
void ClearAll(CCadView &view);
// The text and group shapes of every layer, or of one layer, measured
// again and repainted (after a change of fonts, text formats or zoom).
void RemeasureTextShapes(CCadView &view);
void RemeasureLayerTexts(CCadView &view, CadLayer &layer);

} // namespace plotra
