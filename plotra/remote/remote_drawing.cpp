/*
 * Tries a drawing name as a local file first and turns to the network only when that finds
 * nothing, so a local file whose name looks like an address wins.
 */
#include "plotra/remote/remote_drawing.h"

#include "platform/io/whole_file.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace plotra {

bool IsRemoteName(const std::string &name) {
  const auto starts = [&](std::string_view p) {
    // `p` has to be lower case, since only the name's characters are folded: "HTTP:" matches
    // "http:".
    return name.size() >= p.size() &&
           std::equal(p.begin(), p.end(), name.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return starts("http:") || starts("ftp:");
}

FileResult ReadDrawingFromPathOrAddress(const std::string &path, DrawingTarget drawing,
                                        std::int32_t layerNumber, std::int32_t destLayerNumber,
                                        std::int32_t loadType, const FetchLimits &limits) {
  const FileResult local = ReadDrawingFile(path, drawing, layerNumber, destLayerNumber, loadType);
  // Any local status but kNotFound, a failure included, is final.
  if (local.status != FileStatus::kNotFound || !IsRemoteName(path)) return local;
  const std::optional<FetchedFile> fetched = FetchToTempFile(path, limits);
  if (!fetched) return FileResult{FileStatus::kRemoteFailure, 0};
  // Read by path, so `fetched` must still be alive here: its destructor deletes the file.
  const auto bytes = platform::io::ReadWholeFile(fetched->Path());
  if (!bytes) return FileResult{FileStatus::kRemoteFailure, 0};
  return ReadDrawingBytes(*bytes, drawing, layerNumber, destLayerNumber, loadType);
}

} // namespace plotra
