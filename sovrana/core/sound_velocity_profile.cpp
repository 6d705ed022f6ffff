/*
 * Turns a sound velocity cast into a per-metre profile by handing lines of text from one step to
 * the next: ExtractCast filters, AverageSamples sorts by metre, BuildProfile accumulates. In the
 * last two the row index is the depth in metres, so both clamp the maximum depth alike. The rest
 * names, loads and saves the stage files, and there every array of four runs in the order raw,
 * extracted, averaged, profile.
 */
#include "sovrana/core/sound_velocity_profile.h"

#include "sovrana/core/scan_numbers.h"
#include "sovrana/core/text_files.h"

#include "platform/io/whole_file.h"
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <algorithm>
#include <cmath>

namespace sovrana {

using platform::text::formatFixed;
using platform::text::formatGeneral;
using platform::text::ScanPattern;

namespace {

// The patterns are compiled on the first call and kept for the run. The results are dereferenced
// unchecked, so a pattern edited here must be one that compile accepts. An index other than 0 or 1
// gives the pattern that skips the depth and yields only the mean.
const ScanPattern &fixedPattern(int which) {
  static const ScanPattern depthAndMean = *ScanPattern::compile("%d,%lf");
  static const ScanPattern row = *ScanPattern::compile("%d,%lf,%d");
  static const ScanPattern meanOnly = *ScanPattern::compile("%*d,%lf");
  return which == 0 ? depthAndMean : which == 1 ? row : meanOnly;
}

// A "%d" field as a finite value within the range of a depth index.
bool wholeDepth(long double value) {
  // NaN fails the comparison and infinity exceeds the bound, so both are refused, which keeps the
  // caller's cast to long long defined.
  return std::fabs(value) <= 2147483647.0L;
}

} // namespace

double CheckSoundVelocity(double v) {
  // Zero lies outside the range, so callers can take it as the mark of a refused value. NaN fails
  // both comparisons and gives 0 too.
  return v >= 1350 && v <= 1600 ? v : 0;
}

std::string OutOfRangeWarning(const OutOfRangeSample &s, bool turkish) {
  const std::string velocity = formatGeneral(s.velocity);
  const std::string line = std::to_string(s.lineNumber);
  if (turkish)
    return "Bu değer belkenen ses hızı aralığında değl! Ses hızı " + velocity +
           "'nin bulunduğu satır " + line + " kullanılmayacaktır.";
  return "Value exceeds SV range! Please correct " + velocity + " value at line " + line +
         " in source file. This line will be skipped.";
}

Extraction ExtractCast(const Lines &cast, std::string_view format, bool velocityFirst,
                       const std::function<bool(const OutOfRangeSample &)> &keepGoing) {
  Extraction result;
  for (std::size_t i = 0; i < cast.size(); ++i) {
    const ScanResult scan = ScanNumbers(cast[i], format, 2);
    if (scan.count() != 2) continue;
    const double velocity = velocityFirst ? scan.values[0] : scan.values[1];
    const double depth = velocityFirst ? scan.values[1] : scan.values[0];
    if (CheckSoundVelocity(velocity) != 0) {
      // A depth of 12.5 with a velocity of 1500.1234 becomes "13,1500.123". The depth always comes
      // first here, whatever the order in the cast, because the later patterns read it first.
      result.lines.push_back(formatFixed(depth, 0) + "," + formatFixed(velocity, 3));
      continue;
    }
    // The line number counts skipped lines as well, so it matches the line in the source file.
    if (!keepGoing({i + 1, velocity})) {
      result.cancelled = true;
      break;
    }
  }
  return result;
}

FieldResult<long long> MaxDepthField(std::string_view text) {
  const auto value = platform::text::parseInteger(text);
  // The error starts out as not a whole number; a value that parses but lies out of range only
  // changes the problem and adds the detail.
  FieldError error{
      "eMaxDepth", "Max Depth", std::string(text), FieldError::Problem::NotAWholeNumber, {}};
  if (!value) return error;
  if (*value < 0 || *value > kMaxProfileDepth) {
    error.problem = FieldError::Problem::OutOfRange;
    const std::string deepest = std::to_string(kMaxProfileDepth);
    error.detail = {"must lie between 0 and " + deepest + " m.",
                    "0 ile " + deepest + " m arasında olmalıdır."};
    return error;
  }
  return static_cast<long long>(*value);
}

Lines AverageSamples(const Lines &extracted, long long maxDepth) {
  maxDepth = std::min(maxDepth, kMaxProfileDepth);
  // A negative maximum gives no rows at all; every sample then fails the range test below and the
  // fill at the end is skipped.
  Lines rows(maxDepth >= 0 ? static_cast<std::size_t>(maxDepth) + 1 : 0);
  long long deepest = -1;
  for (const std::string &line : extracted) {
    long double sample[2];
    if (fixedPattern(0).scanNumbers(line, sample) != 2 || !wholeDepth(sample[0])) continue;
    const long long d = static_cast<long long>(sample[0]);
    const double v = static_cast<double>(sample[1]);
    // Noted before the range test, so a sample below the table still counts. With a maximum of 10
    // and a sample at 15, deepest is 15 and no row is filled in afterwards.
    if (d > deepest) deepest = d;
    if (d < 0 || d > maxDepth) continue;
    std::string &row = rows[static_cast<std::size_t>(d)];
    long double existing[3];
    // The row's own text holds the running mean and count. An empty row does not yield three
    // numbers and so takes its first sample in the other branch.
    if (fixedPattern(1).scanNumbers(row, existing) == 3 && existing[0] == d) {
      const double mean = static_cast<double>(existing[1]);
      const double count = static_cast<double>(existing[2]);
      // A row "5,1500.00,2" that meets a sample of 1506 becomes (2 * 1500 + 1506) / 3, written as
      // "5,1502.00,3".
      row = std::to_string(d) + "," + formatFixed((count * mean + v) / (count + 1), 2) + "," +
            formatGeneral(count + 1);
    } else {
      row = line + ",1";
    }
  }
  // The row at deepest has at least one sample here, since that depth passed the range test, so
  // there is a mean to carry down.
  if (deepest >= 0 && deepest < maxDepth) {
    long double last = 0;
    fixedPattern(2).scanNumbers(rows[static_cast<std::size_t>(deepest)], std::span(&last, 1));
    // With the deepest row "7,1498.250,1" and a maximum of 10, rows 8 to 10 become "8,1498.25,0"
    // and so on. The count 0 tells them from measured rows.
    for (long long k = deepest + 1; k <= maxDepth; ++k)
      rows[static_cast<std::size_t>(k)] = std::to_string(k) + "," + formatFixed(last, 2) + ",0";
  }
  return rows;
}

std::string_view ProfileErrorMessage(ProfileError, bool turkish) {
  if (turkish)
    return "Ses hızı profilinin başlangıcı olan 0 derinlik ve buna ait ses hızı boş olamaz. Bu "
           "değeri kendiniz doldurup yeniden deneyiniz.\nÖrnek: 0,1500.00";
  return "SV value at 0 depth cannot be blank. Consider manually adding a value for 0 "
         "depth.Example 0,1500.";
}

std::variant<Lines, ProfileError> BuildProfile(const Lines &averaged, long long maxDepth) {
  maxDepth = std::min(maxDepth, kMaxProfileDepth);
  Lines profile(maxDepth >= 0 ? static_cast<std::size_t>(maxDepth) + 1 : 0);
  double mean = 0, d = 0, v = 0;
  bool found = false;
  // The loop runs over the wanted depth, not over the given lines, so a shorter input is never
  // read past its end.
  for (std::size_t j = 0; j < profile.size(); ++j) {
    long double row[2];
    if (j < averaged.size() && fixedPattern(0).scanNumbers(averaged[j], row) == 2) {
      d = static_cast<double>(row[0]);
      v = static_cast<double>(row[1]);
      found = true;
    } else if (!found) {
      // Only row 0 can end here: once it has been read, found stays true for all the rows after
      // it.
      return ProfileError::BlankZeroDepth;
    }
    // With means of 1500, 1502 and 1510 in rows 0 to 2 the profile reads 1500.00, 1501.00 and
    // 1504.00, the last from (2 * 1501 + 1510) / 3. The running mean itself is not rounded, only
    // its text.
    mean = (d * mean + v) / (d + 1);
    profile[j] = formatFixed(mean, 2);
  }
  return profile;
}

std::string_view ProfileButtonCaption(bool profileInUse, bool turkish) {
  if (profileInUse) return turkish ? "Ses Hızı Profili Devrede" : "SVP Profile Used";
  return turkish ? "Tek Ses Hızı Değeri" : "Single SV Used";
}

std::array<std::filesystem::path, 4> SvpStageFiles(const std::filesystem::path &programPath) {
  std::filesystem::path base = programPath;
  base.replace_extension();
  // This is the whole path without its extension, folder included, which is what puts the four
  // files beside the program.
  const std::string stem = base.string();
  return {stem + " mRawSVData.ini", stem + " mRawSVExtracted.ini", stem + " mSortedAveragedSV.ini",
          stem + "mSVPColumn.ini"};
}

std::array<std::filesystem::path, 4> SvpDailyCopies(const DayFolders &folders,
                                                    const std::string &today) {
  return {folders.DaySvpFolder / (today + " mRawSVData.INI"),
          folders.DaySvpFolder / (today + " mRawSVExtracted.INI"),
          folders.DaySvpFolder / (today + " mSortedAveragedSV.INI"),
          folders.DaySvpFolder / (today + " mSVPColumn.INI")};
}

StageFileTexts ReadSvpStageFiles(const std::array<std::filesystem::path, 4> &files) {
  StageFileTexts read;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A fresh reason for each file, so that one refusal cannot be taken for another's. Any reason
    // but the two length limits files the path under missing, and the text at that index stays
    // empty.
    TextFileRefusal why{};
    if (auto file = ReadTextFile(files[i], &why))
      read.texts[i] = std::move(*file);
    else if (why == TextFileRefusal::kTooManyLines)
      read.overlong.push_back(files[i]);
    else if (why == TextFileRefusal::kLineTooLong)
      read.longLines.push_back(files[i]);
    else
      read.missing.push_back(files[i]);
  }
  return read;
}

