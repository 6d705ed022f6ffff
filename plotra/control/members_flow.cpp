// The drawing-wide sticky-point members: the aperture, whether new shapes
// get sticky points, how male and female points are shown, and the
// connection of two shapes or two sticky points by a new shape.

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"
#include "plotra/view/view_ops.h"

namespace plotra {
namespace {

// The marker style macro builds these names by pasting k before Male or Female, so renaming one
// breaks the expansion. The number tells the view operations which of the two marker styles is
// meant.
constexpr int kMale = 0;
constexpr int kFemale = 1;

} // namespace

using members::AsGiven;

// ---- settings ----

// X(Name, HostType, place, rule, redraw)
#define PLOTRA_FLOW_SETTINGS(X)                                                                    \
  X(FlowAperture, SHORT, drawing.settings.flowAperture, AsGiven, None)                             \
  X(FlowShowMaleStickyPoints, bool, drawing.settings.flowShowMaleStickyPoints, AsGiven, Full)      \
  X(FlowShowFemaleStickyPoints, bool, drawing.settings.flowShowFemaleStickyPoints, AsGiven, Full)  \
  X(FlowMaleStickyMarkerSize, SHORT, drawing.settings.flowMaleStickyMarkerSize, AsGiven, Full)     \
  X(FlowFemaleStickyMarkerSize, SHORT, drawing.settings.flowFemaleStickyMarkerSize, AsGiven, Full)

// Makes the getter and putter for each row above. The aperture row asks for no redraw; the other
// four decide how sticky points are shown and ask for a full one.
PLOTRA_FLOW_SETTINGS(PLOTRA_STORED_MEMBER)

HRESULT CPlotra::GetFlowInitMode(SHORT &value) {
  // Goes through the view's accessor and not a stored place, which is why this setting has no row
  // in the table above. Saving and loading a drawing use the same pair of accessors.
  value = View().FlowInitMode();
  return S_OK;
}

HRESULT CPlotra::PutFlowInitMode(SHORT value) {
  // The number is passed on as given, with no check and no redraw asked for here.
  View().SetFlowInitMode(value);
  return S_OK;
}

// ---- the marker styles ----

// The marker styles only store: the view shows the change at once.
#define PLOTRA_MARKER_STYLE_MEMBER(Sex, Name, HostType)                                            \
  HRESULT CPlotra::GetFlow##Sex##Sticky##Name(HostType &value) {                                   \
    value = members::StyleResult<HostType>(                                                        \
        plotra::GetStickyStyleField(View(), k##Sex, StyleField::Name));                            \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutFlow##Sex##Sticky##Name(HostType value) {                                    \
    plotra::SetStickyStyleField(View(), k##Sex, StyleField::Name, members::StyleArgument(value));  \
    members::FullRedraw(View());                                                                   \
    return S_OK;                                                                                   \
  }
// The field list hands its macro only Name and HostType, so this wrapper supplies the missing
// first argument. An entry Foo becomes GetFlowMaleStickyFoo and PutFlowMaleStickyFoo, working on
// kMale and StyleField::Foo.
#define PLOTRA_MALE_MARKER_STYLE_MEMBER(Name, HostType)                                            \
  PLOTRA_MARKER_STYLE_MEMBER(Male, Name, HostType)
#define PLOTRA_FEMALE_MARKER_STYLE_MEMBER(Name, HostType)                                          \
  PLOTRA_MARKER_STYLE_MEMBER(Female, Name, HostType)

// The one list is expanded once for each wrapper, so male and female markers offer the same
// fields; a new entry needs four declarations in the class.
PLOTRA_MARKER_STYLE_FIELDS(PLOTRA_MALE_MARKER_STYLE_MEMBER)
PLOTRA_MARKER_STYLE_FIELDS(PLOTRA_FEMALE_MARKER_STYLE_MEMBER)

// ---- paths and connections ----

HRESULT CPlotra::DoFlowAreShapesOnSamePath(LONG shapeNumber1, LONG shapeNumber2, bool &result) {
  // The shape numbers are not checked here; the view operation's answer goes to the host as it is.
  result = plotra::FlowAreShapesOnSamePath(View(), shapeNumber1, shapeNumber2);
  return S_OK;
}

HRESULT CPlotra::DoFlowConnectShapes(LONG shapeNumber1, SHORT criteria1, LONG shapeNumber2,
                                     SHORT criteria2, SHORT connectShapeType, SHORT layerNumber,
                                     LONG &result) {
  // Each shape number is followed by its own criteria. The types repeat, so a swapped pair would
  // still compile.
  result = plotra::FlowConnectShapes(View(), shapeNumber1, criteria1, shapeNumber2, criteria2,
                                     connectShapeType, layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoFlowConnectStickyPoints(LONG shapeNumber1, SHORT stickyPoint1, LONG shapeNumber2,
                                           SHORT stickyPoint2, SHORT connectShapeType,
                                           SHORT layerNumber, LONG &result) {
  // Takes the same argument types as the call in DoFlowConnectShapes, but the SHORT after each
  // shape number is a sticky point and not a criteria: point 1 of shape 4 and point 3 of shape 9
  // go in as 4, 1, 9, 3. The compiler would not notice if the two operations were exchanged.
  result = plotra::FlowConnectStickyPoints(View(), shapeNumber1, stickyPoint1, shapeNumber2,
                                           stickyPoint2, connectShapeType, layerNumber);
  return S_OK;
}

} // namespace plotra
