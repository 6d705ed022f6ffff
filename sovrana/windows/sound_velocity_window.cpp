/*
 * Shows a sound velocity cast as four memos in a row, and each arrow button computes the next memo
 * from the text of the one before it. The memos are the working state: every step reads its input
 * back from the memo, so lines edited by hand count like computed ones. The constructor builds and
 * connects the widgets, then FormCreate loads the settings and the four stage files. Two pieces of
 * state hang on the memos' change signals: the cached profile lines, dropped when the last column
 * changes, and the unread flags, which a save consults. "Save && Close" writes the stages, while
 * closing the window in whatever way writes the settings.
 */
#include "sovrana/windows/sound_velocity_window.h"

#include "sovrana/core/scan_numbers.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/settings_writes.h"
#include "sovrana/core/text_files.h"

#include "platform/profile/profile_file.h"
#include "platform/qt/memo_lines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace sovrana {

namespace {

// FormCreate reads and FormCloseQuery writes the same five keys under this section, so a key
// renamed in one place has to be renamed in the other or the stored choice is lost.
constexpr const char *kSection = "SVP";
constexpr const char *kCastFilter = "Sound Velocity File [*.*]|*.*";

// Each line decoded on its own and ended by a line feed, as the lines were
// always shown: a stage of millions of lines is shown in runs.
constexpr platform::qt::MemoLineForm kStageForm{.finalLineBreak = true,
                                                .eachLineDecodedAlone = true};

// A stage or cast file's lines shown as SetMemoLines shows them, read from
// the file's text where it lies: no string is made for each line.
void ShowFileLines(QPlainTextEdit &memo, const TextFile &file) {
  // The form passed here is the one SetMemoLines uses, so a stage loaded from its file and the
  // same stage computed by an arrow are laid out by the same rules.
  platform::qt::MemoLineWriter writer(memo, file.lines, kStageForm);
  platform::text::ForEachFileLine(file.text(),
                                  [&writer](std::string_view line) { writer.add(line); });
  writer.finish();
}

} // namespace

Lines MemoLines(const QPlainTextEdit &memo) {
  return platform::qt::MemoPlainLines(memo);
}

void SetMemoLines(QPlainTextEdit &memo, const Lines &lines) {
  platform::qt::SetMemoLines(memo, lines, kStageForm);
}

