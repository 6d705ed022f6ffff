/*
 * Picks values out of receiver sentences with fixed scan patterns, and turns receiver states into
 * colours, labels and messages. The two sentence readers first look for the sentence type anywhere
 * in the text, then scan, and return nothing when a needed value is absent, which lets a caller
 * keep its last one. The functions are independent of each other; the only state that outlasts a
 * call is constant patterns and command texts.
 */
#include "sovrana/core/receiver_sentences.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <array>

namespace sovrana {

std::optional<double> GyroHeadingFrom(std::string_view sentence) {
  if (sentence.find("HDT") == std::string_view::npos) return std::nullopt;
  // Compiled once, on the first call. The seven skipped characters take in the comma: "$HEHDT," is
  // exactly seven long, so the number follows at once. An empty heading field leaves no number to
  // read.
  static const platform::text::ScanPattern heading =
      *platform::text::ScanPattern::compile("%*7s %lf");
  long double value = 0;
  if (heading.scanNumbers(sentence, std::span(&value, 1)) != 1) return std::nullopt;
  return static_cast<double>(value);
}

std::optional<RtkHeights> RtkHeightsFrom(std::string_view sentence,
                                         double antennaHeightAboveWater) {
  if (sentence.find("GGA") == std::string_view::npos) return std::nullopt;
  // Only the directives without a star store a value: the fix quality, the altitude and the geoid
  // separation, in that order. The starred ones step over the fields between them.
  static const platform::text::ScanPattern gga = *platform::text::ScanPattern::compile(
      "%*6s,%*lf,%*lf,%*1s,%*lf,%*1s,%d,%*d,%*lf,%lf,%*1s,%lf");
  long double values[3] = {0, 0, 0};
  const int n = gga.scanNumbers(sentence, values);
  // Two values are enough, since the separation may be empty. With quality 4, altitude 12.5 and
  // separation 30.25 the height is 42.75; an antenna 2.5 above the water then gives a tide of
  // 40.25.
  if (n < 2 || values[0] != 4) return std::nullopt;
  const double height =
      n == 3 ? static_cast<double>(values[1] + values[2]) : static_cast<double>(values[1]);
  // Rounded as the values are stored: doubles.
  return RtkHeights{height, height - antennaHeightAboveWater};
}

// Green belongs to 4, the one quality that `RtkHeightsFrom` accepts. Qualities 3 and 5, like
// negative numbers, fall to the default.
Colour FixQualityColour(int quality) {
  switch (quality) {
  case 4:
    return kGreen;
  case 0:
  case 1:
    return kRed;
  case 2:
    return kCyan;
  default:
    return kYellow;
  }
}

std::string SpeedLabel(double kilometresPerHour) {
  return platform::text::formatFixed(kilometresPerHour / 1.852, 1);
}

// The idle, time-out and resume events ignore `detail`; the others insert it unchanged, including
// any line end in a sent command. The switch has no default, so a compiler can warn of an event
// without a case; a value outside the enumeration gives an empty text.
std::string StatusMessage(ReceiverEvent event, bool turkish, std::string_view detail) {
  const std::string d(detail);
  switch (event) {
  case ReceiverEvent::GnssConnect:
    return turkish ? "GPS bağlantısı " + d + " üzerinden yapıldı" : "Connected to GPS on " + d;
  case ReceiverEvent::GnssDisconnect:
    return turkish ? d + " GPS baglantısı kesildi." : "Disconnected from GPS on " + d;
  case ReceiverEvent::GnssIdle:
    return turkish ? "GPS'ten veri alınamıyor!" : "GPS is idle!";
  case ReceiverEvent::GnssTimeout:
    return turkish ? "GPS zamanaşımına uğradı!" : "GPS Timeout!";
  case ReceiverEvent::GnssSend:
    return turkish ? "Cihaza gönderilen mesaj: " + d : "Command sent to device: " + d;
  case ReceiverEvent::SensorConnect:
    return turkish ? d + "'e bağlanıldı" : "Connected to NMEA Sensor on " + d;
  case ReceiverEvent::SensorDisconnect:
    return turkish ? d + "'e bağlı sensörden bağlantı kesildi"
                   : "Disconnected from NMEA Sensor on " + d;
  case ReceiverEvent::SensorIdle:
    return turkish ? "Sensör (SBES) zaman aşımına uğradı! Lütfen bağlantınızı kontrol ediniz."
                   : "Sensor timeout! Check your connection to the Sensor.";
  case ReceiverEvent::SensorTimeout:
    return turkish ? "Sensör zaman aşımına uğradı." : "Sensor TimeOut.";
  case ReceiverEvent::GnssLost:
    return turkish ? d + " GPS portu kayboldu; geri geldiğinde yeniden açılacak."
                   : "GPS port " + d + " is lost; it is opened again when it returns.";
  case ReceiverEvent::SensorLost:
    return turkish ? d + " sensör portu kayboldu; geri geldiğinde yeniden açılacak."
                   : "NMEA Sensor port " + d + " is lost; it is opened again when it returns.";
  case ReceiverEvent::GnssResume:
    return turkish ? "GPS'ten yeniden veri alınıyor." : "GPS data received again.";
  case ReceiverEvent::SensorResume:
    return turkish ? "Sensörden yeniden veri alınıyor." : "Sensor data received again.";
  case ReceiverEvent::GnssOverrun:
    return turkish ? "GPS'ten gelen " + d + " satır program zamanında alamadığı için kaybedildi."
                   : d + " GPS lines were lost: the program did not take them in time.";
  case ReceiverEvent::SensorOverrun:
    return turkish ? "Sensörden gelen " + d + " satır program zamanında alamadığı için kaybedildi."
                   : d + " Sensor lines were lost: the program did not take them in time.";
  }
  return {};
}

std::span<const std::string_view> HemisphereSetupTexts() {
  // Static storage keeps the returned span valid after the call.
  static constexpr std::array<std::string_view, 3> texts = {
      "$JASC,GPGGA,5\r\n", "$JASC,GPVTG,5\r\n", "$JASC,GPZDA,10\r\n"};
  return texts;
}

std::span<const std::string_view> TopconSetupTexts() {
  // Nothing here formats these texts, so both percent signs of "%%" are part of the command. They
  // end in a line feed alone, unlike the carriage return and line feed of the Hemisphere set.
  static constexpr std::array<std::string_view, 4> texts = {
      "%%dm\n", "%%em,/dev/ser/a,nmea/VTG:1\n", "%%em,/dev/ser/a,nmea/ZDA:30\n",
      "%%em,/dev/ser/a,nmea/GGA:0.5\n"};
  return texts;
}

} // namespace sovrana
