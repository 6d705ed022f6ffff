#include "terravix/processing_windows/survey_pages.h"

#include "platform/io/whole_file.h"
#include "terravix/postprocess/survey_processing.h"
#include "terravix/processing_windows/sound_velocity_window.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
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

// A day's log is tens of megabytes: read into memory whose pages are mapped
// at once, and parted into lines where it lies.
std::optional<platform::io::PopulatedBytes> readFile(SurveyPage &page, const QString &path) {
  auto bytes = platform::io::ReadWholeFilePopulated(path.toStdString());
  if (!bytes) show(page, QString("Cannot open file \"%1\".").arg(path), MessageIcon::Error);
  return bytes;
}

bool writeFile(const QString &path, const std::string &text, platform::qt::MessageBoxes &messages,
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

using PopulatedText = std::vector<char, platform::io::PopulatedAllocator<char>>;

// The memo's plain text in UTF-8 as toPlainText() reads it (line and
// paragraph separators as line ends, no-break spaces as spaces), converted a
// block at a time into memory supplied at once: read whole, a day's log would
// be copied twice more into fresh memory.
PopulatedText memoText(const QPlainTextEdit &memo) {
  const QTextDocument &doc = *memo.document();
  PopulatedText text;
  text.reserve(static_cast<std::size_t>(doc.characterCount()));
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin()) text.push_back('\n');
    QString line = block.text();
    for (QChar &c : line)
      switch (c.unicode()) {
      case 0xfdd0: // the beginning and end of a frame
      case 0xfdd1:
      case QChar::ParagraphSeparator:
      case QChar::LineSeparator:
        c = u'\n';
        break;
      case QChar::Nbsp:
        c = u' ';
        break;
      default:
        break;
      }
    const QByteArray utf8 = line.toUtf8();
    text.insert(text.end(), utf8.begin(), utf8.end());
  }
  return text;
}

// Keeps (or drops) the memo's lines that contain the search text and shows
// how many are left.
void filterMemo(QPlainTextEdit &memo, const QString &search, Filter filter, QLabel *count,
                const char *prefix) {
  const PopulatedText text = memoText(memo);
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
  const PopulatedText text = memoText(memo);
  return postprocess::splitFileLines(std::string_view(text.data(), text.size()));
}

namespace {

// A day's log holds hundreds of thousands of lines, and a document spends
// microseconds on each block it makes: a memo of more lines than this shows
// them in runs, one block each, the lines of a run parted by line
// separators (which the memo's plain text reads as line ends).
constexpr std::size_t kMostBlocks = 8192;

// The lines a block shows (one more than the line separators it holds)
// before it is laid out. They are kept in the block's user state (no
// highlighter uses it in a memo) until its text changes, so that counting
// them again reads no text.
void setBlockLines(QTextBlock block, int lines) {
  block.setUserState(lines);
  block.setLineCount(lines);
}
void countBlockLines(QTextBlock block) {
  setBlockLines(block, block.userState() > 0
                           ? block.userState()
                           : 1 + static_cast<int>(block.text().count(QChar::LineSeparator)));
}

// The memo's scroll bar spans the lines of its document's blocks.
void tellScrollBar(QTextDocument &doc) {
  QAbstractTextDocumentLayout &layout = *doc.documentLayout();
  emit layout.documentSizeChanged(layout.documentSize());
}

// Laying the document out afresh (as a resize does, or the scroll bar
// showing) counts every block one line again until it is laid out, and the
// scroll bar would span the runs, not the lines: once the memo has handled
// the resize, the runs not laid out are given the lines they hold again.
class RunLineCounts : public QObject {
public:
  static constexpr const char *kName = "runLineCounts";
  explicit RunLineCounts(QPlainTextEdit &memo) : QObject(&memo), memo_(memo) {
    setObjectName(kName);
    memo.viewport()->installEventFilter(this);
    connect(memo.document(), &QTextDocument::contentsChange, this, &RunLineCounts::changed);
  }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Resize && !pending_) {
      pending_ = true;
      QMetaObject::invokeMethod(
          this, [this] { recount(); }, Qt::QueuedConnection);
    }
    return false;
  }

private:
  void recount() {
    pending_ = false;
    QTextDocument &doc = *memo_.document();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
      if (block.isVisible() && block.layout()->lineCount() == 0) countBlockLines(block);
    tellScrollBar(doc);
  }
  // The lines kept for the blocks whose text changed are counted again.
  void changed(int from, int, int added) {
    const QTextDocument &doc = *memo_.document();
    const QTextBlock last = doc.findBlock(from + added);
    for (QTextBlock block = doc.findBlock(from); block.isValid(); block = block.next()) {
      block.setUserState(-1);
      if (block == last) break;
    }
  }

  QPlainTextEdit &memo_;
  bool pending_ = false;
};

// A run put in the memo: its first block, the blocks it became (more than
// one only where a line of the log holds a paragraph break of its own) and
// the lines it shows.
struct Run {
  QTextBlock block;
  int blocks = 1;
  int lines = 1;
};

