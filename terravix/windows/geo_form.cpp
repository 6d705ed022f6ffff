/*
 * Runs the main window: it sets up the controls, carries settings between them and the profile
 * file, converts single points and whole grids, and reads and writes grid files. attach() has to
 * supply the other windows before the first show or close, as both use them. FormShow loads the
 * settings and FormCloseQuery writes them. A conversion gathers datums, projection and precision
 * in a ConversionSetup, checks everything, calls the free conversion function and writes results
 * only at the end. Datum names tie the pages to the datum window, where a changed edit resets
 * them.
 */
#include "terravix/windows/geo_form.h"

#include "terravix/core/angle_toggle.h"
#include "terravix/core/errors.h"
#include "terravix/core/field_check.h"
#include "terravix/core/text_file.h"
#include "terravix/processing_windows/sound_velocity_window.h"
#include "terravix/windows/datum_window.h"
#include "terravix/windows/small_windows.h"

#include "platform/text/number_format.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace terravix {

using platform::qt::MessageButtons;
using platform::qt::MessageIcon;
using platform::qt::MessageResult;

namespace {
// At the timer's 200 ms interval, 20 ticks make the title blink for about 4 seconds.
constexpr int kBlinkTicks = 20;
constexpr int kGrParClosedHeight = 18;
constexpr int kGrParOpenHeight = 145;
constexpr const char *kBalloonText =
    "I am hiding myself here for the safety of your data.  You can disable this future from the "
    "main menu. To close, use the right click menu.";
constexpr const char *kHelmertHeader = "No Xwgs Ywgs Zwgs Xloc Yloc Zloc";

const char *colourName(NameColour colour) {
  switch (colour) {
  case NameColour::Aqua:
    return "aqua";
  case NameColour::Lime:
    return "lime";
  case NameColour::Red:
    return "red";
  }
  return "red";
}

void setDatumColour(QLineEdit *edit, const char *colour) {
  edit->setProperty("datumColour", colour);
  edit->setStyleSheet(QString("QLineEdit { background-color: %1; }").arg(colour));
}

platform::qt::FileDialogOptions openAsciiDialog() {
  return {
      "OPEN ASCII FILE", "Text files [*.txt]|*.txt|All files [*.*]|*.*", "*.txt", {}, {}, false};
}

platform::qt::FileDialogOptions saveAsciiDialog() {
  return {"SAVE AS ASCII FILE", "Text File [*.txt]|*.txt", "*.txt", {}, {}, true};
}

// One is singular and zero is plural: 1 gives "1 point", 0 gives "0 points".
QString counted(int count, const char *one, const char *many) {
  return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Hides the progress bar however a grid command ends.
struct ProgressScope {
  QProgressBar *bar;
  // Runs on a normal return and while an exception unwinds, so convertGrid needs no clean-up of
  // its own.
  ~ProgressScope() {
    bar->setValue(0);
    bar->hide();
  }
};

} // namespace

// The grids must exist before RegenerateCells1Click fills them, and the tray service must be
// settled before tray() is first used. fitMinimumSize comes last because it measures the finished
// layout. The other windows are still unknown here; attach() brings them.
TGeoForm::TGeoForm(WindowServices services, QWidget *parent)
    : QMainWindow(parent), services_(std::move(services)) {
  setObjectName("GeoForm");
  setFont(QFont("MS Sans Serif", 8));
  resize(1087, 531);
  move(0, 0);
  buildMenus();
  buildPages();
  createConversionGrids();
  connectCommands();
  buildTray();

  Status = statusBar();
  Status->setObjectName("Status");
  // The first two panels keep their widths; the third, which shows a path
  // of any length, takes the rest of the bar and cuts its text rather than
  // widen the window.
  const int widths[3] = {250, 88, 100};
  for (int i = 0; i < 3; ++i) {
    auto *panel = new QLabel;
    StatusPanels[static_cast<std::size_t>(i)] = panel;
    if (i < 2) {
      panel->setFixedWidth(widths[i]);
    } else {
      panel->setMinimumWidth(widths[i]);
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    Status->addWidget(panel, i == 2 ? 1 : 0);
  }
  progbar = new QProgressBar;
  progbar->setObjectName("progbar");
  progbar->hide();
  Status->addPermanentWidget(progbar);
  TempMemo = new QPlainTextEdit(this);
  TempMemo->setObjectName("TempMemo");
  TempMemo->hide();
  bindPageCommands();

  // With no tray service given, the window owns an icon and services_.tray points at it, so tray()
  // can dereference without a test. A tray passed in stays the caller's.
  if (!services_.tray) {
    ownTray_ = std::make_unique<platform::qt::QtTrayIcon>(*TrayIcon1);
    services_.tray = ownTray_.get();
  }
  tray().setVisible(true);

  TimerUTM = new QTimer(this);
  TimerUTM->setObjectName("TimerUTM");
  TimerUTM->setInterval(200);
  connect(TimerUTM, &QTimer::timeout, this, [this] { guard([this] { TimerUTMTimer(); }); });
  TimerUTM->start();
  RegenerateCells1Click();
  fitMinimumSize();
}

TGeoForm::~TGeoForm() = default;

// Call this once the other windows exist and before this one is shown or closed: FormShow,
// closeEvent and the conversions use these pointers untested. closeEvent tests only the last one,
// fSV, for null.
void TGeoForm::attach(Tfd *fd, TFormUnits *units, Tfc *fc, TformAbout *about, TfSV *sv) {
  fd_ = fd;
  units_ = units;
  fc_ = fc;
  about_ = about;
  fSV = sv;
  survey_->fSV = sv;
  fd_->TempMemo = TempMemo;
  // From here on, a changed datum edit resets the eight datum names, even when
  // controlsFromSettings made the change.
  fd_->TargetDatumNameChange = [this] { ResetDatumNames(); };
  // The datum window's create step: one toggle of every datum-name box.
  const Datums datums = fd_->datums();
  for (QLineEdit *edit : datumNameEdits())
    edit->setText(QString::fromStdString(ToggleDatumName(edit->text().toStdString(), datums)));
  // The About window's create step names the main window.
  setWindowTitle("Marvesta " + about_->SoftName->text() + " " + about_->Version->text());
}

platform::qt::TrayIcon &TGeoForm::tray() {
  return *services_.tray;
}

void TGeoForm::guard(const std::function<void()> &handler) {
  platform::qt::guarded(services_.messages, this, kApplicationTitle, handler);
}

void TGeoForm::warn(const QString &text) {
  services_.messages.show(this, kApplicationTitle, text, MessageIcon::Warning, MessageButtons::Ok);
}

bool TGeoForm::ask(const QString &text) {
  return services_.messages.show(this, "Warning", text, MessageIcon::Warning,
                                 MessageButtons::YesNo) == MessageResult::Yes;
}

// The position in this list is the position in GeoSettings::datumNames, both when reading and when
// writing, so a new order would put saved names into other boxes.
std::array<QLineEdit *, 8> TGeoForm::datumNameEdits() const {
  return {Datum1, Datum2, Datum3, Datum4, Datum5, Datum6, Datum7, Datum8};
}

std::array<GridView *, 12> TGeoForm::conversionGrids() const {
  return {ecefDMSgrd, ecefECEFgrd, datumTrGrid1, datumTrGrid2, utmDMS,       utmEN,
          grdEcef2,   grdEcef3,    affInput,     affOutput,    SimilSourGrd, SimilTargGrd};
}

// ---- Qt events -------------------------------------------------------------

void TGeoForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Restoring a minimised window is no new show.
  if (!event->spontaneous()) guard([this] { FormShow(); });
}

void TGeoForm::closeEvent(QCloseEvent *event) {
  // Starts true, so that a query cut short by an exception does not keep the window open.
  bool mayClose = true;
  guard([&] { mayClose = FormCloseQuery(); });
  if (mayClose) {
    event->accept();
    // A real close: the timer stops, and the icon and the other windows go too, since the program
    // does not quit by itself with its last window. closed() is emitted last and lets main() quit.
    TimerUTM->stop();
    tray().setVisible(false);
    fd_->hide();
    units_->hide();
    fc_->hide();
    about_->hide();
    if (fSV) fSV->hide();
    emit closed();
  } else {
    event->ignore();
  }
}

// Clicks on a datum name, double clicks on the projection box and resizes of the current page are
// acted on and then passed to the base class. TabDatumResize resizes only the other pages, whose
// events fail the currentWidget test, so it does not trigger itself.
bool TGeoForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (QLineEdit *edit : datumNameEdits())
      if (watched == edit) guard([this, edit] { DatumClick(edit); });
  } else if (event->type() == QEvent::MouseButtonDblClick && watched == GrPar) {
    guard([this] { GrParDblClick(); });
  } else if (event->type() == QEvent::Resize && watched == TabDatum->currentWidget()) {
    guard([this, watched] { TabDatumResize(static_cast<QWidget *>(watched)); });
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Show and close steps --------------------------------------------------

GeoSettings TGeoForm::settingsFromControls() const {
  // Must mirror controlsFromSettings field by field: a value handled on one side only would be
  // lost or replaced by a default at the next close.
  GeoSettings s;
  auto text = [](const QLineEdit *e) { return e->text().toStdString(); };
  auto label = [](const QLabel *l) { return l->text().toStdString(); };
  s.affineFileName = text(AffFileName);
  s.affine = {label(A0), label(A1), label(A2), label(B0), label(B1), label(B2)};
  s.similarityFileName = text(SimilFileName);
  s.similarityXso = label(aa0);
  s.similarityYso = label(aa1);
  s.similarityRotation = label(bb0);
  s.similarityScale = label(bb1);
  s.blueDatum = fd_->datum(true);
  s.greenDatum = fd_->datum(false);
  s.tm = tmFromControls();
  auto names = datumNameEdits();
  for (std::size_t i = 0; i < names.size(); ++i)
    s.datumNames[i] = text(names[i]);
  s.ecefGeographic = {text(North), text(East), text(Height)};
  s.ecefCartesian = {text(ECEFX), text(ECEFY), text(ECEFZ)};
  s.datumLeft = {text(North1), text(East1), text(Height1)};
  s.datumRight = {text(North2), text(East2), text(Height2)};
  s.tmGeographic = {text(North3), text(East3), text(Height3)};
  s.tmGrid = {text(Easting), text(Northing)};
  s.cartesianLeft = {text(ecefx2), text(ecefy2), text(ecefz2)};
  s.cartesianRight = {text(ecefx3), text(ecefy3), text(ecefz3)};
  s.activePageIndex = TabDatum->currentIndex();
  s.closeToTray = CloseToTray1->isChecked();
  s.sensorStringFormat = SensorFormatString->currentText().toStdString();
  s.zeroDepthClean = ZeroDepth->currentText().toStdString();
  return s;
}

void TGeoForm::controlsFromSettings(const GeoSettings &s) {
  auto set = [](QLineEdit *e, const std::string &v) { e->setText(QString::fromStdString(v)); };
  auto setLabel = [](QLabel *l, const std::string &v) { l->setText(QString::fromStdString(v)); };
  set(AffFileName, s.affineFileName);
  QLabel *affine[] = {A0, A1, A2, B0, B1, B2};
  for (std::size_t i = 0; i < 6; ++i)
    setLabel(affine[i], s.affine[i]);
  set(SimilFileName, s.similarityFileName);
  setLabel(aa0, s.similarityXso);
  setLabel(aa1, s.similarityYso);
  setLabel(bb0, s.similarityRotation);
  setLabel(bb1, s.similarityScale);
  // This has to come before the datum names: a changed datum edit runs ResetDatumNames, which puts
  // the click-to-select text into all eight boxes. Stored names set earlier would be wiped.
  fd_->setDatum(true, s.blueDatum);
  fd_->setDatum(false, s.greenDatum);
  set(CM, s.tm.centralMeridian);
  set(RL, s.tm.referenceLatitude);
  set(SF, s.tm.scaleFactor);
  set(FE, s.tm.falseEasting);
  set(FN, s.tm.falseNorthing);
  auto names = datumNameEdits();
  for (std::size_t i = 0; i < names.size(); ++i)
    set(names[i], s.datumNames[i]);
  // The pointers lead into s, which outlives the loop. Each row joins three edits to three stored
  // texts; the Transverse Mercator grid point has only two values and is set separately below.
  const std::pair<std::array<QLineEdit *, 3>, const std::array<std::string, 3> *> points[] = {
      {{North, East, Height}, &s.ecefGeographic},   {{ECEFX, ECEFY, ECEFZ}, &s.ecefCartesian},
      {{North1, East1, Height1}, &s.datumLeft},     {{North2, East2, Height2}, &s.datumRight},
      {{North3, East3, Height3}, &s.tmGeographic},  {{ecefx2, ecefy2, ecefz2}, &s.cartesianLeft},
      {{ecefx3, ecefy3, ecefz3}, &s.cartesianRight}};
  for (const auto &[edits, values] : points)
    for (std::size_t i = 0; i < 3; ++i)
      set(edits[i], (*values)[i]);
  set(Easting, s.tmGrid[0]);
  set(Northing, s.tmGrid[1]);
  // A page index outside the pages leaves the page control where it is: a
  // tab widget always shows one of its pages.
  if (s.activePageIndex >= 0 && s.activePageIndex < TabDatum->count())
    TabDatum->setCurrentIndex(s.activePageIndex);
  CloseToTray1->setChecked(s.closeToTray);
  SensorFormatString->setCurrentText(QString::fromStdString(s.sensorStringFormat));
  ZeroDepth->setCurrentText(QString::fromStdString(s.zeroDepthClean));
}

// Runs from showEvent for each show made by the program, so also when Show1Click brings a hidden
// window back. FormCloseQuery writes the settings before it hides the window, for this method to
// read back.
void TGeoForm::FormShow() {
  RegenerateCells1Click();
  const char *affineCaptions[] = {"A0:", "A1:", "A2:", "B0:", "B1:", "B2:"};
  QLabel *affineLabels[] = {La0, La1, La2, Lb0, Lb1, Lb2};
  for (int i = 0; i < 6; ++i)
    affineLabels[i]->setText(affineCaptions[i]);
  Laa0->setText("Xsour. orj.:");
  Laa1->setText("Ysour. orj.:");
  Lbb0->setText("Rotation:");
  Lbb1->setText("Scale:");
  platform::profile::ProfileFile file(services_.settingsPath);
  controlsFromSettings(readGeoSettings(file));
  // Needed after loading, since setText changes a name but not its colour.
  ColourDatumNames();
  helmStrGrd->edit([](StringGrid &g) { SetGridHeader(g, kHelmertHeader); });
}

// True lets closeEvent finish the close; false means that the window was hidden in the
// notification area instead. The settings are written in both cases, and a failed write only
// warns, so a read-only folder cannot keep the program open.
bool TGeoForm::FormCloseQuery() {
  platform::profile::ProfileFile file(services_.settingsPath);
  if (!writeGeoSettings(file, settingsFromControls()))
    services_.messages.show(this, kApplicationTitle,
                            "The settings could not be written to " +
                                QString::fromStdString(services_.settingsPath.string()) + ".",
                            MessageIcon::Warning, MessageButtons::Ok);
  // Without a notification area the window would vanish for good, so the
  // choice then closes as usual.
  if (CloseToTray1->isChecked() && !exiting_ && tray().available()) {
    // Show1Click takes the icon away, so it has to be back before the balloon and before the
    // window disappears.
    tray().setVisible(true);
    tray().showBalloon("Terravix", kBalloonText);
    hide();
    return false;
  }
  return true;
}

// ---- Menu commands ---------------------------------------------------------

void TGeoForm::CloseToTray1Click() {
  // The item has already switched its tick; the file follows it.
  platform::profile::ProfileFile file(services_.settingsPath);
  // Writes this one choice; the full set of settings waits for FormCloseQuery.
  if (!writeCloseToTray(file, CloseToTray1->isChecked()))
    services_.messages.show(this, kApplicationTitle,
                            "The settings could not be written to " +
                                QString::fromStdString(services_.settingsPath.string()) + ".",
                            MessageIcon::Warning, MessageButtons::Ok);
}

void TGeoForm::Show1Click() {
  show();
  tray().setVisible(false);
}

void TGeoForm::Exit1Click() {
  CloseToTray1->setChecked(false);
  // close() runs closeEvent before it returns, so the flag covers exactly this one query and keeps
  // it from hiding the window instead.
  exiting_ = true;
  close();
  exiting_ = false;
}

void TGeoForm::Contents1Click() {
  // Looked for under the working folder, as a shortcut's working folder
  // decides where the program's help lies.
  const QString path = QDir::current().absoluteFilePath("help/TVX_EN.pdf");
  if (!QFileInfo(path).isFile()) {
    warn("The help document was not found. It was looked for at " + QDir::toNativeSeparators(path) +
         ".");
    return;
  }
  // The function may be empty, and calling an empty std::function throws.
  if (services_.openDocument) services_.openDocument(path);
}

void TGeoForm::Help1Click() {
  // No help viewer for the compiled help file exists here; the help
  // document serves instead.
  Contents1Click();
}

void TGeoForm::About1Click() {
  services_.modal.exec(*about_);
}

void TGeoForm::Clipboard1Click() {
  // show() alone leaves an already open window where it is; raise() brings it to the front.
  fc_->show();
  fc_->raise();
}

void TGeoForm::Presicion1Click() {
  units_->show();
  units_->raise();
}

void TGeoForm::DatumTransformation1Click() {
  services_.modal.exec(*fd_);
}
void TGeoForm::OpenSourceDatum1Click() {
  fd_->Datum1OpenClick();
}
void TGeoForm::OpenTargetDatum1Click() {
  fd_->Datum2OpenClick();
}

void TGeoForm::PurgeAllConversionTables1Click() {
  if (ask("Are you sure to delete all data in the conversion cells?")) RegenerateCells1Click();
}

// Replaces each conversion grid with an empty one that carries its creation header, and empties
// both memos. The constructor, FormShow and the purge command share it; only the purge asks first.
void TGeoForm::RegenerateCells1Click() {
  for (GridView *grid : conversionGrids()) {
    StringGrid fresh(4, 10);
    SetGridHeader(fresh, creationHeaderOf(grid).toStdString());
    grid->model().setGrid(std::move(fresh));
    grid->fitColumnWidth();
  }
  GPSMemo->clear();
  SonarMemo->clear();
}

// ---- Page frame ------------------------------------------------------------

void TGeoForm::TabDatumResize(QWidget *resized) {
  // Each two-sided page splits itself in its layout (left: width / 2,
  // rounded down). The pages not shown take the new size now, so that none
  // keeps the split of an older size until it is next shown.
  if (!resized) resized = TabDatum->currentWidget();
  if (!resized) return;
  for (int i = 0; i < TabDatum->count(); ++i) {
    QWidget *sheet = TabDatum->widget(i);
    if (sheet == resized || sheet->size() == resized->size()) continue;
    sheet->resize(resized->size());
    if (QLayout *layout = sheet->layout()) {
      // The layout of a hidden page would otherwise wait until the page is shown; invalidate()
      // drops the cached sizes and activate() applies the layout at once.
      layout->invalidate();
      layout->activate();
    }
  }
}

void TGeoForm::fitMinimumSize() {
  ensurePolished();
  // Measured with the projection box open, its tallest state.
  const bool open = grParOpen_;
  // The box is opened just for measuring and then put back. The hint is taken in both states, and
  // the larger width and height win: 900 x 500 and 880 x 520 give 900 x 520.
  GrPar->setFixedHeight(kGrParOpenHeight);
  setGrParContentsVisible(true);
  QSize least = minimumSizeHint();
  GrPar->setFixedHeight(open ? kGrParOpenHeight : kGrParClosedHeight);
  setGrParContentsVisible(open);
  least = least.expandedTo(minimumSizeHint());
  setMinimumSize(least);
}

void TGeoForm::TabDatumChange(int index) {
  // Page 0 gives 30, page 1 gives 40, page 3 gives 60.
  HelpContext = 30 + 10 * index;
}

void TGeoForm::setGrParTitleColour(const char *colour) {
  grParTitleColour_ = colour;
  GrPar->setStyleSheet(QString("QGroupBox#GrPar { background: white; font-size: 9pt; } "
                               "QGroupBox#GrPar::title { color: %1; }")
                           .arg(colour));
}

// Swaps black and blue on each tick; another colour is left alone. Twenty is an even number of
// swaps, so a title that starts black ends black.
void TGeoForm::TimerUTMTimer() {
  if (QString(grParTitleColour_) == "black")
    setGrParTitleColour("blue");
  else if (QString(grParTitleColour_) == "blue")
    setGrParTitleColour("black");
  if (++blinkTicks_ >= kBlinkTicks) stopBlinking();
}

void TGeoForm::stopBlinking() {
  TimerUTM->stop();
}

void TGeoForm::setGrParContentsVisible(bool visible) {
  // Direct children are enough, as widgets inside them vanish with their parent.
  for (QWidget *child : GrPar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    child->setVisible(visible);
}

// Opens or closes the projection box. Closing writes the parameters to the settings file at once;
// opening writes nothing. The timer may be stopped while the title is blue, so black is set
// afterwards.
void TGeoForm::GrParDblClick() {
  grParOpen_ = !grParOpen_;
  GrPar->setFixedHeight(grParOpen_ ? kGrParOpenHeight : kGrParClosedHeight);
  setGrParContentsVisible(grParOpen_);
  for (QLineEdit *e : {CM, RL, SF, FE, FN})
    e->setEnabled(grParOpen_);
  if (!grParOpen_) {
    platform::profile::ProfileFile file(services_.settingsPath);
    if (!WriteTMParameters(file, tmFromControls()))
      services_.messages.show(this, kApplicationTitle,
                              "The settings could not be written to " +
                                  QString::fromStdString(services_.settingsPath.string()) + ".",
                              MessageIcon::Warning, MessageButtons::Ok);
  }
  stopBlinking();
  setGrParTitleColour("black");
}

// ---- Datum names -----------------------------------------------------------

void TGeoForm::DatumClick(QLineEdit *datumName) {
  const Datums datums = fd_->datums();
  // The colour is worked out from the new text, so the toggle has to come first.
  datumName->setText(
      QString::fromStdString(ToggleDatumName(datumName->text().toStdString(), datums)));
  setDatumColour(datumName, colourName(ColourDatumName(datumName->text().toStdString(), datums)));
}

// After a change in the datum window a name chosen earlier may match neither datum, so all eight
// have to be picked again. The constant is passed with its length, so it needs no terminating
// zero.
void TGeoForm::ResetDatumNames() {
  for (QLineEdit *edit : datumNameEdits()) {
    edit->setText(QString::fromUtf8(kClickToSelectDatum.data(), kClickToSelectDatum.size()));
    setDatumColour(edit, "red");
  }
}

void TGeoForm::ColourDatumNames() {
  const Datums datums = fd_->datums();
  for (QLineEdit *edit : datumNameEdits())
    setDatumColour(edit, colourName(ColourDatumName(edit->text().toStdString(), datums)));
}

// ---- Conversions -----------------------------------------------------------

TMParameters TGeoForm::tmFromControls() const {
  return {CM->text().toStdString(), RL->text().toStdString(), SF->text().toStdString(),
          FE->text().toStdString(), FN->text().toStdString()};
}

// sides() supplies member pointers for the page, which lets one routine serve different pages.
// Everything is read afresh for each command, so a change of datum, projection or precision counts
// from the next conversion on.
ConversionSetup TGeoForm::conversionSetup(ConversionPage page) const {
  const PageSides &s = sides(page);
  ConversionSetup setup;
  setup.datums = fd_->datums();
  setup.leftDatumName = (this->*s.leftDatum)->text().toStdString();
  setup.rightDatumName = (this->*s.rightDatum)->text().toStdString();
  setup.tm = tmFromControls();
  setup.precision = units_->precision();
  return setup;
}

// Clears the result side first, so that no earlier result stays beside the refused input. Pages
// with two fields leave the third target null, hence the test.
void TGeoForm::refusePoint(const std::array<QLineEdit *, 3> &targets, const QString &why) {
  for (QLineEdit *edit : targets)
    if (edit) edit->clear();
  warn(why);
}

// The input passes three gates: not all blank, each field valid, setup valid. Only the first
// leaves the other side alone; later failures, an exception or a missing result go through
// refusePoint, which clears it. Results are set only once the whole conversion has succeeded.
void TGeoForm::convertPoint(ConversionPage page, Direction direction) {
  const PageSides &s = sides(page);
  const bool ltr = direction == Direction::LeftToRight;
  const auto &from = ltr ? s.leftPoint : s.rightPoint;
  const auto &to = ltr ? s.rightPoint : s.leftPoint;
  const int fields = pointFieldCount(page);
  std::vector<std::string> input;
  // Value-initialised to null, so the third entry stays null when the page has two fields.
  std::array<QLineEdit *, 3> targets{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(fields); ++i) {
    input.push_back((this->*from[i])->text().toStdString());
    targets[i] = this->*to[i];
  }
  // An empty side has nothing to convert: the other side keeps its point.
  if (std::all_of(input.begin(), input.end(), [](const std::string &text) {
        return text.find_first_not_of(" \t") == std::string::npos;
      }))
    return warn(QString::fromStdString(nothingToConvertMessage(direction, false)));
  // Every text is checked before anything is read as a number: a number
  // prefix of a mistyped text would convert to a plausible wrong point.
  const ConversionSetup setup = conversionSetup(page);
  auto problem = firstProblem(input, pointFields(page, direction));
  if (!problem) problem = conversionSetupProblem(page, direction, setup);
  if (problem) return refusePoint(targets, QString::fromStdString(*problem));
  std::optional<std::vector<std::string>> result;
  try {
    // Qualified, because the member of the same name hides the free function here.
    result = terravix::convertPoint(page, direction, setup, input);
  } catch (const std::exception &error) {
    return refusePoint(targets, QString::fromUtf8(error.what()));
  }
  if (!result)
    return refusePoint(targets,
                       QString::fromUtf8(kNoResultMessage.data(), kNoResultMessage.size()));
  for (std::size_t i = 0; i < static_cast<std::size_t>(fields); ++i)
    targets[i]->setText(QString::fromStdString((*result)[i]));
}

// Unlike in convertPoint, a refusal here only warns and leaves the target as it was. Source and
// target swap with the direction, so both ways share one path.
void TGeoForm::convertGrid(ConversionPage page, Direction direction) {
  const PageSides &s = sides(page);
  const bool ltr = direction == Direction::LeftToRight;
  GridView *source = this->*(ltr ? s.leftGrid : s.rightGrid);
  GridView *target = this->*(ltr ? s.rightGrid : s.leftGrid);
  // An empty grid has nothing to convert: the other grid keeps its points.
  if (!holdsPoints(source->grid(), 1, pointFieldCount(page)))
    return warn(QString::fromStdString(nothingToConvertMessage(direction, true)));
  const ConversionSetup setup = conversionSetup(page);
  // Every cell is checked before a row is read: a value out of its range
  // would convert to no point, an empty row nobody is told of.
  auto problem = gridProblem(page, direction, source->grid());
  if (!problem) problem = conversionSetupProblem(page, direction, setup);
  if (problem) return warn(QString::fromStdString(*problem));
  const int rows = source->grid().rowCount();
  progbar->setRange(0, rows);
  progbar->setValue(0);
  progbar->show();
  ProgressScope scope{progbar};
  // The bar is repainted only when its percentage changes: a hundred
  // repaints for any grid.
  int shownPercent = -1;
  int converted = 0;
  auto progress = [&](int row) {
    ++converted;
    // With 250 rows, rows 1 and 2 give 0 percent, while row 3 gives 300 / 250 = 1 and repaints the
    // bar. The LL widens the product, as 100 * row could overflow an int in a very large grid.
    const int percent = rows > 0 ? static_cast<int>(100LL * row / rows) : 100;
    if (percent == shownPercent) return;
    shownPercent = percent;
    progbar->setValue(row);
    progbar->repaint();
  };
  // Converted into a grid of its own, which takes the target's place only
  // when the whole command succeeds: a failure part-way keeps the target's
  // earlier points.
  StringGrid output = headerOf(target->grid());
  terravix::convertGrid(page, direction, setup, source->grid(), output, progress);
  // Rows the command takes for empty ("0 0" geographic rows, rows with a
  // blank cell, grid rows after the first without easting or northing)
  // leave nothing to show: the other grid keeps its points. A row that gave
  // no point stopped the command above with its name.
  if (converted == 0) return warn(QString::fromStdString(nothingToConvertMessage(direction, true)));
  target->model().setGrid(std::move(output));
}

void TGeoForm::toggleAngles(QLineEdit *latitude, QLineEdit *longitude) {
  const std::string latitudeText = latitude->text().toStdString();
  const std::string longitudeText = longitude->text().toStdString();
  // Two blank edits end quietly; with only one blank, the check below warns.
  if (latitude->text().trimmed().isEmpty() && longitude->text().trimmed().isEmpty()) return;
  // Rewritten only from two whole angles: a mistyped or empty one would be
  // rewritten as another angle.
  if (auto problem =
          firstProblem({latitudeText, longitudeText},
                       {{"Latitude", FieldKind::Latitude}, {"Longitude", FieldKind::Longitude}}))
    return warn(QString::fromStdString(*problem));
  auto [lat, lon] = ToggleAngleFormat(latitudeText, longitudeText, units_->precision());
  latitude->setText(QString::fromStdString(lat));
  longitude->setText(QString::fromStdString(lon));
}

void TGeoForm::toggleGridAngles(GridView *grid) {
  // Taken once, so that all rows are rewritten with the same precision.
  const Precision precision = units_->precision();
  grid->edit([&](StringGrid &g) { ToggleGridAngleFormat(g, precision); });
}

// ---- Grid files and point boxes -----------------------------------------------

void TGeoForm::openGrid(GridView *grid) {
  auto path = services_.files.openFile(this, openAsciiDialog());
  if (!path) return;
  // Read before anything changes: a file that cannot be read leaves the grid.
  const std::string content = readTextFile(path->toStdString());
  // Set as soon as the file could be read, so the path and the counts also appear for a file whose
  // content is then refused.
  StatusPanels[2]->setText(*path);
  const CoordinateReader reader = readerOf(grid);
  StringGrid loaded = headerOf(grid->grid());
  const ReadOutcome outcome = readCoordinateText(reader, content, loaded);
  const QString summary = QString::fromStdString(readSummary(reader, outcome));
  // Nine points and one skipped line give "9 points read, 1 line skipped"; the full summary goes
  // into the tool tip.
  StatusPanels[0]->setText(QString("%1 read, %2 skipped")
                               .arg(counted(outcome.points, "point", "points"))
                               .arg(counted(outcome.skipped(), "line", "lines")));
  StatusPanels[0]->setToolTip(summary);
  // A file that gives no point at all is no coordinate file of this grid:
  // the grid keeps what it holds.
  if (outcome.points == 0 && outcome.lines > outcome.blankLines)
    return warn("Nothing was read from " + *path + ": " + summary);
  // Also reached by a file with nothing but blank lines: lines equals blankLines, so the refusal
  // above does not apply, and the grid is left with its header alone.
  grid->model().setGrid(std::move(loaded));
  if (outcome.lostLines()) warn("Not every line of " + *path + " was read: " + summary);
  if (outcome.notGeographic)
    services_.messages.show(
        this, kApplicationTitle,
        QString::fromUtf8(kNotGeographicMessage.data(), kNotGeographicMessage.size()),
        MessageIcon::Information, MessageButtons::Ok);
}

void TGeoForm::saveGrid(GridView *grid) {
  auto path = services_.files.saveFile(this, saveAsciiDialog());
  if (!path) return;
  // Written before the spacing is parsed, so an invalid spacing throws with the plain file already
  // in place. The second file needs the utmEN grid, the ticked box and a writeSpacedCopy function.
  WriteGridFile(grid->grid(), path->toStdString());
  if (grid == utmEN && cSpacing->isChecked() && writeSpacedCopy) {
    auto spacing = platform::text::parseNumber(eSpacing->text().toStdString());
    if (!spacing)
      throw ConversionError("'" + eSpacing->text().toStdString() +
                            "' is not a valid floating point value");
    writeSpacedCopy(grid->grid(), *path, *spacing);
  }
}

void TGeoForm::renumberGrid(GridView *grid) {
  if (ask("Do you really want to renumarate the point numbers?"))
    grid->edit([](StringGrid &g) { RenumberPoints(g); });
}

// pastePoint does nothing if one of the three texts is empty, so the blank third text is what lets
// a copied Transverse Mercator point be pasted at all.
void TGeoForm::copyPoint(int box) {
  auto edits = pointBoxEdits(box);
  fc_->Edit1->setText(edits[0]->text());
  fc_->Edit2->setText(edits[1]->text());
  // The Transverse Mercator box has two edits; its third text is a blank.
  fc_->Edit3->setText(edits[2] ? edits[2]->text() : QString(" "));
}

void TGeoForm::pastePoint(int box) {
  // isEmpty() does not trim, so the single blank from copyPoint passes. Pasted into a box with
  // three edits, that blank becomes the third text.
  if (fc_->Edit1->text().isEmpty() || fc_->Edit2->text().isEmpty() || fc_->Edit3->text().isEmpty())
    return;
  auto edits = pointBoxEdits(box);
  edits[0]->setText(fc_->Edit1->text());
  edits[1]->setText(fc_->Edit2->text());
  if (edits[2]) edits[2]->setText(fc_->Edit3->text());
}

} // namespace terravix
