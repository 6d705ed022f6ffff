#pragma once
// Reading a drawing from a local file or from an "http:" / "ftp:" address.

#include "plotra/document/drawing_file.h"
#include "plotra/remote/remote_file.h"

#include <string>

namespace plotra {

// Whether a name is an "http:" or "ftp:" address (case-insensitive).
bool IsRemoteName(const std::string &name);

// Reads a local file (ReadDrawingFile); a name that cannot be opened
// locally and is an "http:" or "ftp:" address is fetched into a private
// temporary file (removed afterwards) and read from there. kRemoteFailure
// when the fetch fails; the drawing then stays as it was.
FileResult ReadDrawingFromPathOrAddress(const std::string &path, DrawingTarget drawing,
                                        std::int32_t layerNumber, std::int32_t destLayerNumber,
                                        std::int32_t loadType, const FetchLimits &limits = {});

} // namespace plotra
