/*
 * Maps each status to a string literal, which callers may keep and must not free.
 */
#include "plotra/picture/file_status.h"

namespace plotra {

const char *FileStatusName(FileStatus status) {
  switch (status) {
  case FileStatus::kOk:
    return "ok";
  case FileStatus::kNotFound:
    return "not found";
  case FileStatus::kTruncated:
    return "truncated";
  case FileStatus::kUnknownSignature:
    return "unknown signature";
  case FileStatus::kBadRecord:
    return "bad record";
  case FileStatus::kRemoteFailure:
    return "remote failure";
  case FileStatus::kWriteFailure:
    return "write failure";
  }
  // Reached only when a cast gave a value outside the enumerators.
  return "unknown";
}

} // namespace plotra
