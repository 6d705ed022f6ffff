// Feeds arbitrary bytes to the sound-velocity stage files and on into the
// depth correction: the input is cut at its 0x1E bytes into the four stage
// files (raw cast, extracted samples, averaged samples, profile column; a
// stage after the last cut has no file). The stages are loaded as the
// window loads them at start, the averaging and profile steps run on the
// loaded stages, and sounder sentences at every depth the loaded profile
// has are corrected with it.
//
// Checked beyond the sanitizers: exactly the files that are absent are
// named missing; stages saved and loaded again are the stages loaded; the
// velocity the correction takes for a depth is the number on the profile's
// line of that depth rounded, and none where that line holds no number; a
// corrected sounding used that velocity.
#include "sovrana/core/sound_velocity_profile.h"
#include "sovrana/core/sounding.h"
#include "sovrana/core/sounding_settings.h"

#include "platform/text/number_format.h"
#include "testing/fuzz_support.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = testsupport::FuzzScratchFolder("hs-svp-stages");
    std::filesystem::create_directories(path / "saved");
    return path;
  }();
  return folder;
}

bool SameStages(const sovrana::SvpStages &a, const sovrana::SvpStages &b) {
  return a.raw == b.raw && a.extracted == b.extracted && a.averaged == b.averaged &&
         a.profile == b.profile;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const auto files = sovrana::SvpStageFiles(Folder() / "Sovrana.exe");
  const auto copies = sovrana::SvpStageFiles(Folder() / "saved" / "Sovrana.exe");
  std::size_t present = 0, pos = 0;
  for (const auto &file : files) {
    std::filesystem::remove(file);
    if (pos > input.size()) continue;
    const std::size_t cut = std::min(input.find('\x1e', pos), input.size());
    std::ofstream(file, std::ios::binary) << input.substr(pos, cut - pos);
    ++present;
    pos = cut + 1;
  }

  const sovrana::LoadedStages loaded = sovrana::LoadSvpStages(files);
  Check(loaded.missing.size() == files.size() - present);
  Check(sovrana::SaveSvpStages(copies, loaded.stages));
  const sovrana::LoadedStages again = sovrana::LoadSvpStages(copies);
  Check(again.missing.empty() && SameStages(again.stages, loaded.stages));

  // The window's steps on the loaded stages.
  const auto averaged = sovrana::AverageSamples(loaded.stages.extracted, 30);
  Check(averaged.size() == 31);
  const auto built = sovrana::BuildProfile(loaded.stages.averaged, 30);
  if (const auto *column = std::get_if<sovrana::Lines>(&built)) Check(column->size() == 31);

  // The correction with the loaded profile, at each of its depths (at most
  // the first 200) and beside them.
  const std::vector<std::string> &profile = loaded.stages.profile;
  sovrana::SounderInputs inputs;
  inputs.messageType = "NMEA DPT";
  inputs.format = "%*6s,%lf";
  inputs.alarmDepth = 1;
  inputs.draft = 0.5;
  inputs.soundVelocity = 1500;
  inputs.useProfile = true;
  inputs.profileLines = profile;
  const std::size_t depths = std::min<std::size_t>(profile.size() + 1, 200);
  for (std::size_t k = 0; k < depths; ++k) {
    for (const double raw : {static_cast<double>(k), k + 0.5, k - 0.4}) {
      const auto velocity = sovrana::ProfileVelocity(profile, raw);
      const double line = std::nearbyint(raw);
      if (line < 0 || line >= static_cast<double>(profile.size())) {
        Check(!velocity);
        continue;
      }
      const auto number = platform::text::parseNumber(profile[static_cast<std::size_t>(line)]);
      const bool usable = number && std::isfinite(static_cast<double>(*number));
      Check(velocity.has_value() == usable);
      if (velocity) Check(*velocity == static_cast<double>(*number));
    }
    sovrana::SoundingState state;
    const std::string sentence = "$SDDPT," + platform::text::formatFixed(k + 0.25L, 2) + ",0.0";
    const auto outcome = sovrana::HandleSounderSentence(sentence, inputs, state);
    if (outcome.status == sovrana::SoundingStatus::Corrected) {
      Check(outcome.velocityUsed == *sovrana::ProfileVelocity(profile, outcome.rawHigh));
      if (outcome.record) sovrana::SoundingRecord(outcome, {});
    }
  }
  // The column's note at start names a line exactly when one gives no
  // velocity the correction can use.
  bool everyLineAVelocity = !profile.empty();
  for (const std::string &line : profile) {
    const auto velocity = sovrana::ParseDecimal(line);
    if (!velocity || *velocity <= 0) everyLineAVelocity = false;
  }
  Check(sovrana::ProfileColumnNote(profile, false).has_value() != everyLineAVelocity);
  return 0;
}
