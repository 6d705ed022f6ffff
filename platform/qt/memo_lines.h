// Memos (QPlainTextEdit) that show the lines of a user's file: millions of
// lines, or one line of megabytes, shown and read back in time proportional
// to the text and without a copy of the whole text beside the memo's own.
#pragma once

#include <QByteArray>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class QPlainTextEdit;

namespace platform::qt {

// How the lines are joined and decoded.
struct MemoLineForm {
  // A line feed after the last line too (an empty line the cursor can reach
  // below the last), as setPlainText of lines each ended by a line feed.
  bool finalLineBreak = false;
  // Each line decoded from UTF-8 on its own, so that a byte order mark
  // opening any line is dropped; otherwise as the lines joined by line feeds
  // would be decoded at once, dropping only the text's first.
  bool eachLineDecodedAlone = false;
};

// Sets the memo to `total` lines handed over in order with add(), showing
// what setPlainText shows for them joined by line feeds: a document spends
// microseconds on each block it makes, so a memo of more lines than a few
// thousand shows them in runs, one block each, the lines of a run parted by
// line separators (which the memo's plain text reads as line ends). The
// scroll bar spans the lines, not the runs, and goes on doing so when the
// memo is laid out afresh. The memo is cleared at construction; the text
// of the views handed to add() must live until finish().
class MemoLineWriter {
public:
  MemoLineWriter(QPlainTextEdit &memo, std::size_t total, MemoLineForm form = {});
  MemoLineWriter(const MemoLineWriter &) = delete;
  MemoLineWriter &operator=(const MemoLineWriter &) = delete;

  void add(std::string_view line);
  // Puts the last run, and leaves the memo unmodified with its cursor at the
  // start.
  void finish();

private:
  // A run put in the memo: its first block, the blocks it became (more than
  // one only where a line holds a paragraph break of its own) and the lines
  // it shows.
  struct Run {
    QTextBlock block;
    int blocks = 1;
    int lines = 1;
  };
  void putRun();

  QPlainTextEdit &memo_;
  std::size_t total_, perRun_, shown_ = 0;
  MemoLineForm form_;
  bool undo_;
  QTextCursor cursor_;
  QStringDecoder first_, later_;
  std::vector<Run> runs_;
  std::vector<std::string_view> run_;
  QString text_;
};

// The memo set to the lines through a MemoLineWriter.
template <typename Lines>
void SetMemoLines(QPlainTextEdit &memo, const Lines &lines, MemoLineForm form = {}) {
  MemoLineWriter writer(memo, std::size(lines), form);
  for (const auto &line : lines)
    writer.add(line);
  writer.finish();
}

// A block's text as the memo's plain text reads it, in UTF-8: line and
// paragraph separators and frame marks as line feeds, no-break spaces as
// spaces.
QByteArray PlainBlockText(const QTextBlock &block);

// The memo's plain text read back as lines in UTF-8, a block at a time: the
// text parted at its line feeds, where a final line feed adds no empty line.
std::vector<std::string> MemoPlainLines(const QPlainTextEdit &memo);

// The same lines handed to `visit` in turn, each a view valid during the
// call only, until it answers false: a reader that needs no copy of the
// lines, or only the first of them, reads no further.
void ForEachMemoPlainLine(const QPlainTextEdit &memo,
                          const std::function<bool(std::string_view)> &visit);

} // namespace platform::qt
