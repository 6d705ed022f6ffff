// Which decoder reads a sentence, and the events that follow its decoding.
#include "gnss/nmea_sentence_decoding.h"
#include "gnss/nmea_text.h"

namespace gnss {

namespace detail {

namespace {
// The three letters have no terminating zero, so they are compared one by one and must not be used
// as a C string.
struct DecoderEntry {
  char type[3];
  SentenceDecoder decode;
};

// Compared in this order; GGA and GNS share one reader.
constexpr DecoderEntry decoders[] = {
    {{'Z', 'D', 'A'}, DecodeZDA}, {{'G', 'G', 'A'}, DecodeGGA}, {{'G', 'N', 'S'}, DecodeGNS},
    {{'G', 'L', 'L'}, DecodeGLL}, {{'V', 'T', 'G'}, DecodeVTG}, {{'R', 'M', 'C'}, DecodeRMC},
    {{'G', 'S', 'A'}, DecodeGSA}, {{'H', 'D', 'T'}, DecodeHDT}, {{'H', 'D', 'M'}, DecodeHDM},
    {{'H', 'D', 'G'}, DecodeHDG}, {{'M', 'S', 'S'}, DecodeMSS}, {{'B', 'W', 'C'}, DecodeBWC},
    {{'R', 'M', 'B'}, DecodeRMB}, {{'X', 'T', 'E'}, DecodeXTE}, {{'A', 'A', 'M'}, DecodeAAM},
    {{'G', 'S', 'V'}, DecodeGSV}, {{'W', 'P', 'L'}, DecodeWPL}, {{'R', 'T', 'E'}, DecodeRTE},
};
} // namespace

SentenceDecoder FindSentenceDecoder(std::string_view type) {
  // The comparison below reads exactly three characters, so a shorter type, such as the empty one
  // of a cut sentence, must stop here.
  if (type.size() != 3) return nullptr;
  for (const DecoderEntry &entry : decoders)
    if (entry.type[0] == type[0] && entry.type[1] == type[1] && entry.type[2] == type[2])
      return entry.decode;
  return nullptr;
}

} // namespace detail

// Decodes one sentence into the receiver's records and then fires the events its change flags call
// for. Values stored before an exception stay stored; only the remaining events are lost.
void TVoskCustomGPSReceiver::ExtractPosition(std::string_view sentence) {
  // A host handler may raise to abandon the rest of one sentence's events;
  // whatever is raised ends this sentence only.
  try {
    std::string_view type;
    detail::SentenceDecoder decode = nullptr;
    if (sentence.starts_with(FNMEAPrefix)) {
      // `SafeCopy` counts from 1: with the prefix "$" the type starts at 4, so "$GPGGA" gives
      // "GGA". A sentence too short gives an empty type and ends up as unknown.
      type = SafeCopy(sentence, std::int64_t(FNMEAPrefix.size()) + 3, 3, "");
      decode = detail::FindSentenceDecoder(type);
    }
    // Built anew for each sentence, so the change flags start out false and no event is carried
    // over from the sentence before.
    detail::SentenceDecoding d(*this, sentence, type);
    // False ends the sentence before any event below; events the decoder fired itself have already
    // gone out.
    if (decode != nullptr && !decode(d)) return;
    if (decode == nullptr) Fire(OnUnknownCommand, *this, sentence);
    Fire(OnNewCommand, *this, sentence);
    // A reference, not a copy: each event reads the position as it is when that event fires,
    // including what an earlier handler changed.
    const TGPSPosition &p = FPosition;
    if (d.latitudeChanged || d.longitudeChanged)
      Fire(OnPosition2DChange, *this, p.GetLatitudeAsDecimalDegrees(),
           p.GetLongitudeAsDecimalDegrees());
    // A change of any coordinate raises this event too, so a new latitude alone fires the 2D, the
    // 3D and the latitude event, in that order.
    if (d.latitudeChanged || d.longitudeChanged || d.altitudeChanged)
      Fire(OnPosition3DChange, *this, p.GetLatitudeAsDecimalDegrees(),
           p.GetLongitudeAsDecimalDegrees(), p.FAltitude);
    if (d.latitudeChanged)
      Fire(OnLatitudeChange, *this, p.FLatitude_Degree, p.FLatitude_Minute, p.FLatitude_Second,
           p.FLatitude_Direction);
    if (d.longitudeChanged)
      Fire(OnLongitudeChange, *this, p.FLongitude_Degree, p.FLongitude_Minute, p.FLongitude_Second,
           p.FLongitude_Direction);
    if (d.altitudeChanged) Fire(OnAltitudeChange, *this, p.FAltitude);
    if (d.speedChanged) Fire(OnSpeedChange, *this, p.FSpeed_KMH);
    if (d.headingChanged) Fire(OnHeadingChange, *this, p.FHeading);
    if (d.courseChanged) Fire(OnCourseChange, *this, p.FCourse);
  } catch (const TReceiverGone &) {
    // Passed on so that it also ends the sentence loop in `ParseNMEA`, which would otherwise go on
    // using this receiver.
    throw;
  } catch (...) {
  }
}

} // namespace gnss
