#include "terravix/processing_windows/sound_velocity_window.h"

#include "platform/io/whole_file.h"
#include "platform/qt/memo_lines.h"

#include "terravix/postprocess/sound_velocity_table.h"
#include "terravix/postprocess/survey_lists.h"
#include "terravix/processing_windows/survey_pages.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <string_view>

namespace terravix {

TfSV::TfSV(platform::qt::MessageBoxes &messages, platform::qt::FileDialogs &files, QWidget *parent)
    : QDialog(parent), messages_(messages), files_(files) {
  setWindowTitle(kCaption);
  setWindowFlag(Qt::Tool);
  resize(279, 538);

  SpeedButton55 = new QToolButton(this);
  SpeedButton55->setAutoRaise(true);
  SpeedButton55->setText("Load D,SV");
  mSVP = new QPlainTextEdit(this);
  mSVP->setLineWrapMode(QPlainTextEdit::NoWrap);
  mSVP->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mSVP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setEnabled(false);
  Memo1->setPlainText("0\t1485.84\n1\t1485.68\n2\t1485.53\n3\t1485.37\n...\nn\t1430.55\n\n"
                      "Note: Above format is the SV format shall be placed \n"
                      "above. The SV values are averaged SV from 0 to \n"
                      "given depth. Consider using a single value for whole.");
  Memo1->setFixedHeight(140);
  Close = new QPushButton("Close", this);
  Button1 = new QPushButton("Check Data", this);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Close);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(SpeedButton55, 0, Qt::AlignLeft);
  layout->addWidget(mSVP, 1);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);

  connect(SpeedButton55, &QToolButton::clicked, this, [this] { SpeedButton55Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Close, &QPushButton::clicked, this, [this] { CloseClick(); });
}

// Read back a block at a time: a table of millions of lines is not copied
// whole twice over before it is parted.
std::vector<std::string> TfSV::tableLines() const {
  return platform::qt::MemoPlainLines(*mSVP);
}

// Shown as the survey memos show a day's log: a table of millions of lines
// (a log opened by mistake) is laid out in runs, not a block a line.
void TfSV::setTableLines(const std::vector<std::string> &lines) {
  setMemoLines(*mSVP, lines);
}

void TfSV::SpeedButton55Click() {
  platform::qt::FileDialogOptions options;
  options.title = "GPS LOG FILE";
  options.filter = "GPS Log File [*.log]|*.log|GPS Text File [*.txt]|*.txt|HydroBox CSV - ODC "
                   "[*.csv]|*.csv|GPS All Files [*.*]|*.*";
  options.defaultExtension = "log";
  const auto path = files_.openFile(this, options);
  if (!path) return;
  // Read into huge pages, as the survey pages read a day's log.
  const auto bytes = platform::io::ReadWholeFileHugePages(path->toStdString());
  if (!bytes) {
    messages_.show(this, kCaption, QString("Cannot open file \"%1\".").arg(*path),
                   platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    return;
  }
  // Shown from the file's text where it lies: a file of millions of short
  // lines costs little beyond its text and the memo's.
  std::size_t overlong = 0;
  setMemoFileText(*mSVP,
                  std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()),
                  {}, postprocess::Filter::Keep, &overlong);
  if (overlong > 0)
    messages_.show(this, kCaption,
                   QString("%1 line%2 of %3 left out: longer than %4 characters, which no line of "
                           "a sound-velocity table is.")
                       .arg(overlong)
                       .arg(overlong == 1 ? "" : "s")
                       .arg(*path)
                       .arg(postprocess::kLongestTextLine),
                   platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
}

// The check walks the memo's lines where they lie and reads none past the
// line that stops it. Only a table with lines to delete is shown again; any
// other stays as it is, with its cursor and undo steps.
void TfSV::Button1Click() {
  using Verdict = postprocess::TableCheckWalk::Verdict;
  postprocess::TableCheckWalk walk;
  std::size_t inPlace = 0; // the lines before the first one the check deletes
  bool deletes = false;
  platform::qt::ForEachMemoPlainLine(*mSVP, [&](std::string_view line) {
    const Verdict verdict = walk.examine(line);
    deletes = verdict == Verdict::Deleted;
    if (verdict != Verdict::Kept) return false;
    ++inPlace;
    return true;
  });
  if (deletes) showCheckedTable(walk, inPlace);
  messages_.show(this, kCaption, QString::fromStdString(walk.message()),
                 platform::qt::MessageIcon::Information, platform::qt::MessageButtons::Ok);
}

// The check goes on from the line after `deleted`, the first line it
// deletes (the lines before it are kept without being read again), and the
// memo shows the lines it keeps, gathered in one text (a table of millions
// of lines is not made a string a line), each followed by a line feed, which
// no line holds.
void TfSV::showCheckedTable(postprocess::TableCheckWalk &walk, std::size_t deleted) {
  using Verdict = postprocess::TableCheckWalk::Verdict;
  // Room for as many bytes as the document has characters (UTF-16 code
  // units, its line ends included): all of the text in UTF-8 when it is
  // ASCII, as a table is. Other characters take two or three bytes in UTF-8,
  // and a text of them grows the buffer as it goes.
  std::vector<char, platform::io::HugePageAllocator<char>> kept;
  kept.reserve(static_cast<std::size_t>(mSVP->document()->characterCount()));
  std::size_t index = 0, shown = 0;
  bool stopped = false;
  platform::qt::ForEachMemoPlainLine(*mSVP, [&](std::string_view line) {
    const std::size_t at = index++;
    if (at == deleted) return true;
    // Lines after the one that stops the check stay as they are.
    if (at > deleted && !stopped) {
      const Verdict verdict = walk.examine(line);
      if (verdict == Verdict::Deleted) return true;
      stopped = verdict == Verdict::Stopped;
    }
    kept.insert(kept.end(), line.begin(), line.end());
    kept.push_back('\n');
    ++shown;
    return true;
  });
  platform::qt::MemoLineWriter writer(*mSVP, shown);
  for (std::string_view rest(kept.data(), kept.size()); !rest.empty();) {
    const std::size_t end = rest.find('\n');
    writer.add(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  writer.finish();
}

} // namespace terravix
