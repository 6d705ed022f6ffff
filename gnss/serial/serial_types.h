// Port, rate and line enumerations of the serial receiver, with the
// conversions between port names, rates and their enumeration values.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace gnss {

// spNone, then spCOM1 .. spCOM254 (value n is the port "COMn"), then the port
// named by CustomPortName.
enum TCommPort : std::int32_t { spNone = 0, spCOM1 = 1, spCOM254 = 254, spCustom = 255 };
constexpr TCommPort CommPortNumber(int n) {
  return static_cast<TCommPort>(n);
}
using TCommPortSet = std::bitset<256>;

enum TBaudRate : std::int32_t {
  br000075,
  br000110,
  br000134,
  br000150,
  br000300,
  br000600,
  br001200,
  br001800,
  br002400,
  br004800,
  br007200,
  br009600,
  br014400,
  br019200,
  br038400,
  br057600,
  br115200,
  br128000,
  br230400,
  br256000,
  br460800,
  br921600,
  brCustom
};

enum TDataWidth : std::int32_t { dw5Bits, dw6Bits, dw7Bits, dw8Bits };
enum TStopBits : std::int32_t { sb1Bit, sb1_5Bits, sb2Bits };
// Whether a line can carry these data and stop bits: one and a half stop
// bits exist only with five data bits, two only with six or more.
constexpr bool DataWidthTakesStopBits(TDataWidth width, TStopBits stop) {
  return stop == sb1Bit || (stop == sb1_5Bits) == (width == dw5Bits);
}
inline constexpr const char *InvalidDataWidthAndStopBitsMessage =
    "Invalid data-width and stop-bits combination.";
enum TParityBits : std::int32_t { pbNone, pbOdd, pbEven, pbMark, pbSpace };
enum THwFlowControl : std::int32_t { hfNONE, hfDTRDSR, hfRTSCTS };
enum TSwFlowControl : std::int32_t { sfNONE, sfXONXOFF };
enum TLineStatus : std::int32_t { lsCTS, lsDSR, lsRING, lsDCD };
enum TThreadPriority : std::int32_t {
  tpIdle,
  tpLowest,
  tpLower,
  tpNormal,
  tpHigher,
  tpHighest,
  tpTimeCritical
};

// A set of TLineStatus, bit n for member n.
class TLineStatusSet {
public:
  constexpr TLineStatusSet() = default;
  constexpr TLineStatusSet(std::initializer_list<TLineStatus> members) {
    for (auto m : members)
      bits_ = static_cast<std::uint8_t>(bits_ | (1u << m));
  }
  static constexpr TLineStatusSet FromBits(std::uint8_t bits) {
    TLineStatusSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr bool Contains(TLineStatus m) const { return (bits_ >> m) & 1u; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint8_t ToBits() const { return bits_; }
  constexpr bool operator==(const TLineStatusSet &) const = default;

private:
  std::uint8_t bits_ = 0;
};

// The rate in baud of a table value; brCustom has none of its own (the
// receiver answers its CustomBaudRate) and gives 0 here.
std::int32_t TableBaudRate(TBaudRate value);
// The table value of a rate; brCustom for every rate not in the table.
TBaudRate IntToBaudRate(std::int32_t baud);

// "COM1" .. "COM254" after trimming and upper-casing give their port; every
// other text gives spCustom (never spNone).
TCommPort StringToCommPort(std::string_view text);

} // namespace gnss
