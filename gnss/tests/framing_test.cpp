// Cutting received blocks into sentences, the checksum and the filters.
#include "event_recorder.h"
#include "gnss/gps_receiver.h"
#include "gnss/nmea_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace gnss;
using namespace std::string_literals;
using Sentences = std::vector<std::string>;

namespace {

// Sentences accepted from each block, fed in turn, checksums not enforced.
std::vector<Sentences> cut(const std::vector<std::string> &blocks, TVoskCustomGPSReceiver &r) {
  // Holds one list per block, even when a block completes nothing, so the expected values also pin
  // down which block finished a sentence. The receiver comes from the caller, who can look at its
  // carried-over text afterwards.
  std::vector<Sentences> out;
  for (const std::string &block : blocks)
    out.push_back(r.ExtractCommands(block));
  return out;
}

} // namespace

TEST(Framing, BlocksAreCutAtTheTerminators) {
  // The expected lists match the blocks one to one; delayedAfter is what the receiver still holds
  // after the last block.
  struct Case {
    const char *name;
    std::vector<std::string> blocks;
    std::vector<Sentences> expected;
    std::string delayedAfter;
  };
  // With the default terminators CR LF and CR, a CR at the end of a block completes the sentence
  // at once. The LF that opens the next block is then mere noise in front of the next prefix. In
  // the glued case "$GPGGA,1234$GPRMC,5" is refused as a whole: neither half is rescued, and
  // cutting resumes after the line end with "$GPRMC,6".
  const Case cases[] = {
      {"one whole sentence", {"$GPGGA,1*4B\r\n"}, {{"$GPGGA,1*4B"}}, ""},
      {"split over two blocks", {"$GPGG", "A,1*4B\r\n"}, {{}, {"$GPGGA,1*4B"}}, ""},
      {"CR ends one block, LF starts the next",
       {"$GPGGA,1\r", "\n$GPRMC,2\r\n"},
       {{"$GPGGA,1"}, {"$GPRMC,2"}},
       ""},
      {"sentences ended by CR alone", {"$A,1\r$B,2\r$C,3\r"}, {{"$A,1", "$B,2", "$C,3"}}, ""},
      {"the earliest line end ends a sentence", {"$A,1\r$B,2\r\n"}, {{"$A,1", "$B,2"}}, ""},
      {"two sentences glued by a lost terminator are refused",
       {"$GPGGA,1234$GPRMC,5\r\n$GPRMC,6\r\n"},
       {{"$GPRMC,6"}},
       ""},
      {"noise in front of the prefix is dropped", {"xx$GPGGA,1\r\n"}, {{"$GPGGA,1"}}, ""},
      {"noise in front of a sentence carried over", {"xx$GPGG", "A,1\r\n"}, {{}, {"$GPGGA,1"}}, ""},
      {"a lost head is dropped up to the next prefix",
       {"GGA,1,2*00\r\n$GPRMC,3\r\n"},
       {{"$GPRMC,3"}},
       ""},
      {"no prefix and no terminator", {"abcdef"}, {{}}, ""},
      {"blanks and controls around a sentence", {" \t$GPGGA,1 \x01\r\n"}, {{"$GPGGA,1"}}, ""},
      {"an unfinished sentence waits from its prefix",
       {"$GPGGA,1\r\nxx$GPRM"},
       {{"$GPGGA,1"}},
       "$GPRM"},
  };
  for (const Case &c : cases) {
    // A new receiver for each case, since text carried over from one case would run into the next.
    TVoskCustomGPSReceiver r;
    // Most sentences here have no checksum and would be refused otherwise. The ones ending in *4B
    // carry a correct one.
    r.SetForceCheckSum(false);
    EXPECT_EQ(cut(c.blocks, r), c.expected) << c.name;
    // Text without a prefix is not carried: "abcdef" leaves nothing, and of "xx$GPRM" only "$GPRM"
    // waits.
    EXPECT_EQ(r.GetDelayedData(), c.delayedAfter) << c.name;
  }
}

