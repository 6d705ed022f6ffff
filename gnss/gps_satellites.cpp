/*
 * Refuses out-of-range satellite values, maps talkers to satellite systems and keeps a list keyed
 * by pseudo-random code and talker. Add and Insert look the pair up with IndexOf before handing
 * the item to the base list. The pair is compared at that moment only, so a code or talker changed
 * on a listed item is not compared again.
 */
#include "gnss/gps_satellites.h"

namespace gnss {

void TSatellite::SetAzimuth(std::int32_t value) {
  // A refused value throws before the assignment, so the old azimuth stays.
  if (value < 0 || value > 359)
    throw EVoskGPSReceiverException("Azimuth must be between 0 and 360.");
  FAzimuth = value;
}

void TSatellite::SetElevation(std::int32_t value) {
  if (value < 0 || value > 90)
    throw EVoskGPSReceiverException("Elevation must be between 0 and 90.");
  FElevation = value;
}

void TSatellite::SetSignalToNoiseRatio(std::int32_t value) {
  if (value < 0 || value > 99)
    throw EVoskGPSReceiverException("SignalToNoiseRatio must be between 0 and 99.");
  FSignalToNoiseRatio = value;
}

// Case matters: "GP" gives GpsSatellite, "gp" gives UnknownSatellite. AllSatellites is never
// returned.
TSatelliteType SatelliteTypeOfTalker(std::string_view talker) {
  if (talker == "GP") return GpsSatellite;
  if (talker == "GL") return GlonassSatellite;
  if (talker == "BD" || talker == "GB") return BeidouSatellite;
  if (talker == "GA") return GalileoSatellite;
  if (talker == "QZ" || talker == "GQ") return QzssSatellite;
  if (talker == "IR" || talker == "GI") return IrnssSatellite;
  return UnknownSatellite;
}

TSatelliteType TSatellite::GetSatelliteTypeName() const {
  return SatelliteTypeOfTalker(FSatelliteType);
}

bool TSatellites::Add(TSatellite *Item) {
  // The null test comes first because the lookup reads the item.
  if (Item == nullptr || IndexOf(Item->FPseudoRandomCode, Item->FSatelliteType) >= 0) return false;
  Append(Item);
  return true;
}

bool TSatellites::Insert(int Idx, TSatellite *Item) {
  // Idx must name an existing position: with three items 0 to 2 pass and 3 is refused, and an
  // empty list refuses every index.
  if (Item == nullptr || Idx < 0 || Idx >= Count() ||
      IndexOf(Item->FPseudoRandomCode, Item->FSatelliteType) >= 0)
    return false;
  InsertAt(Idx, Item);
  return true;
}

int TSatellites::IndexOf(std::int32_t SatelliteId, const std::string &SatelliteType) const {
  for (int i = 0; i < Count(); ++i) {
    const TSatellite *s = items_[std::size_t(i)].get();
    if (s && s->FPseudoRandomCode == SatelliteId && s->FSatelliteType == SatelliteType) return i;
  }
  return -1;
}

// The list keeps ownership of the satellite it returns; null means no match.
TSatellite *TSatellites::GetById(std::int32_t SatelliteId, const std::string &SatelliteType) const {
  for (int i = Count() - 1; i >= 0; --i) {
    TSatellite *s = items_[std::size_t(i)].get();
    if (s && s->FPseudoRandomCode == SatelliteId && s->FSatelliteType == SatelliteType) return s;
  }
  return nullptr;
}

void TSatellites::DeleteById(std::int32_t SatelliteId, const std::string &SatelliteType) {
  for (int i = Count() - 1; i >= 0; --i) {
    const TSatellite *s = items_[std::size_t(i)].get();
    if (s && s->FPseudoRandomCode == SatelliteId && s->FSatelliteType == SatelliteType) {
      Delete(i);
      return;
    }
  }
}

void TSatellites::ClearByType(const std::string &SatelliteType) {
  // Walking from the end keeps the indexes still to be visited valid after a Delete.
  for (int i = Count() - 1; i >= 0; --i) {
    const TSatellite *s = items_[std::size_t(i)].get();
    if (s && s->FSatelliteType == SatelliteType) Delete(i);
  }
}

} // namespace gnss
