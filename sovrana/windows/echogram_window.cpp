#include "sovrana/windows/echogram_window.h"

#include "sovrana/core/settings_writes.h"

#include "platform/profile/profile_file.h"
#include "platform/text/number_format.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QStyleOption>
#include <QTimer>

#include <climits>
#include <iterator>
#include <vector>

namespace sovrana {

namespace {

constexpr const char *kSection = "ECHOGRAM";
constexpr int kDepthColumnWidth = 50;

struct SpinKey {
  ArrowSpinEdit *TfCanvas::*spin;
  const char *key;
  int fallback; // when the key is missing
};

QColor ToQColor(Colour c) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

constexpr Colour kWater = 0x808080, kBottom = 0x0000FF, kMiddle = 0;

} // namespace

ArrowSpinEdit::ArrowSpinEdit(const QString &name, int minimum, int maximum, int step, int value,
                             QWidget *parent)
    : QSpinBox(parent) {
  setObjectName(name);
  setRange(minimum, maximum);
  setSingleStep(step);
  setValue(value);
  lineEdit()->setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QSpinBox::valueChanged, this, [this] { updateGeometry(); });
}

QSize ArrowSpinEdit::minimumSizeHint() const {
  ensurePolished();
  // As the spin box measures its range: the text with a space after it and
  // two pixels for the cursor, in the style's frame with the arrows.
  const QSize text(fontMetrics().horizontalAdvance(textFromValue(value()) + QLatin1Char(' ')) + 2,
                   lineEdit()->minimumSizeHint().height());
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}

QSize ArrowSpinEdit::sizeHint() const {
  return minimumSizeHint().expandedTo(QSize(0, QSpinBox::sizeHint().height()));
}

TfCanvas::TfCanvas(WindowEnvironment services, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("fCanvas"));
  setWindowTitle(QStringLiteral("Echogram"));
  pTopLeft = new QWidget(this);
  sDataWidth = new ArrowSpinEdit(QStringLiteral("sDataWidth"), INT_MIN, INT_MAX, 1, 4, pTopLeft);
  sNumberOfData = new ArrowSpinEdit(QStringLiteral("sNumberOfData"), 0, 200, 10, 50, pTopLeft);
  sInterval = new ArrowSpinEdit(QStringLiteral("sInterval"), INT_MIN, INT_MAX, 100, 1000, pTopLeft);
  // Two rows: all three side by side would need more than the strip's
  // default width, and three rows would hide the middle line of a window
  // of the default height.
  auto *panel = new QGridLayout(pTopLeft);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(1);
  panel->addWidget(sDataWidth, 0, 0);
  panel->addWidget(sNumberOfData, 0, 1);
  panel->addWidget(sInterval, 1, 0, 1, 2);
  sUpDepth = new ArrowSpinEdit(QStringLiteral("sUpDepth"), INT_MIN, INT_MAX, 5, 0, this);
  sDownDepth = new ArrowSpinEdit(QStringLiteral("sDownDepth"), INT_MIN, INT_MAX, 5, 2, this);
  lGridDepth = new QLabel(this);
  lGridDepth->setObjectName(QStringLiteral("lGridDepth"));
  lGridDepth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  PopupMenu1 = new QMenu(this);
  Dismiss1 = PopupMenu1->addAction(QStringLiteral("Hide Window"));
  Dismiss1->setObjectName(QStringLiteral("Dismiss1"));
  mRestoreDefault = PopupMenu1->addAction(QStringLiteral("Restore Default"));
  mRestoreDefault->setObjectName(QStringLiteral("mRestoreDefault"));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
  connect(Dismiss1, &QAction::triggered, this, &QWidget::hide);
  connect(mRestoreDefault, &QAction::triggered, this,
          [this] { Guarded(services_, this, [this] { mDefault1Click(); }); });

  tEchogram = new QTimer(this);
  tEchogram->setObjectName(QStringLiteral("tEchogram"));
  connect(tEchogram, &QTimer::timeout, this,
          [this] { Guarded(services_, this, [this] { tEchogramTimer(); }); });
  setTimerInterval(sInterval->value());

  connect(sUpDepth, &QSpinBox::valueChanged, this, [this] { sUpDepthChange(); });
  connect(sDataWidth, &QSpinBox::valueChanged, this, [this] { sUpDepthChange(); });
  connect(sDownDepth, &QSpinBox::valueChanged, this, [this] { sDownDepthChange(); });
  connect(sNumberOfData, &QSpinBox::valueChanged, this, [this] { applyWidth(); });
  connect(sInterval, &QSpinBox::valueChanged, this, [this](int ms) { setTimerInterval(ms); });
  // The edits of the top-left panel are sized by the values they show: a
  // value with more digits gives the panel a new size, which no resize of
  // the window brings when the width stays.
  for (ArrowSpinEdit *spin : {sDataWidth, sNumberOfData, sInterval})
    connect(spin, &QSpinBox::valueChanged, this, [this] { placeChildren(); });

  setBackground(kWhite);
  columns_ = ClampEchogramColumns(sNumberOfData->value(), sDataWidth->value());
  resize(int(EchogramWindowWidth(sNumberOfData->value(), sDataWidth->value())), 100);
  applyWidth();
  showMiddleDepth();
}

