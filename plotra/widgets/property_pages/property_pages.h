#pragma once
// The five pages of the control's property sheets. The layer sheet shows
// "Name && Action", "Colors" and "Search Method"; the shape sheet shows
// "General", "Colors" and "Points". Each page edits the layer or shape the
// control's HiddenViewDialogType and HiddenViewDialogData name. Fields carry
// object names (given below each maker) so that tests and accessibility
// tools can find them.

#include "plotra/widgets/property_pages/property_page.h"

#include <memory>

namespace plotra {

// "Name && Action": the layer's name ("name"), its number ("number",
// read-only) and its action bits as four check boxes ("show" 1, "find" 2,
// "move" 4, "size" 8). Writes the name, then the action, when edited.
std::unique_ptr<PropertyPage> MakeLayerActionPage();

// "Colors", for a layer (dialog type 1) or a shape (2): brush mode
// ("transparent", "opaque"), brush style ("brushStyle", codes 0..7 by
// index), pen style ("penStyle", codes 0..4), pen width ("penWidth", a
// number field), the brush, background and pen colours (buttons
// "brushColor", "backgroundColor", "penColor" opening the colour chooser;
// swatches "brushSwatch", "backgroundSwatch", "penSwatch") and a sample
// ("sample"). Writes all seven settings, in the order mode, brush colour,
// background colour, brush style, pen colour, pen style, pen width, when
// edited. `chooseColor` asks for a colour.
std::unique_ptr<PropertyPage> MakeBrushPage(ColorChooser chooseColor);

// "Search Method": a shape type ("shapeType") and whether shapes of that
// type are found by a click inside them ("searchInside"). Makes the
// dialog's layer current while it is shown (the search method belongs to
// the current layer) and the earlier layer current again when closed;
// writes the eleven types' methods on every Apply.
std::unique_ptr<PropertyPage> MakeLayerSearchPage();

// "General": the shape's number ("shapeNumber"), layer ("layerNumber") and
// type ("shapeType"), all read-only, its notes ("notes") and, for a text
// shape, its text ("text"). Writes the notes (and the text) when edited.
std::unique_ptr<PropertyPage> MakeShapeGeneralPage();

// "Points": the shape's points with the control's WorldCoordPrecision
// decimals: a point ("point") and its coordinates ("x", "y") or, for the
// shapes drawn around a centre, the centre and the radii ("radiusX",
// "radiusY") and angles ("startAngle", "endAngle"); the corner diameters of
// a rounded rectangle ("radiusX", "radiusY"). Writes the shown points when
// edited; a field left as it was shown writes back the coordinate as read.
std::unique_ptr<PropertyPage> MakeShapePointPage();

} // namespace plotra
