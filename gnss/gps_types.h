// Enumerations, filter sets and the exception of the GNSS receiver component.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace gnss {

enum TCardinalPoint : std::int32_t { cpNorth = 0, cpSouth = 1, cpEast = 2, cpWest = 3 };

// Direction to steer towards the course line.
enum TDirection : std::int32_t { dirForward = 0, dirLeft = 1, dirRight = 2 };

enum TSatelliteType : std::int32_t {
  AllSatellites = 0,
  GpsSatellite = 1,
  GlonassSatellite = 2,
  BeidouSatellite = 3,
  GalileoSatellite = 4,
  QzssSatellite = 5,
  IrnssSatellite = 6,
  UnknownSatellite = 7
};

// Sentence types known to the filter; the last three letters of each name are
// the sentence type, whatever talker sends it. AllNMEA admits every type.
enum TNMEACommand : std::int32_t {
  GPAAM = 0,
  GPBWC,
  GPGGA,
  GPGLL,
  GPMSS,
  GPRMB,
  GPRMC,
  GPGSA,
  GPGSV,
  GPVTG,
  GPZDA,
  GPWPL,
  GPRTE,
  GPXTE,
  GPHDT,
  GPHDM,
  GPHDG,
  GPGNS,
  AllNMEA
};

// A small bit set over an enumeration: bit n stands for the member of value n.
template <typename Enum, typename Bits> class TEnumSet {
public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<Enum> members) {
    for (Enum member : members)
      Include(member);
  }
  static constexpr TEnumSet FromBits(Bits bits) {
    TEnumSet set;
    set.bits_ = bits;
    return set;
  }
  constexpr bool Contains(Enum member) const { return (bits_ >> unsigned(member)) & 1u; }
  constexpr void Include(Enum member) { bits_ = Bits(bits_ | (Bits(1) << unsigned(member))); }
  constexpr void Exclude(Enum member) { bits_ = Bits(bits_ & ~(Bits(1) << unsigned(member))); }
  constexpr Bits ToBits() const { return bits_; }
  constexpr bool operator==(const TEnumSet &) const = default;

private:
  Bits bits_ = 0;
};

// Talker filter: one byte, bit n for TSatelliteType n.
using TSatelliteTypes = TEnumSet<TSatelliteType, std::uint8_t>;
// Sentence-type filter: bit n for TNMEACommand n.
using TNMEACommands = TEnumSet<TNMEACommand, std::uint32_t>;

// Every member of the sentence-type filter, AllNMEA included.
inline constexpr TNMEACommands AllNMEACommands = TNMEACommands::FromBits((1u << 19) - 1);

// Every message of the component (setter ranges, the NMEA log, the serial
// port) is raised as this exception.
class EVoskGPSReceiverException : public std::runtime_error {
public:
  explicit EVoskGPSReceiverException(const std::string &message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

} // namespace gnss
