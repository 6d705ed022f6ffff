/*
 * Turns angles in degrees into pixels on a square whose top-left corner is the painter's origin,
 * and draws with them. DrawSatellites has DrawSky paint the background first and then lays the
 * satellites over it, while DrawCompass stands alone. The drawing goes through a Canvas that works
 * directly on the host's painter, so the last pen, brush and font stay set there when a function
 * returns.
 */
#include "gnss/qt/sky_plot.h"

#include "platform/log/log.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gnss {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Halves round away from zero, so offsets of 2.5 and -2.5 become 3 and -3 and stay symmetric about
// the centre.
int Nearest(long double v) {
  return static_cast<int>(std::lround(v));
}

// The class library's canvas, on a painter: an ellipse fills the bounding
// box without its right and bottom edges, text stands with the top-left of
// its cell at the point, lines go from the pen position.
class Canvas {
public:
  explicit Canvas(QPainter &painter) : p_(painter) {
    p_.setRenderHint(QPainter::Antialiasing, false);
  }
  void SetBrush(const QColor &c) { p_.setBrush(QBrush(c)); }
  void SetPen(const QColor &c, int width) {
    QPen pen(c);
    pen.setWidth(width);
    p_.setPen(pen);
  }
  void SetPenWidth(int width) { SetPen(p_.pen().color(), width); }
  void SetFont(int pointSize, const QColor &color) {
    QFont font = p_.font();
    font.setPointSize(pointSize);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    p_.setFont(font);
    fontColor_ = color;
  }
  void Ellipse(int x1, int y1, int x2, int y2) {
    // Qt's outline with a one-pixel pen reaches one pixel beyond the rectangle's size, hence the
    // extra -1: a box from 0 to 10 gets width 9 and covers pixels 0 to 9.
    p_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }
  void MoveTo(int x, int y) { at_ = QPoint(x, y); }
  void LineTo(int x, int y) {
    p_.drawLine(at_, QPoint(x, y));
    at_ = QPoint(x, y);
  }
  void TextOut(int x, int y, const QString &text) {
    // Qt draws text in the pen's colour, so the pen is swapped for the font colour and put back
    // for the shapes that follow.
    const QPen pen = p_.pen();
    p_.setPen(fontColor_);
    p_.drawText(QRect(x, y, 1000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    p_.setPen(pen);
  }

private:
  QPainter &p_;
  QPoint at_;
  QColor fontColor_ = Qt::black;
};

QPoint RimPoint(int r, int bearing) {
  const long double b = bearing * kPi / 180;
  return {Nearest(r + r * std::sin(b)), Nearest(r - r * std::cos(b))};
}

} // namespace

SkyPoint SatellitePosition(int radius, long double elevation, long double azimuth) {
  // Clamped, not wrapped: a bad elevation must not put the satellite on the
  // far side of the sky.
  elevation = std::clamp<long double>(elevation, 0, 90);
  // The distance from the centre falls linearly from the radius at the horizon to 0 at the zenith.
  // With radius 90, elevation 30 and azimuth 90, d is 60 and the point is (150, 90).
  const long double d = radius - 2.0L * radius * elevation / 180;
  const long double a = kPi - azimuth * kPi / 180;
  return {radius + Nearest(std::sin(a) * d), radius + Nearest(std::cos(a) * d)};
}

QColor SignalColor(int snr) {
  if (snr > 40) return QColor(0, 128, 0);
  if (snr >= 26) return QColor(0, 255, 0);
  if (snr >= 11) return QColor(255, 255, 0);
  if (snr >= 1) return QColor(255, 0, 0);
  return QColor(128, 128, 128);
}

QColor ConstellationColor(TSatelliteType type) {
  switch (type) {
  case GpsSatellite:
    return QColor(255, 255, 255);
  case GlonassSatellite:
    return QColor(128, 0, 128);
  case BeidouSatellite:
    return QColor(255, 255, 0);
  case GalileoSatellite:
    return QColor(0, 0, 255);
  case QzssSatellite:
    return QColor(0, 128, 0);
  default:
    return QColor(192, 192, 192);
  }
}

// The rings are filled, so they must go from the largest to the smallest, or the outer ones would
// cover the inner. Multiplying before dividing by 6 keeps the integer loss below one pixel: for R
// = 100 the second ring spans 16 to 183.
void DrawSky(QPainter &painter, int R, const QColor &BrushColor, const QColor &PenColor) {
  Canvas canvas(painter);
  canvas.SetBrush(BrushColor);
  canvas.SetPen(PenColor, 1);
  // Rings every 15 degrees of elevation, the horizon first.
  for (int k = 1; k <= 6; ++k)
    canvas.Ellipse(R * (k - 1) / 6, R * (k - 1) / 6, R * (13 - k) / 6, R * (13 - k) / 6);
  // Six diameters make the twelve spokes, since each line runs on to the opposite bearing.
  for (int bearing : {0, 30, 60, 120, 150, 90}) {
    const QPoint from = RimPoint(R, bearing), to = RimPoint(R, bearing + 180);
    canvas.MoveTo(from.x(), from.y());
    canvas.LineTo(to.x(), to.y());
  }
  canvas.Ellipse(R - 3, R - 3, R + 3, R + 3);
}

void DrawSatellites(TVoskCustomGPSReceiver &receiver, QPainter &painter, int R,
                    const QColor &BrushColor, const QColor &PenColor) {
  DrawSky(painter, R, BrushColor, PenColor);
  Canvas canvas(painter);
  canvas.SetFont(8, Qt::black);
  TSatellites &satellites = receiver.GetSatellites();
  for (int i = 0; i < satellites.Count(); ++i) {
    const TSatellite &s = *satellites.GetItem(i);
    const SkyPoint at = SatellitePosition(R, s.FElevation, s.FAzimuth);
    canvas.SetBrush(SignalColor(s.FSignalToNoiseRatio));
    canvas.SetPen(ConstellationColor(s.GetSatelliteTypeName()), 2);
    canvas.Ellipse(at.x - 15, at.y - 15, at.x + 15, at.y + 15);
    const int code = s.FPseudoRandomCode;
    // Shifts the number left by roughly half its width, so that one, two or three digits sit near
    // the middle of the disc.
    const int dx = code <= 9 ? 5 : code <= 99 ? 8 : 10;
    canvas.TextOut(at.x - dx, at.y - 6, QString::number(code));
  }
}

void DrawCompass(TVoskCustomGPSReceiver &receiver, QPainter &painter, int radius,
                 const QColor &brushColor, const QColor &penColor) {
  try {
    Canvas canvas(painter);
    canvas.SetBrush(brushColor);
    canvas.SetPen(penColor, 3);
    const int r = radius - 7;
    for (int i = 0; i <= 5; ++i)
      canvas.Ellipse(i * r / 6, i * r / 6, (12 - i) * r / 6, (12 - i) * r / 6);
    // Read once, so that all spokes share one heading. The rings are already painted by now, and
    // an exception here leaves them without spokes.
    const long double h = receiver.GetHeading();
    // The rose turns so that the heading points up.
    for (int a = 0; a < 360; a += 30) {
      // With heading 90, north (a = 0) gets c = 270 degrees and points left, while east (a = 90)
      // comes to 360, wraps to 0 and points up.
      long double c = a * kPi / 180 + 2 * kPi - h * kPi / 180;
      if (c >= 2 * kPi) c -= 2 * kPi;
      const int px = Nearest((std::sin(c) + 1) * r);
      const int py = Nearest((1 - std::cos(c)) * r);
      canvas.MoveTo(r, r);
      // The pen must be chosen before LineTo, which draws with the current one. The labels keep
      // penColor even beside the red north spoke, because TextOut uses the font colour.
      if (a == 0)
        canvas.SetPen(QColor(255, 0, 0), 3);
      else
        canvas.SetPen(penColor, 1);
      canvas.LineTo(px, py);
      const char *cardinal = a == 0     ? "N"
                             : a == 90  ? "E"
                             : a == 180 ? "S"
                             : a == 270 ? "W"
                                        : nullptr;
      canvas.SetFont(cardinal ? 10 : 8, penColor);
      canvas.TextOut(px, py, cardinal ? QString(cardinal) : QString::number(a));
    }
  } catch (...) {
    // A compass that cannot be drawn leaves the picture as it is.
    platform::log::CaughtException("gnss/qt", "drawing the compass");
  }
}

} // namespace gnss
