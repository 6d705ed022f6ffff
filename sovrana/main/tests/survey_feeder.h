// A survey run played to the program's two serial ports: a vessel steaming
// along a known straight line, its GNSS receiver sending GGA (RTK fixed),
// HDT and VTG at 5 Hz and its echo sounder DPT at 10 Hz, every sentence with
// a valid checksum; and a feeder thread that writes the sentences of a time
// span to two pseudo-terminals at their sentence times, optionally faster
// than real time.
//
// The sounder's sentences fall midway between two GNSS epochs (at 0.05 s,
// 0.15 s, ... while the epochs are at 0.0 s, 0.2 s, ...), so that each
// sounding has one GNSS epoch that was plainly written before it.
#pragma once

#include "pty_pair.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sovrana::testing {

// "$" + body + "*" + the two hexadecimal digits of the checksum.
std::string NmeaSentence(std::string_view body);

struct SurveyLine {
  double startLatitude = 0, startLongitude = 0; // degrees, north and east
  double bearing = 0;                           // degrees from true north
  double speed = 0;                             // metres per second
};

enum class SurveyPort { Gnss, Sounder };

struct ScriptSentence {
  double time = 0; // seconds from the start of the run
  SurveyPort port = SurveyPort::Gnss;
  std::string text; // the whole sentence, without its line end
};

// A fix as its GGA sentence states it (the sentence's own rounding).
struct ScriptFix {
  double time = 0;
  double latitude = 0, longitude = 0;
  std::string sentence; // the GGA
};

// A sounding as its DPT sentence states it.
struct ScriptDepth {
  double time = 0;
  double raw = 0;
  std::string sentence; // the DPT
};

struct SurveyScript {
  std::vector<ScriptSentence> sentences; // in time order, as written
  std::vector<ScriptFix> fixes;          // one per GNSS epoch
  std::vector<ScriptDepth> depths;       // one per DPT
  double epochInterval = 0.2;            // GNSS
  double soundingInterval = 0.1;         // DPT

  // The sentences of one port whose time lies in [from, to).
  std::vector<std::string> textsOf(SurveyPort port, double from, double to) const;
  // The fix a GGA sentence states; null for another sentence.
  const ScriptFix *fixOf(std::string_view sentence) const;
};

// `duration` seconds of the run along `line`: epochs at 0, 0.2, ... below
// `duration`, soundings at 0.05, 0.15, ... below it; sounding k is 5 m plus
// k cm deep, so that every sounding of a run has its own depth.
SurveyScript MakeSurveyScript(const SurveyLine &line, double duration);

// One write of the feeder: the sentences it carried and when it began and
// ended on the steady clock.
struct SentWrite {
  SurveyPort port = SurveyPort::Gnss;
  std::vector<std::string> sentences;
  std::chrono::steady_clock::time_point began, ended;
};

// Writes the sentences of [from, to) in a thread of its own, each with CR LF
// at (time - from) / speedUp seconds after the start; the three sentences of
// one GNSS epoch go in one write. A port given as null is not written.
class ScriptFeeder {
public:
  ScriptFeeder(const SurveyScript &script, double from, double to, double speedUp,
               platform::serial::testing::PtyPair *gnss,
               platform::serial::testing::PtyPair *sounder);
  ~ScriptFeeder();
  ScriptFeeder(const ScriptFeeder &) = delete;
  ScriptFeeder &operator=(const ScriptFeeder &) = delete;

  bool done() const { return done_; }
  void join();
  // Every write made, in order; read once done() (or after join).
  const std::vector<SentWrite> &sent() const { return sent_; }

private:
  std::atomic<bool> done_{false};
  std::vector<SentWrite> sent_; // written by the thread until done_
  std::thread thread_;
};

} // namespace sovrana::testing
