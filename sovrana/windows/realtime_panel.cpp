/*
 * Builds the small panel that stays on top with the GNSS values and the two depths, and passes its
 * tool bar's clicks on to other windows. Those windows and the receiver are plain pointers set
 * after construction, and each handler tests the one it needs, because it may still be null.
 * Clicks and the timer all run through one guarding wrapper made in the constructor. Compact mode
 * is the part that keeps state: `hideImageIndex_` decides which way the next click goes, and
 * `maximisedBeforeCompact_` carries the main window's state from the click that turns it on to the
 * one that turns it off.
 */
#include "sovrana/windows/realtime_panel.h"

#include "sovrana/core/log_folder.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/window_basics.h"

#include "gnss/gps_receiver.h"
#include "platform/profile/profile_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace sovrana {

namespace {

enum class Picture { Expand, Compact, ZoomIn, ZoomOut, Folder, Offsets };

// The tool bar's pictures, drawn rather than shipped.
QIcon picture(Picture which) {
  QPixmap pixmap(24, 24);
  // A new pixmap starts with undefined contents, so it has to be cleared before anything is drawn
  // on it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  switch (which) {
  case Picture::Expand:
    p.drawRect(3, 3, 18, 18);
    p.drawLine(3, 8, 21, 8);
    break;
  case Picture::Compact:
    p.drawRect(3, 3, 18, 18);
    break;
  case Picture::ZoomIn:
  case Picture::ZoomOut:
    p.drawEllipse(3, 3, 13, 13);
    p.drawLine(14, 14, 21, 21);
    p.drawLine(6, 9, 13, 9);
    // Both zoom pictures share the lens, the handle and the level stroke; the upright stroke turns
    // the minus into a plus.
    if (which == Picture::ZoomIn) p.drawLine(9, 6, 9, 13);
    break;
  case Picture::Folder:
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(2, 7, 20, 13);
    p.drawRect(2, 4, 8, 3);
    break;
  case Picture::Offsets:
    p.drawLine(4, 20, 20, 20);
    p.drawLine(12, 4, 12, 20);
    p.drawLine(8, 4, 16, 4);
    break;
  }
  return QIcon(pixmap);
}

// The parent owns the label and deletes it, so the panel's pointers need no clean-up of their own.
QLabel *label(QWidget *parent, const char *name, const QString &text) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QGroupBox *box(QWidget *parent, const char *name, const QString &title) {
  auto *g = new QGroupBox(title, parent);
  g->setObjectName(name);
  // The box paints its own background, so that a colour set on it fills it.
  g->setAutoFillBackground(true);
  return g;
}

QLabel *depthLabel(QWidget *parent, const char *name) {
  // Starting from `kNoDepth` makes `ShownDepth` answer an empty text until a real depth is
  // written.
  QLabel *l = label(parent, name, TfRealtime::kNoDepth);
  l->setAlignment(Qt::AlignCenter);
  QFont font("Arial Narrow");
  font.setBold(true);
  // A size in pixels, not points: it does not follow the screen's dots per inch.
  font.setPixelSize(37);
  l->setFont(font);
  return l;
}

QToolButton *toolButton(QToolBar *bar, const char *name, Picture which, const QString &tip) {
  auto *button = new QToolButton(bar);
  button->setObjectName(name);
  button->setIcon(picture(which));
  button->setToolTip(tip);
  bar->addWidget(button);
  return button;
}

} // namespace

