// The device settings window's settings keys and the conversions with which
// its port fields are applied to a receiver: the window's controls are the
// settings, so these functions take and give the controls' texts.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/core/map_parameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sovrana {

inline constexpr const char *kGpsPortSection = "GPS1 COMUNICATION SETTINGS";
inline constexpr const char *kSensorPortSection = "SENSOR COMUNICATION SETTINGS";
inline constexpr const char *kGyroSection = "GYRO";
inline constexpr const char *kGeodeticSection = "GEODETIC_PARAMETERS";
inline constexpr const char *kLockSection = "LOCK SETTINGS";
inline constexpr const char *kLockKey = "Lock Settings";
// Added to the file by hand only; the program reads it and never writes it.
inline constexpr const char *kHandSetLockKey = "Settings Locked (true/false)";

// The texts of one tab's eleven port fields.
struct PortFieldTexts {
  std::string Port, BaudRate, DataWidth, StopBits, Parity, Priority, Delay, NMEALog, LogTime,
      EnableDTR, EnableRTS;
};

struct PortField {
  std::string_view key;     // in the port sections (written padded to 15)
  std::string_view control; // the GNSS tab's control; the sounder's twin has an "S" before it
  std::string_view label;   // as the operator sees it
  std::string PortFieldTexts::*text;
};

// The eleven fields in the order of the file: "Port No", "Baud Rate", "Data
// Width", "Stop Bits", "Parity", "Priority", "Delay", "NMEA LOG", "Log Time",
// "Enable DTR", "Enable RTS".
std::span<const PortField> PortFields();

struct GeodeticField {
  std::string_view key;
  std::string_view control;
  std::string_view label;
  std::string GeodeticFieldTexts::*text;
};

// The fourteen geodetic keys in the order they are read and written:
// "SemiMajorAxis", "InverseFlattening" (which holds the flattening f),
// "X_Rotation" ... "False_Northing".
std::span<const GeodeticField> GeodeticFields();

// The first geodetic field whose text is not a number, named by its label.
std::optional<FieldError> CheckGeodeticFields(const GeodeticFieldTexts &fields);

// ---- conversions of the port fields ------------------------------------

// The offered rates and delays are whole numbers: a decimal integer (or
// hexadecimal after "0x" or "$"), blanks around it ignored, within 32 bits.
std::optional<std::int32_t> WholeNumberText(std::string_view text);

// The log flags: "True" or "False" in any letter case, or a whole number
// (non-zero meaning true).
std::optional<bool> TruthValueText(std::string_view text);

// DTR and RTS: on exactly when the text is "True" in any letter case.
bool LineFlagText(std::string_view text);

// The data bits a text names: "5" to "8".
std::optional<int> DataBitsText(std::string_view text);

// "1", "1.5" and "2"; nothing for any other text (the stop bits then stay).
enum class StopBitsChoice { One, OneAndHalf, Two };
std::optional<StopBitsChoice> StopBitsText(std::string_view text);

// The reader-thread priorities from the lowest to the highest, as the
// Priority list names them.
inline constexpr std::array<std::string_view, 7> kPriorityNames{
    "Idle", "Lowest", "Lower", "Normal", "Higher", "Highest", "TimeCritical"};
// The index into kPriorityNames of the name the text holds (letter case
// ignored, blanks around it ignored).
std::optional<int> PriorityText(std::string_view text);

// The parities in the order of the receiver's parity values, as the Parity
// list names them.
inline constexpr std::array<std::string_view, 5> kParityNames{"None", "Odd", "Even", "Mark",
                                                              "Space"};
// The index into kParityNames of the name the text holds (letter case
// ignored, blanks around it ignored).
std::optional<int> ParityText(std::string_view text);

// The hand-set lock word read at start: exactly "true" locks, exactly
// "false" unlocks, any other text leaves the lock as it is.
std::optional<bool> HandSetLockWord(std::string_view text);

// A monitor that holds more lines than this is emptied.
inline constexpr std::size_t kMonitorLineLimit = 100;

// The message shown when the settings file could not be written.
std::string SettingsNotWrittenMessage(std::string_view path, bool turkish);

} // namespace sovrana
