// The BMP export: the depth a bit setting asks for, the DIB conversion of a
// rendered image, and the written files as Pillow decodes them.
#include "plotra/picture/bitmap_export.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"

#include "testing/child_process.h"
#include "testing/file_size_limit.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;

TEST(BitmapExport, FormatForBits) {
  const std::pair<int, BitmapFormat> cases[] = {
      {8, {8, BI_RLE8}},  {-8, {8, BI_RGB}},   {4, {4, BI_RLE4}},  {-4, {4, BI_RGB}},
      {24, {24, BI_RGB}}, {-24, {24, BI_RGB}}, {16, {8, BI_RLE8}}, {0, {8, BI_RLE8}},
      {1, {1, BI_RGB}},   {-1, {1, BI_RGB}},   {32, {8, BI_RLE8}}, {-32, {8, BI_RGB}},
  };
  for (const auto &[bits, format] : cases)
    EXPECT_EQ(BitmapFormatForBits(bits), format) << bits;
}

TEST(BitmapToDib, RefusesOtherDepthsAndCompressions) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::pair<std::uint16_t, std::uint32_t> refused[] = {
      {2, BI_RGB},  {16, BI_RGB},  {32, BI_RGB}, {8, BI_RLE4},
      {4, BI_RLE8}, {24, BI_RLE8}, {0, BI_RGB},  {8, 3},
  };
  for (const auto &[bits, compression] : refused)
    EXPECT_FALSE(BitmapToDib(image, bits, compression)) << bits << "/" << compression;
  EXPECT_FALSE(BitmapToDib(QImage(), 24, BI_RGB));
  const DibPtr rle4 = BitmapToDib(image, 0, BI_RLE4);
  ASSERT_TRUE(rle4);
  EXPECT_EQ(DibBitCount(*rle4), 4) << "bit count 0 with RLE4 means 4 bits";
  const DibPtr rle8 = BitmapToDib(image, 0, BI_RLE8);
  ASSERT_TRUE(rle8);
  EXPECT_EQ(DibBitCount(*rle8), 8);
}

// A 24-bit DIB keeps the colours of an image of any format, alpha left
// out, as the image converted to 32-bit RGB has them; images not in that
// format are converted a few rows at a time (this one spans more than one
// such part).
TEST(BitmapToDib, TrueColourKeepsTheColoursOfEveryFormat) {
  QImage alpha(1100, 1000, QImage::Format_ARGB32);
  for (int y = 0; y < alpha.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(alpha.scanLine(y));
    for (int x = 0; x < alpha.width(); ++x)
      row[x] = qRgba(x % 256, y % 256, (x + y) % 256, (x * y) % 256);
  }
  for (const QImage &image : {alpha, alpha.convertToFormat(QImage::Format_RGB32),
                              alpha.convertToFormat(QImage::Format_Indexed8),
                              alpha.convertToFormat(QImage::Format_Grayscale8)}) {
    SCOPED_TRACE(int(image.format()));
    const DibPtr dib = BitmapToDib(image, 24, BI_RGB);
    ASSERT_TRUE(dib);
    EXPECT_TRUE(DecodeDibImage(*dib) == image.convertToFormat(QImage::Format_RGB32));
  }
}

TEST(BitmapToDib, PaletteGivesTheColourTable) {
  QImage image(3, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(250, 10, 10));
  image.setPixel(1, 0, qRgb(10, 10, 240));
  image.setPixel(2, 0, qRgb(0, 0, 0));
  LogPalette palette;
  palette.entries = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}};
  const DibPtr dib = BitmapToDib(image, 8, BI_RGB, &palette);
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibColorCount(*dib), 3);
  EXPECT_EQ(std::vector<std::uint8_t>(DibBits(*dib).begin(), DibBits(*dib).begin() + 3),
            (std::vector<std::uint8_t>{1, 2, 0}));
}

// A drawing-like image of a few colours: white ground, a red frame, a blue
// line, a green block and a few stray pixels, in a size that exercises row
// padding and runs.
QImage FewColours() {
  QImage image(37, 11, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QColor(255, 0, 0));
  p.drawRect(0, 0, 36, 10);
  p.setPen(QColor(0, 0, 255));
  p.drawLine(3, 8, 30, 2);
  p.fillRect(20, 4, 9, 4, QColor(0, 128, 0));
  p.end();
  image.setPixel(5, 5, qRgb(255, 255, 0));
  image.setPixel(6, 5, qRgb(128, 0, 128));
  return image;
}

// Every pixel differs: more colours than 8 bits hold.
QImage Gradient() {
  QImage image(40, 9, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x * 6, y * 28, (x * y * 5) % 256));
  return image;
}

class BitmapFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
    dir_ = fs::temp_directory_path() / ("plotra-bmp-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  struct Decoded {
    int width = 0;
    int height = 0;
    int compression = -1;
    std::vector<std::vector<QRgb>> rows;
  };

  // Pillow's view of a file.
  static std::optional<Decoded> DecodeWithPillow(const std::string &path) {
    const auto out = testsupport::runTool(testsupport::kDebianPython,
                                          {std::string(HS_TEST_DATA_DIR) + "/decode_bmp.py", path});
    if (!out) return std::nullopt;
    std::istringstream in(*out);
    Decoded d;
    std::string mode;
    in >> d.width >> d.height >> d.compression >> mode;
    for (int y = 0; y < d.height; ++y) {
      std::vector<QRgb> row;
      for (int x = 0; x < d.width; ++x) {
        std::string hex;
        in >> hex;
        row.push_back(QRgb(std::stoul(hex, nullptr, 16)));
      }
      d.rows.push_back(row);
    }
    return d;
  }

  static std::uint16_t BitCountInFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[30] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    return std::uint16_t(header[28] | (header[29] << 8));
  }

  fs::path dir_;
};

