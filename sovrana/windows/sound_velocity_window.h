// The sound-velocity window `fSVP`: a cast file (stage 1) turned, arrow by
// arrow, into the samples extracted with the operator's format (stage 2),
// the samples averaged per whole metre (stage 3) and the profile of the
// mean velocity down to each metre (stage 4), which the sounder correction
// reads while "Use Sound Velocity Profile" is ticked. The stages are kept in
// four files next to the program, written by "Save && Close".
#pragma once

#include "sovrana/core/sound_velocity_profile.h"
#include "sovrana/windows/window_basics.h"

#include <QWidget>

#include <array>

#include <filesystem>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sovrana {

// What the window asks of the others, bound by the program.
struct SvpBindings {
  // The main window's project save (`Save1Click`), which also copies the
  // four stages into the day's folder while the profile is in use.
  std::function<void()> saveProject;
  // The offsets window: its sound-velocity edit enabled or not, and the
  // caption of its velocity button.
  std::function<void(bool velocityEditEnabled, const QString &buttonCaption)> profileUseChanged;
};

// A memo's lines as the platform counts them: a final line break adds no
// empty line; and the text that holds exactly the given lines.
Lines MemoLines(const QPlainTextEdit &memo);
void SetMemoLines(QPlainTextEdit &memo, const Lines &lines);

class TfSVP : public QWidget {
  Q_OBJECT
public:
  TfSVP(WindowEnvironment services, std::filesystem::path programPath, SvpBindings bindings,
        QWidget *parent = nullptr);

  QPushButton *BitBtn1, *bSaveClose;
  QToolButton *bRawToSVV, *bSVVtoAveragedSV, *bAveragedSVtoSVP;
  QLineEdit *eSearchString, *eMaxDepth;
  QRadioButton *rSVFirst, *rDFirst;
  QPlainTextEdit *mRawSVData, *mRawSVExtracted, *mSortedAveragedSV, *mSVPColumn;
  QCheckBox *cUseSVP;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
  QMenu *mDefault;
  QAction *Defaults1;
  FileDialogTexts *oSVP; // the cast file's dialog

  // What the sounder correction reads for every sounding: the profile
  // column's lines are read again only after its text changed, so that a
  // column of millions of lines costs a sounding nothing.
  bool profileInUse() const;
  const Lines &profileLines() const;
  SvpStages stages() const;

  void BitBtn1Click();
  void bRawToSVVClick();
  void bSVVtoAveragedSVClick();
  void bAveragedSVtoSVPClick();
  void cUseSVPClick();
  void BitBtn2Click();
  void Defaults1Click();

  void applyLanguage(bool turkish) { ApplyLanguageColumn(*this, "fSVP", turkish); }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormCreate();
  // The four stages' memos, in stage order.
  std::array<QPlainTextEdit *, 4> stageMemos() const;
  void FormCloseQuery();
  void warn(const QString &text);
  std::optional<long long> maxDepth();

  WindowEnvironment services_;
  std::filesystem::path programPath_;
  SvpBindings bindings_;
  mutable std::optional<Lines> profile_;
  // Stages whose file exists but could not be read at start, and whose memo
  // has not changed since: a save leaves their files as they are.
  std::array<bool, 4> unread_{};
};

} // namespace sovrana
