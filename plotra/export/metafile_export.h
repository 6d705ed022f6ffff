// The metafile export of the view around the recording device context:
// the picture's frame, its description, and the file. The view records
// itself into an EmfDeviceContext made with these.
#pragma once

#include "platform/gdi/types.h"

#include <cstdint>
#include <span>
#include <string>

namespace plotra {

// The frame in 0.01 mm of a view of width x height pixels measured on the
// reference device: left 0, top 0, right |width| * HORZSIZE * 100 /
// HORZRES, bottom |height| * VERTSIZE * 100 / VERTRES, in integers and in
// that order. A device without pixels gives 0.
platform::gdi::Rect MetafileFrame(std::int64_t width, std::int64_t height,
                                  const platform::gdi::DeviceCaps &reference);

// The metafile's description: the application's text, then two NULs (the
// picture has no name).
std::u16string MetafileDescription();

// Writes a recorded metafile as a file. False when it cannot be written
// completely (for instance in a folder that does not exist); the old file
// is then untouched.
bool SaveMetafile(const std::string &fileName, std::span<const std::uint8_t> metafile);

} // namespace plotra
