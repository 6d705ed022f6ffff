#pragma once
// The world window (zoom, pan, extents), conversions between world and
// device coordinates, the bounds of layers and of the drawing, the
// background picture and the images of picture shapes.

#include "plotra/document/geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plotra {

class CCadView;

// ---- the world window ----
// After a change of the axis signs: the spatial index rebuilt for them and
// every shape measured, filed and drawn anew.
void ReindexAllShapes(CCadView &view);
// Mode 0 zooms about the window's centre (x and y unused), mode 1 about
// (x, y); percentage 0.5 halves the window, a negative one enlarges it.
// The texts are measured again. False (nothing changed) for another mode.
// The caller asks for the redraw.
bool WorldZoom(CCadView &view, int mode, double percentage, double x, double y);
// The window shows the bounds of the drawing (with the background picture)
// at one scale for both axes, centred, keeping the WorldSquare setting; a
// full redraw. Nothing while the drawing is not shown or has no layer but
// the buffer layer. The caller measures the texts again.
void ZoomExtents(CCadView &view);
// The window (its edges rounded to WorldCoordPrecision) moved by (dx, dy);
// a full redraw.
void WorldPan(CCadView &view, double deltaX, double deltaY);
// The WorldSquare setting, the scales computed anew; a full redraw.
void SetWorldSquare(CCadView &view, bool on);
// The world x of the device point (x, 0) / y of (0, y), rounded to
// WorldCoordPrecision decimals.
double AbsToWorldX(const CCadView &view, std::int32_t x);
double AbsToWorldY(const CCadView &view, std::int32_t y);
// The device x of the world point (x, 0) / y of (0, y).
std::int32_t WorldToAbsX(const CCadView &view, double x);
std::int32_t WorldToAbsY(const CCadView &view, double y);

// ---- bounds (ordered by the axis signs) ----
// The union of the extents (without markers, pen or heads) of the layer's
// shown shapes, groups empty all the way down left out; none for a missing,
// hidden or empty layer.
std::optional<CadRect> GetLayerBounds(CCadView &view, std::int32_t layer);
// The union of the bounds of layers 1 and up; none when all are empty.
std::optional<CadRect> GetDrawingBounds(CCadView &view);

// ---- the background picture ----
// Replaces the background picture by the picture file (read into the
// drawing's picture list unless the list holds one of that name) with its
// first corner at (x, y): style 2 shows it at its pixel size at the current
// zoom, other styles reach to the far corner of the view. False, with the
// reason in `why`, when the file cannot be read (an empty background
// picture stays). A full redraw.
bool BackPicSet(CCadView &view, const std::string &fileName, int style, double x, double y,
                std::string *why = nullptr);
// False when there is none; its picture leaves the list unless a shape
// shows it. A full redraw.
bool BackPicRemove(CCadView &view);
// The picture's size in pixels; -1 without a background picture or image.
std::int32_t GetBackPicWidth(const CCadView &view);
std::int32_t GetBackPicHeight(const CCadView &view);

// ---- images of picture shapes (type 12) ----
// addFlag 0: the list's picture of that file name, read into the list when
// it holds none; 1: the file read again into its entry, and every picture
// shape (and the background picture) showing that name takes the new
// picture; 2: read as a new entry under a name made unique. The shape's
// old picture leaves the list when nothing else shows it. False for
// another shape type, another flag, or a file that cannot be read (with
// the reason in `why`); a full redraw otherwise.
bool ImageOpenBitmap(CCadView &view, std::int32_t number, const std::string &fileName, int style,
                     int addFlag, std::string *why = nullptr);

} // namespace plotra
