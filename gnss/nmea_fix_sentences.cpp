// Position, time, fix, satellite, heading and beacon status sentences.
#include "gnss/nmea_sentence_decoding.h"
#include "gnss/nmea_text.h"

#include <memory>
#include <stdexcept>

namespace gnss::detail {

namespace {

// GGA quality indicator or GNS mode letters, one letter per constellation
// (as many as the receiver tracks): no fix only when every letter is "N".
std::int32_t readFixIndicator(std::string_view field) {
  // A numeric field (GGA) is taken as it is: "4" gives 4. Text that yields no integer stays at -1
  // and is judged by its letters: "NN" gives 0, "AN" gives 1. An empty field also ends as 0,
  // because nothing in it differs from "N".
  std::int32_t fix = -1;
  if (!field.empty()) fix = ReadInteger(field).value_or(-1);
  if (fix == -1) {
    bool noFix = field.find_first_not_of('N') == std::string_view::npos;
    fix = noFix ? 0 : 1;
  }
  return fix;
}

// GGA and GNS carry the same fields in the same order up to the altitude, so one reader serves
// both and `gns` only decides about the unit field behind it.
bool decodeGgaOrGns(SentenceDecoding &d, bool gns) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  ReadTime(f.Field(), p);
  // The value goes into a variable before the hemisphere is read: C++ does not fix the order in
  // which arguments are evaluated, so two `Field()` calls in one argument list could swap the two
  // fields. The longitude below and the other position sentences do the same.
  std::string_view latitude = f.Field();
  ReadLatitude(d, latitude, f.Field());
  std::string_view longitude = f.Field();
  ReadLongitude(d, longitude, f.Field());
  p.FFix = readFixIndicator(f.Field());
  ReadIntegerInto(f.Field("0"), p.FSatellite_Count);
  ReadDecimalInto(f.Field("-1"), p.FHDOP);
  d.altitudeChanged = ReadWatched(f.Field("0"), p.FAltitude);
  // GGA has a unit letter between altitude and geoid height, GNS has none. Skipping it in both
  // would read the wrong field as the height.
  if (!gns) f.Skip(); // altitude unit
  ReadDecimalInto(f.Field("0"), p.FGeo_Height);
  return true;
}

// Anything but "E" counts as west, so callers test for an empty field first and then leave the
// earlier direction as it is.
TCardinalPoint eastOrWest(std::string_view field) {
  return EqualsUpperCased(field, "E") ? cpEast : cpWest;
}

} // namespace

bool DecodeZDA(SentenceDecoding &d) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  ReadTime(f.Field(), p);
  // The date fields have no guard of their own: one that is no integer ends
  // the sentence without any event.
  auto integer = [](std::string_view text) {
    auto value = ReadInteger(text);
    if (!value)
      throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    // The conversion keeps the low 16 bits and checks no range: 2024 stays 2024, 65537 becomes 1.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value));
  };
  // The values are stored one by one. When the month is no integer, the exception leaves the time
  // and the day already updated; `ExtractPosition` catches it and fires nothing.
  p.FDay = integer(f.Field("1"));
  p.FMonth = integer(f.Field("1"));
  p.FYear = integer(f.Field("1900"));
  return true;
}

bool DecodeGGA(SentenceDecoding &d) {
  return decodeGgaOrGns(d, false);
}
bool DecodeGNS(SentenceDecoding &d) {
  return decodeGgaOrGns(d, true);
}

bool DecodeGLL(SentenceDecoding &d) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  std::string_view latitude = f.Field();
  ReadLatitude(d, latitude, f.Field());
  std::string_view longitude = f.Field();
  // A short GLL may end with this hemisphere, directly in front of the checksum, so the star has
  // to end the field as well as a comma.
  ReadLongitude(d, longitude, f.FieldToCommaOrStar());
  ReadTime(f.Field(), p);
  ReadStatus(f.FieldToCommaOrStar(), p);
  return true;
}

bool DecodeVTG(SentenceDecoding &d) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  // VTG gives course before speed, the reverse of RMC. Each skipped field is the unit letter
  // behind a value.
  d.courseChanged = ReadWatched(f.Field("0"), p.FCourse);
  f.Skip();
  ReadDecimalInto(f.Field("0"), p.FMagnetic_Course);
  f.Skip();
  // Only the knots decide whether the speed changed, although the speed event hands out km/h.
  // Events fire after the whole sentence is decoded, so the km/h field below is stored by then.
  d.speedChanged = ReadWatched(f.Field("0"), p.FSpeed_Knots);
  f.Skip();
  ReadDecimalInto(f.FieldToCommaOrStar("0"), p.FSpeed_KMH);
  return true;
}

bool DecodeRMC(SentenceDecoding &d) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  ReadTime(f.Field(), p);
  ReadStatus(f.Field(), p);
  std::string_view latitude = f.Field();
  ReadLatitude(d, latitude, f.Field());
  std::string_view longitude = f.Field();
  ReadLongitude(d, longitude, f.Field());
  d.speedChanged = ReadWatched(f.Field("0"), p.FSpeed_Knots);
  // RMC has no km/h field, so the value is derived here; without it the speed event would report
  // the km/h of an earlier sentence.
  if (d.speedChanged) p.FSpeed_KMH = TGPSConversions::KnotsToKmh(p.FSpeed_Knots);
  d.courseChanged = ReadWatched(f.Field("0"), p.FCourse);
  // Without a readable date the earlier one stays; year, month and day are replaced together or
  // not at all.
  if (auto date = ExtractUTCDate(f.Field())) {
    p.FYear = static_cast<std::uint16_t>(date->Year);
    p.FMonth = static_cast<std::uint16_t>(date->Month);
    p.FDay = static_cast<std::uint16_t>(date->Day);
  }
  ReadDecimalInto(f.Field("0"), p.FMagnetic_Variation);
  std::string_view direction = f.FieldToCommaOrStar();
  if (!direction.empty()) p.FMagnetic_Variation_Direction = eastOrWest(direction);
  return true;
}