// Widgets come first, then the signal connections, and FormCreate last, because it fills the
// widgets and relies on the memo signals being connected. With the profile stored as in use,
// FormCreate already calls profileUseChanged, so whatever that binding touches must exist before
// this window is constructed.
TfSVP::TfSVP(WindowEnvironment services, std::filesystem::path programPath, SvpBindings bindings,
             QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), services_(std::move(services)),
      programPath_(std::move(programPath)), bindings_(std::move(bindings)) {
  setObjectName(QStringLiteral("fSVP"));
  setWindowTitle(QStringLiteral("Sound Velocity"));

  BitBtn1 = new QPushButton(QStringLiteral("SVP"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

  GroupBox5 = new QGroupBox(QStringLiteral("Parameters"), this);
  GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
  auto *parameters = new QFormLayout(GroupBox5);
  eSearchString = new QLineEdit(Q(kDefaultCastFormat), GroupBox5);
  eSearchString->setObjectName(QStringLiteral("eSearchString"));
  // The doubled ampersand shows as a single one; a lone "&" in a label with a buddy would be taken
  // as a shortcut marker instead.
  auto *formatLabel = new QLabel(QStringLiteral("Format Identifier for SV && P"), GroupBox5);
  formatLabel->setBuddy(eSearchString);
  parameters->addRow(formatLabel, eSearchString);
  eMaxDepth = new QLineEdit(Q(kDefaultMaxDepth), GroupBox5);
  eMaxDepth->setObjectName(QStringLiteral("eMaxDepth"));
  auto *depthLabel = new QLabel(QStringLiteral("Max Depth"), GroupBox5);
  depthLabel->setBuddy(eMaxDepth);
  parameters->addRow(depthLabel, eMaxDepth);
  rSVFirst = new QRadioButton(QStringLiteral("SV first"), GroupBox5);
  rSVFirst->setObjectName(QStringLiteral("rSVFirst"));
  rDFirst = new QRadioButton(QStringLiteral("Depth first"), GroupBox5);
  rDFirst->setObjectName(QStringLiteral("rDFirst"));
  auto *order = new QHBoxLayout;
  order->addWidget(rSVFirst);
  order->addWidget(rDFirst);
  parameters->addRow(order);

  mDefault = new QMenu(this);
  mDefault->setObjectName(QStringLiteral("mDefault"));
  Defaults1 = mDefault->addAction(QStringLiteral("Defaults"));
  Defaults1->setObjectName(QStringLiteral("Defaults1"));
  platform::qt::FileDialogOptions castDialog;
  castDialog.filter = QString::fromLatin1(kCastFilter);
  oSVP = new FileDialogTexts(QStringLiteral("oSVP"), castDialog, this);
  for (QWidget *w :
       std::initializer_list<QWidget *>{GroupBox5, eSearchString, eMaxDepth, rSVFirst, rDFirst}) {
    // Qt emits customContextMenuRequested only under this policy, which also replaces the line
    // edits' own copy and paste menu with the "Defaults" menu. The signal gives a position inside
    // the widget, while popup() wants a screen position, hence mapToGlobal.
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint &at) { mDefault->popup(w->mapToGlobal(at)); });
  }
  // A line edit has no double-click signal, so eventFilter watches this field for one.
  eSearchString->installEventFilter(this);

  cUseSVP = new QCheckBox(QStringLiteral("Use Sound Velocity Profile"), this);
  cUseSVP->setObjectName(QStringLiteral("cUseSVP"));
  bSaveClose = new QPushButton(QStringLiteral("Save && Close"), this);
  bSaveClose->setObjectName(QStringLiteral("bSaveClose"));
  // Saving starts out disabled and is enabled only by bAveragedSVtoSVPClick, once a profile has
  // been built without an error.
  bSaveClose->setEnabled(false);

  auto *top = new QHBoxLayout;
  top->addWidget(BitBtn1);
  top->addWidget(GroupBox5, 1);
  auto *right = new QVBoxLayout;
  right->addWidget(cUseSVP);
  right->addWidget(bSaveClose);
  top->addLayout(right);

  // The group and memo pointers are taken by reference because the lambda assigns the window's own
  // members, which hold no widget until it has run.
  const auto stage = [this](QGroupBox *&group, QPlainTextEdit *&memo, const char *groupName,
                            const char *title, const char *memoName) {
    group = new QGroupBox(QString::fromLatin1(title), this);
    group->setObjectName(QString::fromLatin1(groupName));
    memo = new QPlainTextEdit(group);
    memo->setObjectName(QString::fromLatin1(memoName));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(group))->addWidget(memo);
  };
  const auto arrow = [this](QToolButton *&button, const char *name) {
    button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(Qt::RightArrow);
  };
  stage(GroupBox1, mRawSVData, "GroupBox1", "Source SVP Data", "mRawSVData");
  arrow(bRawToSVV, "bRawToSVV");
  stage(GroupBox2, mRawSVExtracted, "GroupBox2", "Raw SV values", "mRawSVExtracted");
  arrow(bSVVtoAveragedSV, "bSVVtoAveragedSV");
  stage(GroupBox3, mSortedAveragedSV, "GroupBox3", "Averaged SV Values", "mSortedAveragedSV");
  arrow(bAveragedSVtoSVP, "bAveragedSVtoSVP");
  stage(GroupBox4, mSVPColumn, "GroupBox4", "SV Column", "mSVPColumn");
  // Dropping the cache on each change of the column, typed or computed, is what lets profileLines
  // hand out its stored lines without comparing any text.
  connect(mSVPColumn->document(), &QTextDocument::contentsChanged, this,
          [this] { profile_.reset(); });
  // The index is captured by value and must mean the same stage here, in unread_ and in the list
  // of stage files. A change to a memo clears its flag, since the memo then holds something worth
  // saving.
  const auto memos = stageMemos();
  for (std::size_t i = 0; i < memos.size(); ++i)
    connect(memos[i]->document(), &QTextDocument::contentsChanged, this,
            [this, i] { unread_[i] = false; });
  auto *stages = new QHBoxLayout;
  stages->addWidget(GroupBox1, 2);
  stages->addWidget(bRawToSVV);
  stages->addWidget(GroupBox2, 1);
  stages->addWidget(bSVVtoAveragedSV);
  stages->addWidget(GroupBox3, 1);
  stages->addWidget(bAveragedSVtoSVP);
  stages->addWidget(GroupBox4, 1);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(stages, 1);
  resize(760, 420);

  // Turns a handler's member pointer into a slot that runs it through Guarded, so the buttons, the
  // check box and the menu action share one way of running their handlers.
  const auto guard = [this](void (TfSVP::*handler)()) {
    return [this, handler] { Guarded(services_, this, [this, handler] { (this->*handler)(); }); };
  };
  connect(BitBtn1, &QPushButton::clicked, this, guard(&TfSVP::BitBtn1Click));
  connect(bRawToSVV, &QToolButton::clicked, this, guard(&TfSVP::bRawToSVVClick));
  connect(bSVVtoAveragedSV, &QToolButton::clicked, this, guard(&TfSVP::bSVVtoAveragedSVClick));
  connect(bAveragedSVtoSVP, &QToolButton::clicked, this, guard(&TfSVP::bAveragedSVtoSVPClick));
  connect(cUseSVP, &QCheckBox::clicked, this, guard(&TfSVP::cUseSVPClick));
  connect(bSaveClose, &QPushButton::clicked, this, guard(&TfSVP::BitBtn2Click));
  connect(Defaults1, &QAction::triggered, this, guard(&TfSVP::Defaults1Click));
  FormCreate();
}

