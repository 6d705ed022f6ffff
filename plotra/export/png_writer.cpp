/*
 * Writes a bitmap as a PNG through libpng. The header is parsed and checked, the pixels are
 * converted or left in place, and everything the library needs is gathered in one plain structure
 * of pointers. Large images that are not interlaced are compressed beforehand in parallel bands,
 * and the library then only frames the result in chunks; other images are compressed by the
 * library row by row. Errors inside the library, a refusing sink included, jump back to one place
 * that frees its structures and reports failure.
 */
#include "plotra/export/png_writer.h"

#include "plotra/export/png_deflate.h"
#include "plotra/export/png_pixels.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <ctime>
#include <limits>

namespace plotra {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;

// The caller must have checked that four bytes from the offset exist. Reading byte by byte needs
// no alignment and does not depend on the host's byte order.
std::uint32_t U32At(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

struct DibHeader {
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  ColorMasks masks;
  // Where the palette starts, counted from the start of the header; a mask triple after a 40-byte
  // header pushes it back.
  std::size_t colorTableOffset = 0;
};

// Accepts just the two header sizes above and returns nothing for others or for a buffer shorter
// than the size it declares. Width, height and depth are passed on unjudged.
std::optional<DibHeader> ReadHeader(std::span<const std::uint8_t> info) {
  if (info.size() < 4) return std::nullopt;
  DibHeader h;
  h.size = U32At(info, 0);
  if ((h.size != kInfoHeaderSize && h.size != kV4HeaderSize) || info.size() < h.size)
    return std::nullopt;
  h.width = std::int32_t(U32At(info, 4));
  h.height = std::int32_t(U32At(info, 8));
  h.bitCount = std::uint16_t(info[14] | (info[15] << 8));
  h.compression = U32At(info, 16);
  h.clrUsed = U32At(info, 32);
  h.colorTableOffset = h.size;
  if (h.compression == kDibBitFields) {
    // The masks follow an info header and lie inside a larger one, at the
    // same place.
    if (info.size() < kInfoHeaderSize + 12) return std::nullopt;
    h.masks = ColorMasks{U32At(info, 40), U32At(info, 44), U32At(info, 48)};
    // After a 40-byte header the colour table then starts at 52; in a 108-byte header the masks
    // are part of it, so the table stays at 108.
    if (h.size == kInfoHeaderSize) h.colorTableOffset += 12;
  }
  return h;
}

// What libpng's callbacks reach through the write structure.
struct WriterContext {
  ByteSink *sink = nullptr;
  // May point at an empty function, so users test both the pointer and the function before a call.
  const std::function<void(std::uint32_t, int)> *rowStatus = nullptr;
};

// Does not return when the sink refuses: png_error ends in PngErrorCallback, which jumps to the
// setjmp in RunPngWriter.
void PngWriteCallback(png_structp png, png_bytep data, std::size_t length) {
  auto *context = static_cast<WriterContext *>(png_get_io_ptr(png));
  if (!context->sink->Write(std::span<const std::uint8_t>(data, length)))
    png_error(png, "the output did not take the bytes");
}

// Empty rather than null: for null libpng would use its own flush, which takes the io pointer for
// a FILE, while here it is a WriterContext.
void PngFlushCallback(png_structp) {}

void PngRowStatusCallback(png_structp png, png_uint_32 row, int pass) {
  auto *context = static_cast<WriterContext *>(png_get_io_ptr(png));
  if (context->rowStatus != nullptr && *context->rowStatus) (*context->rowStatus)(row, pass);
}

// Drops the message and jumps, so callers learn of a failure only through the false that
// RunPngWriter returns.
[[noreturn]] void PngErrorCallback(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// Given so that libpng does not fall back to its default handler, which prints warnings to stderr.
void PngWarningCallback(png_structp, png_const_charp) {}

// Everything the library is told, prepared beforehand: the function that
// runs the library holds nothing that a jump out of it would leak.
struct WriterInput {
  WriterContext *context = nullptr;
  const png_byte *const *rows = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  bool interlace = false;
  const png_color *palette = nullptr;
  int paletteCount = 0;
  // Zero or less writes no gamma chunk.
  double gamma = -1.0;
  const png_text *texts = nullptr;
  int textCount = 0;
  bool time = false;
  const png_byte *transparencyIndex = nullptr;
  int transparencyCount = 0;
  const png_color_16 *transparencyColor = nullptr;
  bool swap16 = false;
  int level = 6;
  // Steers only the library's own compression; rows compressed beforehand already carry their
  // filter bytes.
  int filters = PNG_FILTER_UP;
  // The image data already compressed (non-interlaced images only), or
  // null: the library compresses the rows.
  const std::uint8_t *compressed = nullptr;
  std::size_t compressedSize = 0;
};

// Size of one image data chunk: a stream of 600000 bytes goes out as 262144, 262144 and 75712
// bytes, which readers join again.
constexpr std::size_t kIdatChunk = std::size_t(1) << 18;

// The pointers in the input must stay valid until this returns, since the library reads palette,
// rows and texts through them.
bool RunPngWriter(const WriterInput &in) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Every later library error lands here with a nonzero result. Both pointers are set before this
  // and not changed until the final cleanup, so their values are still defined after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, in.context, PngWriteCallback, PngFlushCallback);
  if (in.context->rowStatus != nullptr && *in.context->rowStatus)
    png_set_write_status_fn(png, PngRowStatusCallback);
  png_set_compression_level(png, in.level);
  png_set_IHDR(png, info, in.width, in.height, in.bitDepth, in.colorType,
               in.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PNG forbids a palette chunk in greyscale images.
  if (in.paletteCount > 0 && in.colorType != PNG_COLOR_TYPE_GRAY &&
      in.colorType != PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_PLTE(png, info, in.palette, in.paletteCount);
  if (in.gamma > 0) png_set_gAMA(png, info, in.gamma);
  if (in.textCount > 0) png_set_text(png, info, in.texts, in.textCount);
  if (in.time) {
    png_time now;
    // The conversion yields UTC, which is what the time chunk holds.
    png_convert_from_time_t(&now, std::time(nullptr));
    png_set_tIME(png, info, &now);
  }
  if (in.transparencyColor != nullptr || in.transparencyCount > 0)
    png_set_tRNS(png, info, in.transparencyIndex, in.transparencyCount, in.transparencyColor);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, in.filters);
  // Everything set so far goes out here, ahead of the image data. The precompressed route depends
  // on that, as it skips png_write_end and has no later chance to write texts or time.
  png_write_info(png, info);
  if (in.compressed != nullptr) {
    static constexpr png_byte kIdat[5] = "IDAT";
    static constexpr png_byte kIend[5] = "IEND";
    for (std::size_t at = 0; at < in.compressedSize; at += kIdatChunk)
      png_write_chunk(png, kIdat, in.compressed + at, std::min(kIdatChunk, in.compressedSize - at));
    // The library saw no rows on this route, so progress is reported in one go after the data, as
    // rows 1 to height of pass 0.
    if (in.context->rowStatus != nullptr && *in.context->rowStatus)
      for (png_uint_32 row = 1; row <= in.height; ++row)
        (*in.context->rowStatus)(row, 0);
    // Written directly because png_write_end raises an error when the library itself has written
    // no image data.
    png_write_chunk(png, kIend, nullptr, 0);
  } else {
    if (in.swap16) png_set_swap(png);
    // Adam7 takes seven passes, and each of them is given all the rows; the library picks the
    // pixels it needs.
    const int passes = in.interlace ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
      png_write_rows(png, const_cast<png_bytepp>(in.rows), in.height);
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
  return true;
}

// Compares by division so that stride * rows cannot overflow.
bool HoldsRows(std::span<const std::uint8_t> bits, std::size_t stride, std::uint32_t rows) {
  return rows == 0 || stride <= bits.size() / rows;
}

} // namespace

// Judges only the header, its compression and the transparency count. Size, colour type and the
// amount of pixel data are checked in WritePngFromDib, so true here does not promise a successful
// write.
bool IsPngWritable(const PngJob &job) {
  const std::optional<DibHeader> h = ReadHeader(job.info);
  return h && h->compression != kDibRle8 && h->compression != kDibRle4 &&
         job.transparencyCount >= 0 && job.transparencyCount <= 256;
}

bool WritePngFromDib(const PngJob &job, ByteSink &sink) {
  if (!IsPngWritable(job)) return false;
  // The dereference holds because IsPngWritable has just parsed the same header with success.
  const DibHeader h = *ReadHeader(job.info);
  // The smallest 32-bit height has no positive counterpart, so negating it below would overflow.
  if (h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<std::int32_t>::min())
    return false;
  const std::uint32_t width = std::uint32_t(h.width);
  const std::uint32_t rows = std::uint32_t(h.height < 0 ? -h.height : h.height);

  WriterInput in;
  in.width = width;
  in.height = rows;
  // This, the palette, the compressed stream and the texts own the memory that the input structure
  // points into, so they are declared at function level to last until RunPngWriter returns.
  std::optional<std::vector<std::uint8_t>> converted;
  std::vector<png_color> palette;
  bool swapRedBlue = false;
  unsigned storedPixelBytes = 3;
  const std::uint8_t *base = job.bits.data();
  std::size_t stride = 0;
  switch (job.colorType) {
  // Stored pixel values are written as grey levels directly; the colour table is not consulted.
  case kPngGrey:
    if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8 &&
        h.bitCount != 16)
      return false;
    in.colorType = PNG_COLOR_TYPE_GRAY;
    in.bitDepth = h.bitCount;
    // A DIB keeps 16-bit values low byte first; the file wants them high
    // byte first.
    in.swap16 = h.bitCount == 16;
    stride = DibStride(width, h.bitCount);
    break;
  case kPngRgb:
    in.colorType = PNG_COLOR_TYPE_RGB;
    in.bitDepth = 8;
    if (h.bitCount == 16)
      converted = Convert16To24(job.bits, width, rows, h.compression, h.masks);
    else if (h.bitCount == 24 && job.interlace == 0 &&
             PngBandsFor((std::size_t(width) * 3 + 1) * rows) > 1)
      swapRedBlue = true; // the bands turn the DIB's pixels round themselves
    else if (h.bitCount == 24)
      converted = ConvertBgrToRgb(job.bits, width, rows);
    else if (h.bitCount == 32 && h.compression == kDibRgb && job.interlace == 0 &&
             PngBandsFor((std::size_t(width) * 3 + 1) * rows) > 1)
      swapRedBlue = true; // blue-green-red-unused, read in place by the bands
    else if (h.bitCount == 32)
      converted = Convert32To24(job.bits, width, rows, h.compression, h.masks);
    // The pixels stay in the caller's buffer, so the stride is that of the stored depth and the
    // pixel size becomes 3 or 4 bytes. Interlaced images never come this way, as the bands know
    // only plain rows.
    if (swapRedBlue) {
      storedPixelBytes = h.bitCount / 8;
      stride = DibStride(width, h.bitCount);
      break;
    }
    // Empty for too few bytes, for an unsupported compression, and for depths such as 8 that none
    // of the branches above takes.
    if (!converted) return false;
    base = converted->data();
    stride = DibStride(width, 24);
    break;
  case kPngPalette: {
    if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8) return false;
    const std::uint32_t capacity = 1u << h.bitCount;
    // Zero used colours means a full table, so 16 entries at 4 bits.
    const std::uint32_t count = h.clrUsed != 0 ? h.clrUsed : capacity;
    // Tests the offset before subtracting it, as the unsigned difference would otherwise wrap.
    // With masks after a 40-byte header, 16 entries need 52 + 64 = 116 bytes.
    if (count > capacity || job.info.size() < h.colorTableOffset ||
        job.info.size() - h.colorTableOffset < 4 * std::size_t(count))
      return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t *q = job.info.data() + h.colorTableOffset + 4 * i;
      // Table entries are stored blue, green, red and a fourth byte, which is left out.
      palette.push_back(png_color{q[2], q[1], q[0]});
    }
    in.colorType = PNG_COLOR_TYPE_PALETTE;
    in.bitDepth = h.bitCount;
    in.palette = palette.data();
    in.paletteCount = int(count);
    stride = DibStride(width, h.bitCount);
    break;
  }
  default:
    return false;
  }
  // Converted pixels were checked by their conversion; rows used in place are checked here, before
  // any pointer into them is built.
  if (!converted && !HoldsRows(job.bits, stride, rows)) return false;
  // A negative height marks a bitmap stored top row first.
  const std::vector<const std::uint8_t *> rowPointers =
      BuildPngRowPointers(base, stride, rows, h.height < 0);
  in.rows = rowPointers.data();
  in.interlace = job.interlace != 0;
  in.gamma = job.gamma;
  in.time = job.timeFlag != 0;
  in.level = std::clamp(job.compressionLevel, 0, 9);
  // Rows of whole bytes compress best against the row above; palette
  // indices and packed pixels as they are.
  const bool packed = in.colorType == PNG_COLOR_TYPE_PALETTE || in.bitDepth < 8;
  in.filters = packed ? PNG_FILTER_NONE : PNG_FILTER_UP;

