// "Sound Velocity Profile": the per-metre sound-velocity table that the
// processing run reads when "Use SVP" is ticked, loaded from a file or typed,
// and checked on request.
#pragma once

#include "platform/qt/dialogs.h"

#include "terravix/postprocess/sound_velocity_table.h"

#include <QDialog>

#include <cstddef>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace terravix {

class TfSV : public QDialog {
  Q_OBJECT
public:
  TfSV(platform::qt::MessageBoxes &messages, platform::qt::FileDialogs &files,
       QWidget *parent = nullptr);

  QToolButton *SpeedButton55;
  QPlainTextEdit *mSVP;
  QPlainTextEdit *Memo1;
  QPushButton *Close, *Button1;

  void SpeedButton55Click();
  void Button1Click();
  void CloseClick() { hide(); }

  // The table's lines as the memo holds them now.
  std::vector<std::string> tableLines() const;
  void setTableLines(const std::vector<std::string> &lines);

  static constexpr const char *kCaption = "Sound Velocity Profile";

private:
  // Shows the table with the lines the check deletes left out, going on
  // with `walk` after line `deleted` (the first it deletes).
  void showCheckedTable(postprocess::TableCheckWalk &walk, std::size_t deleted);

  platform::qt::MessageBoxes &messages_;
  platform::qt::FileDialogs &files_;
};

} // namespace terravix
