// What a serial receiver's reader thread asks of the component that made it.
// The reader asks only while it holds the component's use (com_threads.h),
// never once the component has let it go.
#pragma once

#include "gnss/serial/serial_types.h"
#include "platform/serial/serial_port.h"

#include <chrono>
#include <memory>
#include <string>

namespace gnss {

class TVoskGPSReceiver;

class ReaderOwner {
public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // What the reader tells the component, to be told to the host. A reopened
  // port's records start from nothing before its connect event.
  enum class ReaderEvent { Reconnect, Disconnect, Idle, Resume, Timeout, Fault };

  // The component: its settings, present ports and line status.
  virtual TVoskGPSReceiver &Receiver() = 0;
  // The clock on which silence is measured.
  virtual TimePoint SilenceClock() = 0;
  // An event of the connection on `port`, which happened at `moment`.
  virtual void Tell(ReaderEvent event, TCommPort port, TimePoint moment) = 0;
  // A block read at `readTime`, for the decoder.
  virtual void TakeBlock(std::string block, TimePoint readTime) = 0;
  // The port named now, opened and set up again after it was lost; raises
  // when it cannot be.
  virtual std::shared_ptr<platform::serial::SerialPort> Reopen() = 0;

protected:
  ~ReaderOwner() = default;
};

} // namespace gnss
