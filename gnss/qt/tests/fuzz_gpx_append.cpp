// Appending a segment to whatever file is found under the export's name:
// either the export refuses the file with its exception, or what it writes
// reads back as a GPX document with one more segment. Read fast where it
// can, the export writes the same bytes, or refuses with the same message,
// as when it reads every file with Qt's reader.
#include "gnss/qt/gpx_export.h"
#include "gnss/qt/gpx_export_reading.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Write(const std::string &path, const std::uint8_t *data, std::size_t size) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) ==
         static_cast<qint64>(size);
}

// The file's bytes after the export, or the message it refused it with.
QByteArray Outcome(gnss::TVoskCustomGPSReceiver &receiver, const std::string &path,
                   gnss::GpxReading reading) {
  try {
    gnss::ExportTrackToGpx(receiver, path, reading);
  } catch (const gnss::EVoskGPSReceiverException &e) {
    return QByteArray("refused: ") + e.what();
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A folder of the run's own, removed when the run ends.
  static const QTemporaryDir folder;
  if (!folder.isValid()) std::abort();
  static const std::string path = folder.filePath("fast.gpx").toStdString();
  static const std::string qtPath = folder.filePath("qt.gpx").toStdString();
  if (!Write(path, data, size) || !Write(qtPath, data, size)) return 0;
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
  const QByteArray outcome = Outcome(receiver, path, gnss::GpxReading::FastWhereCertain);
  if (outcome != Outcome(receiver, qtPath, gnss::GpxReading::QtReaderOnly)) std::abort();
  if (outcome.startsWith("refused: ")) return 0;
  QDomDocument after;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || !after.setContent(&file) ||
      after.documentElement().tagName() != "gpx")
    std::abort();
  if (segmentsBefore >= 0 && after.elementsByTagName("trkseg").count() != segmentsBefore + 1)
    std::abort();
  return 0;
}
