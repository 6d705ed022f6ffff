// The four stages of the sound-velocity profile, as pure functions over the
// stages' lines: the cast file as loaded (stage 1), the samples extracted
// and range-checked (stage 2, "depth,velocity"), the samples averaged per
// whole metre and extended to the maximum depth (stage 3, "d,mean,count"),
// and the cumulative mean down to each metre (stage 4, the profile the
// sounder correction reads). Each stage is computed whole from the one
// before and handed back only when complete, so the window replaces a memo
// at once and the sounder never sees a half-built profile.
//
// The stage files next to the program and their daily copies are named
// here; they are written with the atomic whole-file helper.
#pragma once

#include "sovrana/core/day_folders.h"
#include "sovrana/core/field_error.h"
#include "sovrana/core/text_files.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sovrana {

using Lines = std::vector<std::string>;

// `CheckSoundVelocity`: v for 1350 <= v <= 1600 m/s, otherwise 0.
double CheckSoundVelocity(double v);

// The cast format of a new window and of "Defaults".
inline constexpr std::string_view kDefaultCastFormat = "%*23s %lf,%lf";
inline constexpr std::string_view kDefaultMaxDepth = "200";

// The deepest profile accepted, in whole metres (deeper than any sea).
inline constexpr long long kMaxProfileDepth = 12000;

// A cast line whose velocity is out of range, and the warning the window
// shows for it (OK skips the line, Cancel ends the extraction).
struct OutOfRangeSample {
  std::size_t lineNumber = 0; // from 1
  double velocity = 0;
};
std::string OutOfRangeWarning(const OutOfRangeSample &sample, bool turkish);

struct Extraction {
  Lines lines;            // the stage-2 lines kept
  bool cancelled = false; // the operator ended the extraction at a warning
};

// Stage 1 to stage 2: every cast line is scanned with `ScanNumbers` (two
// numbers expected; with `velocityFirst` the first is the velocity, the
// second the depth); a line without both numbers is skipped silently; a
// velocity in range gives "depth,velocity" (no decimals for the depth,
// halves away from zero; three for the velocity); a velocity out of range is
// handed to `keepGoing`, whose false ends the extraction with the lines kept
// so far.
Extraction ExtractCast(const Lines &cast, std::string_view format, bool velocityFirst,
                       const std::function<bool(const OutOfRangeSample &)> &keepGoing);

// The maximum depth field ("Max Depth"): a whole number 0 .. kMaxProfileDepth.
FieldResult<long long> MaxDepthField(std::string_view text);

// Stage 2 to stage 3 for depths 0 .. maxDepth (rows maxDepth + 1; a depth
// beyond kMaxProfileDepth is taken as that): the samples
// of each whole metre averaged ("d,mean,count"; one sample keeps its stage-2
// text with ",1"; the mean of more is read back from the row's text and
// written with two decimals); then, when the deepest sample lies within the
// table, the rows below it filled with its mean and count 0. Metres without
// samples above the deepest stay empty.
Lines AverageSamples(const Lines &extracted, long long maxDepth);

enum class ProfileError { BlankZeroDepth };
std::string_view ProfileErrorMessage(ProfileError error, bool turkish);

// Stage 3 to stage 4: row j is the mean of the per-metre means of rows 0 ..
// j with two decimals (a row without samples repeats the last one that had
// them); an empty row 0 is an error. Rows beyond the given lines count as
// empty.
std::variant<Lines, ProfileError> BuildProfile(const Lines &averaged, long long maxDepth);

// The captions the profile check box gives the offsets window's button.
std::string_view ProfileButtonCaption(bool profileInUse, bool turkish);

// The four stages, in order.
struct SvpStages {
  Lines raw, extracted, averaged, profile;
};

// `SvpStageFiles`: next to the program, its path with the extension replaced
// by " mRawSVData.ini", " mRawSVExtracted.ini", " mSortedAveragedSV.ini" and
// "mSVPColumn.ini" (the last without a blank).
std::array<std::filesystem::path, 4> SvpStageFiles(const std::filesystem::path &programPath);

// The daily copies: DaySvpFolder/"<today> mRawSVData.INI", ...
// " mRawSVExtracted.INI", " mSortedAveragedSV.INI", " mSVPColumn.INI".
std::array<std::filesystem::path, 4> SvpDailyCopies(const DayFolders &folders,
                                                    const std::string &today);

// Reads the four files whole, their lines left where they lie; a file that
// is missing or unreadable gives an empty stage and is named in `missing`,
// one of more than kMaxTextLines lines an empty stage named in `overlong`,
// one with a line longer than kMaxTextLineLength an empty stage named in
// `longLines`; the others are still read.
struct StageFileTexts {
  std::array<TextFile, 4> texts;
  std::vector<std::filesystem::path> missing;
  std::vector<std::filesystem::path> overlong;
  std::vector<std::filesystem::path> longLines;
};
StageFileTexts ReadSvpStageFiles(const std::array<std::filesystem::path, 4> &files);

// The same, each stage's lines strings of their own.
struct LoadedStages {
  SvpStages stages;
  std::vector<std::filesystem::path> missing;
  std::vector<std::filesystem::path> overlong;
  std::vector<std::filesystem::path> longLines;
};
LoadedStages LoadSvpStages(const std::array<std::filesystem::path, 4> &files);

// Said of a stage or cast file of more than kMaxTextLines lines, or with a
// line longer than kMaxTextLineLength, before its path.
std::string TooManyLinesText(bool turkish);
std::string LineTooLongText(bool turkish);

// Writes the four stages, each replacing its file atomically, lines ended by
// CR LF, in stage order; false at the first file that cannot be written
// (those before it are written, the others untouched). A stage marked in
// `leave` is not written and its file stays as it is: a file that could not
// be read, whose stage was never filled since, is not replaced by nothing.
bool SaveSvpStages(const std::array<std::filesystem::path, 4> &files, const SvpStages &stages,
                   const std::array<bool, 4> &leave = {});

} // namespace sovrana
