#include "terravix/processing_windows/form_output.h"

#include "platform/io/whole_file.h"
#include "terravix/processing_windows/rich_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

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

  HelmertMemo = new QTextEdit(this);
  HelmertMemo->setAcceptRichText(false);
  HelmertMemo->setLineWrapMode(QTextEdit::NoWrap);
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
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) {
    messages_.show(this, kCaption, QString("Cannot open file \"%1\".").arg(*path),
                   platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    return;
  }
  const QByteArray bytes = file.readAll();
  const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const auto text = report::fromRichText(view);
  HelmertMemo->setPlainText(text ? QString::fromStdString(*text) : QString::fromUtf8(bytes));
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
