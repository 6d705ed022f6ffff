// Feeds arbitrary bytes to the receiver in arbitrary blocks and with
// arbitrary framing and filter settings, taken from the input's first bytes.
#include "gnss/gps_receiver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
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
  if (input.size() >= 3 && input[0] == '#') {
    settings = std::uint8_t(input[1]);
    blockSeed = std::uint8_t(input[2]);
  }
  receiver.SetForceCheckSum(settings & 1);
  if (settings & 2) receiver.SetNMEATerminator2("\n");
  if (settings & 4) receiver.SetNMEAPrefix("");
  if (settings & 8) receiver.SetNMEAPrefix("\r");
  if (settings & 16) {
    gnss::TSatelliteTypes types;
    types.Include(gnss::GpsSatellite);
    types.Include(gnss::GlonassSatellite);
    receiver.SetSatelliteTypes(types);
  }
  if (settings & 32)
    receiver.SetCommands(gnss::TNMEACommands{gnss::GPGGA, gnss::GPGSV, gnss::GPRTE, gnss::GPWPL});

  std::size_t pos = 0;
  std::size_t block = std::size_t(blockSeed % 64) + 1;
  while (pos < input.size()) {
    std::size_t n = std::min(block, input.size() - pos);
    try {
      receiver.FeedGPSReceiver(input.substr(pos, n));
    } catch (const gnss::EVoskGPSReceiverException &) {
    }
    pos += n;
    block = (block * 7 + 3) % 97 + 1;
  }
  volatile long double keep = sink;
  (void)keep;
  (void)receiver.Distance_KM(receiver.GetLatitudeAsDecimalDegrees(),
                             receiver.GetLongitudeAsDecimalDegrees(), 0, 0);
  (void)receiver.GetUTCDateTime();
  return 0;
}
