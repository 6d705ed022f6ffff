/*
 * Turns a rendered QImage into a DIB, then into a BMP file image in memory, then into a file on
 * disk. The disk is touched only after both conversions succeed, so a failed conversion reports
 * error 0 and a failed write carries its own error value.
 */
#include "plotra/picture/bitmap_export.h"

#include "platform/io/whole_file.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"

#include <cstdlib>

namespace plotra {

BitmapFormat BitmapFormatForBits(int bits) {
  // The sign only chooses compression: -4 gives plain 4-bit and -8 plain 8-bit, while -24 equals
  // 24.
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

FileResult WriteImageToBitmapFile(const QImage &rendered, const std::string &fileName, int bits) {
  const BitmapFormat format = BitmapFormatForBits(bits);
  const DibPtr dib = BitmapToDib(rendered, format.bitCount, format.compression);
  if (!dib) return FileResult{FileStatus::kWriteFailure, 0};
  const std::optional<std::vector<std::uint8_t>> image = DibToBmpFileImage(*dib);
  if (!image) return FileResult{FileStatus::kWriteFailure, 0};
  const platform::io::FileResult written = platform::io::ReplaceFile(fileName, *image);
  if (!written) return FileResult{FileStatus::kWriteFailure, written.error};
  return FileResult{};
}

} // namespace plotra