// `CustomizeWindowHint` drops the default window buttons and `WindowTitleHint` brings back the
// title bar alone, which is why the panel has a title but no close button.
TfRealtime::TfRealtime(WindowEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      env_(std::move(environment)) {
  setObjectName("fRealtime");
  setWindowTitle("Realtime Data");
  // A default that the program may replace; it answers what `openUrl` answers, and a false leads
  // to the warning in `btOpenLogFolderClick`.
  openFolder = [](const QString &folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  };

  GPSGroupBox = box(this, "GPSGroupBox", "GPS");
  {
    auto *grid = new QGridLayout(GPSGroupBox);
    QFont large = font();
    // Twice the panel's own font, so 9 points become 18; used for the speed and the tide height.
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    Label1 = label(GPSGroupBox, "Label1", "Fix");
    Fixed = label(GPSGroupBox, "Fixed", kNoValue);
    Label2 = label(GPSGroupBox, "Label2", "Speed");
    Speed = label(GPSGroupBox, "Speed", kNoValue);
    Speed->setFont(large);
    Label3 = label(GPSGroupBox, "Label3", "Satellite");
    SatelliteLabel = label(GPSGroupBox, "SatelliteLabel", kNoValue);
    Label4 = label(GPSGroupBox, "Label4", "Ant. Ht.");
    LAntennaH = label(GPSGroupBox, "LAntennaH", kNoValue);
    Label6 = label(GPSGroupBox, "Label6", "Tide Ht.");
    LTideHt = label(GPSGroupBox, "LTideHt", kNoValue);
    LTideHt->setFont(large);
    QLabel *rows[5][2] = {{Label1, Fixed},
                          {Label2, Speed},
                          {Label3, SatelliteLabel},
                          {Label4, LAntennaH},
                          {Label6, LTideHt}};
    for (int r = 0; r < 5; ++r) {
      grid->addWidget(rows[r][0], r, 0);
      grid->addWidget(rows[r][1], r, 1);
    }
  }
  DepthFrameLo = box(this, "DepthFrameLo", "True Depth Low F.");
  lDepthLo = depthLabel(DepthFrameLo, "lDepthLo");
  (new QVBoxLayout(DepthFrameLo))->addWidget(lDepthLo);
  DepthFrameHi = box(this, "DepthFrameHi", "True Depth High F.");
  lDepthHi = depthLabel(DepthFrameHi, "lDepthHi");
  (new QVBoxLayout(DepthFrameHi))->addWidget(lDepthHi);

  GroupBox1 = box(this, "GroupBox1", QString());
  {
    lAzimuth = label(GroupBox1, "lAzimuth", "Distance:");
    lDistance = label(GroupBox1, "lDistance", "Distance:");
    ToolBar1 = new QToolBar(GroupBox1);
    ToolBar1->setObjectName("ToolBar1");
    btHide = toolButton(ToolBar1, "btHide", Picture::Expand, "Compact mode");
    ToolButton2 = toolButton(ToolBar1, "ToolButton2", Picture::ZoomIn, "Zoom in");
    ToolButton3 = toolButton(ToolBar1, "ToolButton3", Picture::ZoomOut, "Zoom out");
    ToolBar1->addSeparator();
    btOpenLogFolder = toolButton(ToolBar1, "btOpenLogFolder", Picture::Folder, "Open log folder");
    btShowOffsets = toolButton(ToolBar1, "btShowOffsets", Picture::Offsets, "Offsets");
    // Every button shown, however narrow the rest of the panel is (with the
    // low-frequency depth hidden, in English).
    ToolBar1->setMinimumWidth(ToolBar1->sizeHint().width());
    auto *v = new QVBoxLayout(GroupBox1);
    v->addWidget(lAzimuth);
    v->addWidget(lDistance);
    v->addWidget(ToolBar1);
  }
  auto *layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize); // sized to its contents
  for (QWidget *w : {static_cast<QWidget *>(GPSGroupBox), static_cast<QWidget *>(DepthFrameLo),
                     static_cast<QWidget *>(DepthFrameHi), static_cast<QWidget *>(GroupBox1)})
    layout->addWidget(w);

  // Both the handler and `this` are captured by value in the returned lambda, because the slot
  // runs long after the constructor's locals are gone.
  auto guarded = [this](auto handler) {
    return [this, handler] {
      platform::qt::guarded(env_.messages, this, kSovranaTitle, [&] { handler(); });
    };
  };
  connect(btHide, &QToolButton::clicked, this, guarded([this] { btHideClick(); }));
  connect(ToolButton2, &QToolButton::clicked, this, guarded([this] { ToolButton2Click(); }));
  connect(ToolButton3, &QToolButton::clicked, this, guarded([this] { ToolButton3Click(); }));
  connect(btOpenLogFolder, &QToolButton::clicked, this,
          guarded([this] { btOpenLogFolderClick(); }));
  connect(btShowOffsets, &QToolButton::clicked, this, guarded([this] { btShowOffsetsClick(); }));

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  // In milliseconds, counted from the end of construction and not from the first time the panel is
  // shown.
  Timer1->setInterval(10000);
  connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
  Timer1->start();
}

// The placement is loaded at every show event, not just the first, and after the base class has
// handled the event.
void TfRealtime::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  LoadPlacement(*this, env_, "fRealtime", false);
}

