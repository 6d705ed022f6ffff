#pragma once
// The selection, groups and action flags of the drawing as the host
// changes them, shapes and layers named by number and index. Whatever
// changes on the screen (a shape gained or lost its handles, moved into or
// out of a group, was hidden) is repainted; ShapeNumberSelected is fired
// once per shape the host selects.

#include <cstdint>
#include <optional>
#include <vector>

namespace plotra {

class CCadView;
class CObjShape;

// ---- selection ----
// EndToolAction first. Number -1 empties the selection (true). A missing
// shape, or one whose own show flag is off, answers false with the
// selection unchanged; otherwise the selection is emptied first unless
// `add` is set, the shape is selected and becomes the active shape, and
// ShapeNumberSelected is fired.
bool ShapeSelect(CCadView &view, std::int32_t number, bool add);
// False only for a missing shape.
bool ShapeDeselect(CCadView &view, std::int32_t number);
// One shape out of the selection, or (null) the whole selection, with the
// handles that go repainted.
void Deselect(CCadView &view, CObjShape *shape);
// EndToolAction first; the selection becomes the findable shown shapes
// whose extents meet the rectangle (corners in any order), each reported
// by ShapeNumberSelected.
void ShapeSelectRect(CCadView &view, double x1, double y1, double x2, double y2);
// ShapeSelect(add) for every shape of the layer, after emptying the
// selection unless `add` is set; false for a missing layer.
bool LayerSelectShapes(CCadView &view, std::int32_t layer, bool add);
bool LayerDeselectShapes(CCadView &view, std::int32_t layer);
// Every shape of layers 1 and up selected / every shape of every layer
// deselected; always true.
bool CadSelectShapes(CCadView &view);
bool CadDeselectShapes(CCadView &view);
std::int32_t GetShapeSelectCount(const CCadView &view);
std::vector<std::int32_t> GetShapeSelectNumbers(const CCadView &view);
// Copies of the selected shapes on the current layer (the drawing's copy
// mode; glue between two copied shapes copied too) become the selection,
// each reported by ShapeNumberAdded and ShapeNumberSelected; the copies
// are drawn and the sources lose their handles.
void DuplicateSelection(CCadView &view);

// ---- groups (type 18) ----
// EndToolAction first. A top-level shape (not the group, nor one holding
// it) becomes the group's last member.
bool GroupAddShape(CCadView &view, std::int32_t group, std::int32_t number);
// EndToolAction first. The selected top-level shapes become members in
// their drawing order; the selection is empty afterwards, with no active
// shape or selected point. False for an empty selection.
bool GroupAddSelection(CCadView &view, std::int32_t group);
// A member of that group goes back to the current layer.
bool GroupRemoveShape(CCadView &view, std::int32_t group, std::int32_t number);
// Every member goes back to the current layer; the group stays, empty.
bool GroupRemoveAll(CCadView &view, std::int32_t group);
// SetShapeAction on the group; flags 0 to 15 also become the flags of its
// member list (a hidden list's members lose their glue); a full redraw.
void SetGroupAction(CCadView &view, std::int32_t group, int flags);
// The group's own flags; -1 when the number is not a group.
int GetGroupAction(const CCadView &view, std::int32_t group);
// -1 when the number is not a group.
std::int32_t GetGroupShapeCount(const CCadView &view, std::int32_t group);
// The members' numbers in drawing order; none when the number is not a
// group.
std::optional<std::vector<std::int32_t>> GetGroupShapeNumbers(const CCadView &view,
                                                              std::int32_t group);

// ---- action flags (1 show, 2 find, 4 move, 8 size) ----
// Flags outside 0 .. 15 are ignored. With show off every shape loses its
// glue and the selection is taken apart; a full redraw.
void SetCadAction(CCadView &view, int flags);
// Stored unchecked; a full redraw.
void SetCadActionFlow(CCadView &view, int value);
// The shape's own flags: 0 to 15 are stored (clearing show unglues it);
// while its show flag is off it leaves the selection and its glue. It is
// repainted.
void SetShapeAction(CCadView &view, std::int32_t number, int flags);
// Stored unchecked; the shape is repainted.
void SetShapeActionFlow(CCadView &view, std::int32_t number, int value);
// The own flags (not the resolved ones); -1 (flow: 0) for a missing shape.
int GetShapeAction(const CCadView &view, std::int32_t number);
int GetShapeActionFlow(const CCadView &view, std::int32_t number);

} // namespace plotra