TEST(Framing, EmptyPrefixCutsAtTerminatorsAndCarriesTheRest) {
  TVoskCustomGPSReceiver r;
  r.SetForceCheckSum(false);
  // Without a prefix there is nothing to search for, so the whole unfinished tail is kept: "ghi"
  // waits and joins "jk" to make "ghijk".
  r.SetNMEAPrefix("");
  EXPECT_EQ(r.ExtractCommands("abc\r\ndef\r\nghi"), (Sentences{"abc", "def"}));
  EXPECT_EQ(r.GetDelayedData(), "ghi");
  EXPECT_EQ(r.ExtractCommands("jk\r\n"), (Sentences{"ghijk"}));
  // Empty terminators are ignored.
  r.SetNMEATerminator("");
  r.SetNMEATerminator2("");
  // Both still have their defaults after the empty values were set.
  EXPECT_EQ(r.NMEATerminator(), "\r\n");
  EXPECT_EQ(r.NMEATerminator2(), "\r");
}

TEST(Framing, AnyMixOfLineEndsAndNoiseIsCutAlikeInEveryCut) {
  // Here the expected sentences are one flat list, because which block completes a sentence
  // depends on the cut while the sentences and their order must not.
  struct Case {
    const char *name;
    std::string prefix, terminator, terminator2;
    std::string stream;
    Sentences expected;
    std::string delayedAfter;
  };
  // The stream with binary noise contains zero bytes, so it needs the s suffix; a plain literal
  // would end at the first of them. In the case with the prefix "!!" a single "!" stands in front
  // of an "x" and must not be taken for the start of a sentence, even when a cut falls between two
  // exclamation marks.
  const Case cases[] = {
      {"LF lines, then CR LF lines",
       "$",
       "\r\n",
       "\n",
       "$A,1\n$B,2\n$C,3\r\n$D,4\r\n$E,5\n",
       {"$A,1", "$B,2", "$C,3", "$D,4", "$E,5"},
       ""},
      {"CR LF lines, then CR lines",
       "$",
       "\r\n",
       "\r",
       "$A,1\r\n$B,2\r$C,3\r$D,4\r\n",
       {"$A,1", "$B,2", "$C,3", "$D,4"},
       ""},
      {"CR, LF and CR LF lines with CR first",
       "$",
       "\r",
       "\n",
       "$A,1\r\n$B,2\n$C,3\r$D,4\r\n",
       {"$A,1", "$B,2", "$C,3", "$D,4"},
       ""},
      {"noise, stray characters, binary and lone CR between sentences",
       "$",
       "\r\n",
       "\n",
       "\xb5\x62\x01\x07\x00\x5c$A,1\r\nr$B,2\n\r\x01\xff\x00\x0d$C,3\r\nxx$D,4\r\n$E,"s,
       {"$A,1", "$B,2", "$C,3", "$D,4"},
       "$E,"},
      {"a prefix of two characters cut anywhere",
       "!!",
       "\r\n",
       "\r",
       "x!!A,1\r\n!x!!B,2\r!!C",
       {"!!A,1", "!!B,2"},
       "!!C"},
      {"no prefix: every line is a sentence",
       "",
       "\r\n",
       "\r",
       "abc\r\n def\rghi",
       {"abc", "def"},
       "ghi"},
  };
  for (const Case &c : cases) {
    // Builds a receiver with no carried-over text for each cutting; reusing one would let a failed
    // cutting spoil those after it.
    auto receiver = [&] {
      auto r = std::make_unique<TVoskCustomGPSReceiver>();
      r->SetForceCheckSum(false);
      r->SetNMEAPrefix(c.prefix);
      r->SetNMEATerminator(c.terminator);
      r->SetNMEATerminator2(c.terminator2);
      return r;
    };
    // The cuts are the end positions of the blocks, in rising order, and the last must be the
    // stream's length or the tail is never fed. Cuts of 3 and 10 feed characters 0 to 2, then 3 to
    // 9.
    auto feed = [&](TVoskCustomGPSReceiver &r, const std::vector<std::size_t> &cuts) {
      Sentences got;
      std::size_t from = 0;
      for (std::size_t to : cuts) {
        for (std::string &s : r.ExtractCommands(c.stream.substr(from, to - from)))
          got.push_back(std::move(s));
        from = to;
      }
      return got;
    };
    // Whole, byte by byte, and cut in two at every place.
    std::vector<std::vector<std::size_t>> cuttings{{c.stream.size()}, {}};
    // Fills the second, still empty list with every position, which makes blocks of one byte.
    for (std::size_t i = 1; i <= c.stream.size(); ++i)
      cuttings[1].push_back(i);
    // Stops one short of the end, as a cut there would feed the whole stream and then an empty
    // block.
    for (std::size_t at = 1; at < c.stream.size(); ++at)
      cuttings.push_back({at, c.stream.size()});
    // No list of cuts is empty, because no stream is, so front() is valid. "First cut at 1" in a
    // failure can mean either the byte by byte run or the two-block cut after the first byte.
    for (const auto &cuts : cuttings) {
      auto r = receiver();
      EXPECT_EQ(feed(*r, cuts), c.expected) << c.name << ", first cut at " << cuts.front();
      EXPECT_EQ(r->GetDelayedData(), c.delayedAfter) << c.name << ", first cut at " << cuts.front();
    }
  }
}

