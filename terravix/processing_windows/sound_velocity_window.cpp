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

#include <cstring>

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
  // Read into pages mapped at once, as the survey pages read a day's log.
  const auto bytes = platform::io::ReadWholeFilePopulated(path->toStdString());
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
  bool deletes = false;
  platform::qt::ForEachMemoPlainLine(*mSVP, [&](std::string_view line) {
    const Verdict verdict = walk.examine(line);
    deletes = verdict == Verdict::Deleted;
    return verdict == Verdict::Kept;
  });
  if (deletes) walk = showCheckedTable();
  messages_.show(this, kCaption, QString::fromStdString(walk.message()),
                 platform::qt::MessageIcon::Information, platform::qt::MessageButtons::Ok);
}

// The check from the first line once more, the lines it keeps gathered in
// one text (a table of millions of lines is not made a string a line) and
// shown in their place.
postprocess::TableCheckWalk TfSV::showCheckedTable() {
  using Verdict = postprocess::TableCheckWalk::Verdict;
  postprocess::TableCheckWalk walk;
  bool stopped = false;
  std::vector<char, platform::io::PopulatedAllocator<char>> kept;
  kept.reserve(static_cast<std::size_t>(mSVP->document()->characterCount()));
  std::vector<std::size_t> ends;
  platform::qt::ForEachMemoPlainLine(*mSVP, [&](std::string_view line) {
    // Lines after the one that stops the check stay as they are.
    if (!stopped) {
      const Verdict verdict = walk.examine(line);
      if (verdict == Verdict::Deleted) return true;
      stopped = verdict == Verdict::Stopped;
    }
    const std::size_t at = kept.size();
    kept.resize(at + line.size()); // not zeroed: copied over at once
    std::memcpy(kept.data() + at, line.data(), line.size());
    ends.push_back(kept.size());
    return true;
  });
  std::vector<std::string_view> lines;
  lines.reserve(ends.size());
  for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
    lines.emplace_back(kept.data() + start, ends[i] - start);
  platform::qt::SetMemoLines(*mSVP, lines);
  return walk;
}

} // namespace terravix
