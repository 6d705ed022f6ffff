#include "plotra/document/cursors.h"

#include <QFile>
#include <QPixmap>

#include <cstring>

namespace plotra {

// ---- cursor ids per tool mode ----

ToolCursorIds::ToolCursorIds()
    //     -4  -3  -2  -1  0  1  2  3  4  5  6  7   8   9   10  11
    : ids{23, 18, 16, 17, 0, 2, 5, 7, 9, 6, 8, 19, 20, 21, 11, 22} {}

std::int16_t ToolCursorIds::Get(int mode) const {
  if (mode < -4 || mode > 11) mode = 1;
  return ids[std::size_t(mode + 4)];
}

void ToolCursorIds::Set(int mode, std::int16_t id) {
  if (mode >= -4 && mode <= 11) ids[std::size_t(mode + 4)] = id;
}

// ---- the cursor file parser ----

namespace {

class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool Has(std::size_t offset, std::size_t n) const {
    return offset <= b_.size() && n <= b_.size() - offset;
  }
  std::uint32_t U8(std::size_t o) const { return b_[o]; }
  std::uint32_t U16(std::size_t o) const { return b_[o] | (std::uint32_t(b_[o + 1]) << 8); }
  std::uint32_t U32(std::size_t o) const { return U16(o) | (U16(o + 2) << 16); }
  std::int32_t I32(std::size_t o) const { return std::int32_t(U32(o)); }
  std::span<const std::uint8_t> Sub(std::size_t o, std::size_t n) const { return b_.subspan(o, n); }

private:
  std::span<const std::uint8_t> b_;
};

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::size_t RowBytes(std::size_t width, std::size_t bits) {
  return ((width * bits + 31) / 32) * 4;
}

// A DIB cursor image: header, colour table, colour rows and the AND mask,
// both bottom-up.
std::optional<QImage> DecodeDib(const Reader &r, std::size_t size) {
  if (!r.Has(0, 40) || size < 40) return std::nullopt;
  const std::uint32_t headerSize = r.U32(0);
  const std::int32_t width = r.I32(4);
  const std::int32_t doubleHeight = r.I32(8);
  const std::uint32_t bits = r.U16(14);
  const std::uint32_t compression = r.U32(16);
  std::uint32_t colorsUsed = r.U32(32);
  if (headerSize < 40 || headerSize > size || width <= 0 || width > 256 || doubleHeight <= 0 ||
      doubleHeight > 512 || (doubleHeight % 2) != 0 || compression != 0)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const std::size_t height = std::size_t(doubleHeight / 2);
  const std::size_t w = std::size_t(width);
  std::size_t paletteSize = 0;
  if (bits <= 8) {
    if (colorsUsed == 0 || colorsUsed > (1u << bits)) colorsUsed = 1u << bits;
    paletteSize = colorsUsed;
  }
  const std::size_t paletteAt = headerSize;
  const std::size_t colorAt = paletteAt + paletteSize * 4;
  const std::size_t colorRow = RowBytes(w, bits), maskRow = RowBytes(w, 1);
  const std::size_t maskAt = colorAt + colorRow * height;
  if (maskAt + maskRow * height > size || !r.Has(0, maskAt + maskRow * height)) return std::nullopt;

  QImage image(int(w), int(height), QImage::Format_ARGB32);
  bool anyAlpha = false;
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t row = colorAt + (height - 1 - y) * colorRow;
    const std::size_t mrow = maskAt + (height - 1 - y) * maskRow;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t bgra;
      if (bits <= 8) {
        const std::size_t bitPos = x * bits;
        const std::uint32_t byte = r.U8(row + bitPos / 8);
        const std::uint32_t shift = 8 - bits - std::uint32_t(bitPos % 8);
        std::uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        if (index >= paletteSize) index = 0;
        bgra = r.U32(paletteAt + index * 4) & 0xFFFFFF;
      } else if (bits == 24) {
        const std::size_t o = row + x * 3;
        bgra = r.U8(o) | (r.U8(o + 1) << 8) | (r.U8(o + 2) << 16);
      } else {
        bgra = r.U32(row + x * 4);
        anyAlpha = anyAlpha || (bgra >> 24) != 0;
      }
      const bool transparent = ((r.U8(mrow + x / 8) >> (7 - x % 8)) & 1) != 0;
      const std::uint32_t alpha = bits == 32 ? (bgra >> 24) : (transparent ? 0 : 255);
      image.setPixel(int(x), int(y), (alpha << 24) | (bgra & 0xFFFFFF));
    }
  }
  if (bits == 32 && !anyAlpha) { // an old 32-bit cursor without alpha uses its mask
    for (std::size_t y = 0; y < height; ++y) {
      const std::size_t mrow = maskAt + (height - 1 - y) * maskRow;
      for (std::size_t x = 0; x < w; ++x) {
        const bool transparent = ((r.U8(mrow + x / 8) >> (7 - x % 8)) & 1) != 0;
        const QRgb c = image.pixel(int(x), int(y));
        image.setPixel(int(x), int(y), (transparent ? 0u : 0xFF000000u) | (c & 0xFFFFFF));
      }
    }
  }
  return image;
}

} // namespace