LoadedStages LoadSvpStages(const std::array<std::filesystem::path, 4> &files) {
  StageFileTexts read = ReadSvpStageFiles(files);
  // The three lists are moved out of read, which is used below only for its texts.
  LoadedStages loaded{
      {}, std::move(read.missing), std::move(read.overlong), std::move(read.longLines)};
  // The pointers stand in the order of the files; a stage moved in one place only would load into
  // the wrong member.
  Lines *targets[4] = {&loaded.stages.raw, &loaded.stages.extracted, &loaded.stages.averaged,
                       &loaded.stages.profile};
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The line count is already known from the reading, so the vector is sized once before the
    // lines are copied out of the text.
    targets[i]->reserve(read.texts[i].lines);
    platform::text::ForEachFileLine(read.texts[i].text(),
                                    [&](std::string_view line) { targets[i]->emplace_back(line); });
  }
  return loaded;
}

std::string TooManyLinesText(bool turkish) {
  const std::string count = std::to_string(kMaxTextLines);
  return turkish ? "Ses hızı dosyası " + count +
                       " satırdan fazla tutuyor (hiçbir ölçüm bu kadar uzun değildir) ve "
                       "okunmadı: "
                 : "The sound velocity file holds more than " + count +
                       " lines, more than any cast, and was not read: ";
}

std::string LineTooLongText(bool turkish) {
  const std::string length = std::to_string(kMaxTextLineLength);
  return turkish ? "Ses hızı dosyası " + length +
                       " karakterden uzun bir satır tutuyor (hiçbir ölçümün satırı bu kadar "
                       "uzun değildir) ve okunmadı: "
                 : "The sound velocity file holds a line longer than " + length +
                       " characters, longer than any line of a cast, and was not read: ";
}

bool SaveSvpStages(const std::array<std::filesystem::path, 4> &files, const SvpStages &stages,
                   const std::array<bool, 4> &leave) {
  // Same order as in LoadSvpStages, so that a saved stage comes back as itself.
  const Lines *sources[4] = {&stages.raw, &stages.extracted, &stages.averaged, &stages.profile};
  // A stage marked in leave is passed over before any writing and so cannot cause a false result.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!leave[i] && !platform::io::ReplaceFile(files[i].string(), JoinCrLf(*sources[i])))
      return false;
  return true;
}

} // namespace sovrana
