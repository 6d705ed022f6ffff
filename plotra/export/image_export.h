// The raster exports of the view around their encoders: what a rendered
// picture becomes and how the file is written. Files are written whole:
// a failed export leaves the old file (or no file) as it was.
#pragma once

#include "plotra/export/png_writer.h"
#include "plotra/picture/dib.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plotra {

// ---- GIF ----

// Writes the rendered view, converted to an 8-bit DIB (every colour of the
// picture an entry of its colour table), as a GIF file whose colour table
// is the DIB's. False when the DIB is not an uncompressed 8-bit one or the
// file cannot be written; `error`, when given, gets the encoder's error
// code.
bool WriteGifFile(const std::string &fileName, const Dib &dib, int *error = nullptr);

// ---- PNG ----

inline constexpr const char *kPngAuthorKey = "Author";
inline constexpr const char *kPngAuthor = "Plotra CAD Control";
inline constexpr const char *kPngCopyrightKey = "Copyright";
inline constexpr const char *kPngCopyright = "Drawn with Plotra CAD Control";

// The zlib level the caller's setting asks for: 1 to 9 as given, any other
// value the default 6.
int PngCompressionLevel(int compression);

// The job for a rendered true-colour DIB (its BITMAPINFO and rows): 8-bit
// RGB, never interlaced, no gamma, the Author and Copyright texts, the time
// of writing, no transparency.
PngJob MakeViewPngJob(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                      int compression);

// Writes a PNG file. False when the job cannot be written or the file not
// made.
bool WritePngFile(const std::string &fileName, const PngJob &job);

// The PNG image in memory; nothing when the job cannot be written.
std::optional<std::vector<std::uint8_t>> EncodePng(const PngJob &job);

} // namespace plotra
