// Feeds arbitrary text to every reader of survey log lines and of the
// sound-velocity table.
#include "terravix/postprocess/log_line.h"
#include "terravix/postprocess/sound_velocity_table.h"
#include "terravix/postprocess/survey_lists.h"
#include "terravix/postprocess/survey_processing.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace terravix::postprocess;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const auto lines = splitFileLines(text);
  for (const auto &line : lines) {
    (void)readLogTime(line);
    (void)readGgaRecord(line);
    for (auto message : {SounderMessage::Smt, SounderMessage::Dpt, SounderMessage::Dbt})
      (void)readSoundingDepth(line, message);
  }
  (void)checkSoundVelocityTable(lines);
  (void)geographicRowsFromRecords(lines);
  (void)depthStringRecords(lines, "0");
  // The same lines as both logs and as the table of one run.
  const LineViews views = fileLineViews(text);
  ProcessingInput input;
  input.ggaLines = views;
  input.soundingLines = views;
  input.velocityTable = lines;
  input.useVelocityTable = size % 2 == 0;
  input.messageType = "DBT";
  (void)processSurveyLogs(input);
  return 0;
}
