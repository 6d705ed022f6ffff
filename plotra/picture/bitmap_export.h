// Writing the rendered view as a BMP file: the depth and compression a
// caller's bit setting asks for, and the file itself.
#pragma once

#include "plotra/picture/file_status.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace plotra {

struct BitmapFormat {
  std::uint16_t bitCount = 8;
  std::uint32_t compression = 0;
  friend bool operator==(const BitmapFormat &, const BitmapFormat &) = default;
};

// |bits| 1: 1 bit; 4: 4 bits, run-length encoded when bits is positive;
// 24: 24 bits; anything else (8, 0, 16, 32 ...): 8 bits, run-length encoded
// when bits is 0 or positive.
BitmapFormat BitmapFormatForBits(int bits);

// Converts the rendered image (BitmapToDib, no palette) and writes it to
// `fileName` (UTF-8) through platform::io::ReplaceFile: the file is
// replaced only once it has been written completely. kWriteFailure when the
// DIB cannot be made (nothing rendered) or the file cannot be written (with
// the errno value); the old file then stays as it was.
FileResult WriteImageToBitmapFile(const QImage &rendered, const std::string &fileName, int bits);

} // namespace plotra
