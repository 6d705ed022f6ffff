// `ApplyPortSettings`: one tab's port fields onto a receiver, step by step.
#pragma once

#include "sovrana/core/device_settings.h"
#include "sovrana/core/field_error.h"

#include "gnss/serial/vosk_gps_receiver.h"

#include <optional>
#include <string>

namespace sovrana {

// Applies, in this order: port, baud rate, data width, stop bits, parity,
// priority, delay, NMEA log, log time, DTR, RTS, and finally the log file
// `logFile`.
//
// A port text that is "COM1" to "COM254" (blanks and letter case aside)
// names that port; any other text is the custom port, opened as the device
// path it names. A rate outside the receiver's table becomes its custom rate.
// Stop bits other than "1", "1.5" and "2" leave the receiver's as they are.
// Data width and stop bits are applied as the pair they make: a pair no
// line can carry is refused on the data width's field, and any other is
// taken whatever the receiver held before. Parity is one of "None", "Odd",
// "Even", "Mark" and "Space" (letter case aside).
//
// A port never chosen (an empty port text) is refused with an `Empty`
// error on the port: no port of that name can be opened. Any other field
// left empty (settings never saved) leaves the receiver's own value as it
// is: the design value on a first start.
//
// The first step that cannot be applied ends the apply: the steps before it
// stay applied, and its field's error is returned (`control` is the GNSS
// tab's name of the field, without the sounder tab's "S"). Nothing is thrown.
std::optional<FieldError> ApplyPortSettings(const PortFieldTexts &fields,
                                            gnss::TVoskGPSReceiver &receiver,
                                            const std::string &logFile);

} // namespace sovrana
