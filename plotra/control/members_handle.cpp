// The colours and fill modes of selection handles: settings of the drawing,
// stored as given; every change repaints the whole view.

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

namespace plotra {

using members::AsGiven;

// X(Name, HostType, place, rule, redraw)
#define PLOTRA_HANDLE_SETTINGS(X)                                                                  \
  X(HandlePrimaryBorderColor, OLE_COLOR, drawing.settings.handlePrimaryBorderColor, AsGiven, Full) \
  X(HandlePrimaryFillColor, OLE_COLOR, drawing.settings.handlePrimaryFillColor, AsGiven, Full)     \
  X(HandlePrimaryFillMode, SHORT, drawing.settings.handlePrimaryFillMode, AsGiven, Full)           \
  X(HandleSecondaryBorderColor, OLE_COLOR, drawing.settings.handleSecondaryBorderColor, AsGiven,   \
    Full)                                                                                          \
  X(HandleSecondaryFillColor, OLE_COLOR, drawing.settings.handleSecondaryFillColor, AsGiven, Full) \
  X(HandleSecondaryFillMode, SHORT, drawing.settings.handleSecondaryFillMode, AsGiven, Full)

PLOTRA_HANDLE_SETTINGS(PLOTRA_STORED_MEMBER)

} // namespace plotra
