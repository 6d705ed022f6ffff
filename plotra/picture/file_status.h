#pragma once
// Why a file operation of the control failed, for its callers (and the
// automation layer, which maps each reason to a result code of its own).

#include "plotra/picture/plotra_export.h"

#include <cstdint>

namespace plotra {

enum class FileStatus : std::uint8_t {
  kOk,
  kNotFound,         // no such file, or it cannot be opened for reading
  kTruncated,        // the bytes end before what the file says it holds
  kUnknownSignature, // not a file of this kind, or a variant that is not read
  kBadRecord,        // a record holds a value that is refused
  kRemoteFailure,    // an "http:" or "ftp:" address could not be fetched
  kWriteFailure,     // nothing was written (the old file, if any, is unchanged)
};

// The outcome of a file operation: a status, and for kNotFound and
// kWriteFailure the errno value behind it (0 when there was none).
struct FileResult {
  FileStatus status = FileStatus::kOk;
  int systemError = 0;
  explicit operator bool() const { return status == FileStatus::kOk; }
  friend bool operator==(const FileResult &, const FileResult &) = default;
};

// A short English name of the status ("truncated").
PLOTRA_EXPORT const char *FileStatusName(FileStatus status);

} // namespace plotra