TEST(Framing, PrefixThatIsAlsoTheTerminatorDoesNotStall) {
  TVoskCustomGPSReceiver r;
  r.SetForceCheckSum(false);
  r.SetNMEAPrefix("\r");
  // Every prefix is also a terminator here; cutting must still come to an end.
  Sentences got = r.ExtractCommands("\r\nabc\r\n\r\rdef\r\n");
  // The input has 14 characters, so a small bound is enough to show that the carried text does not
  // grow. Which sentences come out is left open; the main point is that the call returns.
  EXPECT_TRUE(r.GetDelayedData().size() <= 16);
  (void)got;
}

TEST(Framing, CarriedOverTextStaysBoundedAndDecodingGoesOn) {
  TVoskCustomGPSReceiver r;
  // A prefix and then never a line end, far beyond any sentence.
  r.FeedGPSReceiver("$GPGGA,");
  std::string noise(4096, 'x');
  // Feeds 163,840 characters in all. The bound is checked after each block, so growth in between
  // would show as well.
  for (int i = 0; i < 40; ++i) {
    r.FeedGPSReceiver(noise);
    EXPECT_LE(r.GetDelayedData().size(), TVoskCustomGPSReceiver::MaxLineLength + 1);
  }
  EXPECT_EQ(r.OverlongLines(), 0u) << "counted when its line end comes";
  // The leading CR LF closes the over-long line, which raises the count from 0 to 1. The sentence
  // right behind it in the same block must be decoded normally: 4807.038 gives 48 degrees, and the
  // altitude is 545.4.
  r.FeedGPSReceiver("\r\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  EXPECT_EQ(r.OverlongLines(), 1u);
  EXPECT_EQ(r.GetLatitudeDegree(), 48);
  EXPECT_EQ(r.GetAltitude(), 545.4L);

  // Lines ended by LF alone never end a sentence with the default
  // terminators: they make one over-long line that is never kept whole.
  TVoskCustomGPSReceiver lf;
  std::string lfLine = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n";
  // The line has 66 characters, so this adds up to 132,000 without one accepted line end.
  for (int i = 0; i < 2000; ++i)
    lf.FeedGPSReceiver(lfLine);
  // While an over-long line is being skipped, no more than a single character of it may be held
  // back.
  EXPECT_LE(lf.GetDelayedData().size(), 1u);
  lf.ResetDelayedData();
  EXPECT_EQ(lf.GetDelayedData(), "");
  // The final LF is cut off and replaced by CR LF, so the sentence ends in a way the default
  // terminators accept.
  lf.FeedGPSReceiver("\r\n" + lfLine.substr(0, lfLine.size() - 1) + "\r\n");
  EXPECT_EQ(lf.GetLatitudeDegree(), 48) << "a reset ends the skipping";
  // This is what tells a reset from skipping that went on: the CR LF fed first would then have
  // closed the over-long line and counted it.
  EXPECT_EQ(lf.OverlongLines(), 0u);
}

TEST(Framing, AnOverlongLineIsDroppedUpToItsLineEndInEveryCut) {
  const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
  const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,*1D";
  // Exactly MaxLineLength characters with the prefix included, the longest line that is still
  // accepted. One more character makes it over-long.
  const std::string longest = "$" + std::string(TVoskCustomGPSReceiver::MaxLineLength - 1, 'x');
  struct Case {
    const char *name;
    std::string terminator2;
    std::string stream;
    Sentences expected;
    // Number of lines dropped for their length; sentences lost inside such a line are not counted
    // separately.
    std::uint64_t dropped;
  };
  // In the LF case the first over-long line has 80,000 characters, half of them prefixes. None of
  // these may start a sentence, so the line counts once, and the line of stars makes the total 2.
  // The three good sentences around them all come out.
  const Case cases[] = {
      // A line without a line end of its own runs into the next sentence:
      // the two are one line, over-long, and go together.
      {"70,000 characters, then a sentence on the same line",
       "\r",
       "$GPTXT," + std::string(70000, 'x') + gga + "\r\n" + rmc + "\r\n",
       {rmc},
       1},
      {"the longest line taken, and one character more",
       "\r",
       longest + "\r\n" + longest + "y\r\n" + gga + "\r\n",
       {longest, gga},
       1},
      {"over-long lines with prefixes in them, ended by LF",
       "\n",
       gga + "\n" + std::string(40000, '$') + std::string(40000, ',') + "\r\n" + rmc + "\n$" +
           std::string(70000, '*') + "\n" + gga + "\r\n",
       {gga, rmc, gga},
       2},
      {"a CR LF of the over-long line cut between its two characters",
       "\n",
       "$" + std::string(70000, 'x') + "\r\n" + rmc + "\r\n",
       {rmc},
       1},
  };
  for (const Case &c : cases) {
    // Takes block sizes, unlike the end positions used in the test above. The sizes must add up to
    // the stream's length for the final checks to hold.
    auto feed = [&](const std::vector<std::size_t> &sizes) {
      TVoskCustomGPSReceiver r;
      r.SetForceCheckSum(false);
      r.SetNMEATerminator2(c.terminator2);
      Sentences got;
      std::size_t from = 0;
      for (std::size_t size : sizes) {
        for (std::string &s : r.ExtractCommands(c.stream.substr(from, size)))
          got.push_back(std::move(s));
        from += size;
      }
      EXPECT_EQ(got, c.expected) << c.name << ", " << sizes.size() << " blocks";
      EXPECT_EQ(r.OverlongLines(), c.dropped) << c.name << ", " << sizes.size() << " blocks";
      // Each stream ends in a line end, so neither text nor a half-seen terminator may remain.
      EXPECT_EQ(r.GetDelayedData(), "") << c.name << ", " << sizes.size() << " blocks";
    };
    feed({c.stream.size()});
    // The constant seed makes a failing run repeatable with the same standard library. The
    // generator lives across the rounds, so they get different cuttings.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
      // Sizes from one byte to past the bound, spread over their magnitudes.
      std::uniform_real_distribution<double> exponent(0, std::log(2.0 * 65536));
      std::vector<std::size_t> sizes;
      for (std::size_t at = 0; at < c.stream.size();) {
        // The exponent runs from 0 to ln(131072), about 11.8, so half of the sizes drawn lie below
        // about 362 and the rest reach up to 131,072. A uniform draw of the size itself would
        // hardly ever give short blocks. The lower limit of 1 keeps the loop moving, and the upper
        // one trims the last block to what is left.
        const std::size_t size =
            std::min<std::size_t>(std::max<std::size_t>(1, std::size_t(std::exp(exponent(random)))),
                                  c.stream.size() - at);
        sizes.push_back(size);
        at += size;
      }
      feed(sizes);
    }
  }
}

