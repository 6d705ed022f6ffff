// What the port search makes of the blocks it reads at one rate.
//
// A block that names one of the seven sentence types a receiver sends all
// the time (RMC, GSV, GSA, GGA, GLL, ZDA, VTG) is a sentence hit; a block
// that holds the sentence prefix, or else the line end, is a framing hit.
// Two of each, in any blocks read at one rate, mean that an NMEA device
// talks at that rate. Blocks are judged one by one, as read: a type name
// cut by a block's end is not seen. An empty prefix is found nowhere.
#pragma once

#include <string>
#include <string_view>

namespace gnss {

bool NamesKnownSentence(std::string_view block);

class TDetectionTally {
public:
  TDetectionTally(std::string_view prefix, std::string_view terminator)
      : prefix_(prefix), terminator_(terminator) {}

  void Take(std::string_view block);
  bool Found() const { return sentenceHits_ >= 2 && framingHits_ >= 2; }
  int SentenceHits() const { return sentenceHits_; }
  int FramingHits() const { return framingHits_; }

private:
  std::string prefix_, terminator_;
  int sentenceHits_ = 0;
  int framingHits_ = 0;
};

} // namespace gnss
