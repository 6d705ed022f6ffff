// Feeds arbitrary bytes to the parsers of outside input: the first line is
// taken as an operator's scan format, the rest as the lines of a
// sound-velocity cast file (or sounder sentences); every line is also read
// as stage lines of the profile.
#include "sovrana/core/fix_history.h"
#include "sovrana/core/latency.h"
#include "sovrana/core/receiver_sentences.h"
#include "sovrana/core/scan_numbers.h"
#include "sovrana/core/sound_velocity_profile.h"
#include "sovrana/core/sounder_messages.h"
#include "sovrana/core/sounding.h"
#include "sovrana/core/sounding_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const std::size_t newline = text.find('\n');
  const std::string_view format = text.substr(0, newline);
  std::vector<std::string> lines;
  if (newline != std::string_view::npos) {
    std::string_view rest = text.substr(newline + 1);
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      lines.emplace_back(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }

  for (const std::string &line : lines) {
    for (std::size_t expected : {0u, 1u, 2u, 3u}) {
      const auto result = sovrana::ScanNumbers(line, format, expected);
      if (result.count() > expected) __builtin_trap();
      if (!sovrana::IsAcceptedScanFormat(format, expected) && result.count() != 0) __builtin_trap();
    }
    sovrana::GyroHeadingFrom(line);
    sovrana::RtkHeightsFrom(line, 1.2);
    sovrana::IsPositionReport(line);
  }

  for (bool velocityFirst : {true, false}) {
    const sovrana::Extraction extraction = sovrana::ExtractCast(
        lines, format, velocityFirst, [](const sovrana::OutOfRangeSample &) { return true; });
    const auto averaged = sovrana::AverageSamples(extraction.lines, 50);
    if (averaged.size() != 51) __builtin_trap();
    const auto profile = sovrana::BuildProfile(averaged, 50);
    if (const auto *column = std::get_if<sovrana::Lines>(&profile); column && column->size() != 51)
      __builtin_trap();
  }
  // The same lines taken as stage lines written by hand.
  sovrana::AverageSamples(lines, 20);
  const auto profile = sovrana::BuildProfile(lines, 20);

  // And as settings a sounding depends on, stored by hand: each is its
  // number or the fixed value with a note quoting it.
  for (const std::string &line : lines) {
    for (const sovrana::SoundingSetting setting : sovrana::SoundingSettings()) {
      const sovrana::SettingInUse used = sovrana::SettingValue(setting, line, true);
      if (used.note.has_value() == sovrana::ParseDecimal(line).has_value()) __builtin_trap();
      if (used.note && used.note->text != line) __builtin_trap();
      if (used.note) used.note->message(false);
    }
    for (const sovrana::SounderMessageType &type : sovrana::SounderMessageTypes()) {
      const sovrana::SounderFormatInUse inUse =
          sovrana::SounderFormatAtLoad(type.name, line, false);
      if (!type.format.empty() && inUse.format != type.format) __builtin_trap();
      sovrana::ScanFormatEntry(type.name, line);
    }
    sovrana::SounderFormatAtLoad(line, format, true);
    sovrana::MessageTypeEntry(line);
    sovrana::LatencyToleranceAtLoad(line);
  }
  sovrana::ProfileColumnNote(lines, false);

  // And as sounder sentences with every message type, the profile in use.
  sovrana::SounderInputs inputs;
  inputs.alarmDepth = 1;
  inputs.draft = 0.5;
  inputs.soundVelocity = 1500;
  sovrana::FixSnapshot fix;
  fix.positioned = true;
  fix.latitude = 41;
  fix.longitude = 29;
  fix.quality = 4;
  if (const auto *column = std::get_if<sovrana::Lines>(&profile)) {
    inputs.useProfile = true;
    inputs.profileLines = *column;
  }
  for (const sovrana::SounderMessageType &type : sovrana::SounderMessageTypes()) {
    inputs.messageType = type.name;
    inputs.format = type.name == "OTHER" ? format : type.format;
    for (const std::string &line : lines) {
      sovrana::SoundingState state;
      auto outcome = sovrana::HandleSounderSentence(line, inputs, state);
      sovrana::TakeFix(outcome, fix, sovrana::FixUse::Usable, state);
      if (outcome.record) sovrana::SoundingRecord(outcome, {});
    }
  }
  return 0;
}