bool DecodeGSA(SentenceDecoding &d) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  // Only an exact "M" gives 2; an empty field or any other text gives 1.
  p.FMode1 = f.Field() == "M" ? 2 : 1;
  ReadIntegerInto(f.Field("0"), p.FMode2);
  // The twelve satellite slots are present even when empty, so a fixed skip lands on PDOP however
  // many satellites are used.
  f.Skip(12); // satellites used
  ReadDecimalInto(f.Field("-1"), p.FPDOP);
  // GGA and GNS store into the same HDOP, so the sentence decoded last decides its value.
  ReadDecimalInto(f.Field("-1"), p.FHDOP);
  ReadDecimalInto(f.FieldToCommaOrStar("-1"), p.FVDOP);
  return true;
}

bool DecodeGSV(SentenceDecoding &d) {
  TSatellites &satellites = d.position.FSatellites;
  FieldCursor &f = d.fields;
  std::string talker(d.Talker());
  std::string_view messageCount = f.Field("0");
  std::string_view messageNumber = f.Field("0");
  f.Skip(); // satellites in view
  std::optional<std::int32_t> number = ReadInteger(messageNumber);
  // A missing, unreadable or zero message number drops the satellites of all talkers together with
  // the cycle records, and the sentence ends without events.
  if (!number || *number == 0) {
    satellites.Clear();
    d.gsvCycles.Clear();
    return false;
  }
  // A new cycle replaces the talker's satellites, also when its first
  // message was lost; within one cycle a satellite listed twice keeps its
  // first values.
  if (d.gsvCycles.Begins(talker, *number, messageCount)) satellites.ClearByType(talker);
  TVoskCustomGPSReceiver &receiver = d.receiver;
  try {
    // One satellite is four fields with three commas between them, the last ended by a comma or
    // the star. With fewer than three commas left there is no whole satellite, so a single extra
    // field at the end is not taken for one.
    while (f.RemainingCommas() >= 3) {
      auto satellite = std::make_unique<TSatellite>();
      satellite->FSatelliteType = talker;
      // A number that cannot be read becomes 0 and the satellite is still listed, for instance one
      // without a signal-to-noise value.
      satellite->FPseudoRandomCode = ReadInteger(f.Field("0")).value_or(0);
      satellite->FElevation = ReadInteger(f.Field("0")).value_or(0);
      satellite->FAzimuth = ReadInteger(f.Field("0")).value_or(0);
      satellite->FSignalToNoiseRatio = ReadInteger(f.FieldToCommaOrStar("0")).value_or(0);
      // The reference is taken before `release()` empties the pointer, so the handler gets the
      // object whether the list or this loop owns it.
      const TSatellite &reported = *satellite;
      // A satellite the list already holds is still reported, then freed.
      if (satellites.Add(satellite.get())) satellite.release();
      receiver.Fire(receiver.OnSatelliteReceive, receiver, reported);
    }
  } catch (const TReceiverGone &) {
    // This one has to pass the catch-all below: the code after the loop uses the receiver and its
    // satellite list again.
    throw;
  } catch (...) {
    // A failing satellite (or its handler) ends the satellites of this
    // sentence; the sentence's other events still fire.
  }
  // The two fields are compared as text: "3" of "3" is the last message of the cycle, while "03"
  // of "3" would not match.
  if (!messageNumber.empty() && messageNumber == messageCount && satellites.Count() > 0)
    receiver.Fire(receiver.OnSatellitesReceive, receiver);
  return true;
}

bool DecodeHDT(SentenceDecoding &d) {
  d.headingChanged = ReadWatched(d.fields.Field("0"), d.position.FHeading);
  return true;
}

bool DecodeHDM(SentenceDecoding &d) {
  // Unlike the HDT heading this value is not watched, so a change of it raises no heading event.
  ReadDecimalInto(d.fields.Field("0"), d.position.FMagnetic_Heading);
  return true;
}

bool DecodeHDG(SentenceDecoding &d) {
  TGPSPosition &p = d.position;
  FieldCursor &f = d.fields;
  ReadDecimalInto(f.Field("0"), p.FMagnetic_Heading);
  ReadDecimalInto(f.Field("0"), p.FMagnetic_Deviation);
  std::string_view deviationDirection = f.Field();
  // An empty direction field keeps the direction of an earlier sentence, although the deviation
  // itself is read anew.
  if (!deviationDirection.empty()) p.FMagnetic_Deviation_Direction = eastOrWest(deviationDirection);
  ReadDecimalInto(f.Field("0"), p.FMagnetic_Variation);
  std::string_view variationDirection = f.FieldToStar();
  if (!variationDirection.empty()) p.FMagnetic_Variation_Direction = eastOrWest(variationDirection);
  return true;
}

bool DecodeMSS(SentenceDecoding &d) {
  // These values go to the receiver status, not the position, and set no change flag:
  // `OnNewCommand` is the only event that follows.
  TReceiverStatus &status = d.receiver.GetReceiverStatus();
  FieldCursor &f = d.fields;
  ReadDecimalInto(f.Field("0"), status.FSignalStrength);
  ReadDecimalInto(f.Field("0"), status.FSNR);
  ReadDecimalInto(f.Field("0"), status.FFrequency);
  ReadDecimalInto(f.Field("0"), status.FDataRate);
  return true;
}

} // namespace gnss::detail
