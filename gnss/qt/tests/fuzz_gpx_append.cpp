// Appending a segment to whatever file is found under the export's name:
// either the export refuses the file with its exception, or what it writes
// reads back as a GPX document with one more segment.
#include "gnss/qt/gpx_export.h"

#include <QDomDocument>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_gpx_append_" + std::to_string(::getpid()) + ".gpx";
  {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
  }
  gnss::TVoskCustomGPSReceiver receiver;
  auto *point = new gnss::TGPSPosition();
  point->FLatitude_Degree = 41;
  point->FLongitude_Second = 0.18L;
  point->FYear = 2026;
  receiver.Track().Add(point);
  auto *wayPoint = new gnss::TWayPoint();
  wayPoint->SetName(std::string(reinterpret_cast<const char *>(data), size < 16 ? size : 16));
  receiver.WayPoints().Add(wayPoint);

  int segmentsBefore = -1;
  {
    QDomDocument before;
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly) && before.setContent(&file))
      segmentsBefore = before.elementsByTagName("trkseg").count();
  }
  try {
    gnss::ExportTrackToGpx(receiver, path);
  } catch (const gnss::EVoskGPSReceiverException &) {
    return 0;
  }
  QDomDocument after;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || !after.setContent(&file) ||
      after.documentElement().tagName() != "gpx")
    std::abort();
  if (segmentsBefore >= 0 && after.elementsByTagName("trkseg").count() != segmentsBefore + 1)
    std::abort();
  return 0;
}
