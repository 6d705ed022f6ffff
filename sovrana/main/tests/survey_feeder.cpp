/*
 * Builds a simulated survey run as checksummed NMEA text and plays a span of it to serial ports in
 * real or compressed time. MakeSurveyScript merges the GNSS and sounder streams into one
 * time-ordered list, and keeps beside it the positions and depths as the text states them, for
 * comparison with what a reader logs. ScriptFeeder turns the chosen span into timed writes before
 * its thread starts, then only sleeps and sends. Its record of writes may be read once done() is
 * true or join() has returned.
 */
#include "survey_feeder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace sovrana::testing {

namespace {

constexpr double kEarthRadius = 6371000; // the line's own geometry needs no better
constexpr double kDegree = std::numbers::pi / 180;

// The result must stay under 160 characters, because snprintf returns the untruncated length; an
// encoding error gives an empty string.
std::string format(const char *pattern, auto... values) {
  char buffer[160];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// An angle as NMEA writes it: whole degrees (`degreeDigits` wide) and
// minutes with six decimals; `stated` gets the value that text states.
std::string angleText(double degrees, int degreeDigits, double &stated) {
  int whole = static_cast<int>(std::floor(degrees));
  // Rounding before printing lets 59.9999999 minutes carry into the next degree instead of being
  // printed as 60.000000.
  double minutes = std::round((degrees - whole) * 60 * 1e6) / 1e6;
  if (minutes >= 60) {
    ++whole;
    minutes -= 60;
  }
  const std::string text = format("%0*d%09.6f", degreeDigits, whole, minutes);
  // Parsed back from the text, since rounding can shift the angle by about 8e-9 degrees, more than
  // the 1e-9 the tests allow. 41.5 gives "4130.000000" and states 41.5.
  stated = whole + std::stod(text.substr(static_cast<std::size_t>(degreeDigits))) / 60;
  return text;
}

std::string timeOfDay(double seconds) {
  const double t = 12 * 3600 + seconds; // the run starts at noon
  const int whole = static_cast<int>(t);
  const int hundredths = static_cast<int>(std::lround((t - whole) * 100));
  return format("%02d%02d%02d.%02d", whole / 3600, whole / 60 % 60, whole % 60, hundredths);
}

} // namespace

std::string NmeaSentence(std::string_view body) {
  unsigned sum = 0;
  for (char c : body)
    sum ^= static_cast<unsigned char>(c);
  return "$" + std::string(body) + format("*%02X", sum);
}

std::vector<std::string> SurveyScript::textsOf(SurveyPort port, double from, double to) const {
  std::vector<std::string> texts;
  for (const ScriptSentence &s : sentences)
    if (s.port == port && s.time >= from && s.time < to) texts.push_back(s.text);
  return texts;
}

const ScriptFix *SurveyScript::fixOf(std::string_view sentence) const {
  for (const ScriptFix &fix : fixes)
    if (fix.sentence == sentence) return &fix;
  return nullptr;
}

SurveyScript MakeSurveyScript(const SurveyLine &line, double duration) {
  SurveyScript script;
  const double knots = line.speed * 3600 / 1852;
  const double kmh = line.speed * 3.6;
  // The 1e-9 keeps a quotient just above a whole number from adding an epoch at `duration` itself:
  // 60 s gives 300 epochs, the last at 59.8 s.
  const int epochs = static_cast<int>(std::ceil(duration / script.epochInterval - 1e-9));
  const int soundings =
      static_cast<int>(std::ceil((duration - 0.05) / script.soundingInterval - 1e-9));
  for (int j = 0, k = 0; j < epochs || k < soundings;) {
    const double epochTime = j * script.epochInterval;
    const double soundingTime = 0.05 + k * script.soundingInterval;
    // Takes whichever stream is due next, or the one that is left: epoch 0.0, soundings 0.05 and
    // 0.15, epoch 0.2.
    if (j < epochs && (k >= soundings || epochTime < soundingTime)) {
      const double along = line.speed * epochTime;
      const double north = along * std::cos(line.bearing * kDegree);
      const double east = along * std::sin(line.bearing * kDegree);
      const double latitude = line.startLatitude + north / kEarthRadius / kDegree;
      // A degree of longitude shrinks with the cosine of the latitude, so the same metres east
      // span more degrees.
      const double longitude =
          line.startLongitude + east / (kEarthRadius * std::cos(latitude * kDegree)) / kDegree;
      ScriptFix fix;
      fix.time = epochTime;
      const std::string lat = angleText(latitude, 2, fix.latitude);
      const std::string lon = angleText(longitude, 3, fix.longitude);
      const std::string when = timeOfDay(epochTime);
      fix.sentence = NmeaSentence("GPGGA," + when + "," + lat + ",N," + lon +
                                  ",E,4,14,0.7,12.345,M,36.512,M,1.0,0001");
      script.fixes.push_back(fix);
      script.sentences.push_back({epochTime, SurveyPort::Gnss, fix.sentence});
      const std::string heading = format("%.1f", line.bearing);
      for (std::string body : {"GPHDT," + heading + ",T", "GPVTG," + heading + ",T," + heading +
                                                              ",M," + format("%.2f", knots) +
                                                              ",N," + format("%.2f", kmh) + ",K,D"})
        script.sentences.push_back({epochTime, SurveyPort::Gnss, NmeaSentence(body)});
      ++j;
    } else {
      const std::string depth = format("%.2f", 5 + 0.01 * k);
      const std::string sentence = NmeaSentence("SDDPT," + depth + ",0.0");
      // Storing the printed depth lets tests compare it exactly with the logged value.
      script.depths.push_back({soundingTime, std::stod(depth), sentence});
      script.sentences.push_back({soundingTime, SurveyPort::Sounder, sentence});
      ++k;
    }
  }
  return script;
}

ScriptFeeder::ScriptFeeder(const SurveyScript &script, double from, double to, double speedUp,
                           platform::serial::testing::PtyPair *gnss,
                           platform::serial::testing::PtyPair *sounder) {
  // The writes are planned here, so the thread touches nothing of the test.
  struct Write {
    double at; // seconds of wall time after the start
    platform::serial::testing::PtyPair *port;
    std::string bytes;
    SentWrite sent;
  };
  std::vector<Write> writes;
  for (const ScriptSentence &s : script.sentences) {
    if (s.time < from || s.time >= to) continue;
    auto *port = s.port == SurveyPort::Gnss ? gnss : sounder;
    if (port == nullptr) continue;
    const double at = (s.time - from) / speedUp;
    // Exact comparison works because an epoch's sentences share one time value; only neighbours in
    // the list are joined.
    if (writes.empty() || writes.back().port != port || writes.back().at != at)
      writes.push_back({at, port, "", SentWrite{s.port, {}, {}, {}}});
    writes.back().bytes += s.text + "\r\n";
    writes.back().sent.sentences.push_back(s.text);
  }
  // The thread holds `this` and the port pointers, so both ports must outlive it.
  thread_ = std::thread([this, writes = std::move(writes)]() mutable {
    const auto start = std::chrono::steady_clock::now();
    for (Write &w : writes) {
      // Deadlines count from the common start, so one slow write does not delay all later ones.
      std::this_thread::sleep_until(start +
                                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(w.at)));
      w.sent.began = std::chrono::steady_clock::now();
      w.port->send(w.bytes);
      w.sent.ended = std::chrono::steady_clock::now();
      sent_.push_back(std::move(w.sent));
    }
    // Set after the last record, so a reader that sees true also sees the complete `sent_`.
    done_ = true;
  });
}

// Waits for the remaining writes to be sent; nothing cancels them.
ScriptFeeder::~ScriptFeeder() {
  join();
}

void ScriptFeeder::join() {
  if (thread_.joinable()) thread_.join();
}

} // namespace sovrana::testing