TEST(Checksum, RulesOfTheStarAndTheHexText) {
  TVoskCustomGPSReceiver r;
  // The checksum is the XOR of the characters between the prefix and the first star. In "$AA*" the
  // two equal letters cancel to 0, which matches the empty text after the star. In "$O*4F*" the
  // text compared is "4F*", which is not a hexadecimal number.
  const std::pair<const char *, bool> cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", false},
      {"$O*4F", true},     // 'O' is 0x4F
      {"$O*4f", true},     // digits in either case
      {"$O*004F", true},   // leading zeros
      {"$O*4E", false},    //
      {"$O*4G", false},    // not hexadecimal
      {"$O*0x4F", false},  //
      {"$AA*", true},      // nothing after the star reads as 0
      {"$*00", true},      // the checksum of no characters is 0
      {"$GPGGA,1", false}, // no star
      {"*00", false},      // a star at the very start
      {"$O*4F*", false},   // the text after the first star is all of it
  };
  for (auto [sentence, ok] : cases)
    EXPECT_EQ(r.IsCheckSumOk(sentence), ok) << sentence;
  // '0' is 0x30 and '7' is 0x37, so their XOR is 7. The text is padded to two digits.
  EXPECT_EQ(r.GetNMEACheckSumStr("$07"), "07");
  EXPECT_EQ(r.GetNMEACheckSum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
            0x47);
  // Adds the star and the digits but no line end, so a sentence to be sent needs this call first
  // and AddTerminatorToNMEA second.
  EXPECT_EQ(r.AddCheckSumToNMEA("$O"), "$O*4F");
  EXPECT_EQ(r.AddTerminatorToNMEA("$O*4F"), "$O*4F\r\n");
  // The checksum starts after the prefix, whatever its length.
  r.SetNMEAPrefix("!!");
  // Both characters of the prefix are skipped, which leaves 'O' alone. Had just one been skipped,
  // the second "!" would change the result.
  EXPECT_EQ(r.GetNMEACheckSum("!!O"), 0x4F);
}

