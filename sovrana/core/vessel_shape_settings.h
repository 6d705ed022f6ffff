// The vessel shape's five fields in section "VESSEL_SHAPE": read once per
// run (a stored text that is no number gives the key's default), shown as
// the shortest decimal text of the number, the "Default" values, and the
// check of the fields before they are stored.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/core/map_parameters.h"

#include "platform/profile/profile_file.h"

namespace sovrana {

inline constexpr const char *kVesselShapeSection = "VESSEL_SHAPE";

// The keys as the file spells them.
inline constexpr const char *kCirclesKey = "Number of circles";
inline constexpr const char *kCircleIntervalKey = "Cirecle offset interval";
inline constexpr const char *kFirstRadiusKey = "Radious of first circle";
inline constexpr const char *kArrowLengthKey = "Arrow length to bow";
inline constexpr const char *kArrowSideKey = "Left right offset of arrow";

// The fields from the settings: the count read as an integer (decimal or
// "0x" hexadecimal, default 2), the lengths as decimal numbers with the
// point (defaults: interval 10, radius 10, bow 100, side 0).
VesselShapeTexts LoadVesselShapeTexts(const platform::profile::ProfileFile &settings);

// The "Default" button's texts: 2 circles, 10, 10, 100 and 10.
VesselShapeTexts DefaultVesselShapeTexts();

// The fields checked in the window's order (count, interval, radius, bow,
// side): the count a whole number, the lengths decimal numbers.
FieldResult<VesselShapeValues> CheckVesselShapeTexts(const VesselShapeTexts &texts);

// Writes the five texts in the order count, interval, radius, bow, side;
// false when a write failed (the ones before it are stored).
bool SaveVesselShapeTexts(platform::profile::ProfileFile &settings, const VesselShapeTexts &texts);

} // namespace sovrana
