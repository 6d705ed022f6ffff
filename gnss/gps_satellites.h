// Satellites in view and their list.
#pragma once

#include "gnss/gps_types.h"
#include "gnss/owning_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gnss {

class TSatellite {
public:
  std::int32_t FPseudoRandomCode = 0;
  std::int32_t FAzimuth = 0;
  std::int32_t FElevation = 0;
  std::int32_t FSignalToNoiseRatio = 0;
  // Two-letter talker of the sentence that reported the satellite.
  std::string FSatelliteType = "GP";

  std::int32_t PseudoRandomCode() const { return FPseudoRandomCode; }
  void SetPseudoRandomCode(std::int32_t value) { FPseudoRandomCode = value; }
  std::int32_t Azimuth() const { return FAzimuth; }
  void SetAzimuth(std::int32_t value);
  std::int32_t Elevation() const { return FElevation; }
  void SetElevation(std::int32_t value);
  std::int32_t SignalToNoiseRatio() const { return FSignalToNoiseRatio; }
  void SetSignalToNoiseRatio(std::int32_t value);
  const std::string &SatelliteType() const { return FSatelliteType; }
  void SetSatelliteType(const std::string &value) { FSatelliteType = value; }

  TSatelliteType GetSatelliteTypeName() const;
  TSatelliteType SatelliteTypeName() const { return GetSatelliteTypeName(); }
};

// The system of a talker, compared exactly.
TSatelliteType SatelliteTypeOfTalker(std::string_view talker);

// At most one satellite per pseudo-random code and talker.
class TSatellites : public TOwningList<TSatellite> {
public:
  // Takes the satellite when it is set and not listed yet; otherwise the
  // list is unchanged, the item stays the caller's and the answer is false.
  bool Add(TSatellite *Item);
  bool Insert(int Idx, TSatellite *Item);
  int IndexOf(std::int32_t SatelliteId, const std::string &SatelliteType) const;
  TSatellite *GetById(std::int32_t SatelliteId, const std::string &SatelliteType) const;
  void DeleteById(std::int32_t SatelliteId, const std::string &SatelliteType);
  void ClearByType(const std::string &SatelliteType);
};

} // namespace gnss
