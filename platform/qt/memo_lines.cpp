#include "platform/qt/memo_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace platform::qt {
namespace {

// A day's log holds hundreds of thousands of lines, and a document spends
// microseconds on each block it makes: a memo of more lines than this shows
// them in runs, one block each.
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

// Whether every byte of the line is below 0x80: UTF-8 that decodes to the
// same code units, and holds no byte order mark.
bool isAscii(std::string_view line) {
  unsigned char any = 0;
  for (const char c : line)
    any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

} // namespace

MemoLineWriter::MemoLineWriter(QPlainTextEdit &memo, std::size_t total, MemoLineForm form)
    : memo_(memo), total_(total),
      perRun_(std::max<std::size_t>(1, (total + kMostBlocks - 1) / kMostBlocks)), form_(form),
      // A byte order mark opening the text is dropped and any later one
      // kept, as when the whole text is decoded at once.
      first_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless),
      later_(QStringDecoder::Utf8,
             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {
  memo.clear();
  QTextDocument &doc = *memo.document();
  undo_ = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  cursor_ = QTextCursor(&doc);
  cursor_.beginEditBlock();
  if (perRun_ > 1) runs_.reserve(kMostBlocks + 1);
  run_.reserve(std::min(perRun_, total));
}

// A line that ends in CR ends its run: CR before a line separator would part
// a line of its own, where before a line feed it is part of the line end.
void MemoLineWriter::add(std::string_view line) {
  run_.push_back(line);
  if (run_.size() == perRun_ || line.ends_with('\r')) putRun();
}

// The run's lines decoded one by one, each as the whole text would be
// decoded, and put in the memo: only the views of one run are held.
void MemoLineWriter::putRun() {
  qsizetype length = 1;
  for (const std::string_view line : run_)
    length += (isAscii(line) ? static_cast<qsizetype>(line.size())
                             : later_.requiredSpace(static_cast<qsizetype>(line.size()))) +
              1;
  text_.resize(length);
  QChar *const start = text_.data();
  QChar *out = start;
  for (std::size_t i = 0; i < run_.size(); ++i) {
    const std::string_view line = run_[i];
    if (i > 0) *out++ = QChar::LineSeparator;
    if (isAscii(line)) // read as the decoder reads it, without a call per line
      out = std::copy(line.begin(), line.end(), out);
    else
      out = (shown_ == 0 || form_.eachLineDecodedAlone ? first_ : later_)
                .appendToBuffer(out,
                                QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    ++shown_;
  }
  run_.clear();
  const bool more = shown_ < total_;
  const bool lineFeed = more || form_.finalLineBreak;
  if (lineFeed) *out++ = u'\n';
  text_.truncate(out - start);
  if (perRun_ > 1) {
    const int firstNumber = cursor_.blockNumber();
    runs_.push_back({cursor_.block(), 0, 1 + static_cast<int>(text_.count(QChar::LineSeparator))});
    cursor_.insertText(text_);
    runs_.back().blocks = cursor_.blockNumber() - firstNumber + (lineFeed ? 0 : 1);
  } else {
    cursor_.insertText(text_);
  }
}

void MemoLineWriter::finish() {
  if (!run_.empty()) putRun();
  cursor_.endEditBlock();
  QTextDocument &doc = *memo_.document();
  doc.setUndoRedoEnabled(undo_);
  doc.setModified(false);
  memo_.moveCursor(QTextCursor::Start);
  QObject *const counts =
      memo_.findChild<QObject *>(RunLineCounts::kName, Qt::FindDirectChildrenOnly);
  if (perRun_ == 1) { // a line a block: nothing to count again on a resize
    delete counts;
    return;
  }
  // Each run given the lines it holds before it is laid out, and kept
  // counted.
  for (const Run &run : runs_) {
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
  tellScrollBar(doc);
  // Found by name: the class has no meta-object of its own to be cast by.
  if (!counts) new RunLineCounts(memo_);
}

QByteArray PlainBlockText(const QTextBlock &block) {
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
  return line.toUtf8();
}

void ForEachMemoPlainLine(const QPlainTextEdit &memo,
                          const std::function<bool(std::string_view)> &visit) {
  const QTextDocument &doc = *memo.document();
  if (doc.isEmpty()) return;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QByteArray text = PlainBlockText(block);
    std::string_view rest(text.constData(), static_cast<std::size_t>(text.size()));
    const bool last = !block.next().isValid();
    for (;;) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) {
        // The text's final piece after a line feed is no line.
        if ((!last || !rest.empty()) && !visit(rest)) return;
        break;
      }
      if (!visit(rest.substr(0, end))) return;
      rest.remove_prefix(end + 1);
    }
  }
}

std::vector<std::string> MemoPlainLines(const QPlainTextEdit &memo) {
  std::vector<std::string> lines;
  const QTextDocument &doc = *memo.document();
  if (doc.isEmpty()) return lines;
  // Counted first: a list of millions of lines grown step by step would
  // copy and fault in its memory over again.
  std::size_t count = 0;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    count += 1 + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](QChar c) {
               return c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                      c == QChar(0xfdd0) || c == QChar(0xfdd1);
             }));
  }
  lines.reserve(count);
  ForEachMemoPlainLine(memo, [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

} // namespace platform::qt
