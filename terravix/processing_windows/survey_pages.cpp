#include "terravix/processing_windows/survey_pages.h"

#include "platform/io/whole_file.h"
#include "platform/qt/memo_lines.h"
#include "platform/text/file_lines.h"
#include "terravix/postprocess/survey_processing.h"
#include "terravix/processing_windows/sound_velocity_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace terravix {
namespace {

using platform::qt::MessageButtons;
using platform::qt::MessageIcon;
using postprocess::Filter;

constexpr const char *kGpsLogFilter = "GPS Log File [*.log]|*.log|GPS Text File [*.txt]|*.txt|"
                                      "HydroBox CSV - ODC [*.csv]|*.csv|GPS All Files [*.*]|*.*";
constexpr const char *kSensorLogFilter =
    "SONAR / SENSOR Log File [*.log]|*.log|SONAR / SENSOR Text File [*.txt]|*.txt|"
    "SONAR / SENSOR All Files [*.*]|*.*";

void show(SurveyPage &page, const QString &text, MessageIcon icon = MessageIcon::Information) {
  page.messages.show(page.owner, kMessageCaption, text, icon, MessageButtons::Ok);
}

// A day's log is tens of megabytes: read into memory on huge pages, and
// parted into lines where it lies.
std::optional<platform::io::HugePageBytes> readFile(SurveyPage &page, const QString &path) {
  auto bytes = platform::io::ReadWholeFileHugePages(path.toStdString());
  if (!bytes) show(page, QString("Cannot open file \"%1\".").arg(path), MessageIcon::Error);
  return bytes;
}

bool writeFile(const QString &path, std::string_view text, platform::qt::MessageBoxes &messages,
               QWidget *owner) {
  // Replaced atomically: a failed save leaves the previous output whole.
  if (!platform::io::ReplaceFile(path.toStdString(), text)) {
    messages.show(owner, kMessageCaption, QString("Cannot create file \"%1\".").arg(path),
                  MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  return true;
}

void setCount(QLabel *label, const char *prefix, std::size_t count) {
  if (label) label->setText(prefix + QString::number(count));
}

using HugePageText = std::vector<char, platform::io::HugePageAllocator<char>>;

// The memo's plain text in UTF-8 as toPlainText() reads it (line and
// paragraph separators as line ends, no-break spaces as spaces), converted a
// block at a time into memory on huge pages: read whole, a day's log would
// be copied twice more into fresh memory.
HugePageText memoText(const QPlainTextEdit &memo) {
  const QTextDocument &doc = *memo.document();
  HugePageText text;
  text.reserve(static_cast<std::size_t>(doc.characterCount()));
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin()) text.push_back('\n');
    const QByteArray utf8 = platform::qt::PlainBlockText(block);
    text.insert(text.end(), utf8.begin(), utf8.end());
  }
  return text;
}

// Keeps (or drops) the memo's lines that contain the search text and shows
// how many are left.
void filterMemo(QPlainTextEdit &memo, const QString &search, Filter filter, QLabel *count,
                const char *prefix) {
  const HugePageText text = memoText(memo);
  setCount(count, prefix,
           setMemoFileText(memo, std::string_view(text.data(), text.size()), search.toStdString(),
                           filter));
}

QString counted(std::size_t count, const char *one, const char *many) {
  return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Loads a file chosen in the dialog into the memo, keeping the lines with
// the search text; the chosen path, or nothing when cancelled. The lines
// are filtered before the memo takes them, and a line far longer than any
// log line is left out and counted.
std::optional<QString> loadFiltered(SurveyPage &page, const char *title, const char *filter,
                                    QPlainTextEdit &memo, const QString &search, QLabel *count,
                                    const char *prefix) {
  platform::qt::FileDialogOptions options;
  options.title = title;
  options.filter = filter;
  options.defaultExtension = "log";
  const auto path = page.files.openFile(page.owner, options);
  if (!path) return std::nullopt;
  const auto bytes = readFile(page, *path);
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
  std::size_t overlong = 0;
  setCount(count, prefix,
           setMemoFileText(memo, text, search.toStdString(), Filter::Keep, &overlong));
  if (page.setStatusPanel2) page.setStatusPanel2(*path);
  if (overlong > 0)
    show(page,
         QString("%1 of %2 left out: longer than %3 characters, which no survey log line is.")
             .arg(counted(overlong, "line", "lines"), *path)
             .arg(postprocess::kLongestTextLine),
         MessageIcon::Warning);
  return path;
}

// The outcome of a run: the records written and the soundings left out,
// in the status bar, and in a message box when any was left out.
void reportRun(SurveyPage &page, const postprocess::ProcessingResult &result,
               const QString &fileName) {
  const std::size_t dropped = result.unmatched + result.unreadableDepths;
  if (page.setStatusPanel0)
    page.setStatusPanel0(QString("%1 written, %2 dropped")
                             .arg(counted(result.records, "record", "records"))
                             .arg(counted(dropped, "sounding", "soundings")));
  if (dropped == 0) return;
  QStringList reasons;
  if (result.unmatched > 0)
    reasons << QString("%1 without GGA records around their time within the interval")
                   .arg(result.unmatched);
  if (result.unreadableDepths > 0)
    reasons << QString("%1 whose depth does not read").arg(result.unreadableDepths);
  show(page,
       QString("%1 written to %2.\n%3 left out: %4.")
           .arg(counted(result.records, "record", "records"), fileName,
                counted(dropped, "sounding", "soundings"), reasons.join(", ")),
       MessageIcon::Warning);
}

void fillGeographicGrid(SurveyPage &page, std::span<const std::string> records) {
  const auto rows = postprocess::geographicRowsFromRecords(records);
  page.utmDMS.edit([&](StringGrid &g) {
    g.setColCount(4);
    g.setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 1; r < rows.size(); ++r)
      for (int c = 1; c < 4; ++c)
        g.setCell(c, static_cast<int>(r), rows[r][static_cast<std::size_t>(c)]);
  });
}

} // namespace

