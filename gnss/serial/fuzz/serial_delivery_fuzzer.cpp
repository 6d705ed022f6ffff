// The serial receiver's road from the port to the decoder: a real receiver,
// its reader thread reading a port that plays the input cut into the blocks
// the input chooses, the blocks queued for the main thread under a delivery
// limit the input chooses, and the main thread taking them whenever the
// input says. Checked: without a dropped block, the sentences decoded are
// exactly those of the same bytes fed in one piece; with drops, every
// sentence decoded stands in what was sent, and the lines lost are told.
//
// Input: a settings byte (bit 0 checksum forced, bit 1 the main thread takes
// the queue after each block, bit 2 LF as the second line end), a limit byte
// (0 the default, else that many times 16 bytes), then blocks, each a length
// byte and that many bytes.
#include "scripted_port.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/plain_main_thread_invoker.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void configure(gnss::TVoskCustomGPSReceiver &r, std::uint8_t settings) {
  r.SetForceCheckSum(settings & 1);
  r.SetNMEATerminator("\r");
  if (settings & 4) r.SetNMEATerminator2("\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t settings = data[0], limit = data[1];
  std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
  std::vector<std::string> blocks;
  std::string whole;
  while (!rest.empty()) {
    const std::size_t length = std::min<std::size_t>(std::uint8_t(rest[0]), rest.size() - 1);
    if (length > 0) blocks.emplace_back(rest.substr(1, length));
    whole += rest.substr(1, length);
    rest.remove_prefix(1 + length);
  }

  static gnss::fuzzing::Pty pty; // one device for the whole run
  if (pty.path().empty()) return 0;
  auto script = std::make_shared<gnss::fuzzing::Script>();
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  std::vector<std::string> decoded;
  std::uint64_t toldLost = 0;
  {
    gnss::TVoskGPSReceiver receiver(invoker);
    configure(receiver, settings);
    receiver.SetNeedSynchronization(true);
    receiver.SetDelay(0);
    receiver.SetIdleInterval(0);
    receiver.SetConnectionTimeout(0);
    if (limit != 0) receiver.SetDeliveryLimit(std::size_t(limit) * 16);
    receiver.SetPortLister([] { return std::vector<std::string>{pty.path()}; });
    receiver.SetCustomPortName(pty.path());
    receiver.SetPortFactory(
        [script] { return std::make_shared<gnss::fuzzing::ScriptedPort>(script); });
    receiver.OnNewCommand = [&](auto &, std::string_view s) { decoded.emplace_back(s); };
    receiver.OnOverrun = [&](auto &, std::uint64_t lines) { toldLost += lines; };
    if (!receiver.Open()) return 0;
    std::size_t released = 0;
    for (std::string &block : blocks) {
      script->release(std::move(block));
      script->waitTaken(++released);
      if (settings & 2) invoker->processPendingEvents();
    }
    receiver.Close(); // takes what waits, on this (the main) thread
    if (toldLost > receiver.OverrunLines()) __builtin_trap();
    if (receiver.OverrunLines() == 0) {
      gnss::TVoskCustomGPSReceiver reference;
      configure(reference, settings);
      std::vector<std::string> expected;
      reference.OnNewCommand = [&](auto &, std::string_view s) { expected.emplace_back(s); };
      reference.FeedGPSReceiver(whole);
      if (decoded != expected) __builtin_trap();
      if (toldLost != 0) __builtin_trap();
    }
  }
  for (const std::string &sentence : decoded)
    if (whole.find(sentence) == std::string::npos) __builtin_trap();
  return 0;
}