  // A large image is compressed on several cores; the library then writes
  // the chunks around it.
  const int channels = in.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  // Bytes of a row without its padding: 5 pixels of 4 bits take 20 bits, so 3 bytes, while the
  // stride is 4.
  const std::size_t rowBytes = (std::size_t(width) * std::size_t(channels * in.bitDepth) + 7) / 8;
  // The bands make no Adam7 passes and swap no 16-bit samples, so such images are left to the
  // library.
  const unsigned bands = in.interlace || in.swap16 ? 1 : PngBandsFor((rowBytes + 1) * rows);
  std::optional<std::vector<std::uint8_t>> compressed;
  // Rows still stored blue-green-red are written only by the bands.
  if (bands > 1 || swapRedBlue) {
    // Up to level 6 (the default) whole bytes are matched by runs: on a
    // drawing several times quicker than the full search, and smaller than
    // the fast levels make it; levels 7 to 9 keep the full search.
    const PngDeflateStrategy strategy = !packed && in.level >= 1 && in.level <= 6
                                            ? PngDeflateStrategy::kRunLength
                                            : PngDeflateStrategy::kFullSearch;
    // Follows the same filter rule as in.filters, so both routes filter the rows alike.
    compressed = DeflatePngRows(PngRows{rowPointers, rowBytes,
                                        packed ? PngRowFilter::kNone : PngRowFilter::kUp,
                                        swapRedBlue, storedPixelBytes},
                                in.level, bands, strategy);
    if (!compressed) return false;
    in.compressed = compressed->data();
    in.compressedSize = compressed->size();
  }

