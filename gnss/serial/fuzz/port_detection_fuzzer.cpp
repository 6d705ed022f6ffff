// The port search's reading: a real receiver searching a port that plays the
// input, cut into the blocks the input chooses, one block per attempt as the
// search reads it. Checked against the search's rule worked out on the same
// blocks: a device is found at the first rate at which two of its blocks
// name a known sentence and two hold the framing, within the attempts at
// that rate, and nowhere else.
//
// Input: the first rate (a byte, taken modulo 12 from 4800 Bd down), the
// number of rates and of attempts per rate (a byte: 1 to 4 each), then
// blocks, each a length byte and that many bytes; a block of length 0 is an
// attempt on which nothing was waiting.
#include "scripted_port.h"

#include "gnss/serial/detection_tally.h"
#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/plain_main_thread_invoker.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  // Rates of the termios table, 75 to 4800 Bd.
  const int rates = 1 + data[1] % 4, attempts = 1 + (data[1] >> 2) % 4;
  const int firstRate = gnss::br000075 + data[0] % (gnss::br004800 - gnss::br000075 + 2 - rates);
  std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
  std::vector<std::string> blocks;
  while (!rest.empty()) {
    const std::size_t length = std::min<std::size_t>(std::uint8_t(rest[0]), rest.size() - 1);
    blocks.emplace_back(rest.substr(1, length));
    rest.remove_prefix(1 + length);
  }

  static gnss::fuzzing::Pty pty;
  if (pty.path().empty()) return 0;
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  gnss::TVoskGPSReceiver receiver(invoker);
  receiver.DetectTiming = {attempts, 0, 0};
  receiver.SetPortLister([] { return std::vector<std::string>{pty.path()}; });
  // The search reads the blocks in order, one an attempt.
  auto script = std::make_shared<gnss::fuzzing::Script>();
  for (const std::string &block : blocks)
    script->release(block);
  receiver.SetPortFactory(
      [script] { return std::make_shared<gnss::fuzzing::ScriptedPort>(script); });

  // The rule on the same blocks.
  std::optional<int> expected;
  {
    std::size_t next = 0;
    for (int r = firstRate; r < firstRate + rates && !expected; ++r) {
      gnss::TDetectionTally tally(receiver.NMEAPrefix(), receiver.NMEATerminator());
      for (int a = 0; a < attempts; ++a) {
        if (next < blocks.size()) tally.Take(blocks[next++]);
        if (tally.Found()) {
          expected = r;
          break;
        }
      }
    }
  }
  std::string found;
  gnss::TBaudRate rate{};
  const bool detected =
      receiver.DetectGPS(static_cast<gnss::TBaudRate>(firstRate),
                         static_cast<gnss::TBaudRate>(firstRate + rates - 1), found, rate);
  if (detected != expected.has_value()) __builtin_trap();
  if (detected && (rate != *expected || found != pty.path())) __builtin_trap();
  return 0;
}
