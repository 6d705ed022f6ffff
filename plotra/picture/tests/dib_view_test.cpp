// Pictures drawn as a view shows them: the part of a picture a device shows,
// made from the packed bytes without decoding the rest, against Pillow's
// nearest-neighbour resize of the same file; and a picture too large to
// decode whole, drawn through a device context.
#include "bitmap_header_builder.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_image.h"
#include "plotra/picture/rle.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace plotra {
namespace {

namespace gdi = platform::gdi;

using testing::Header;

// Indices that change from pixel to pixel in both directions, so that a
// pixel taken one off shows.
std::vector<std::uint8_t> Indices(std::uint32_t width, std::uint32_t height, std::uint8_t colours) {
  std::vector<std::uint8_t> indices(std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      indices[std::size_t(y) * width + x] = std::uint8_t((x * 3 + y * 5 + x * y) % colours);
  return indices;
}

std::vector<RgbQuad> Palette(std::size_t count) {
  std::vector<RgbQuad> colours(count);
  for (std::size_t i = 0; i < count; ++i)
    colours[i] = RgbQuad{std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 73), 0};
  return colours;
}

// Rows of packed indices, bottom row first.
std::vector<std::uint8_t> PackedRows(const std::vector<std::uint8_t> &indices, std::uint32_t width,
                                     std::uint32_t height, std::uint16_t bitCount) {
  const std::size_t stride = std::size_t(DibRowStride(width, bitCount));
  std::vector<std::uint8_t> bits(stride * height, 0);
  const int perByte = 8 / bitCount;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const int shift = 8 - bitCount * (1 + int(x % perByte));
      bits[stride * (height - 1 - y) + x / perByte] |=
          std::uint8_t(indices[std::size_t(y) * width + x] << shift);
    }
  return bits;
}

// True-colour rows, bottom row first (or top row first), `bytes` a pixel.
std::vector<std::uint8_t> ColourRows(std::uint32_t width, std::uint32_t height, int bytes,
                                     bool topFirst) {
  const std::size_t stride = std::size_t(DibRowStride(width, std::uint32_t(bytes) * 8));
  std::vector<std::uint8_t> bits(stride * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t *row = bits.data() + stride * (topFirst ? y : height - 1 - y);
    for (std::uint32_t x = 0; x < width; ++x)
      for (int b = 0; b < bytes; ++b)
        row[std::size_t(x) * bytes + b] = std::uint8_t(x * 29 + y * 13 + b * 71 + x * y);
  }
  return bits;
}

struct Picture {
  const char *name;
  DibPtr dib;
};

std::vector<Picture> Pictures() {
  constexpr std::uint32_t w = 37, h = 23;
  std::vector<Picture> pictures;
  for (const std::uint16_t bits : {1, 4, 8}) {
    const std::uint8_t colours = std::uint8_t(1u << std::min<int>(bits, 5));
    pictures.push_back({bits == 1   ? "1 bit"
                        : bits == 4 ? "4 bits"
                                    : "8 bits",
                        Dib::Make(Header(w, h, bits), Palette(std::size_t(1) << bits),
                                  PackedRows(Indices(w, h, colours), w, h, bits))});
  }
  {
    // Run-length data reads bottom row first, as the encoders take rows.
    const std::vector<std::uint8_t> indices = Indices(w, h, 13);
    std::vector<std::uint8_t> bottomFirst;
    for (std::uint32_t y = h; y-- > 0;)
      bottomFirst.insert(bottomFirst.end(), indices.begin() + std::ptrdiff_t(y * w),
                         indices.begin() + std::ptrdiff_t((y + 1) * w));
    BitmapInfoHeader rle8 = Header(w, h, 8, BI_RLE8);
    const std::vector<std::uint8_t> data8 = EncodeRle8(bottomFirst, w, h);
    rle8.sizeImage = std::uint32_t(data8.size());
    pictures.push_back({"RLE8", Dib::Make(rle8, Palette(256), data8)});
    BitmapInfoHeader rle4 = Header(w, h, 4, BI_RLE4);
    const std::vector<std::uint8_t> data4 = EncodeRle4(bottomFirst, w, h);
    rle4.sizeImage = std::uint32_t(data4.size());
    pictures.push_back({"RLE4", Dib::Make(rle4, Palette(16), data4)});
  }
  pictures.push_back({"16 bits", Dib::Make(Header(w, h, 16), {}, ColourRows(w, h, 2, false))});
  pictures.push_back({"24 bits", Dib::Make(Header(w, h, 24), {}, ColourRows(w, h, 3, false))});
  pictures.push_back({"32 bits", Dib::Make(Header(w, h, 32), {}, ColourRows(w, h, 4, false))});
  pictures.push_back({"24 bits, top row first",
                      Dib::Make(Header(w, -std::int32_t(h), 24), {}, ColourRows(w, h, 3, true))});
  return pictures;
}

