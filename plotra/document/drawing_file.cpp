#include "plotra/document/drawing_file.h"

#include "platform/gdi/font.h"
#include "platform/io/whole_file.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/drawing_layout.h"
#include "plotra/document/drawing_loader.h"

#include <cerrno>

namespace plotra {

std::optional<std::vector<std::uint8_t>> EncodeDrawingFile(DrawingTarget drawing,
                                                           std::int32_t layerNumber) {
  return layout::Encode(drawing, layerNumber);
}

// The file is written as it is encoded, piece by piece, through the atomic
// replacement: no copy of the whole file is made in memory, and the disk
// starts on the first pieces while the last ones are still being encoded.
FileResult WriteDrawingFile(const std::string &path, DrawingTarget drawing,
                            std::int32_t layerNumber) {
  if (!layout::CanWrite(drawing, layerNumber)) return FileResult{FileStatus::kWriteFailure, 0};
  platform::io::FileReplacement file(path);
  DrawingArchive archive(
      [&file](std::span<const std::uint8_t> piece) { return file.Write(piece); });
  // A drawing that cannot be written whole leaves the old file; so does a
  // file system that refuses the bytes (its reason is kept).
  if (!layout::Write(drawing, layerNumber, archive))
    return FileResult{FileStatus::kWriteFailure, file.Status().error};
  const platform::io::FileResult written = file.Commit();
  if (!written) return FileResult{FileStatus::kWriteFailure, written.error};
  return FileResult{};
}

FileResult ReadDrawingBytes(std::span<const std::uint8_t> bytes, DrawingTarget drawing,
                            std::int32_t layerNumber, std::int32_t destLayerNumber,
                            std::int32_t loadType) {
  FileStatus why = FileStatus::kOk;
  std::optional<layout::ParsedFile> parsed = layout::ParseFile(bytes, layerNumber, why);
  if (!parsed) return FileResult{why, 0};
  // A file may name a face of its own for each text.
  const platform::gdi::FaceLookUpBudget faceLookUps;
  layout::ApplyParsedFile(drawing, *parsed, layerNumber, destLayerNumber, loadType);
  return FileResult{};
}

FileResult ReadDrawingFile(const std::string &path, DrawingTarget drawing, std::int32_t layerNumber,
                           std::int32_t destLayerNumber, std::int32_t loadType) {
  int error = 0;
  const auto bytes = platform::io::ReadWholeFileHugePages(path, &error);
  if (!bytes) return FileResult{FileStatus::kNotFound, error};
  return ReadDrawingBytes(*bytes, drawing, layerNumber, destLayerNumber, loadType);
}

} // namespace plotra