TEST(Checksum, EnforcedOnlyWhenAskedAndOverTheWholeSentence) {
  const std::string good = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
  const std::string bad = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46";
  TVoskCustomGPSReceiver r;
  EXPECT_TRUE(r.ForceCheckSum());
  // Enforced, both the wrong checksum and the missing one are refused.
  EXPECT_EQ(r.ExtractCommands(good + "\r\n" + bad + "\r\n$GPGGA,1\r\n"), Sentences{good});
  // Off, a sentence without a checksum passes; one that carries its own is
  // still held to it.
  r.SetForceCheckSum(false);
  // A star with nothing after it counts as no checksum in this mode. "$GPGGA,1*" passes although
  // its characters XOR to 0x4B, not 0.
  EXPECT_EQ(r.ExtractCommands(good + "\r\n" + bad + "\r\n$GPGGA,1\r\n$GPGGA,1*\r\n"),
            (Sentences{good, "$GPGGA,1", "$GPGGA,1*"}));

  // Two sentences joined by a lost terminator: the checksum covers both and
  // the sentence is decoded as the type after the first prefix.
  TVoskCustomGPSReceiver joined;
  std::string body = "$GPGGA,123519,4807.038,N$GPRMC,1";
  // The checksum is computed over the joined body, second prefix included, so it holds and the
  // line passes even though this receiver enforces checksums.
  joined.FeedGPSReceiver(joined.AddCheckSumToNMEA(body) + "\r\n");
  EXPECT_EQ(joined.GetLatitudeDegree(), 48);
  // The hour comes from 123519, the time field of the first sentence.
  EXPECT_EQ(joined.GetPosition().FHour, 12);
}

