// The run-length codecs: our encoders' output decodes back to the indices
// (Pillow checks the same streams in the export tests), and the decoder
// stays inside its buffers whatever a stream says.
#include "plotra/picture/rle.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace plotra {
namespace {

struct Picture {
  std::string name;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> indices;
};

std::vector<Picture> Pictures(std::uint8_t maxIndex) {
  auto ramp = [maxIndex](std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
      v[i] = std::uint8_t(i % (maxIndex + 1u));
    return v;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"one pixel", 1, 1, {3}});
  pictures.push_back({"uniform", 7, 3, std::vector<std::uint8_t>(21, 5)});
  pictures.push_back({"all different", 9, 2, ramp(18)});
  pictures.push_back({"pairs and singles", 8, 1, {1, 1, 2, 3, 3, 4, 5, 5}});
  pictures.push_back({"literal then run", 10, 1, {1, 2, 3, 4, 7, 7, 7, 7, 7, 7}});
  pictures.push_back({"odd literal", 5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
  pictures.push_back({"run longer than 255", 600, 2, std::vector<std::uint8_t>(1200, 9)});
  pictures.push_back({"literal longer than 255", 700, 1, ramp(700)});
  pictures.push_back({"empty", 0, 0, {}});
  for (Picture &p : pictures)
    for (std::uint8_t &v : p.indices)
      v = std::uint8_t(v % (maxIndex + 1u));
  return pictures;
}

TEST(Rle, EncodedPicturesDecodeToTheirIndices) {
  for (const bool rle4 : {false, true}) {
    for (const Picture &p : Pictures(rle4 ? 15 : 255)) {
      SCOPED_TRACE(p.name + (rle4 ? " RLE4" : " RLE8"));
      const std::vector<std::uint8_t> stream = rle4 ? EncodeRle4(p.indices, p.width, p.height)
                                                    : EncodeRle8(p.indices, p.width, p.height);
      ASSERT_GE(stream.size(), 2u);
      EXPECT_EQ(stream[stream.size() - 2], 0);
      EXPECT_EQ(stream.back(), 1) << "ends with the end-of-bitmap mark";
      EXPECT_EQ(stream.size() % 2, 0u) << "commands stay on 16-bit boundaries";
      EXPECT_EQ(DecodeRle(stream, p.width, p.height, rle4), p.indices);
    }
  }
}

TEST(Rle, RunsCompressUniformRows) {
  const std::vector<std::uint8_t> row(200, 4);
  EXPECT_EQ(EncodeRle8(row, 200, 1), (std::vector<std::uint8_t>{200, 4, 0, 1}));
  EXPECT_EQ(EncodeRle4(row, 200, 1), (std::vector<std::uint8_t>{200, 0x44, 0, 1}));
}

TEST(Rle, DecoderFollowsEscapesAndStaysInBounds) {
  struct Case {
    const char *name;
    bool rle4;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> expected; // 4 x 2, bottom row first
  };
  const Case cases[] = {
      {"run cut at the right edge", false, {9, 7, 0, 1}, {7, 7, 7, 7, 0, 0, 0, 0}},
      {"end of line moves up", false, {1, 5, 0, 0, 2, 6, 0, 1}, {5, 0, 0, 0, 6, 6, 0, 0}},
      {"delta skips pixels", false, {0, 2, 2, 1, 1, 3}, {0, 0, 0, 0, 0, 0, 3, 0}},
      {"delta beyond the bitmap", false, {0, 2, 200, 200, 4, 1}, std::vector<std::uint8_t>(8, 0)},
      {"literal longer than the data", false, {0, 5, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"cut command", false, {3}, std::vector<std::uint8_t>(8, 0)},
      {"RLE4 run alternates nibbles", true, {5, 0x12, 0, 1}, {1, 2, 1, 2, 0, 0, 0, 0}},
      {"RLE4 literal", true, {0, 3, 0x34, 0x50, 0, 1}, {3, 4, 5, 0, 0, 0, 0, 0}},
      {"missing end marks", false, {2, 1}, {1, 1, 0, 0, 0, 0, 0, 0}},
      // Commands running on past the right edge are dropped there, and an
      // end of line still starts the next row at its left edge.
      {"runs far past the edge, then the next row",
       false,
       {2, 3, 255, 1, 255, 2, 0, 0, 1, 6, 0, 1},
       {3, 3, 1, 1, 6, 0, 0, 0}},
      {"literal past the edge, then the next row",
       false,
       {0, 6, 1, 2, 3, 4, 5, 6, 1, 9, 0, 0, 1, 8, 0, 1},
       {1, 2, 3, 4, 8, 0, 0, 0}},
      {"RLE4 run past the edge keeps its nibble order",
       true,
       {1, 0x70, 7, 0x12, 0, 1},
       {7, 1, 2, 1, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeRle(c.stream, 4, 2, c.rle4), c.expected);
  }
}

} // namespace
} // namespace plotra