void TfCanvas::setBackground(Colour colour) {
  background_ = ToQColor(colour);
  // The label lies on the strip: its text takes the colour that stands out
  // from the background the operator chose (black on the default black
  // would not show).
  QPalette palette = lGridDepth->palette();
  palette.setColor(QPalette::WindowText, ToQColor(ContrastingColour(colour)));
  lGridDepth->setPalette(palette);
}

void TfCanvas::setTimerInterval(int milliseconds) {
  // An interval of 0 (or below) stops the timer instead of firing it
  // continuously.
  if (milliseconds <= 0) {
    tEchogram->stop();
    return;
  }
  tEchogram->start(milliseconds);
}

void TfCanvas::applyWidth() {
  setFixedWidth(int(EchogramWindowWidth(sNumberOfData->value(), sDataWidth->value())));
}

void TfCanvas::showMiddleDepth() {
  lGridDepth->setText(Q(MiddleDepthLabel(sUpDepth->value(), sDownDepth->value())));
  lGridDepth->adjustSize();
  placeChildren();
}

void TfCanvas::sUpDepthChange() {
  applyWidth();
  showMiddleDepth();
  if (const auto down = DownDepthAfterUpChange(sUpDepth->value(), sDownDepth->value()))
    sDownDepth->setValue(int(std::clamp<long long>(*down, INT_MIN, INT_MAX)));
}

void TfCanvas::sDownDepthChange() {
  showMiddleDepth();
  if (const auto up = UpDepthAfterDownChange(sUpDepth->value(), sDownDepth->value()))
    sUpDepth->setValue(int(std::clamp<long long>(*up, INT_MIN, INT_MAX)));
}

void TfCanvas::placeChildren() {
  pTopLeft->adjustSize();
  pTopLeft->move(0, 0);
  const int right = width() - kDepthColumnWidth;
  sUpDepth->setGeometry(right, 0, kDepthColumnWidth, sUpDepth->sizeHint().height());
  const int downHeight = sDownDepth->sizeHint().height();
  sDownDepth->setGeometry(right, height() - downHeight, kDepthColumnWidth, downHeight);
  lGridDepth->setGeometry(right, height() / 2 - lGridDepth->height() / 2, kDepthColumnWidth,
                          lGridDepth->height());
}

void TfCanvas::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