TEST(Checksum, GluedSentencesNeverBecomeAPositionInAnyCut) {
  const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
  const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,*1D";
  // Lines whose line end was lost, so that a second sentence runs into them.
  const std::string glued[] = {
      "$GPGGA,123520.00,4807.03$GPGGA,123521.00,3351.5432,S,15112.3456,E,1,08,0.9,3.1,M,46.9,M,,*"
      "55",
      "$GPGGA,123520,4807.040,N,01131.0$GPGSV,3,1,11,08,75,303,44,07,66,172,51,11,51,055,36,28,39,"
      "325,36*76",
      "$GPGGA,123520,4807.040,N,01131.0$GPGSV,3,1,11,08,75,303,44,07,66,172",
  };
  // The glued lines sit between two good ones, so the test sees both what they might change and
  // whether decoding goes on after them.
  std::string stream = gga + "\r\n";
  for (const std::string &line : glued)
    stream += line + "\r\n";
  stream += rmc + "\r\n";

  // Returns the recorded events followed by one line with the final position, so a glued line that
  // changed the state without firing an event is noticed too.
  auto feed = [](const std::vector<std::string> &blocks) {
    TVoskCustomGPSReceiver r;
    r.SetForceCheckSum(false); // as the survey program runs its receivers
    gnss::testing::EventRecorder rec(r);
    // Has to follow the recorder, whose constructor sets this handler. Its entries would vary with
    // the number of blocks and make equal decodings look different.
    r.OnReceive = nullptr;
    for (const std::string &block : blocks)
      r.FeedGPSReceiver(block);
    const TGPSPosition &p = r.GetPosition();
    std::vector<std::string> outcome = rec.take();
    outcome.push_back("at " + gnss::testing::num(p.GetLatitudeAsDecimalDegrees()) + " " +
                      gnss::testing::num(p.GetLongitudeAsDecimalDegrees()) + " " +
                      gnss::testing::num(p.FAltitude) + " fix " + std::to_string(p.FFix) +
                      " HDOP " + gnss::testing::num(p.FHDOP) + " satellites " +
                      std::to_string(p.FSatellites.Count()));
    return outcome;
  };
  // The reference run gets just the two good lines; a stream with the glued ones must give the
  // same events and the same position.
  const std::vector<std::string> expected = feed({gga + "\r\n" + rmc + "\r\n"});
  // Pins the reference to known values, since two runs that were wrong in the same way would still
  // be equal. 4807.038 is 48 + 7.038 / 60 = 48.1173 degrees. It is an assertion because the
  // comparisons below mean nothing if it fails.
  ASSERT_EQ(expected.back(), "at 48.1173 11.5166666666667 545.4 fix 1 HDOP 0.9 satellites 0");
  EXPECT_EQ(feed({stream}), expected);
  std::vector<std::string> bytes;
  for (char c : stream)
    bytes.emplace_back(1, c);
  EXPECT_EQ(feed(bytes), expected) << "byte by byte";
  // Runs from 1 to one short of the end, so neither part is empty. Cuts inside a glued line matter
  // most, as its first half then waits without the second prefix in sight.
  for (std::size_t at = 1; at < stream.size(); ++at)
    EXPECT_EQ(feed({stream.substr(0, at), stream.substr(at)}), expected) << "cut at " << at;

  // A checksum that holds over the whole line vouches for it, as an
  // enforced one does; a line of no decoded type goes on whole, as a
  // sounder's two-frequency line does.
  TVoskCustomGPSReceiver r;
  r.SetForceCheckSum(false);
  const std::string joined = r.AddCheckSumToNMEA("$GPGGA,123519,4807.038,N$GPRMC,1");
  const std::string twoFrequencies = "$PMVXDHI,8.5,$PMVXDLO,20.25";
  EXPECT_EQ(r.ExtractCommands(joined + "\r\n" + twoFrequencies + "\r\n"),
            (Sentences{joined, twoFrequencies}));
}

TEST(Filters, TalkersBySatelliteSystem) {
  struct Case {
    TSatelliteTypes types;
    const char *talker;
    bool passes;
  };
  // The combined talker GN needs GPS and at least one further system in the set: GPS alone or
  // GLONASS with Galileo is not enough. Some systems answer to two talkers, such as BD and GB. An
  // empty set lets nothing through.
  const Case cases[] = {
      {{GpsSatellite}, "GP", true},
      {{GpsSatellite}, "GN", false},
      {{GpsSatellite, GlonassSatellite}, "GN", true},
      {{GpsSatellite, GalileoSatellite}, "GN", true},
      {{GpsSatellite, BeidouSatellite}, "GN", true},
      {{GlonassSatellite, GalileoSatellite}, "GN", false},
      {{GlonassSatellite}, "GL", true},
      {{GlonassSatellite}, "GP", false},
      {{GalileoSatellite}, "GA", true},
      {{BeidouSatellite}, "BD", true},
      {{BeidouSatellite}, "GB", true},
      {{QzssSatellite}, "QZ", true},
      {{QzssSatellite}, "GQ", true},
      {{IrnssSatellite}, "IR", true},
      {{IrnssSatellite}, "GI", true},
      {{GpsSatellite}, "PG", false},
      {{UnknownSatellite}, "PG", true},
      {{UnknownSatellite}, "GP", true}, // any talker
      {{AllSatellites}, "PG", true},
      {{GpsSatellite}, "gp", false}, // compared exactly
      {{}, "GP", false},
  };
  for (const Case &c : cases) {
    TVoskCustomGPSReceiver r;
    r.SetForceCheckSum(false);
    r.SetSatelliteTypes(c.types);
    // The sentence type stays the same and a new receiver accepts all types, so only the talker
    // decides the result.
    std::string sentence = std::string("$") + c.talker + "GGA,1";
    EXPECT_EQ(r.IsValidCommand(sentence), c.passes) << c.talker << " " << int(c.types.ToBits());
  }
}

