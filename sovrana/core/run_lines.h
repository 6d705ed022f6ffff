// Run lines: cross lines square to a base line, or lines parallel to it,
// from the run-line window's fields.
//
// Every field is checked before anything on the map is touched: a field
// that is not a number, a spacing between lines (`eSpace`, `eDistance`) or a
// count of 0 or below, a parallel set on a base line of no length, and a set
// of more lines than a map can take are refused with an error naming the
// field, and the run-line layer keeps what it held.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/core/plane.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sovrana {

// The most lines one generation may draw.
inline constexpr std::size_t kMaxRunLines = 20000;

// `DrawPerpendicularRunlines`' lines: cross lines at S, 2S, ... count x S
// from the start (count = L / S truncated, the distance grown by repeated
// addition), each from T to the right of the base line to T to its left,
// then the base line. No checks: the caller passes checked values.
std::vector<PlaneLine> PerpendicularRunlines(PlanePoint start, PlanePoint end, double spacing,
                                             double halfLength);

// `DrawParallelRunlines`' lines: for each pass i = 0, 1, ... while i < count
// (a real number: 2.5 gives 3 passes), the base line moved o = (i + 1) W to
// the right, then o to the left; then the base line.
std::vector<PlaneLine> ParallelRunlines(PlanePoint start, PlanePoint end, double count,
                                        double distance);

// The perpendicular group's texts.
struct PerpendicularFields {
  std::string eE1, eN1, eE2, eN2, eSpace, eDist;
};
// The parallel group's texts.
struct ParallelFields {
  std::string eE11, eN11, eE22, eN22, eCount, eDistance;
};

// The fields checked, read in the order `eDist`, `eSpace`, `eN2`, `eE2`,
// `eN1`, `eE1`, and the lines; or the first error.
FieldResult<std::vector<PlaneLine>> GeneratePerpendicular(const PerpendicularFields &fields);

// Read in the order `eDistance`, `eCount`, `eN22`, `eE22`, `eN11`, `eE11`.
FieldResult<std::vector<PlaneLine>> GenerateParallel(const ParallelFields &fields);

// The settings of section "RUNLINE": each key is the field's name.
inline constexpr const char *kRunlineSection = "RUNLINE";

} // namespace sovrana
