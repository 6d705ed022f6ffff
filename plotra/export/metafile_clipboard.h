// The clipboard side of the metafile export: the metafile under its MIME
// type, with a PNG rendering of the same view beside it, so that programs
// that take no metafiles can still paste the picture.
#pragma once

#include <cstdint>
#include <span>

namespace plotra {

inline constexpr const char *kMetafileMimeType = "image/x-emf";
inline constexpr const char *kPngMimeType = "image/png";

// Puts both on the system clipboard, which owns them from then on. False
// when there is no clipboard (no GUI application).
bool PutMetafileOnClipboard(std::span<const std::uint8_t> metafile,
                            std::span<const std::uint8_t> png);

} // namespace plotra
