// The decoding of one accepted sentence: what every sentence decoder shares.
// Internal to the receiver component.
#pragma once

#include "gnss/gps_receiver.h"
#include "gnss/nmea_fields.h"

#include <string_view>

namespace gnss::detail {

struct SentenceDecoding {
  SentenceDecoding(TVoskCustomGPSReceiver &receiver, std::string_view sentence,
                   std::string_view type)
      : receiver(receiver), position(receiver.GetPosition()), gsvCycles(receiver.FGsvCycles),
        sentence(sentence), type(type), fields(sentence) {}

  TVoskCustomGPSReceiver &receiver;
  TGPSPosition &position;
  GsvCycles &gsvCycles;
  std::string_view sentence;
  std::string_view type;
  FieldCursor fields;

  // What changed while the sentence was decoded; decides its events.
  bool latitudeChanged = false;
  bool longitudeChanged = false;
  bool altitudeChanged = false;
  bool speedChanged = false;
  bool courseChanged = false;
  bool headingChanged = false;

  // Characters 2 and 3 of the sentence, whatever the prefix.
  std::string_view Talker() const { return sentence.size() >= 3 ? sentence.substr(1, 2) : ""; }
};

// A decoder answers false when the sentence ends with no event at all.
using SentenceDecoder = bool (*)(SentenceDecoding &);

// Field rules shared by the decoders.
void ReadDecimalInto(std::string_view field, long double &target);
void ReadIntegerInto(std::string_view field, std::int32_t &target);
void ReadIntegerInto(std::string_view field, std::uint16_t &target);
// Stores a differing value and reports whether it changed.
bool ReadWatched(std::string_view field, long double &target);
void ReadTime(std::string_view field, TGPSPosition &position);
void ReadLatitude(SentenceDecoding &d, std::string_view value, std::string_view hemisphere);
void ReadLongitude(SentenceDecoding &d, std::string_view value, std::string_view hemisphere);
// "A" (upper-cased) keeps a better fix or gives 1; anything else 0.
void ReadStatus(std::string_view field, TGPSPosition &position);
TDirection ReadDirectionToSteer(std::string_view field);

bool DecodeZDA(SentenceDecoding &d);
bool DecodeGGA(SentenceDecoding &d);
bool DecodeGNS(SentenceDecoding &d);
bool DecodeGLL(SentenceDecoding &d);
bool DecodeVTG(SentenceDecoding &d);
bool DecodeRMC(SentenceDecoding &d);
bool DecodeGSA(SentenceDecoding &d);
bool DecodeGSV(SentenceDecoding &d);
bool DecodeHDT(SentenceDecoding &d);
bool DecodeHDM(SentenceDecoding &d);
bool DecodeHDG(SentenceDecoding &d);
bool DecodeMSS(SentenceDecoding &d);
bool DecodeBWC(SentenceDecoding &d);
bool DecodeRMB(SentenceDecoding &d);
bool DecodeXTE(SentenceDecoding &d);
bool DecodeAAM(SentenceDecoding &d);
bool DecodeWPL(SentenceDecoding &d);
bool DecodeRTE(SentenceDecoding &d);

// The decoder of a sentence type, or nothing for a type that is not decoded.
SentenceDecoder FindSentenceDecoder(std::string_view type);

} // namespace gnss::detail
