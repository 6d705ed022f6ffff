// Feeds arbitrary bytes to the receiver in arbitrary blocks and with
// arbitrary framing and filter settings, taken from the input's first bytes.
#include "gnss/gps_receiver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char *>(data), size);
  gnss::TVoskCustomGPSReceiver receiver;
  // Events connected, so that their argument paths run too.
  long double sink = 0;
  receiver.OnNewCommand = [&](auto &, std::string_view s) { sink += s.size(); };
  receiver.OnPosition3DChange = [&](auto &, long double a, long double b, long double c) {
    sink += a + b + c;
  };
  receiver.OnSatelliteReceive = [&](auto &, const gnss::TSatellite &s) {
    sink += s.FPseudoRandomCode;
  };
  receiver.OnArrival = [&](auto &, const gnss::TWayPoint *w, bool, bool) {
    sink += w ? w->FLatSec : 0;
  };
  receiver.OnWayPointReceive = [&](auto &, const gnss::TWayPoint &w) { sink += w.FLongSec; };

  // Inputs that start with '#' choose settings; real captures start with a
  // '#' header too and then keep the defaults apart from the checksum.
  std::uint8_t settings = 0, blockSeed = 0;
  if (raw.size() >= 3 && raw[0] == '#') {
    settings = std::uint8_t(raw[1]);
    blockSeed = std::uint8_t(raw[2]);
  }
  // The high bit of the block seed repeats the input past twice the longest
  // line, so that over-long lines and their line ends are cut too.
  std::string repeated;
  if ((blockSeed & 0x80) && raw.size() > 3)
    while (repeated.size() <= 2 * gnss::TVoskCustomGPSReceiver::MaxLineLength)
      repeated += raw;
  const std::string_view input = repeated.empty() ? raw : std::string_view(repeated);
  auto configure = [settings](gnss::TVoskCustomGPSReceiver &r) {
    r.SetForceCheckSum(settings & 1);
    if (settings & 2) r.SetNMEATerminator2("\n");
    if (settings & 4) r.SetNMEAPrefix("");
    if (settings & 8) r.SetNMEAPrefix("\r");
    if (settings & 16) {
      gnss::TSatelliteTypes types;
      types.Include(gnss::GpsSatellite);
      types.Include(gnss::GlonassSatellite);
      r.SetSatelliteTypes(types);
    }
    if (settings & 32)
      r.SetCommands(gnss::TNMEACommands{gnss::GPGGA, gnss::GPGSV, gnss::GPRTE, gnss::GPWPL});
    if (settings & 64) r.SetNMEAPrefix("!!");
    if (settings & 128) r.SetNMEATerminator("\r");
  };
  configure(receiver);
  auto nextBlock = [](std::size_t block) { return (block * 7 + 3) % 97 + 1; };

  // The sentences never depend on how the stream is cut into blocks.
  {
    gnss::TVoskCustomGPSReceiver whole, inBlocks;
    configure(whole);
    configure(inBlocks);
    const std::vector<std::string> expected = whole.ExtractCommands(input);
    std::vector<std::string> got;
    std::size_t block = std::size_t(blockSeed % 64) + 1;
    for (std::size_t pos = 0; pos < input.size(); block = nextBlock(block)) {
      std::size_t n = std::min(block, input.size() - pos);
      for (std::string &sentence : inBlocks.ExtractCommands(input.substr(pos, n)))
        got.push_back(std::move(sentence));
      pos += n;
    }
    if (got != expected || whole.GetDelayedData() != inBlocks.GetDelayedData() ||
        whole.OverlongLines() != inBlocks.OverlongLines())
      __builtin_trap();
  }

  std::size_t pos = 0;
  std::size_t block = std::size_t(blockSeed % 64) + 1;
  while (pos < input.size()) {
    std::size_t n = std::min(block, input.size() - pos);
    try {
      receiver.FeedGPSReceiver(input.substr(pos, n));
    } catch (const gnss::EVoskGPSReceiverException &) {
    }
    pos += n;
    block = nextBlock(block);
  }
  volatile long double keep = sink;
  (void)keep;
  (void)receiver.Distance_KM(receiver.GetLatitudeAsDecimalDegrees(),
                             receiver.GetLongitudeAsDecimalDegrees(), 0, 0);
  (void)receiver.GetUTCDateTime();
  return 0;
}