std::vector<std::string> memoLines(const QPlainTextEdit &memo) {
  const HugePageText text = memoText(memo);
  return postprocess::splitFileLines(std::string_view(text.data(), text.size()));
}

void setMemoLines(QPlainTextEdit &memo, std::span<const std::string> lines) {
  platform::qt::SetMemoLines(memo, lines);
}

std::size_t setMemoFileText(QPlainTextEdit &memo, std::string_view text, std::string_view search,
                            Filter filter, std::size_t *overlong) {
  // Lines in (or out of) the filter's and the length's bounds; counted in a
  // first walk that keeps nothing, so that the runs are cut as for a list of
  // the lines kept.
  const auto kept = [&](std::string_view line) {
    return !(overlong && line.size() > postprocess::kLongestTextLine) &&
           postprocess::keepsLine(line, search, filter);
  };
  std::size_t total = 0;
  platform::text::ForEachFileLine(text, [&](std::string_view line) {
    if (kept(line))
      ++total;
    else if (overlong && line.size() > postprocess::kLongestTextLine)
      ++*overlong;
  });
  platform::qt::MemoLineWriter writer(memo, total);
  platform::text::ForEachFileLine(text, [&](std::string_view line) {
    if (kept(line)) writer.add(line);
  });
  writer.finish();
  return total;
}

void loadGnssLog(SurveyPage &page) {
  if (auto path = loadFiltered(page, "GPS LOG FILE", kGpsLogFilter, *page.GPSMemo,
                               page.GGAFormat->text(), page.GPSCount, "GPS Data Count: "))
    page.gpsLogPath = *path;
}

void loadSounderLog(SurveyPage &page) {
  loadFiltered(page, "SONAR / SENSOR LOG FILE", kSensorLogFilter, *page.SonarMemo,
               page.SensorFormatString->currentText(), page.SonarCount, "Sensor Data Count: ");
}

void loadDepthStrings(SurveyPage &page) {
  if (auto path = loadFiltered(page, "GPS LOG FILE", kGpsLogFilter, *page.ODCMemo,
                               page.ODCFormat->text(), page.ODCCount, "Valid Data Count: "))
    page.gpsLogPath = *path;
}

void cleanFix(SurveyPage &page) {
  filterMemo(*page.GPSMemo, page.FixKind->currentText(), Filter::Drop, page.GPSCount,
             "GPS Data Count: ");
}

void keepFix(SurveyPage &page) {
  filterMemo(*page.GPSMemo, page.GoodFixKind->currentText(), Filter::Keep, page.GPSCount,
             "GPS Data Count: ");
}

void cleanZeroDepth(SurveyPage &page) {
  filterMemo(*page.SonarMemo, page.ZeroDepth->currentText(), Filter::Drop, page.SonarCount,
             "Sensor Data Count: ");
}

