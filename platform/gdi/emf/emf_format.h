// Numbers of the enhanced metafile format that the recorder writes: record
// types, stock objects and mode values. Every record is little-endian, starts
// with its type and its size in bytes, and is a multiple of 4 bytes long.
#pragma once

#include <cstdint>

namespace platform::gdi::emf {

enum RecordType : std::uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_LINETO = 54,
  EMR_SETARCDIRECTION = 57,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
};

// The header's signature, " EMF" as a little-endian 32-bit value, and the
// format version.
inline constexpr std::uint32_t kSignature = 0x464D4520;
inline constexpr std::uint32_t kVersion = 0x00010000;
// The header with both extensions (pixel format and micrometres); the
// description follows it.
inline constexpr std::uint32_t kHeaderSize = 108;
inline constexpr std::uint32_t kEofSize = 20;

// An object index with this bit names a stock object.
inline constexpr std::uint32_t kStockObject = 0x80000000;
enum StockObject : std::uint32_t {
  WHITE_BRUSH = 0,
  NULL_BRUSH = 5,
  BLACK_PEN = 7,
  NULL_PEN = 8,
};

inline constexpr std::uint32_t MM_TEXT = 1;
inline constexpr std::uint32_t ALTERNATE = 1; // even-odd polygon fill
inline constexpr std::uint32_t COLORONCOLOR = 3;
inline constexpr std::uint32_t AD_COUNTERCLOCKWISE = 1;
inline constexpr std::uint32_t TA_LEFT_TOP_NOUPDATECP = 0;
inline constexpr std::uint32_t RGN_COPY = 5;
inline constexpr std::uint32_t GM_COMPATIBLE = 1;
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;

} // namespace platform::gdi::emf
