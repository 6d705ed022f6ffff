// BMP files for the picture benchmarks: an info header, a colour table of
// `colors` entries and the pixel data, with the header's fields as given.
#pragma once

#include "plotra/picture/byte_order.h"
#include "plotra/picture/dib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_support {

inline std::vector<std::uint8_t> BmpFile(std::int32_t width, std::int32_t height,
                                         std::uint16_t bits, std::uint32_t compression,
                                         std::size_t colors, const std::vector<std::uint8_t> &data,
                                         std::uint32_t colorsUsed = 0) {
  plotra::BitmapInfoHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = bits;
  h.compression = compression;
  h.sizeImage = std::uint32_t(data.size());
  h.clrUsed = colorsUsed;
  std::vector<std::uint8_t> f = {'B', 'M'};
  const std::uint32_t headers = 14 + 40 + std::uint32_t(colors) * 4;
  plotra::bytes::PutU32(f, headers + std::uint32_t(data.size()));
  plotra::bytes::PutU32(f, 0);
  plotra::bytes::PutU32(f, headers);
  plotra::AppendInfoHeader(f, h);
  f.resize(f.size() + colors * 4, 0x40);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

} // namespace bench_support