// Restores the settings first and the stage files after them. Warnings about files come last, when
// all four memos have been filled, so one unreadable file does not keep the others from being
// shown.
void TfSVP::FormCreate() {
  const platform::profile::ProfileKey keys[] = {{kSection, "cUseSVP"},
                                                {kSection, "eSearchString"},
                                                {kSection, "eMaxDepth"},
                                                {kSection, "rSVFirst"},
                                                {kSection, "rDFirst"}};
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(services_.settingsPath), keys);
  // No stored choice (a first start) means the single sound velocity: the
  // profile column is empty then, and a profile in use without lines would
  // drop every sounding.
  cUseSVP->setChecked(settings.readInteger(kSection, "cUseSVP", 0) != 0);
  eSearchString->setText(Q(settings.readString(kSection, "eSearchString", kDefaultCastFormat)));
  eMaxDepth->setText(Q(settings.readString(kSection, "eMaxDepth", kDefaultMaxDepth)));
  // Either, both or neither may be stored as set; the radio buttons take
  // them as they are, the later one winning as a radio button does.
  const bool svFirst = settings.readInteger(kSection, "rSVFirst", 1) != 0;
  const bool depthFirst = settings.readInteger(kSection, "rDFirst", 0) != 0;
  // Under auto-exclusion Qt refuses to uncheck the checked button of a group, so it is lifted
  // while both states are set outright. Stored values of 1 and 1 end with only rDFirst checked; 0
  // and 0 leave both clear, and bRawToSVVClick then passes false for "SV first".
  rSVFirst->setAutoExclusive(false);
  rDFirst->setAutoExclusive(false);
  rSVFirst->setChecked(svFirst && !depthFirst);
  rDFirst->setChecked(depthFirst);
  rSVFirst->setAutoExclusive(true);
  rDFirst->setAutoExclusive(true);
  // setChecked does not emit clicked, so the handler is called by hand to pass the restored choice
  // on. An unticked box makes no call at all here.
  if (cUseSVP->isChecked()) cUseSVPClick();

  // Stage files that do not exist yet (the first start) are passed over;
  // one that exists and cannot be read is named.
  const auto files = SvpStageFiles(programPath_);
  // The texts come back in the order of the paths given, which has to match the order of
  // stageMemos for each text to land in its own memo.
  const StageFileTexts loaded = ReadSvpStageFiles(files);
  const auto memos = stageMemos();
  for (std::size_t i = 0; i < files.size(); ++i)
    ShowFileLines(*memos[i], loaded.texts[i]);
  // Sets the flag of the stage whose file this is. It has to run after the memos are filled,
  // because filling one can emit contentsChanged, which clears the flag again. BitBtn2Click hands
  // the flags to SaveSvpStages.
  const auto markUnread = [&](const std::filesystem::path &path) {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i] == path) unread_[i] = true;
  };
  for (const std::filesystem::path &path : loaded.missing) {
    // The error_code form of exists() returns false instead of throwing when the path cannot be
    // examined, so such a path is passed over like one that does not exist.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    markUnread(path);
    warn(Q(services_.turkish() ? "Ses hızı dosyası okunamadı: "
                               : "The sound velocity file "
                                 "could not be read: ") +
         QString::fromStdString(path.string()));
  }
  for (const std::filesystem::path &path : loaded.overlong) {
    markUnread(path);
    warn(Q(TooManyLinesText(services_.turkish())) + QString::fromStdString(path.string()));
  }
  for (const std::filesystem::path &path : loaded.longLines) {
    markUnread(path);
    warn(Q(LineTooLongText(services_.turkish())) + QString::fromStdString(path.string()));
  }
}

void TfSVP::warn(const QString &text) {
  services_.messages.show(this, kApplicationTitle, text, platform::qt::MessageIcon::Warning,
                          platform::qt::MessageButtons::Ok);
}

