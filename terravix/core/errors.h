// Errors the commands raise; the windows show their message in an error box,
// as the application's error display does.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace terravix {

class TerravixError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text that should hold a number does not ("'abc' is not a valid floating
// point value"), or a division by zero.
class ConversionError : public TerravixError {
public:
  using TerravixError::TerravixError;
};

// A file that cannot be opened, read or written.
class FileError : public TerravixError {
public:
  using TerravixError::TerravixError;
};

FileError cannotOpen(const std::filesystem::path &path);
FileError cannotCreate(const std::filesystem::path &path);
// The same with the errno value that stopped the operation.
FileError cannotOpen(const std::filesystem::path &path, int error);
FileError cannotCreate(const std::filesystem::path &path, int error);

// A file that opens but does not hold what the command needs.
class FormatError : public TerravixError {
public:
  using TerravixError::TerravixError;
};

} // namespace terravix
