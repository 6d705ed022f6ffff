// Field rules shared by the sentence decoders.
#include "gnss/nmea_sentence_decoding.h"
#include "gnss/nmea_text.h"

namespace gnss::detail {

// An empty field reads as 0 and overwrites the target; only a text that gives no number, such as a
// lone sign, keeps the old value.
void ReadDecimalInto(std::string_view field, long double &target) {
  if (auto value = ReadDecimalField(field)) target = *value;
}

void ReadIntegerInto(std::string_view field, std::int32_t &target) {
  if (auto value = ReadInteger(field)) target = *value;
}

// For example, 65537 is stored as 1 and -1 as 65535.
void ReadIntegerInto(std::string_view field, std::uint16_t &target) {
  // The 16-bit fields take the low 16 bits of what was read, as a plain
  // assignment would.
  if (auto value = ReadInteger(field))
    target = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value));
}

// True only when the stored value really changed. An empty field reads as 0, so it counts as a
// change when the target was not 0.
bool ReadWatched(std::string_view field, long double &target) {
  auto value = ReadDecimalField(field);
  if (!value || *value == target) return false;
  target = *value;
  return true;
}

// Sets all four parts or none. An empty field sets midnight, while an unreadable one keeps the
// previous time.
void ReadTime(std::string_view field, TGPSPosition &position) {
  if (auto time = ExtractUTCTime(field)) {
    position.FHour = static_cast<std::uint16_t>(time->Hour);
    position.FMinute = static_cast<std::uint16_t>(time->Minute);
    position.FSecond = static_cast<std::uint16_t>(time->Second);
    position.FMillisecond = static_cast<std::uint16_t>(time->Millisecond);
  }
}

namespace {

bool isNonZero(std::int32_t degree, std::int32_t minute, long double second) {
  return degree > 0 || minute > 0 || second > 0;
}

// Value and hemisphere are applied independently: an unreadable value keeps the old numbers, yet
// the hemisphere is still read. The changed flag is only ever set here, never cleared, so a caller
// can gather changes over several calls.
void readCoordinate(std::string_view value, std::string_view hemisphere, std::int32_t &degree,
                    std::int32_t &minute, long double &second, TCardinalPoint &direction,
                    char positiveLetter, TCardinalPoint positive, TCardinalPoint negative,
                    bool &changed) {
  if (auto coordinate = ExtractCoord(value)) {
    if (coordinate->Degree != degree || coordinate->Minute != minute ||
        coordinate->Second != second) {
      degree = coordinate->Degree;
      minute = coordinate->Minute;
      second = coordinate->Second;
      changed = true;
    }
  }
  // An empty hemisphere keeps the old direction; any text other than the positive letter selects
  // the negative one.
  if (hemisphere.empty()) return;
  TCardinalPoint read =
      (hemisphere.size() == 1 && UpperChar(hemisphere[0]) == positiveLetter) ? positive : negative;
  // The numbers were updated above, so the zero test below sees the new position.
  if (read != direction) {
    direction = read;
    // A hemisphere switch at exactly zero moves nothing.
    if (isNonZero(degree, minute, second)) changed = true;
  }
}

} // namespace

void ReadLatitude(SentenceDecoding &d, std::string_view value, std::string_view hemisphere) {
  TGPSPosition &p = d.position;
  readCoordinate(value, hemisphere, p.FLatitude_Degree, p.FLatitude_Minute, p.FLatitude_Second,
                 p.FLatitude_Direction, 'N', cpNorth, cpSouth, d.latitudeChanged);
}

void ReadLongitude(SentenceDecoding &d, std::string_view value, std::string_view hemisphere) {
  TGPSPosition &p = d.position;
  readCoordinate(value, hemisphere, p.FLongitude_Degree, p.FLongitude_Minute, p.FLongitude_Second,
                 p.FLongitude_Direction, 'E', cpEast, cpWest, d.longitudeChanged);
}

// "A" raises a missing fix to 1 but keeps a better one, so 2 stays 2. Any other status, the empty
// one included, resets the fix to 0.
void ReadStatus(std::string_view field, TGPSPosition &position) {
  if (EqualsUpperCased(field, "A")) {
    if (position.FFix <= 0) position.FFix = 1;
  } else {
    position.FFix = 0;
  }
}

// Anything but L or R, an empty field included, means straight ahead.
TDirection ReadDirectionToSteer(std::string_view field) {
  if (EqualsUpperCased(field, "L")) return dirLeft;
  if (EqualsUpperCased(field, "R")) return dirRight;
  return dirForward;
}

} // namespace gnss::detail