  std::vector<png_text> texts;
  // Taken by reference because the entries keep pointers into the job's own strings; a copy would
  // be gone after each turn.
  for (const PngText &t : job.texts) {
    png_text text{};
    text.compression = t.compression;
    text.key = const_cast<png_charp>(t.key.c_str());
    text.text = const_cast<png_charp>(t.text.c_str());
    text.text_length = t.text.size();
    texts.push_back(text);
  }
  in.texts = texts.data();
  in.textCount = int(texts.size());

  png_color_16 transparent{};
  if (job.transparencyColor) {
    transparent.red = job.transparencyColor->red;
    transparent.green = job.transparencyColor->green;
    transparent.blue = job.transparencyColor->blue;
    transparent.gray = job.transparencyColor->grey;
    in.transparencyColor = &transparent;
  }
  in.transparencyCount = job.transparencyCount;
  in.transparencyIndex = job.transparencyCount > 0 ? job.transparencyIndex.data() : nullptr;

  // Lives on the stack, which is enough because the library structures that point to it are
  // destroyed within the call below.
  WriterContext context{&sink, &job.rowStatus};
  in.context = &context;
  // On failure the sink may already have received part of an image, so the caller has to discard
  // it, as EncodePng does.
  return RunPngWriter(in);
}

} // namespace plotra
