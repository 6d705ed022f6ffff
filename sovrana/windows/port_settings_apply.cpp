/*
 * Carries the texts of one tab's port fields over to a receiver, one setting at a time. `step` is
 * moved to the field in hand before its text is read, so the explicit checks and the single catch
 * at the end both name that field in the error they return. Most texts go through a parser that
 * answers an optional, and no value there ends the run; a setter may also throw. An empty result
 * at the end means that no step was refused.
 */
#include "sovrana/windows/port_settings_apply.h"

#include "gnss/gps_types.h"

#include <exception>

namespace sovrana {

namespace {

const LanguageTexts kTrueOrFalse{"must be True or False.", "True ya da False olmalıdır."};

// The text is fetched through the field's own pointer to member, so the error carries the refused
// text together with the control name and label from the table.
FieldError fieldError(const PortField &field, const PortFieldTexts &fields,
                      FieldError::Problem problem, LanguageTexts detail = {}) {
  return FieldError{std::string(field.control), std::string(field.label), fields.*field.text,
                    problem, std::move(detail)};
}

// One stop bit is also the answer for a value that is neither of the two cases above it.
gnss::TStopBits stopBitsOf(StopBitsChoice choice) {
  switch (choice) {
  case StopBitsChoice::OneAndHalf:
    return gnss::sb1_5Bits;
  case StopBitsChoice::Two:
    return gnss::sb2Bits;
  default:
    return gnss::sb1Bit;
  }
}

const PortField &field(std::string_view control) {
  for (const PortField &f : PortFields())
    if (f.control == control) return f;
  // An unknown name gives the table's first entry, so a name used in a step must match a control
  // in `PortFields` exactly, or the error would point at the wrong field. The table must not be
  // empty.
  return PortFields().front();
}

} // namespace

std::optional<FieldError> ApplyPortSettings(const PortFieldTexts &fields,
                                            gnss::TVoskGPSReceiver &receiver,
                                            const std::string &logFile) {
  const PortField *step = &field("Port");
  // Spaces and tabs alone count as empty, so a field holding two blanks is treated as never filled
  // in.
  const auto empty = [&](std::string PortFieldTexts::*text) {
    return (fields.*text).find_first_not_of(" \t") == std::string::npos;
  };
  if (empty(&PortFieldTexts::Port)) return fieldError(*step, fields, FieldError::Problem::Empty);
  try {
    const gnss::TCommPort port = gnss::StringToCommPort(fields.Port);
    // The path goes in before the port is switched to custom, so that the receiver already holds
    // it when `SetCommPort` runs. The custom baud rate below follows the same order.
    if (port == gnss::spCustom) receiver.SetCustomPortName(fields.Port);
    receiver.SetCommPort(port);

    step = &field("BaudRate");
    if (!empty(&PortFieldTexts::BaudRate)) {
      const auto baud = WholeNumberText(fields.BaudRate);
      // Two different refusals: a text that gives no number at all, and a number that was read but
      // is 0 or less, such as -5.
      if (!baud) return fieldError(*step, fields, FieldError::Problem::NotAWholeNumber);
      if (*baud <= 0) return fieldError(*step, fields, FieldError::Problem::NotPositive);
      const gnss::TBaudRate rate = gnss::IntToBaudRate(*baud);
      if (rate == gnss::brCustom) receiver.SetCustomBaudRate(*baud);
      receiver.SetBaudRate(rate);
    }

    step = &field("DataWidth");
    // An empty field takes the width in force, turned back into a count of bits, so that the pair
    // check below still runs against newly chosen stop bits. A width three places after `dw5Bits`
    // gives 5 + 3 = 8.
    const auto bits = empty(&PortFieldTexts::DataWidth)
                          ? std::optional<int>(5 + receiver.GetDataWidth() - gnss::dw5Bits)
                          : DataBitsText(fields.DataWidth);
    if (!bits)
      return fieldError(*step, fields, FieldError::Problem::OutOfRange,
                        {"must be 5, 6, 7 or 8.", "5, 6, 7 ya da 8 olmalıdır."});
    // The reverse step: 8 bits give `dw5Bits` + 3. It relies on the enumerators for 5 to 8 bits
    // following one another.
    const auto width = static_cast<gnss::TDataWidth>(gnss::dw5Bits + (*bits - 5));
    const auto stopChoice = StopBitsText(fields.StopBits);
    const gnss::TStopBits stop = stopChoice ? stopBitsOf(*stopChoice) : receiver.GetStopBits();
    // The pair chosen is judged, not the new width against the stop bits
    // held from before: 8 bits and 1 stop bit are taken after 5 and 1.5.
    if (!gnss::DataWidthTakesStopBits(width, stop))
      return fieldError(
          *step, fields, FieldError::Problem::OutOfRange,
          {std::string("cannot be applied: ") + gnss::InvalidDataWidthAndStopBitsMessage,
           "uygulanamaz: bu veri genişliği bu durma biti sayısıyla kullanılamaz."});
    // On the way there the port passes through one stop bit, which every
    // width takes, never through a pair it refuses.
    if (!gnss::DataWidthTakesStopBits(width, receiver.GetStopBits()))
      receiver.SetStopBits(gnss::sb1Bit);
    receiver.SetDataWidth(width);

    step = &field("StopBits");
    // Without a choice, `stop` was the receiver's own value and has passed the check with the new
    // width, so the detour through one stop bit was not taken and there is nothing to put back.
    if (stopChoice) receiver.SetStopBits(stop);

    step = &field("Parity");
    if (!empty(&PortFieldTexts::Parity)) {
      const auto parity = ParityText(fields.Parity);
      if (!parity)
        return fieldError(*step, fields, FieldError::Problem::OutOfRange,
                          {"must be None, Odd, Even, Mark or Space.",
                           "None, Odd, Even, Mark ya da Space olmalıdır."});
      // The parser's number is used as a distance from `pbNone`, so its order must stay that of
      // the enumerators. The priority below is counted from `tpIdle` in the same way.
      receiver.SetParity(static_cast<gnss::TParityBits>(gnss::pbNone + *parity));
    }

    step = &field("Priority");
    if (!empty(&PortFieldTexts::Priority)) {
      const auto priority = PriorityText(fields.Priority);
      if (!priority)
        return fieldError(
            *step, fields, FieldError::Problem::OutOfRange,
            {"must be Idle, Lowest, Lower, Normal, Higher, Highest or TimeCritical.",
             "Idle, Lowest, Lower, Normal, Higher, Highest ya da TimeCritical olmalıdır."});
      receiver.SetPriority(static_cast<gnss::TThreadPriority>(gnss::tpIdle + *priority));
    }

    step = &field("Delay");
    if (!empty(&PortFieldTexts::Delay)) {
      const auto delay = WholeNumberText(fields.Delay);
      if (!delay) return fieldError(*step, fields, FieldError::Problem::NotAWholeNumber);
      if (*delay <= 0) return fieldError(*step, fields, FieldError::Problem::NotPositive);
      receiver.SetDelay(*delay);
    }

    step = &field("NMEALog");
    if (!empty(&PortFieldTexts::NMEALog)) {
      const auto log = TruthValueText(fields.NMEALog);
      // This asks whether the text could be read, not whether it says False: a False that was read
      // is a value like any other and is set below.
      if (!log) return fieldError(*step, fields, FieldError::Problem::OutOfRange, kTrueOrFalse);
      receiver.SetNMEALog(*log);
    }

    step = &field("LogTime");
    if (!empty(&PortFieldTexts::LogTime)) {
      const auto logTime = TruthValueText(fields.LogTime);
      if (!logTime) return fieldError(*step, fields, FieldError::Problem::OutOfRange, kTrueOrFalse);
      receiver.SetLogDateTime(*logTime);
    }

    step = &field("EnableDTR");
    if (!empty(&PortFieldTexts::EnableDTR))
      receiver.SetEnableDTROnOpen(LineFlagText(fields.EnableDTR));
    step = &field("EnableRTS");
    if (!empty(&PortFieldTexts::EnableRTS))
      receiver.SetEnableRTSOnOpen(LineFlagText(fields.EnableRTS));

    // Reached only when no step has returned an error, so a refused field leaves the receiver's
    // log file as it was.
    receiver.SetLogFile(logFile);
  } catch (const std::exception &e) {
    // The receiver refused the value (a data width that does not go with the
    // stop bits in force, or a state the open port does not take).
    return fieldError(
        *step, fields, FieldError::Problem::OutOfRange,
        {std::string("cannot be applied: ") + e.what(), std::string("uygulanamaz: ") + e.what()});
  }
  return std::nullopt;
}

} // namespace sovrana