// Gives each run the lines it holds before it is laid out, and keeps them
// counted.
void countRunLines(QPlainTextEdit &memo, std::span<const Run> runs) {
  for (const Run &run : runs) {
    QTextBlock block = run.block;
    if (run.blocks == 1) {
      setBlockLines(block, run.lines);
      continue;
    }
    for (int i = 0; i < run.blocks && block.isValid(); ++i, block = block.next()) {
      block.setUserState(-1);
      countBlockLines(block);
    }
  }
  tellScrollBar(*memo.document());
  // Found by name: the class has no meta-object of its own to be cast by.
  if (!memo.findChild<QObject *>(RunLineCounts::kName, Qt::FindDirectChildrenOnly))
    new RunLineCounts(memo);
}

// Whether every byte of the line is below 0x80: UTF-8 that decodes to the
// same code units, and holds no byte order mark.
bool isAscii(std::string_view line) {
  unsigned char any = 0;
  for (const char c : line)
    any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The lines, handed over in order by `forEachLine` (`total` of them), decoded
// one by one, each as the whole text would be decoded, and put in the memo a
// run at a time: only the views of one run are held, and no copy of the
// whole text is made beside the memo's own. A line that ends in CR ends its
// run: CR before a line separator would part a line of its own, where
// before a line feed it is part of the line end.
template <typename ForEachLine>
void setMemoText(QPlainTextEdit &memo, std::size_t total, ForEachLine &&forEachLine) {
  const std::size_t perRun = std::max<std::size_t>(1, (total + kMostBlocks - 1) / kMostBlocks);
  memo.clear();
  QTextDocument &doc = *memo.document();
  const bool undo = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  // A byte order mark opening the text is dropped and any later one kept, as
  // when the whole text is decoded at once.
  QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QStringDecoder later(QStringDecoder::Utf8,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  std::vector<Run> runs;
  if (perRun > 1) runs.reserve(kMostBlocks + 1);
  std::vector<std::string_view> run;
  run.reserve(std::min(perRun, total));
  std::size_t shown = 0;
  QString text;
  const auto putRun = [&] {
    qsizetype length = 1;
    for (const std::string_view line : run)
      length += (isAscii(line) ? static_cast<qsizetype>(line.size())
                               : later.requiredSpace(static_cast<qsizetype>(line.size()))) +
                1;
    text.resize(length);
    QChar *const start = text.data();
    QChar *out = start;
    for (std::size_t i = 0; i < run.size(); ++i) {
      const std::string_view line = run[i];
      if (i > 0) *out++ = QChar::LineSeparator;
      if (isAscii(line)) // read as the decoder reads it, without a call per line
        out = std::copy(line.begin(), line.end(), out);
      else
        out = (shown == 0 ? first : later)
                  .appendToBuffer(out,
                                  QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
      ++shown;
    }
    run.clear();
    const bool more = shown < total;
    if (more) *out++ = u'\n';
    text.truncate(out - start);
    if (perRun > 1) {
      const int firstNumber = cursor.blockNumber();
      runs.push_back({cursor.block(), 0, 1 + static_cast<int>(text.count(QChar::LineSeparator))});
      cursor.insertText(text);
      runs.back().blocks = cursor.blockNumber() - firstNumber + (more ? 0 : 1);
    } else {
      cursor.insertText(text);
    }
  };
  forEachLine([&](std::string_view line) {
    run.push_back(line);
    if (run.size() == perRun || line.ends_with('\r')) putRun();
  });
  if (!run.empty()) putRun();
  cursor.endEditBlock();
  doc.setUndoRedoEnabled(undo);
  doc.setModified(false);
  memo.moveCursor(QTextCursor::Start);
  if (perRun > 1)
    countRunLines(memo, runs);
  else // a line a block: nothing to count again on a resize
    delete memo.findChild<QObject *>(RunLineCounts::kName, Qt::FindDirectChildrenOnly);
}

} // namespace

void setMemoLines(QPlainTextEdit &memo, std::span<const std::string> lines) {
  setMemoText(memo, lines.size(), [lines](auto &&put) {
    for (const std::string &line : lines)
      put(line);
  });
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
  postprocess::forEachFileLine(text, [&](std::string_view line) {
    if (kept(line))
      ++total;
    else if (overlong && line.size() > postprocess::kLongestTextLine)
      ++*overlong;
  });
  setMemoText(memo, total, [&](auto &&put) {
    postprocess::forEachFileLine(text, [&](std::string_view line) {
      if (kept(line)) put(line);
    });
  });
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
  const auto gnss = memoLines(*page.GPSMemo);
  const auto sounder = memoLines(*page.SonarMemo);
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
  const auto lines = postprocess::splitFileLines(result.fileText);
  setMemoLines(*page.TempMemo, lines);
  const QString fileName =
      QString::fromStdString(postprocess::processedFileName(page.gpsLogPath.toStdString()));
  if (!writeFile(fileName, result.fileText, page.messages, page.owner)) return false;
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
