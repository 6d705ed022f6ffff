// The survey program's receivers take CR LF, CR and LF each as a line end,
// however the port cuts the stream into reads.
#include "sovrana/main/acquisition.h"

#include "gnss/serial/vosk_gps_receiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sovrana {
namespace {

TEST(ReceiverLineEnds, EveryLineEndOfAMixedStreamEndsOneSentenceInEveryCut) {
  const std::vector<std::string> sentences = {
      "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42",
      "$HEHDT,123.4,T",
      "$SDDPT,12.34,0.5",
      "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K",
      "$SDDBT,40.49,f,12.34,M,6.75,F",
      "$GPZDA,123519.00,14,12,2026,00,00",
  };
  const char *const lineEnds[] = {"\n", "\r\n", "\r", "\n", "\r\n", "\r"};
  std::string stream;
  for (std::size_t i = 0; i < sentences.size(); ++i)
    stream += sentences[i] + lineEnds[i];

  for (auto design : {SetGnssReceiverDesignSettings, SetSounderReceiverDesignSettings}) {
    auto feed = [&](const std::vector<std::size_t> &cuts) {
      gnss::TVoskGPSReceiver receiver;
      design(receiver);
      receiver.SetNMEALog(false); // the log is not what is looked at here
      std::vector<std::string> got;
      receiver.OnNewCommand = [&](auto &, std::string_view s) { got.emplace_back(s); };
      std::size_t from = 0;
      for (std::size_t to : cuts) {
        receiver.FeedGPSReceiver(stream.substr(from, to - from));
        from = to;
      }
      return got;
    };
    std::vector<std::vector<std::size_t>> cuttings{{stream.size()}, {}};
    for (std::size_t at = 1; at <= stream.size(); ++at)
      cuttings[1].push_back(at); // byte by byte
    for (std::size_t at = 1; at < stream.size(); ++at)
      cuttings.push_back({at, stream.size()});
    for (const auto &cuts : cuttings)
      EXPECT_EQ(feed(cuts), sentences) << cuts.size() << " reads, the first of " << cuts.front();
  }
}

} // namespace
} // namespace sovrana
