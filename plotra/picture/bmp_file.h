// BMP files: the 14-byte file header ("BM", file size, two reserved words,
// offset of the pixel data) followed by a packed DIB. The drawing file
// stores pictures in a stream form: a u32 with the file size, then the file.
#pragma once

#include "plotra/picture/dib.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace plotra {

// Reads a BMP file from a stream. With `hasLengthPrefix` a u32 length is
// read first and exactly that many bytes make the file (the stream then
// stands right after it); otherwise the file runs to the end of the stream.
// The headers are read first, and no more bytes are read than the picture
// they describe takes (or, for a whole file, the first 1078 bytes when the
// picture is smaller), so a header that lies costs no more than the bytes
// really there. The stream form stands right after its length whether its
// picture is read or refused. Null when the bytes are short, the type is not "BM", or the
// header lies (see ReadBmpFileImage); `error` then says why.
DibPtr ReadBmpFileToDib(std::istream &in, bool hasLengthPrefix, std::string *error = nullptr);

// The same for a whole file image in memory. Null unless it starts with
// "BM", holds a consistent DIB (CheckDibLayout) and its pixel data lies
// between the end of the colour table and the end of the file; a gap
// before the pixel data, and bytes after it, are dropped so the DIB stays
// packed.
DibPtr ReadBmpFileImage(std::span<const std::uint8_t> file, std::string *error = nullptr);

// The BMP file image of a DIB with an info header; nothing for a DIB with
// a core header. The header's image size is filled in for uncompressed
// data.
std::optional<std::vector<std::uint8_t>> DibToBmpFileImage(const Dib &dib);

// Write the file image, or the stream form; false for a null DIB, a DIB
// with a core header, or a stream that failed to take every byte.
bool WriteDibToBmpFile(const Dib *dib, std::ostream &out);
bool WriteDibToStream(const Dib *dib, std::ostream &out);

} // namespace plotra