bool processSurveyDay(SurveyPage &page) {
  // The memos' texts, and views of their lines: a day's logs are not copied
  // a line at a time.
  const HugePageText gnssText = memoText(*page.GPSMemo);
  const HugePageText sounderText = memoText(*page.SonarMemo);
  const auto gnss = postprocess::fileLineViews({gnssText.data(), gnssText.size()});
  const auto sounder = postprocess::fileLineViews({sounderText.data(), sounderText.size()});
  // The processed file lies beside the GNSS log and replaces an earlier one
  // of that name: without a log it would land in the working folder, and
  // without soundings it would hold its header only.
  if (page.gpsLogPath.isEmpty()) {
    show(page, "No GNSS log is loaded: load the day's log with \"NMEA GGA\" first. Nothing "
               "was written.");
    return false;
  }
  if (sounder.empty()) {
    show(page, "No sensor data is loaded: load the day's log with \"NMEA SENSOR\" first. "
               "Nothing was written.");
    return false;
  }
  const auto table = page.fSV ? page.fSV->tableLines() : std::vector<std::string>{};
  postprocess::ProcessingInput input;
  input.ggaLines = gnss;
  input.soundingLines = sounder;
  input.velocityTable = table;
  input.gpsInterval = page.GPSIntervalEdit->text().toStdString();
  input.soundVelocity = page.SV->text().toStdString();
  input.draft = page.Draft->text().toStdString();
  input.tide = page.Tide->text().toStdString();
  input.useVelocityTable = page.cSVP->isChecked();
  input.messageType = page.SensorFormatString->currentText().toStdString();
  input.processedOn = page.now ? page.now().toStdString() : std::string();

  page.progbar->setRange(0, static_cast<int>(sounder.size()));
  page.progbar->show();
  page.bConvertUTM->setEnabled(false);
  const auto result = postprocess::processSurveyLogs(input, [&page](std::size_t i) {
    if (i % 1024 == 0) page.progbar->setValue(static_cast<int>(i));
  });
  page.progbar->reset();
  page.progbar->hide();
  page.bConvertUTM->setEnabled(true);

  using Status = postprocess::ProcessingResult::Status;
  if (result.status != Status::Written) {
    show(page, QString::fromStdString(result.message),
         result.status == Status::NotANumber ? MessageIcon::Error : MessageIcon::Information);
    return false;
  }
  const auto lines = postprocess::splitFileLines(result.text());
  setMemoLines(*page.TempMemo, lines);
  const QString fileName =
      QString::fromStdString(postprocess::processedFileName(page.gpsLogPath.toStdString()));
  if (!writeFile(fileName, result.text(), page.messages, page.owner)) return false;
  if (page.showProjectionPage) page.showProjectionPage();
  fillGeographicGrid(page, std::span<const std::string>(lines).subspan(
                               std::min(lines.size(), postprocess::kProcessedHeaderLines)));
  reportRun(page, result, fileName);
  return true;
}

void convertDepthStrings(SurveyPage &page) {
  const std::string tide = page.ODCTide->text().toStdString();
  const auto lines = memoLines(*page.ODCMemo);
  const auto records = postprocess::depthStringRecords(lines, tide);
  if (!records) {
    show(page, QString("'%1' is not a valid floating point value").arg(page.ODCTide->text()),
         MessageIcon::Error);
    return;
  }
  // Nothing to convert leaves the projection page's grid as it is.
  if (records->empty()) {
    show(page, "There is nothing to convert: no line of the depth strings gives a position and "
               "a depth. Load them with \"Message\" first.");
    return;
  }
  if (page.setStatusPanel0)
    page.setStatusPanel0(QString("%1 converted, %2 skipped")
                             .arg(counted(records->size(), "record", "records"))
                             .arg(counted(lines.size() - records->size(), "line", "lines")));
  page.TempMemo->clear();
  setMemoLines(*page.TempMemo, *records);
  if (page.showProjectionPage) page.showProjectionPage();
  fillGeographicGrid(page, *records);
}

void useVelocityTableClick(SurveyPage &page) {
  const bool table = page.cSVP->isChecked();
  page.SV->setEnabled(!table);
  if (table && page.fSV) page.fSV->show();
}

bool saveWithSpacing(const StringGrid &projected, const QString &savedPath, long double spacing,
                     platform::qt::MessageBoxes &messages, QWidget *owner) {
  const auto lines = postprocess::spacedPointLines(gridRows(projected), spacing);
  return writeFile(
      QString::fromStdString(postprocess::spacedFileName(savedPath.toStdString(), spacing)),
      postprocess::fileText(lines), messages, owner);
}

} // namespace terravix