std::optional<CursorImage> ParseCursorFile(std::span<const std::uint8_t> bytes) {
  const Reader r(bytes);
  if (!r.Has(0, 6 + 16) || r.U16(0) != 0 || r.U16(2) != 2 || r.U16(4) == 0) return std::nullopt;
  CursorImage cursor;
  cursor.hotspotX = int(r.U16(6 + 4));
  cursor.hotspotY = int(r.U16(6 + 6));
  const std::size_t size = r.U32(6 + 8);
  const std::size_t offset = r.U32(6 + 12);
  if (size == 0 || !r.Has(offset, size)) return std::nullopt;
  const std::span<const std::uint8_t> data = r.Sub(offset, size);
  if (size >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0) {
    QImage image;
    if (!image.loadFromData(data.data(), int(size), "PNG")) return std::nullopt;
    cursor.image = image;
  } else {
    auto image = DecodeDib(Reader(data), size);
    if (!image) return std::nullopt;
    cursor.image = *image;
  }
  if (cursor.hotspotX >= cursor.image.width() || cursor.hotspotY >= cursor.image.height())
    return std::nullopt;
  return cursor;
}

// ---- the cursor table ----

CursorTable::CursorTable() {
  // The built-in cursors by index: system cursors and the control's own
  // (drawn by Qt's standard shapes: resize arrows for the handles,
  // crosshairs for the drawing tools, a hand for panning).
  const Qt::CursorShape shapes[24] = {
      Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,
      Qt::ArrowCursor,     Qt::SizeFDiagCursor, Qt::CrossCursor,   Qt::SizeVerCursor,
      Qt::CrossCursor,     Qt::SizeHorCursor,   Qt::UpArrowCursor, Qt::WaitCursor,
      Qt::ForbiddenCursor, Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::SizeFDiagCursor,
      Qt::OpenHandCursor,  Qt::CrossCursor,     Qt::CrossCursor,   Qt::SizeAllCursor,
      Qt::CrossCursor,     Qt::CrossCursor,     Qt::IBeamCursor,   Qt::SizeVerCursor,
  };
  for (Qt::CursorShape s : shapes)
    cursors_.emplace_back(s);
}

std::int16_t CursorTable::SetCursorById(int id) {
  int index = id > 23 ? id - 75 : id;
  if (index < 0 || index >= Count()) index = 0;
  current_ = std::int16_t(index);
  if (show) show(cursors_[std::size_t(index)]);
  return current_;
}

std::int32_t CursorTable::AddUserCursor(const std::string &path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = file.read(4 * 1024 * 1024);
  const auto cursor = ParseCursorFile(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size())));
  if (!cursor) return -1;
  cursors_.emplace_back(QPixmap::fromImage(cursor->image), cursor->hotspotX, cursor->hotspotY);
  return Count() - 1;
}

std::int16_t CursorTable::PublicCursorId(std::int32_t index) const {
  return std::int16_t(index < 24 ? index : Count() + 74);
}

} // namespace plotra
