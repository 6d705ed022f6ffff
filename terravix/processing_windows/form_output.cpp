#include "terravix/processing_windows/form_output.h"

#include "platform/io/whole_file.h"
#include "platform/qt/memo_lines.h"
#include "terravix/postprocess/survey_lists.h"
#include "terravix/processing_windows/rich_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace terravix {
namespace {

QToolButton *speedButton(QWidget *parent, QAction *action, const QString &hint) {
  auto *button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setText(hint);
  button->setToolTip(hint);
  QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
  return button;
}

// The longest run of characters between line ends (a line feed or a
// carriage return, either of which ends a paragraph of the memo).
std::size_t longestLine(std::string_view text) {
  std::size_t longest = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    for (std::size_t cr; (cr = line.find('\r')) != std::string_view::npos;
         line.remove_prefix(cr + 1))
      longest = std::max(longest, cr);
    longest = std::max(longest, line.size());
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return longest;
}

} // namespace

TFormOutput::TFormOutput(platform::qt::MessageBoxes &messages, platform::qt::FileDialogs &files,
                         QWidget *parent)
    : QDialog(parent), messages_(messages), files_(files) {
  setWindowTitle(kCaption);
  resize(485, 236);
  setFont(QFont("MS Sans Serif", 8));

  auto *menuBar = new QMenuBar(this);
  QMenu *fileMenu = menuBar->addMenu("&File");
  New1 = fileMenu->addAction("New");
  FileOpen = fileMenu->addAction("&Open...");
  FileSaveAs = fileMenu->addAction("Save &As...");
  fileMenu->addSeparator();
  FileExit = fileMenu->addAction("E&xit");
  QMenu *editMenu = menuBar->addMenu("&Edit");
  EditCut = editMenu->addAction("Cu&t");
  EditCopy = editMenu->addAction("&Copy");
  EditPaste = editMenu->addAction("&Paste");
  editMenu->addSeparator();
  EditFont = editMenu->addAction("&Font..."); // has no handler: it does nothing

  auto *speedBar = new QFrame(this);
  speedBar->setFixedHeight(32);
  speedBar->setFrameShape(QFrame::StyledPanel);
  auto *barLayout = new QHBoxLayout(speedBar);
  barLayout->setContentsMargins(2, 2, 2, 2);
  OpenButton = speedButton(speedBar, FileOpen, "Open");
  SaveButton = speedButton(speedBar, FileSaveAs, "Save");
  CutButton = speedButton(speedBar, EditCut, "Cut");
  CopyButton = speedButton(speedBar, EditCopy, "Copy");
  PasteButton = speedButton(speedBar, EditPaste, "Paste");
  for (auto *button : {OpenButton, SaveButton, CutButton, CopyButton, PasteButton})
    barLayout->addWidget(button);
  barLayout->addStretch();

  // Plain text: a report is read from rich text as its plain text, and a
  // plain memo lays out only what it shows, where a rich one lays out a
  // whole report of a million lines before showing any.
  HelmertMemo = new QPlainTextEdit(this);
  HelmertMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  HelmertMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  HelmertMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  HelmertMemo->setFont(QFont("MS Sans Serif", 8));
  StatusBar = new QStatusBar(this);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar);
  layout->addWidget(speedBar);
  layout->addWidget(HelmertMemo, 1);
  layout->addWidget(StatusBar);

  connect(New1, &QAction::triggered, this, [this] { New1Click(); });
  connect(FileOpen, &QAction::triggered, this, [this] { FileOpenClick(); });
  connect(FileSaveAs, &QAction::triggered, this, [this] { FileSaveAsClick(); });
  connect(FileExit, &QAction::triggered, this, [this] { FileExitClick(); });
  connect(EditCut, &QAction::triggered, this, [this] { EditCutClick(); });
  connect(EditCopy, &QAction::triggered, this, [this] { EditCopyClick(); });
  connect(EditPaste, &QAction::triggered, this, [this] { EditPasteClick(); });
}

void TFormOutput::setReportLines(const std::vector<std::string> &lines) {
  HelmertMemo->clear();
  QTextCursor cursor(HelmertMemo->document());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(lines[i]));
  }
}