// Views whose pixel centres never fall on a picture pixel's edge (odd
// source sizes over destinations of a power of two), so that rounding
// cannot tell two correct answers apart: shrunk, enlarged, mirrored, a part
// of the picture, a source reaching beyond it, and only a part shown.
struct ViewCase {
  const char *name;
  gdi::Rect destination; // at (100, 50)
  gdi::Rect source;
  gdi::Rect visible; // inside the destination, from its top-left corner
};

const ViewCase kViews[] = {
    {"whole, shrunk", {100, 50, 116, 58}, {0, 0, 37, 23}, {0, 0, 16, 8}},
    {"whole, enlarged", {100, 50, 228, 114}, {0, 0, 37, 23}, {0, 0, 128, 64}},
    {"mirrored both ways", {164, 82, 100, 50}, {0, 0, 37, 23}, {0, 0, 64, 32}},
    {"a part", {100, 50, 164, 82}, {5, 3, 16, 14}, {0, 0, 64, 32}},
    {"a source beyond the picture", {100, 50, 132, 66}, {30, 20, 45, 40}, {0, 0, 32, 16}},
    {"a part shown", {100, 50, 228, 114}, {0, 0, 37, 23}, {17, 9, 70, 41}},
};

TEST(DibView, ShowsThePixelsPillowShowsForEveryDepthAndView) {
  if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Picture &picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    ASSERT_TRUE(picture.dib);
    const std::string path = dir.filePath("picture.bmp").toStdString();
    {
      const auto file = DibToBmpFileImage(*picture.dib);
      ASSERT_TRUE(file);
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char *>(file->data()), std::streamsize(file->size()));
    }
    for (const ViewCase &c : kViews) {
      SCOPED_TRACE(c.name);
      const gdi::Rect &d = c.destination;
      const std::int32_t left = std::min(d.left, d.right), top = std::min(d.top, d.bottom);
      const gdi::Rect visible{left + c.visible.left, top + c.visible.top, left + c.visible.right,
                              top + c.visible.bottom};
      const DibView view{d, c.source, visible, std::int32_t(visible.Width()),
                         std::int32_t(visible.Height())};
      const QImage ours = RenderDibView(*picture.dib, view);
      ASSERT_EQ(ours.size(), QSize(view.width, view.height));
      std::vector<std::string> arguments = {std::string(HS_TEST_DATA_DIR) + "/view_bmp.py", path};
      for (const std::int64_t v :
           {std::int64_t(c.source.left), std::int64_t(c.source.top), std::int64_t(c.source.right),
            std::int64_t(c.source.bottom), std::abs(d.Width()), std::abs(d.Height()),
            std::int64_t(d.Width() < 0), std::int64_t(d.Height() < 0), std::int64_t(c.visible.left),
            std::int64_t(c.visible.top), std::int64_t(c.visible.right),
            std::int64_t(c.visible.bottom)})
        arguments.push_back(std::to_string(v));
      const auto pillow = testsupport::runTool(testsupport::kDebianPython, arguments);
      ASSERT_TRUE(pillow);
      std::istringstream lines(*pillow);
      int wrong = 0;
      for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
          std::string hex;
          lines >> hex;
          const auto expected = std::uint32_t(std::stoul(hex, nullptr, 16));
          const std::uint32_t got = ours.pixel(x, y) & 0xFFFFFF;
          // Pillow widens 5-bit channels by another rounding (at most one
          // off); any other depth is exact.
          const int tolerance = DibBitCount(*picture.dib) == 16 ? 1 : 0;
          bool same = true;
          for (const int shift : {0, 8, 16})
            same = same && std::abs(int((got >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) <=
                               tolerance;
          if (!same && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of "
                          << expected;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A view drawn with fewer pixels than its visible box (a box of more than
// can be decoded at once) shows, in each pixel, the device pixel under its
// centre as the full view shows it.
TEST(DibView, AViewOfFewerPixelsShowsTheDevicePixelsUnderItsCentres) {
  const DibPtr dib = Pictures()[2].dib; // 8 bits
  ASSERT_TRUE(dib);
  const gdi::Rect destination{10, 20, 138, 84}, source{0, 0, 37, 23};
  const gdi::Rect visible{20, 30, 120, 80}; // 100 x 50
  const QImage full = RenderDibView(*dib, DibView{destination, source, visible, 100, 50});
  const QImage fewer = RenderDibView(*dib, DibView{destination, source, visible, 30, 20});
  ASSERT_EQ(full.size(), QSize(100, 50));
  ASSERT_EQ(fewer.size(), QSize(30, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      // Pixel x covers device pixels 100 x / 30 to 100 (x + 1) / 30; its
      // centre lies at (x + 0.5) * 100 / 30.
      const int dx = (2 * x + 1) * 100 / 60, dy = (2 * y + 1) * 50 / 40;
      ASSERT_EQ(fewer.pixel(x, y), full.pixel(dx, dy)) << x << "," << y;
    }
}

// A picture of more pixels than are ever decoded at once, in four
// quadrants of its own colour; the white border rows and columns are the
// only pixels a stretch could take wrongly.
DibPtr QuadrantPicture(std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = std::size_t(DibRowStride(width, 4));
  std::vector<std::uint8_t> bits(stride * height);
  for (std::uint32_t y = 0; y < height; ++y) // bottom row first
    for (std::uint32_t x = 0; x < width; x += 2) {
      const std::uint8_t colour = std::uint8_t((y < height / 2 ? 2 : 0) + (x < width / 2 ? 0 : 1));
      bits[stride * y + x / 2] = std::uint8_t(colour << 4 | colour);
    }
  std::vector<RgbQuad> palette = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 255, 255, 0}};
  palette.resize(16);
  return Dib::Make(Header(std::int32_t(width), std::int32_t(height), 4), palette, bits);
}

// A painter context that tells the size of every bitmap it is given.
class BitmapSizes : public gdi::PainterDeviceContext {
public:
  using PainterDeviceContext::PainterDeviceContext;
  bool StretchDib(const gdi::Rect &destination, const gdi::PixelBitmap &image,
                  const gdi::Rect &source) override {
    sizes.push_back(QSize(image.width, image.height));
    return PainterDeviceContext::StretchDib(destination, image, source);
  }
  std::vector<QSize> sizes;
};

// The painter stretches a picture decoded whole; a view made for what the
// device shows must show the same pixels wherever the two meet, or a
// picture repainted in part would show seams. The scales include those
// whose pixel centres fall on picture pixels' edges (half size, three
// quarters, a half again as large), where the painter takes the first of
// the two pixels.
TEST(DibView, APictureDrawnWholeAndAViewMadeOfItShowTheSamePixels) {
  const DibPtr dib = Pictures()[2].dib; // 8 bits, 37 x 23
  ASSERT_TRUE(dib);
  const gdi::Rect source{0, 0, 36, 22}; // even, so that halves fall on edges
  for (const auto &[width, height] : std::vector<std::pair<int, int>>{
           {18, 11}, {27, 33}, {54, 33}, {72, 44}, {24, 22}, {9, 11}, {100, 7}, {36, 22}}) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                   (mirrored ? ", mirrored" : ""));
      const gdi::Rect destination = mirrored ? gdi::Rect{2 + width, 3, 2, 3 + height}
                                             : gdi::Rect{2, 3, 2 + width, 3 + height};
      QImage whole(110, 50, QImage::Format_RGB32);
      whole.fill(Qt::white);
      {
        gdi::PainterDeviceContext dc(whole);
        ASSERT_TRUE(dc.StretchDib(destination, dib->Pixels(), source));
      }
      const gdi::Rect visible{2, 3, 2 + width, 3 + height};
      const QImage view = RenderDibView(*dib, DibView{destination, source, visible, width, height});
      ASSERT_EQ(view.size(), QSize(width, height));
      int differing = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          differing += (view.pixel(x, y) & 0xFFFFFF) != (whole.pixel(2 + x, 3 + y) & 0xFFFFFF);
      EXPECT_EQ(differing, 0);
    }
  }
}

// A picture is decoded whole only when it is shown at no less than its own
// size; shown smaller, or mostly outside the clip, only the pixels shown
// are made.
TEST(DibView, APictureShownFarSmallerThanItIsCostsOnlyThePixelsShown) {
  const DibPtr dib = QuadrantPicture(64, 64);
  ASSERT_TRUE(dib);
  const struct {
    const char *name;
    gdi::Rect destination;
    std::optional<gdi::Rect> clip;
    QSize made;
  } cases[] = {
      {"its own size", {0, 0, 64, 64}, std::nullopt, {64, 64}},
      {"a little enlarged", {0, 0, 70, 65}, std::nullopt, {64, 64}},
      {"a little shrunk", {0, 0, 63, 64}, std::nullopt, {63, 64}},
      {"a quarter of its size", {0, 0, 16, 16}, std::nullopt, {16, 16}},
      {"enlarged, a little shown", {0, 0, 128, 128}, gdi::Rect{4, 4, 12, 12}, {8, 8}},
      {"enlarged, as much shown as it has", {0, 0, 128, 128}, gdi::Rect{0, 0, 64, 64}, {64, 64}},
      {"beyond the device", {-64, 0, 0, 64}, std::nullopt, {0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QImage canvas(128, 128, QImage::Format_RGB32);
    BitmapSizes dc(canvas);
    dc.SetClipRect(c.clip);
    EXPECT_TRUE(DrawDib(dc, c.destination, *dib, gdi::Rect{0, 0, 64, 64}));
    if (c.made.isEmpty()) {
      EXPECT_TRUE(dc.sizes.empty());
    } else {
      ASSERT_EQ(dc.sizes.size(), 1u);
      EXPECT_EQ(dc.sizes[0], c.made);
    }
  }
}

TEST(DibView, APictureTooLargeToDecodeWholeIsDrawnAsTheViewShowsIt) {
  constexpr std::uint32_t side = 4098; // 4098 x 4098 > kMaxDecodedDibPixels
  static_assert(std::uint64_t(side) * side > kMaxDecodedDibPixels);
  const DibPtr dib = QuadrantPicture(side, side);
  ASSERT_TRUE(dib);
  // Never decoded whole: asked for whole, it is refused.
  EXPECT_TRUE(dib->Image().isNull());
  EXPECT_TRUE(DecodeDibImage(*dib).isNull());

  QImage canvas(64, 64, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    gdi::PainterDeviceContext dc(canvas);
    // Shrunk into the canvas; and the top-left quarter of the picture
    // again over the canvas's bottom-right quarter, mirrored across, of
    // which the clip shows only the left half.
    EXPECT_TRUE(DrawDib(dc, gdi::Rect{0, 0, 32, 32}, *dib, gdi::Rect{0, 0, side, side}));
    dc.SetClipRect(gdi::Rect{32, 32, 48, 64});
    EXPECT_TRUE(DrawDib(dc, gdi::Rect{64, 32, 32, 64}, *dib, gdi::Rect{0, 0, side / 2, side / 2}));
  }
  const auto rgb = [&](int x, int y) { return canvas.pixel(x, y) & 0xFFFFFF; };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(rgb(x, y), 0xFF0000u) << x << "," << y;           // top left: red
      ASSERT_EQ(rgb(x + 16, y), 0x00FF00u) << x << "," << y;      // top right: green
      ASSERT_EQ(rgb(x, y + 16), 0x0000FFu) << x << "," << y;      // bottom left: blue
      ASSERT_EQ(rgb(x + 16, y + 16), 0xFFFF00u) << x << "," << y; // bottom right: yellow
      ASSERT_EQ(rgb(x + 32, y + 32), 0xFF0000u) << x << "," << y; // red, clipped
      ASSERT_EQ(rgb(x + 48, y + 32), 0xFFFFFFu) << x << "," << y; // outside the clip
    }
  // Drawn the same way again, the view made once is used again.
  const std::shared_ptr<const QImage> first =
      dib->ViewImage(DibView{{0, 0, 32, 32}, {0, 0, side, side}, {0, 0, 32, 32}, 32, 32});
  EXPECT_EQ(dib->ViewImage(DibView{{0, 0, 32, 32}, {0, 0, side, side}, {0, 0, 32, 32}, 32, 32}),
            first);
}

// The stretches of run-length data follow its deltas, and rows the data
// skips show colour 0.
TEST(DibView, RunLengthStretchesFollowDeltasAndLeaveSkippedRowsAtColourZero) {
  // Row 0 (the bottom) a run of index 1, then a delta from row 1 to row 3
  // and a run of index 2 there.
  const std::vector<std::uint8_t> data = {4, 1, 0, 0, 0, 2, 0, 2, 4, 2, 0, 1};
  const RleStretches stretches(data, 4, 6, false);
  const std::uint32_t columns[] = {0, 3};
  std::vector<std::uint8_t> out;
  for (const std::uint32_t row : {0u, 2u, 3u}) {
    std::uint8_t pixels[2] = {9, 9};
    stretches.Row(row, columns, pixels);
    out.insert(out.end(), pixels, pixels + 2);
  }
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 0, 0, 2, 2}));
}

} // namespace
} // namespace plotra