TEST_F(BitmapFileTest, EachDepthDecodesWithPillowToThePixels) {
  const QImage source = FewColours();
  struct Case {
    int bits;
    std::uint16_t bitCount;
    int compression;
  };
  // With seven colours, 4 and 8 bits hold every colour exactly.
  for (const Case c :
       {Case{24, 24, 0}, Case{8, 8, 1}, Case{-8, 8, 0}, Case{4, 4, 2}, Case{-4, 4, 0}}) {
    SCOPED_TRACE(c.bits);
    const std::string path = (dir_ / ("few" + std::to_string(c.bits) + ".bmp")).string();
    ASSERT_TRUE(WriteImageToBitmapFile(source, path, c.bits));
    EXPECT_EQ(BitCountInFile(path), c.bitCount);
    const auto decoded = DecodeWithPillow(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->compression, c.compression);
    ASSERT_EQ(decoded->width, source.width());
    ASSERT_EQ(decoded->height, source.height());
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x)
        ASSERT_EQ(decoded->rows[y][x], source.pixel(x, y) & 0xFFFFFF) << x << "," << y;
  }
}

TEST_F(BitmapFileTest, OneBitIsBlackAndWhite) {
  const QImage source = FewColours();
  const std::string path = (dir_ / "mono.bmp").string();
  ASSERT_TRUE(WriteImageToBitmapFile(source, path, 1));
  EXPECT_EQ(BitCountInFile(path), 1);
  const auto decoded = DecodeWithPillow(path);
  ASSERT_TRUE(decoded);
  // Light colours (white, yellow) become white, the dark ones black.
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      const QRgb c = source.pixel(x, y);
      const bool light = c == qRgb(255, 255, 255) || c == qRgb(255, 255, 0);
      ASSERT_EQ(decoded->rows[y][x], light ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
}

// With more colours than the table holds, each pixel takes a near colour;
// Pillow must see exactly what our own decoder sees, for the run-length
// encoded and the plain files alike.
TEST_F(BitmapFileTest, ManyColoursMapToNearColoursAtEveryDepth) {
  const QImage source = Gradient();
  struct Case {
    int bits;
    double tolerance; // colour distance, from the spacing of the default table
  };
  // 8 bits: no colour is further than half the diagonal of a cube cell of
  // 51 from its nearest cube corner.
  for (const Case c : {Case{8, 44.2}, Case{-8, 44.2}, Case{4, 160}, Case{-4, 160}}) {
    SCOPED_TRACE(c.bits);
    const std::string path = (dir_ / ("many" + std::to_string(c.bits) + ".bmp")).string();
    ASSERT_TRUE(WriteImageToBitmapFile(source, path, c.bits));
    const auto decoded = DecodeWithPillow(path);
    ASSERT_TRUE(decoded);
    std::ifstream in(path, std::ios::binary);
    const DibPtr dib = ReadBmpFileToDib(in, false);
    ASSERT_TRUE(dib);
    const QImage &ours = dib->Image();
    for (int y = 0; y < source.height(); ++y) {
      for (int x = 0; x < source.width(); ++x) {
        const QRgb got = decoded->rows[y][x];
        ASSERT_EQ(got, ours.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        const QRgb want = source.pixel(x, y);
        const double dr = qRed(got) - qRed(want);
        const double dg = qGreen(got) - qGreen(want);
        const double db = qBlue(got) - qBlue(want);
        EXPECT_LE(std::sqrt(dr * dr + dg * dg + db * db), c.tolerance) << x << "," << y;
      }
    }
  }
}

TEST_F(BitmapFileTest, UnwritableFileFailsAndKeepsTheOldFile) {
  EXPECT_FALSE(WriteImageToBitmapFile(FewColours(), (dir_ / "no" / "such.bmp").string(), 24));
  const std::string path = (dir_ / "old.bmp").string();
  std::ofstream(path) << "old";
  EXPECT_FALSE(WriteImageToBitmapFile(QImage(), path, 24)) << "no DIB from a null image";
  std::ifstream in(path);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
}

TEST_F(BitmapFileTest, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string path = (dir_ / "view.bmp").string();
  ASSERT_TRUE(WriteImageToBitmapFile(FewColours(), path, 24));
  const auto before = fs::file_size(path);
  QImage larger = FewColours().scaled(200, 200);
  FileResult result;
  {
    const testsupport::FileSizeLimit full(before);
    result = WriteImageToBitmapFile(larger, path, 24);
  }
  EXPECT_EQ(result.status, FileStatus::kWriteFailure);
  EXPECT_EQ(result.systemError, EFBIG);
  EXPECT_EQ(fs::file_size(path), before);
  EXPECT_EQ(testsupport::FolderEntries(dir_.string()), std::vector<std::string>{"view.bmp"});
}

} // namespace
} // namespace plotra
