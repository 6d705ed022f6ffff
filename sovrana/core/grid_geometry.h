// The arithmetic of the map's automatic grid and the grid convergence.
#pragma once

#include "sovrana/core/plane.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sovrana {

struct GridFactorInput {
  double a = 0, f = 0;                // the local ellipsoid
  double latitude = 0, longitude = 0; // decimal degrees (WGS-84 at the vessel)
  double centralMeridian = 0;
  // Passed along with the projection; they do not enter the convergence.
  double referenceLatitude = 0, scaleFactor = 0, falseEasting = 0, falseNorthing = 0;
};

// `GridFactor` with the selector "GrdConv": the grid convergence by
// Redfearn's series, in decimal degrees, negative east of the central
// meridian in the northern hemisphere (the heading relative to grid north is
// the true heading plus this value). Accurate to far below an arc-second
// within a few degrees of the central meridian. Any other selector: nothing.
std::optional<double> GridFactor(std::string_view selector, const GridFactorInput &input);

// `RoundToGridStep`: a multiple of the step near the value, in the integer
// arithmetic of the map (micro-units, 64 bits). For positive values the
// nearest multiple, halves up; for negative values the integer part keeps
// its sign and the fraction is rounded as if positive ((-12.345, 0.1) gives
// -11.7). Values are world coordinates below 2^31 in magnitude; a value
// outside that range, or a step below one micro-unit, is returned unchanged.
double RoundToGridStep(double value, double step);

// `GridStepTable`: the grid step for a view width w (lower bound <= w <
// upper bound); 0 (no grid) below 0.5 and from 1 000 000 on.
double GridStepFor(double viewWidth);

// The first grid line at or beyond a view edge: the edge rounded to the
// step, moved one step on when the edge lies beyond the rounded value.
double FirstGridLine(double edge, double step);

struct ViewExtents {
  double left = 0, right = 0, bottom = 0, top = 0;
};

// The grid crosses can be at most this many; a view that would hold more
// (a view far taller than wide, read from an edited settings file) gets no
// grid rather than a frozen map.
inline constexpr std::size_t kMaxGridCrosses = 40000;

struct GridDrawing {
  double step = 0;              // 0: no grid for this view width
  std::vector<PlaneLine> lines; // two per cross: the horizontal, then the vertical stroke
  bool tooMany = false;         // the view would hold more than kMaxGridCrosses crosses
};

// The automatic grid of a view: a small cross (arms of step/40) at every
// multiple of the step inside the view, row by row from the bottom.
GridDrawing AutomaticGrid(const ViewExtents &view);

// The grid size edit: the step with one decimal ("100.0", "0.0").
std::string GridSizeText(double step);

} // namespace sovrana
