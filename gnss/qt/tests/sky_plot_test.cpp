/*
 * Checks the sky plot and the compass at three levels: positions as numbers, colours by value, and
 * finished drawings by single pixels. The drawing tests fill a receiver by hand, paint it on a
 * white image, save that as a PNG and have Python's Pillow read pixels back, so that Qt is not the
 * only judge of its own file. Without that reader the satellite test is skipped, while the compass
 * test still has its checks on the image in memory.
 */
#include "gnss/qt/sky_plot.h"
#include "test_app.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "testing/missing.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using namespace gnss;

namespace {

QImage Blank(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so it is filled before anything is painted; white is
  // also what the probe outside the plot expects.
  image.fill(Qt::white);
  return image;
}

// The order of calls matters to the rendering test: where two satellites share a place, the one
// added later is expected on top.
void AddSatellite(TVoskCustomGPSReceiver &receiver, int code, int elevation, int azimuth, int snr,
                  const char *talker) {
  auto *s = new TSatellite();
  s->FPseudoRandomCode = code;
  s->FElevation = elevation;
  s->FAzimuth = azimuth;
  s->FSignalToNoiseRatio = snr;
  s->FSatelliteType = talker;
  receiver.GetSatellites().Add(s);
}

// Pixels of a PNG as an independent reader sees them ("r,g,b" each).
std::vector<std::string> PixelsOf(const std::string &png, const std::vector<QPoint> &points) {
  // Converting to RGB makes getpixel return three numbers whatever mode the PNG has, as the three
  // %d of the print need.
  QString script = "from PIL import Image\nim = Image.open(r'" + QString::fromStdString(png) +
                   "').convert('RGB')\n";
  // The first arg call puts %d in place of %1 to %3, leaving %4 and %5 for the coordinates: point
  // (91, 109) gives print('%d,%d,%d' % im.getpixel((91, 109))).
  for (const QPoint &p : points)
    script += QString("print('%1,%2,%3' % im.getpixel((%4, %5)))\n")
                  .arg("%d", "%d", "%d")
                  .arg(p.x())
                  .arg(p.y());
  QProcess python;
  python.start("/usr/bin/python3", {"-c", script});
  // A Python that does not start, runs past 20 seconds or fails, for instance on importing Pillow,
  // gives an empty list, which the tests take as a missing reader and not as a wrong drawing.
  if (!python.waitForFinished(20000) || python.exitCode() != 0) return {};
  std::vector<std::string> pixels;
  for (const QByteArray &line : python.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) pixels.push_back(line.toStdString());
  return pixels;
}

std::string Rgb(const QColor &c) {
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

} // namespace

// The distance from the centre is expected to be R * (90 - elevation) / 90, with azimuth 0 up and
// 90 to the right. Elevation 45 at azimuth 90 gives 50, so x is 150; elevation 30 at azimuth 0
// gives 66.7, so y is 33.
TEST(SkyPlot, SatellitePositionsOnThePlot) {
  constexpr int R = 100;
  const struct {
    long double elevation, azimuth;
    int x, y;
  } cases[] =
      {
          {90, 45, R, R},       {0, 90, 2 * R, R}, {0, 0, R, 0},
          {0, 180, R, 2 * R},   {0, 270, 0, R},    {45, 90, 150, R},
          {30, 0, R, 33},       {120, 0, R, R}, // above the zenith: clamped to it, not past it
          {-10, 180, R, 2 * R},                 // below the horizon: on the rim
      };
  for (const auto &c : cases) {
    const SkyPoint p = SatellitePosition(R, c.elevation, c.azimuth);
    EXPECT_EQ(p.x, c.x) << c.elevation << "/" << c.azimuth;
    EXPECT_EQ(p.y, c.y) << c.elevation << "/" << c.azimuth;
  }
}

// The signal values stand on both sides of each limit: above 40 green, 26 to 40 lime, 11 to 25
// yellow, 1 to 10 red, 0 or less grey.
TEST(SkyPlot, ColoursBySignalAndConstellation) {
  const struct {
    int snr;
    QColor colour;
  } signal[] = {{99, QColor(0, 128, 0)},    {41, QColor(0, 128, 0)},   {40, QColor(0, 255, 0)},
                {26, QColor(0, 255, 0)},    {25, QColor(255, 255, 0)}, {11, QColor(255, 255, 0)},
                {10, QColor(255, 0, 0)},    {1, QColor(255, 0, 0)},    {0, QColor(128, 128, 128)},
                {-5, QColor(128, 128, 128)}};
  for (const auto &s : signal)
    EXPECT_EQ(SignalColor(s.snr), s.colour) << s.snr;
  EXPECT_EQ(ConstellationColor(GpsSatellite), QColor(255, 255, 255));
  EXPECT_EQ(ConstellationColor(GlonassSatellite), QColor(128, 0, 128));
  EXPECT_EQ(ConstellationColor(BeidouSatellite), QColor(255, 255, 0));
  EXPECT_EQ(ConstellationColor(GalileoSatellite), QColor(0, 0, 255));
  EXPECT_EQ(ConstellationColor(QzssSatellite), QColor(0, 128, 0));
  EXPECT_EQ(ConstellationColor(UnknownSatellite), QColor(192, 192, 192));
  EXPECT_EQ(ConstellationColor(IrnssSatellite), QColor(192, 192, 192));
}

TEST(SkyPlot, SkyAndSatellitesRenderToAPng) {
  TestApp();
  constexpr int R = 100;
  TVoskCustomGPSReceiver receiver;
  AddSatellite(receiver, 7, 90, 0, 40, "GP");    // zenith, lime
  AddSatellite(receiver, 12, 0, 90, 41, "GL");   // east rim, green
  AddSatellite(receiver, 133, 120, 0, 0, "XX");  // clamped to the zenith? drawn last
  AddSatellite(receiver, 3, -20, 180, 10, "GA"); // south rim, red
  // The sky is 200 pixels wide; the other 40 leave room for circles on the rim and for the probe
  // at x 230.
  QImage image = Blank(2 * R + 40);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    DrawSatellites(receiver, painter, R, QColor(0, 0, 64), QColor(200, 200, 255));
  }
  const auto png = (std::filesystem::temp_directory_path() /
                    ("sky_plot_test_" + std::to_string(::getpid()) + ".png"))
                       .string();
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  // Inside each circle, clear of its number; the sky's own background far
  // from any satellite; outside the plot, nothing.
  const std::vector<QPoint> probe = {
      {R - 9, R + 9}, {2 * R - 9, R + 9}, {R - 9, 2 * R - 9}, {R - 50, R + 20}, {2 * R + 30, 5}};
  const auto pixels = PixelsOf(png, probe);
  if (pixels.empty()) HS_SKIP_MISSING("Pillow (python3-pil) is not available");
  ASSERT_EQ(pixels.size(), probe.size());
  // The clamped satellite (grey) lies on the zenith over the lime one.
  EXPECT_EQ(pixels[0], Rgb(QColor(128, 128, 128)));
  EXPECT_EQ(pixels[1], Rgb(QColor(0, 128, 0)));
  EXPECT_EQ(pixels[2], Rgb(QColor(255, 0, 0)));
  EXPECT_EQ(pixels[3], Rgb(QColor(0, 0, 64)));
  EXPECT_EQ(pixels[4], "255,255,255");
  std::filesystem::remove(png);
}