TEST(Filters, SentenceTypes) {
  struct Case {
    TNMEACommands commands;
    const char *sentence;
    bool passes;
  };
  // A type is matched by the letters after the talker: GPGGA also takes GNGGA and GLGGA, and GPHDG
  // takes HCHDG. AllNMEA admits proprietary sentences too, but the prefix must still be the very
  // first thing in the text.
  const Case cases[] = {
      {{GPGGA}, "$GPGGA,1", true},         {{GPGGA}, "$GNGGA,1", true},
      {{GPGGA}, "$GLGGA,1", true},         {{GPGGA}, "$GPRMC,1", false},
      {{GPGGA}, "$PGRMZ,1", false},        {{AllNMEA}, "$PGRMZ,1", true},
      {{AllNMEA}, "$SDDBT,1", true},       {{AllNMEA}, "xx$GPGGA", false},
      {{GPHDG, GPGNS}, "$HCHDG,1", true},  {{GPHDG, GPGNS}, "$GNGNS,1", true},
      {{GPHDG, GPGNS}, "$HEHDT,1", false}, {{}, "$GPGGA,1", false},
  };
  for (const Case &c : cases) {
    TVoskCustomGPSReceiver r;
    r.SetForceCheckSum(false);
    r.SetCommands(c.commands);
    EXPECT_EQ(r.IsValidCommand(c.sentence), c.passes) << c.sentence;
  }
  TVoskCustomGPSReceiver r;
  EXPECT_EQ(r.Commands(), AllNMEACommands);
  // The case table above relies on this default: talkers such as SD and HC would otherwise be
  // stopped by the satellite filter.
  EXPECT_TRUE(r.SatelliteTypes().Contains(AllSatellites));
}

TEST(TextHelpers, FieldCuttingAndNumberTexts) {
  // Positions count from 1, so three characters from position 2 are "bcd". A piece that does not
  // fit entirely, a position of 0 or a length of 0 gives the fallback text.
  EXPECT_EQ(SafeCopy("abcdef", 2, 3, "-"), "bcd");
  EXPECT_EQ(SafeCopy("abcdef", 6, 1, "-"), "f");
  EXPECT_EQ(SafeCopy("abcdef", 5, 3, "-"), "-"); // never a shortened piece
  EXPECT_EQ(SafeCopy("abcdef", 0, 1, "-"), "-");
  EXPECT_EQ(SafeCopy("abcdef", 1, 0, "-"), "-");
  EXPECT_EQ(CommasCount("a,b,,c"), 3);
  // Short texts are filled up on the left; longer ones lose their end, not their beginning.
  EXPECT_EQ(MaxLenStr("7", 3, '0'), "007");
  EXPECT_EQ(MaxLenStr("12345", 3, '0'), "123");
  EXPECT_EQ(MaxLenStr("abc", 3, ' '), "abc");
  EXPECT_EQ(ReplaceDecimalSeparator("-12.5", ','), "-12,5");
  // Text that is not a plain decimal number, exponents included, becomes "0" and is not passed on.
  EXPECT_EQ(ReplaceDecimalSeparator("1e3", ','), "0");
  EXPECT_EQ(ReplaceDecimalSeparator("", ','), "0");
  EXPECT_EQ(ReplaceDecimalSeparatorEng("12,5", ','), "12.5");
  // The opposite direction expects the given separator, so a point is refused when a comma was
  // announced.
  EXPECT_EQ(ReplaceDecimalSeparatorEng("12.5", ','), "0");
  EXPECT_TRUE(CompareFloats(1.5L, 1.5L));
  EXPECT_FALSE(CompareFloats(NAN, NAN));
  // The result takes the sign of the divisor, as a heading needs: -1 wraps to 359 where std::fmod
  // would give -1.
  EXPECT_EQ(TGPSConversions::FloatMod(-1, 360), 359);
}
