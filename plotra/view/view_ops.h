#pragma once
// Every operation of the drawing view behind the host interface, by
// family: shape creation, single shapes, layers, selection and groups,
// styles and fonts, the world window and pictures, connection points, and
// the line tools.

#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_flow.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_lines.h"
#include "plotra/view/view_ops_selection.h"
#include "plotra/view/view_ops_shapes.h"
#include "plotra/view/view_ops_styles.h"
#include "plotra/view/view_ops_world.h"