bool TfSVP::profileInUse() const {
  return cUseSVP->isChecked();
}

// Reads the column on first use after a change and keeps the lines in a mutable member, which is
// why a const method can fill it. The reference returned is good only until the column's text
// changes, as that destroys the stored lines; a caller that needs them longer has to copy them.
const Lines &TfSVP::profileLines() const {
  if (!profile_) profile_ = MemoLines(*mSVPColumn);
  return *profile_;
}

// The order is a contract: FormCreate pairs these memos by index with the stage files, and the
// constructor pairs them with unread_.
std::array<QPlainTextEdit *, 4> TfSVP::stageMemos() const {
  return {mRawSVData, mRawSVExtracted, mSortedAveragedSV, mSVPColumn};
}

// Reads all four memos afresh, in the same order as stageMemos, so the result is a copy that later
// edits do not alter.
SvpStages TfSVP::stages() const {
  return {MemoLines(*mRawSVData), MemoLines(*mRawSVExtracted), MemoLines(*mSortedAveragedSV),
          MemoLines(*mSVPColumn)};
}

// Loads a new cast into the first stage. Cancelling the dialog changes nothing, and neither does a
// refused file.
void TfSVP::BitBtn1Click() {
  const std::optional<QString> chosen = services_.files.openFile(this, oSVP->options);
  if (!chosen) return;
  // Read before anything is cleared: a file refused leaves the stages as
  // they were, so that a save after it cannot write empty stages over the
  // saved cast.
  const std::filesystem::path path = chosen->toStdString();
  TextFileRefusal why{};
  const auto file = ReadTextFile(path, &why);
  // Two refusals have their own wording because they concern what the file holds; any other reason
  // falls through to the general message below.
  if (!file && why == TextFileRefusal::kTooManyLines) {
    warn(Q(TooManyLinesText(services_.turkish())) + *chosen);
    return;
  }
  if (!file && why == TextFileRefusal::kLineTooLong) {
    warn(Q(LineTooLongText(services_.turkish())) + *chosen);
    return;
  }
  if (!file) {
    warn(Q(services_.turkish() ? "Dosya okunamadı: " : "The file could not be read: ") + *chosen);
    return;
  }
  // The later stages were derived from the previous cast, so all four go together; otherwise an
  // old profile would stand beside a new source.
  for (QPlainTextEdit *memo : stageMemos())
    memo->clear();
  ShowFileLines(*mRawSVData, *file);
}

void TfSVP::bRawToSVVClick() {
  // A format the scanner refuses would skip every line without a word.
  const std::string format = eSearchString->text().toStdString();
  // Exactly two numbers are wanted from a line, a velocity and a depth. The check comes before the
  // memos are cleared, so a refused format leaves the earlier results in place.
  if (!IsAcceptedScanFormat(format, 2)) {
    ShowFieldError(services_, *this,
                   FieldError{"eSearchString",
                              "Format Identifier for SV & P",
                              format,
                              FieldError::Problem::Other,
                              {"The format identifier for SV & P cannot be used: '" + format +
                                   "'. It may hold only plain text, blanks, %*Ns (skip a word of "
                                   "at most N characters), %*lf and two %lf.",
                               "SH ve D için format tanımı kullanılamaz: '" + format +
                                   "'. Yalnız düz metin, boşluk, %*Ns (en çok N karakterlik bir "
                                   "kelimeyi atla), %*lf ve iki %lf içerebilir."}});
    return;
  }
  // Everything computed from the source is emptied, while the source itself stays as the input of
  // the extraction.
  for (QPlainTextEdit *memo : {mRawSVExtracted, mSortedAveragedSV, mSVPColumn})
    memo->clear();
  // rSVFirst tells which of a line's two numbers is the velocity. For a sample out of range the
  // callback asks the operator and returns true for OK and false for Cancel; the lines that
  // ExtractCast returns are shown after either answer.
  const Extraction extraction = ExtractCast(
      MemoLines(*mRawSVData), format, rSVFirst->isChecked(),
      [this](const OutOfRangeSample &sample) {
        return services_.messages.show(
                   this, kApplicationTitle, Q(OutOfRangeWarning(sample, services_.turkish())),
                   platform::qt::MessageIcon::Warning,
                   platform::qt::MessageButtons::OkCancel) == platform::qt::MessageResult::Ok;
      });
  SetMemoLines(*mRawSVExtracted, extraction.lines);
}

