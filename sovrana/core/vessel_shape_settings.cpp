/*
 * Carries the vessel shape's five fields between the settings file, the edit texts and the numbers
 * used for drawing. Loading never fails, since an unusable length quietly becomes its fallback,
 * whereas checking stops at the first bad field and returns its error. Saving writes the texts as
 * they stand without checking them, so a caller has to run the check first.
 */
#include "sovrana/core/vessel_shape_settings.h"

#include "platform/text/number_format.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace sovrana {

namespace {

// The key's number, or the fallback when the key is missing or holds no
// number.
std::string RealText(const platform::profile::ProfileReading &reading, const char *key,
                     double fallback) {
  const std::optional<double> value =
      reading.hasKey(kVesselShapeSection, key)
          ? ParseDecimal(reading.readString(kVesselShapeSection, key))
          : std::nullopt;
  // Tests whether a number was found, not its value, so a stored 0 stays 0 instead of turning into
  // the fallback.
  return platform::text::formatGeneral(value ? *value : fallback);
}

} // namespace

// The five keys are read in one walk over the file.
VesselShapeTexts LoadVesselShapeTexts(const platform::profile::ProfileFile &settings) {
  // The reading is built from this list, so a key read further down belongs here too.
  const platform::profile::ProfileKey keys[] = {{kVesselShapeSection, kCirclesKey},
                                                {kVesselShapeSection, kCircleIntervalKey},
                                                {kVesselShapeSection, kFirstRadiusKey},
                                                {kVesselShapeSection, kArrowLengthKey},
                                                {kVesselShapeSection, kArrowSideKey}};
  const platform::profile::ProfileReading reading(settings, keys);
  VesselShapeTexts t;
  t.edAmount = std::to_string(reading.readInteger(kVesselShapeSection, kCirclesKey, 2));
  t.edInterval = RealText(reading, kCircleIntervalKey, 10);
  t.edRadious = RealText(reading, kFirstRadiusKey, 10);
  t.edBArrow = RealText(reading, kArrowLengthKey, 100);
  t.edLArrow = RealText(reading, kArrowSideKey, 0);
  return t;
}

VesselShapeTexts DefaultVesselShapeTexts() {
  VesselShapeTexts t;
  t.edRadious = "10";
  t.edInterval = "10";
  t.edBArrow = "100";
  t.edAmount = "2";
  t.edLArrow = "10";
  return t;
}

FieldResult<VesselShapeValues> CheckVesselShapeTexts(const VesselShapeTexts &texts) {
  VesselShapeValues v;
  auto count = IntegerField(texts.edAmount, "edAmount", "Total number of circles");
  if (auto *error = std::get_if<FieldError>(&count)) return *error;
  v.circles = std::get<std::int64_t>(count);
  // The order here sets which error is reported first, and it must match targets below, because
  // the two arrays are paired only by index.
  const std::pair<const std::string *, std::pair<const char *, const char *>> lengths[] = {
      {&texts.edInterval, {"edInterval", "Offset to next circle"}},
      {&texts.edRadious, {"edRadious", "Radious of first circle"}},
      {&texts.edBArrow, {"edBArrow", "Arrow's longitudal length"}},
      {&texts.edLArrow, {"edLArrow", "Arrow's sideward length"}},
  };
  // For i = 2 the text of edBArrow ends up in arrowLength; swapping entries in one array alone
  // would silently store a length in the wrong member.
  double *targets[] = {&v.circleInterval, &v.firstRadius, &v.arrowLength, &v.arrowHalfWidth};
  for (std::size_t i = 0; i < std::size(lengths); ++i) {
    auto value = NumberField(*lengths[i].first, lengths[i].second.first, lengths[i].second.second);
    // Returning here drops the partly filled v, so the caller gets either all five values or one
    // error.
    if (auto *error = std::get_if<FieldError>(&value)) return *error;
    *targets[i] = std::get<double>(value);
  }
  return v;
}

bool SaveVesselShapeTexts(platform::profile::ProfileFile &settings, const VesselShapeTexts &texts) {
  // Each key is paired with the same field as in LoadVesselShapeTexts, so a saved text returns to
  // the field it came from.
  const std::pair<const char *, const std::string *> keys[] = {
      {kCirclesKey, &texts.edAmount},      {kCircleIntervalKey, &texts.edInterval},
      {kFirstRadiusKey, &texts.edRadious}, {kArrowLengthKey, &texts.edBArrow},
      {kArrowSideKey, &texts.edLArrow},
  };
  // Stops at the first failed write, leaving the later keys unwritten by this call.
  for (const auto &[key, text] : keys)
    if (!settings.writeString(kVesselShapeSection, key, *text)) return false;
  return true;
}

} // namespace sovrana