// `spontaneous()` is true for a close that comes from the window system and false for one made by
// a call to `close()` in the program, which is how the two are told apart.
void TfRealtime::closeEvent(QCloseEvent *event) {
  // The panel offers no close button, and no command shows it again: a close
  // that a window manager offers all the same leaves it open. The program's
  // own close at its end goes on.
  if (event->spontaneous()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// The state and its picture change together here, so the button cannot show one mode while the
// next click acts on the other.
void TfRealtime::setHideImage(int index) {
  hideImageIndex_ = index;
  btHide->setIcon(picture(index == 1 ? Picture::Compact : Picture::Expand));
}

// Without a main window nothing changes, the index included. From index 0 the bars are hidden, the
// navigation window is closed and the frame is taken off; from index 1 all three are undone. The
// index is set last, so the next click goes the other way.
void TfRealtime::btHideClick() {
  if (!FNav) return;
  // Looked up by name at every click; a part that the main window does not have is passed over.
  auto part = [this](const char *name) { return FNav->findChild<QWidget *>(name); };
  auto setShown = [&](bool shown) {
    for (const char *name : {"tRealtime", "tDraw", "pRealtime"})
      if (QWidget *w = part(name)) w->setVisible(shown);
  };
  // Changing the frame hides the window and makes its platform window anew;
  // shown again, it keeps the corner of its frame where it was (with no
  // frame, its own corner), instead of its client area's, a title bar lower
  // at every switch. A maximised window keeps its size in compact mode
  // without being maximised (a window without a frame over the whole screen
  // is taken for a full-screen one, over the panels that turn compact mode
  // off), and is maximised again after it: framed at the size it had, it
  // would be larger than the screen.
  const auto setFramed = [this](bool framed) {
    // Visibility, corner and size are read before the flag changes, since that call hides the
    // window: read afterwards, `visible` would be false and the function would stop short of
    // showing it again.
    const bool visible = FNav->isVisible();
    const QPoint corner = FrameCorner(*FNav);
    const QSize size = FNav->size();
    // Noted only on the way into compact mode. On the way out the window is no longer maximised,
    // and noting it then would wipe out what has to be restored.
    if (!framed) maximisedBeforeCompact_ = FNav->isMaximized();
    FNav->setWindowFlag(Qt::FramelessWindowHint, !framed);
    if (FNav->menuBar()) FNav->menuBar()->setVisible(framed);
    // A window that was hidden gets the new flag and menu bar state but is not brought up by the
    // switch.
    if (!visible) return;
    if (maximisedBeforeCompact_ && framed) {
      // Asked of the platform window the showing makes.
      FNav->show();
      FNav->setWindowState(FNav->windowState() | Qt::WindowMaximized);
      // The saved corner is left unused here, as a maximised window takes its place from the
      // screen.
      return;
    }
    if (maximisedBeforeCompact_) {
      // Clears the maximised bit alone and leaves the other state bits. The size read above is
      // then set by hand: a window that filled 1920 by 1040 stays 1920 by 1040.
      FNav->setWindowState(FNav->windowState() & ~Qt::WindowMaximized);
      FNav->resize(size);
    }
    FNav->show();
    MoveFrameTo(*FNav, corner);
  };
  if (hideImageIndex_ == 0) {
    setShown(false);
    if (Navset) Navset->close();
    setFramed(false);
    setHideImage(1);
  } else if (hideImageIndex_ == 1) {
    setShown(true);
    if (Navset) Navset->show();
    setFramed(true);
    setHideImage(0);
  }
}

// Tries an action of that name first and a button second, and does nothing if there is neither.
// `trigger()` and `click()` have no effect on a disabled command, so the panel cannot get round
// the main window's own enabling.
void TfRealtime::invokeMainCommand(const char *name) {
  if (!FNav) return;
  if (auto *action = FNav->findChild<QAction *>(name)) {
    action->trigger();
    return;
  }
  if (auto *button = FNav->findChild<QAbstractButton *>(name)) button->click();
}

void TfRealtime::ToolButton2Click() {
  invokeMainCommand("Zoomin");
}

void TfRealtime::ToolButton3Click() {
  invokeMainCommand("Zoomout");
}

void TfRealtime::btOpenLogFolderClick() {
  // With no receiver set, an empty log file name goes in, and the folder is chosen from
  // `env_.folders`.
  const std::filesystem::path folder =
      LogFolderToOpen(ZGPS1 ? ZGPS1->LogFile() : std::string(), env_.folders);
  const QString name = ToQString(folder.string());
  // Only a successful opening returns here. An unset `openFolder` and a false answer both fall
  // through to the warning.
  if (openFolder && openFolder(name)) return;
  env_.messages.show(this, kSovranaTitle,
                     (env_.turkish() ? "Klasör açılamadı: " : "The folder could not be opened: ") +
                         name,
                     platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
}

void TfRealtime::btShowOffsetsClick() {
  if (Offsets) Offsets->show();
}

void TfRealtime::Timer1Timer() {
  if (FGPS) FGPS->applyMessageTypeAtStart();
  if (Timer1) {
    // This runs inside the timer's own timeout signal, so the timer must not be deleted on the
    // spot; `deleteLater` waits for the event loop. The null pointer keeps a second call from
    // scheduling it again.
    Timer1->deleteLater();
    Timer1 = nullptr;
  }
}

void TfRealtime::SetBoxColour(QGroupBox &box, Colour colour) {
  QPalette palette = box.palette();
  // Red is the lowest byte: 0x000080FF gives red 255, green 128 and blue 0, an orange. The
  // `Window` colour shows because `box` turned on the automatic background.
  palette.setColor(QPalette::Window, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF),
                                            int((colour >> 16) & 0xFF)));
  box.setPalette(palette);
}

void TfRealtime::ClearBoxColour(QGroupBox &box) {
  box.setPalette(QPalette()); // nothing of its own: the window's colours
}

void TfRealtime::ShowNoGnssValues() {
  for (QLabel *value : {Fixed, Speed, SatelliteLabel, LAntennaH, LTideHt})
    value->setText(kNoValue);
}

void TfRealtime::ShowNoDepths() {
  lDepthHi->setText(kNoDepth);
  lDepthLo->setText(kNoDepth);
}

QString TfRealtime::ShownDepth(const QLabel &label) {
  // The text itself is the only mark of a missing depth, so whoever blanks a depth label must
  // write exactly `kNoDepth`; any other text is handed back as a depth.
  return label.text() == QLatin1String(kNoDepth) ? QString() : label.text();
}

void TfRealtime::applyLanguage(bool turkish) {
  ApplyLanguageColumn(*this, "fRealtime", turkish);
}

} // namespace sovrana