// Shows the error itself, so a caller that gets an empty result only has to return.
std::optional<long long> TfSVP::maxDepth() {
  const FieldResult<long long> depth = MaxDepthField(eMaxDepth->text().toStdString());
  if (const auto *error = std::get_if<FieldError>(&depth)) {
    ShowFieldError(services_, *this, *error);
    return std::nullopt;
  }
  return std::get<long long>(depth);
}

// The depth is checked before anything changes. The last column is then cleared because it belongs
// to the averages about to be replaced, and stays empty until the next arrow is clicked.
void TfSVP::bSVVtoAveragedSVClick() {
  const std::optional<long long> depth = maxDepth();
  if (!depth) return;
  mSVPColumn->clear();
  SetMemoLines(*mSortedAveragedSV, AverageSamples(MemoLines(*mRawSVExtracted), *depth));
}

void TfSVP::bAveragedSVtoSVPClick() {
  const std::optional<long long> depth = maxDepth();
  if (!depth) return;
  const auto profile = BuildProfile(MemoLines(*mSortedAveragedSV), *depth);
  if (const auto *error = std::get_if<ProfileError>(&profile)) {
    // A failed build leaves one empty line more than the maximum depth, so a depth of 3 gives 4
    // empty lines and no old velocity stays in the column. This path does not enable the save
    // button.
    SetMemoLines(*mSVPColumn, Lines(std::size_t(*depth + 1)));
    services_.messages.show(this, kApplicationTitle,
                            Q(ProfileErrorMessage(*error, services_.turkish())),
                            platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
    return;
  }
  SetMemoLines(*mSVPColumn, std::get<Lines>(profile));
  bSaveClose->setEnabled(true);
  cUseSVP->setEnabled(true);
}

void TfSVP::cUseSVPClick() {
  // A ticked box sends false for the velocity edit, as the profile then takes the place of the
  // single value; an unticked one sends true.
  const bool inUse = cUseSVP->isChecked();
  if (bindings_.profileUseChanged)
    bindings_.profileUseChanged(!inUse, Q(ProfileButtonCaption(inUse, services_.turkish())));
}

// Saves the project first and the stage files second, and closes only if the files were written.
// close() then leads through closeEvent, which stores the settings.
void TfSVP::BitBtn2Click() {
  if (bindings_.saveProject) bindings_.saveProject();
  if (!SaveSvpStages(SvpStageFiles(programPath_), stages(), unread_)) {
    // The window stays open with the stages, so nothing is lost.
    warn(Q(services_.turkish() ? "Ses hızı dosyaları yazılamadı: "
                               : "The sound velocity files "
                                 "could not be written: ") +
         QString::fromStdString(programPath_.parent_path().string()));
    return;
  }
  close();
}

void TfSVP::Defaults1Click() {
  eSearchString->setText(Q(kDefaultCastFormat));
  eMaxDepth->setText(Q(kDefaultMaxDepth));
  // Auto-exclusion unchecks rDFirst by itself. The restored defaults reach the settings file only
  // when the window closes.
  rSVFirst->setChecked(true);
}

// Stores the fields as typed, without checking them: a maximum depth that is no number is kept as
// it is, and is refused only when maxDepth next reads it. The stages are not written here, so
// closing without "Save && Close" leaves their files alone.
void TfSVP::FormCloseQuery() {
  const SettingWrite writes[] = {{kSection, "cUseSVP", BooleanText(cUseSVP->isChecked())},
                                 {kSection, "eSearchString", eSearchString->text().toStdString()},
                                 {kSection, "eMaxDepth", eMaxDepth->text().toStdString()},
                                 {kSection, "rSVFirst", BooleanText(rSVFirst->isChecked())},
                                 {kSection, "rDFirst", BooleanText(rDFirst->isChecked())}};
  if (!WriteSettings(services_.settingsPath, writes)) TellSettingsNotWritten(services_, this);
}

void TfSVP::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A spontaneous show event comes from the window system, for instance on restoring a minimised
  // window. Loading the placement then would move the window away from where the operator put it.
  if (!event->spontaneous()) LoadPlacement(*this, services_, "fSVP", false);
}

void TfSVP::closeEvent(QCloseEvent *event) {
  // The event is accepted whatever FormCloseQuery reports, so settings that cannot be written
  // bring a message but do not hold the window open.
  Guarded(services_, this, [this] { FormCloseQuery(); });
  event->accept();
}

bool TfSVP::eventFilter(QObject *watched, QEvent *event) {
  if (watched == eSearchString && event->type() == QEvent::MouseButtonDblClick) {
    eSearchString->setText(Q(kDefaultCastFormat));
    // Returning true consumes the double click, so the line edit does not also select a word in
    // the text just restored.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace sovrana
