// "Terravix Calculation Details": the window in which the estimations present
// their reports. A small rich-text editor: the report arrives as lines, the
// operator reads, edits, cuts, copies and pastes it, saves it or opens a
// saved one instead.
#pragma once

#include "platform/qt/dialogs.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QStatusBar;
class QPlainTextEdit;
class QToolButton;

namespace terravix {

class TFormOutput : public QDialog {
  Q_OBJECT
public:
  TFormOutput(platform::qt::MessageBoxes &messages, platform::qt::FileDialogs &files,
              QWidget *parent = nullptr);

  QToolButton *OpenButton, *SaveButton, *CutButton, *CopyButton, *PasteButton;
  QAction *New1, *FileOpen, *FileSaveAs, *FileExit, *EditCut, *EditCopy, *EditPaste, *EditFont;
  QPlainTextEdit *HelmertMemo;
  QStatusBar *StatusBar;

  // The "Report" boxes of the estimation pages (ChkBoxSml, ChkBoxAfn,
  // ChkBoxHlm): unticked, then enabled, when the window closes.
  std::vector<QCheckBox *> reportBoxes;

  // Empties the text, then appends each line as one paragraph.
  void setReportLines(const std::vector<std::string> &lines);

  // The save question; false when the operator cancels (the action in
  // progress is then abandoned).
  bool New1Click();
  void FileOpenClick();
  // True when the report was saved.
  bool FileSaveAsClick();
  void FileExitClick() { close(); }
  void EditCutClick();
  void EditCopyClick();
  void EditPasteClick();

  static constexpr const char *kCaption = "Terravix Calculation Details";
  static constexpr const char *kSaveQuestion = "The data will be lost. Save it now?";
  static constexpr const char *kFilter = "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  bool saveTo(const QString &path);
  void FormClose();
  platform::qt::MessageBoxes &messages_;
  platform::qt::FileDialogs &files_;
};

// The sequence of every estimation's report: a new window owned by `owner`,
// held in `current` while it lives (null again afterwards), filled with the
// lines, shown modally when the page's "Report" box is ticked (a page
// without one shows none), and destroyed again.
void presentReport(TFormOutput *&current, QWidget *owner, platform::qt::MessageBoxes &messages,
                   platform::qt::FileDialogs &files, platform::qt::ModalRunner &modal,
                   const std::vector<QCheckBox *> &reportBoxes, const QCheckBox *pageBox,
                   const std::vector<std::string> &lines);

} // namespace terravix