void TfCanvas::FormShow() {
  // A missing number of columns is the designed 50, as "Restore Default"
  // sets it: a first start shows the strip at its designed 300 pixels, not
  // 150 pixels that cut its title and spin edits.
  const SpinKey keys[] = {
      {&TfCanvas::sUpDepth, "sUpDepth", 0},     {&TfCanvas::sDownDepth, "sDownDepth", 50},
      {&TfCanvas::sDataWidth, "sDataWidth", 4}, {&TfCanvas::sNumberOfData, "sNumberOfData", 50},
      {&TfCanvas::sInterval, "sInterval", 500},
  };
  platform::profile::ProfileKey names[std::size(keys)];
  for (std::size_t i = 0; i < std::size(keys); ++i)
    names[i] = {kSection, keys[i].key};
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(services_.settingsPath), names);
  for (const SpinKey &k : keys) {
    const std::string text = settings.readString(kSection, k.key, std::to_string(k.fallback));
    std::optional<std::int64_t> value = platform::text::parseInteger(text);
    if (!value) {
      // Only an edited settings file holds such a text: say which key, and
      // go on with its default.
      services_.messages.show(this, kApplicationTitle,
                              QStringLiteral("%1: '%2' %3 (%4).")
                                  .arg(QString::fromLatin1(k.key), Q(text),
                                       Q(services_.turkish() ? "geçerli bir tam sayı değil"
                                                             : "is not a valid whole number"))
                                  .arg(k.fallback),
                              platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
      value = k.fallback;
    }
    (this->*k.spin)->setValue(int(std::clamp<std::int64_t>(*value, INT_MIN, INT_MAX)));
  }
  setTimerInterval(sInterval->value());
  if (backgroundColour) setBackground(backgroundColour());
  showMiddleDepth();
  LoadPlacement(*this, services_, "fCanvas", true);
  applyWidth();
  update();
}

void TfCanvas::FormCloseQuery() {
  std::vector<SettingWrite> writes;
  for (const ArrowSpinEdit *spin : {sUpDepth, sDownDepth, sDataWidth, sNumberOfData, sInterval})
    writes.push_back({kSection, spin->objectName().toStdString(), std::to_string(spin->value())});
  const bool stored = WriteSettings(services_.settingsPath, writes);
  if (!SavePlacement(*this, services_.settingsPath, "fCanvas") || !stored)
    TellSettingsNotWritten(services_, this);
}

void TfCanvas::mDefault1Click() {
  sUpDepth->setValue(0);
  sDownDepth->setValue(50);
  sDataWidth->setValue(4);
  sNumberOfData->setValue(50);
  resize(width(), 100);
}

void TfCanvas::tEchogramTimer() {
  const std::optional<double> depth = takeNewDepth ? takeNewDepth() : std::nullopt;
  if (depth && isVisible())
    DrawEchogramStrip(*depth, sUpDepth->value(), sDownDepth->value(), sNumberOfData->value(),
                      sDataWidth->value());
}

void TfCanvas::DrawEchogramStrip(double depth, long long topDepth, long long bottomDepth,
                                 long long columns, long long columnWidth) {
  columns_ = ClampEchogramColumns(columns, columnWidth);
  history_.push(columns_.count,
                EchogramRow(depth, double(topDepth), double(bottomDepth), height()));
  repaint();
}

QImage TfCanvas::stripImage() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(background_);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const EchogramStrip strip = EchogramStripLines(history_, columns_, height());
  const auto draw = [&painter](const PlaneLine &line) {
    painter.drawLine(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y));
  };
  painter.setPen(QPen(ToQColor(kWater), 0));
  for (const PlaneLine &line : strip.water)
    draw(line);
  painter.setPen(QPen(ToQColor(kBottom), 2));
  for (const PlaneLine &line : strip.bottom)
    draw(line);
  painter.setPen(QPen(ToQColor(kMiddle), 1));
  draw(strip.middle);
  return image;
}

void TfCanvas::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawImage(0, 0, stripImage());
}

void TfCanvas::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) Guarded(services_, this, [this] { FormShow(); });
}

void TfCanvas::closeEvent(QCloseEvent *event) {
  // The window offers no close button, and no command shows it again: a
  // close that a window manager offers all the same leaves it open. The
  // program's own close at its end goes on.
  if (event->spontaneous()) {
    event->ignore();
    return;
  }
  Guarded(services_, this, [this] { FormCloseQuery(); });
  event->accept();
}

} // namespace sovrana
