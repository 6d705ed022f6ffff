#include "plotra/exchange/bitmap_export.h"

#include "plotra/exchange/bmp_file.h"
#include "plotra/exchange/dib_image.h"

#include <QSaveFile>

#include <cstdlib>

namespace plotra {

BitmapFormat BitmapFormatForBits(int bits) {
  switch (std::abs(bits)) {
  case 1:
    return {1, BI_RGB};
  case 4:
    return {4, bits > 0 ? BI_RLE4 : BI_RGB};
  case 24:
    return {24, BI_RGB};
  default:
    return {8, bits >= 0 ? BI_RLE8 : BI_RGB};
  }
}

bool WriteImageToBitmapFile(const QImage &rendered, const std::string &fileName, int bits) {
  const BitmapFormat format = BitmapFormatForBits(bits);
  const DibPtr dib = BitmapToDib(rendered, format.bitCount, format.compression);
  if (!dib) return false;
  const std::optional<std::vector<std::uint8_t>> image = DibToBmpFileImage(*dib);
  if (!image) return false;
  QSaveFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const qint64 written =
      file.write(reinterpret_cast<const char *>(image->data()), qint64(image->size()));
  if (written != qint64(image->size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

} // namespace plotra
