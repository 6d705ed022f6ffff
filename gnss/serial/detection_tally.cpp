/*
 * Judges each block by plain substring search and keeps the two counts from which `Found` tells
 * whether a rate carries NMEA.
 */
#include "gnss/serial/detection_tally.h"

#include <array>

namespace gnss {

namespace {

bool holds(std::string_view block, std::string_view text) {
  return !text.empty() && block.find(text) != std::string_view::npos;
}

} // namespace

bool NamesKnownSentence(std::string_view block) {
  static constexpr std::array<std::string_view, 7> kTypes = {"RMC", "GSV", "GSA", "GGA",
                                                             "GLL", "ZDA", "VTG"};
  for (auto type : kTypes)
    if (holds(block, type)) return true;
  return false;
}

void TDetectionTally::Take(std::string_view block) {
  if (NamesKnownSentence(block)) ++sentenceHits_;
  // A block holding both prefix and terminator counts once, so one block alone never satisfies
  // `Found`.
  if (holds(block, prefix_) || holds(block, terminator_)) ++framingHits_;
}

} // namespace gnss