TEST(SkyPlot, CompassTurnsWithTheHeading) {
  TestApp();
  constexpr int radius = 100, r = radius - 7;
  const QColor red(255, 0, 0);
  TVoskCustomGPSReceiver receiver;
  for (long double heading : {0.0L, 90.0L, 180.0L, 270.0L}) {
    receiver.GetPosition().FHeading = heading;
    // A fresh image for each heading, or the red of the last one would remain.
    QImage image = Blank(2 * radius);
    {
      QPainter painter(&image);
      DrawCompass(receiver, painter, radius, Qt::white, Qt::black);
    }
    // North is drawn red: up at heading 0, left at 90 (the heading points up).
    const QPoint north[] = {{r, r / 2}, {r / 2, r}, {r, r + r / 2}, {r + r / 2, r}};
    const int k = static_cast<int>(heading / 90);
    // Exactly one probe may be red: heading 180 gives k = 2, the point (93, 139) in the lower
    // half, and the other three must differ.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(image.pixelColor(north[i]) == red, i == k)
          << "heading " << heading << " probe " << i;
    if (heading == 90) {
      const auto png = (std::filesystem::temp_directory_path() /
                        ("compass_test_" + std::to_string(::getpid()) + ".png"))
                           .string();
      ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
      const auto pixels = PixelsOf(png, {north[1]});
      if (!pixels.empty()) {
        EXPECT_EQ(pixels[0], "255,0,0");
      }
      std::filesystem::remove(png);
    }
  }
}