bool TFormOutput::New1Click() {
  if (!HelmertMemo->document()->isModified()) return true;
  const auto answer =
      messages_.show(this, kCaption, kSaveQuestion, platform::qt::MessageIcon::Warning,
                     platform::qt::MessageButtons::YesNoCancel);
  switch (answer) {
  case platform::qt::MessageResult::Yes:
    FileSaveAsClick();
    return true;
  case platform::qt::MessageResult::No:
    HelmertMemo->clear();
    return true;
  default:
    return false;
  }
}

void TFormOutput::FileOpenClick() {
  if (!New1Click()) return;
  platform::qt::FileDialogOptions options;
  options.filter = kFilter;
  const auto path = files_.openFile(this, options);
  if (!path) return;
  // Read into memory on huge pages: a report of tens of megabytes would
  // otherwise wait on a fresh 4 KiB page at a time.
  const auto bytes = platform::io::ReadWholeFileHugePages(path->toStdString());
  if (!bytes) {
    messages_.show(this, kCaption, QString("Cannot open file \"%1\".").arg(*path),
                   platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    return;
  }
  const std::string_view view(reinterpret_cast<const char *>(bytes->data()), bytes->size());
  const auto text = report::fromRichText(view);
  const std::string_view shown = text ? std::string_view(*text) : view;
  if (longestLine(shown) > postprocess::kLongestTextLine) {
    messages_.show(this, kCaption,
                   QString("Cannot open file \"%1\": it holds a line longer than %2 characters.")
                       .arg(*path)
                       .arg(postprocess::kLongestTextLine),
                   platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    return;
  }
  // The lines parted at their line feeds, shown as the text set at once.
  platform::qt::MemoLineWriter writer(
      *HelmertMemo, std::size_t(std::count(shown.begin(), shown.end(), '\n')) + 1);
  for (std::string_view rest = shown;;) {
    const std::size_t end = rest.find('\n');
    writer.add(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  writer.finish();
  HelmertMemo->setFocus();
  HelmertMemo->document()->setModified(false);
  // The dialog never offers its read-only box, so the text stays editable.
  HelmertMemo->setReadOnly(false);
}

bool TFormOutput::FileSaveAsClick() {
  platform::qt::FileDialogOptions options;
  options.filter = kFilter;
  options.defaultExtension = "rtf";
  options.confirmOverwrite = true;
  const auto path = files_.saveFile(this, options);
  if (!path || !saveTo(*path)) return false;
  HelmertMemo->document()->setModified(false);
  return true;
}

bool TFormOutput::saveTo(const QString &path) {
  // Rich text whichever filter or extension was chosen, as the editor saves.
  const std::string rtf = report::toRichText(HelmertMemo->toPlainText().toStdString());
  // Replaced atomically: a failed save leaves the previous report whole.
  if (!platform::io::ReplaceFile(path.toStdString(), rtf)) {
    messages_.show(this, kCaption, QString("Cannot create file \"%1\".").arg(path),
                   platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    return false;
  }
  return true;
}

void TFormOutput::EditCutClick() {
  HelmertMemo->cut();
}
void TFormOutput::EditCopyClick() {
  HelmertMemo->copy();
}
void TFormOutput::EditPasteClick() {
  HelmertMemo->paste();
}

void TFormOutput::showEvent(QShowEvent *event) {
  // A fresh report always asks the save question when it closes.
  HelmertMemo->document()->setModified(true);
  QDialog::showEvent(event);
}

void TFormOutput::closeEvent(QCloseEvent *event) {
  if (!New1Click()) {
    event->ignore();
    return;
  }
  FormClose();
  QDialog::closeEvent(event);
}

void TFormOutput::FormClose() {
  for (auto *box : reportBoxes)
    box->setChecked(false);
  for (auto *box : reportBoxes)
    box->setEnabled(true);
}

void presentReport(TFormOutput *&current, QWidget *owner, platform::qt::MessageBoxes &messages,
                   platform::qt::FileDialogs &files, platform::qt::ModalRunner &modal,
                   const std::vector<QCheckBox *> &reportBoxes, const QCheckBox *pageBox,
                   const std::vector<std::string> &lines) {
  auto *window = new TFormOutput(messages, files, owner);
  current = window;
  window->reportBoxes = reportBoxes;
  window->setReportLines(lines);
  if (pageBox && pageBox->isChecked()) modal.exec(*window);
  delete window;
  current = nullptr; // never left pointing at a destroyed window
}

} // namespace terravix
